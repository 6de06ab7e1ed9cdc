/*
 * Holds a list of doubles for chart scripts and fills it from constants, pen or bar values, or
 * calculations on other arrays. The script methods first check that the array has not been
 * released; the calculations then resolve their arguments and copy the source arrays before
 * writing, so that an array may be its own source. Problems go to the site's Report and come back
 * to the script as false or 0. Growth passes through Resize, which keeps the memory charge in step
 * with the elements.
 */
#include "script/chart/OleArrayData.h"

#include "script/chart/ChartScriptSite.h"
#include "platform/Text.h"
#include "script/chart/OleHistQuote.h"
#include "script/chart/ScriptSlotOps.h"
#include "script/chart/ScriptText.h"
#include "script/vbs/Runtime.h"

#include <cmath>
#include <cstdint>

using namespace zb::chartscript;
using zb::vbs::CVbsObject;

namespace {

// The calculators keep their last message in the series object; the script thread uses one of
// its own, so that the chart's series is not touched while the view paints.
CHistQuotes2& Calculators()
{
    thread_local CHistQuotes2 series;
    return series;
}

// Sums and products treat an element without a value as 0, so 5 + mark gives 5 and 5 * mark gives
// 0.
double NoMarkAsZero(double v)
{
    return v == NO_VALUE_MARK ? 0.0 : v;
}

std::string Method(const char* name)
{
    return std::string("COleArrayData::") + name;
}

} // namespace

COleArrayData::COleArrayData(const CChartScriptSite* site) : m_pSite(site) {}

// The table is built once, on the first call, and then shared. A method added to the class also
// needs a line here, under the name scripts use for it.
const zb::vbs::CVbsClassInfo* COleArrayData::GetClassInfo() const
{
    using C = COleArrayData;
    static const zb::vbs::CVbsHostClass<C> info = [] {
        zb::vbs::CVbsHostClass<C> c("COleArrayData");
        c.Method<&C::Init>("Init");
        c.Method<&C::GetData>("GetData");
        c.Method<&C::CalArray>("CalArray");
        c.Method<&C::CalConst>("CalConst");
        c.Method<&C::SetStdPenData1>("SetStdPenData1");
        c.Method<&C::SetStdPenData2>("SetStdPenData2");
        c.Method<&C::SetHistData>("SetHistData");
        c.Method<&C::GetCnt>("GetCnt");
        c.Method<&C::Release>("Release");
        c.Method<&C::SetData>("SetData");
        c.Method<&C::CalMA>("CalMA");
        c.Method<&C::CalEMA>("CalEMA");
        c.Method<&C::CalSTD>("CalSTD");
        c.Method<&C::CalMax>("CalMax");
        c.Method<&C::CalMin>("CalMin");
        c.Method<&C::CalMaxEx>("CalMaxEx");
        c.Method<&C::CalMinEx>("CalMinEx");
        c.Method<&C::CalCross>("CalCross");
        c.Method<&C::CalABS>("CalABS");
        return c;
    }();
    return &info;
}

bool COleArrayData::CheckValid(const std::string& method)
{
    if (m_bValid)
        return true;
    m_pSite->Report(method, "このZBObjArrayは既にReleaseされてます。");
    return false;
}

// Tests the flag before anything else so that the usual case does not build the method's full
// name; CheckValid does the reporting for a released array.
bool COleArrayData::Begin(const char* method)
{
    return m_bValid || CheckValid(Method(method));
}

void COleArrayData::Report(const char* method, const std::string& message)
{
    m_pSite->Report(Method(method), message);
}

// For 100 elements blocks is 100 / 64 + 1 = 2, a double taking 8 bytes and a block 64 of them; an
// empty array still counts one block.
size_t COleArrayData::Bytes(size_t count)
{
    // The deque's blocks of 512 bytes, each with its pointer in the map.
    const size_t blocks = count / 64 + 1;
    return sizeof(COleArrayData) + zb::vbs::kVbsHeapBlock + blocks * (512 + zb::vbs::kVbsHeapBlock + sizeof(void*));
}

void COleArrayData::Resize(size_t size, double fill)
{
    if (size > m_decData.size())
        m_charge.Set(Bytes(size));   // error 7 before the elements are made
    m_decData.resize(size, fill);
    // After growth this sets the same figure again; when shrinking, it is the call that lowers the
    // charge, once the elements are gone.
    m_charge.Set(Bytes(size));
}

bool COleArrayData::Init(int32_t count, double value)
{
    if (!Begin("Init"))
        return false;
    // No larger than the interpreter's own arrays.
    if (count <= 0 || size_t(count) > zb::vbs::CVbsRuntime::kMaxArray) {
        Report("Init", zb::Sprintf("[maxcnt:%d]が異常です。", count));
        return false;
    }
    // Resize keeps existing elements, so without the clear an Init(5, 1.0) on an array of three
    // would set just the last two to 1.0.
    m_decData.clear();
    Resize(size_t(count), value);
    return true;
}

double COleArrayData::GetData(int32_t index)
{
    if (!Begin("GetData"))
        return 0.0;
    // Checked apart from the index because the range text below would read 0～-1 for an empty
    // array.
    if (m_decData.empty()) {
        Report("GetData", "m_decData.size()が0です。");
        return 0.0;
    }
    if (index < 0 || size_t(index) >= m_decData.size()) {
        Report("GetData", zb::Sprintf("[index:%d]が異常です。(0～%d)", index, int(m_decData.size()) - 1));
        return 0.0;
    }
    return m_decData[size_t(index)];
}

bool COleArrayData::SetData(int32_t index, double value)
{
    if (!Begin("SetData"))
        return false;
    if (m_decData.empty()) {
        Report("SetData", "このObjArrayDataの要素数は空です。");
        return false;
    }
    if (index < 0 || size_t(index) >= m_decData.size()) {
        Report("SetData", zb::Sprintf("[index:%d]が異常です。(0～%d)", index, int(m_decData.size()) - 1));
        return false;
    }
    m_decData[size_t(index)] = value;
    return true;
}

int32_t COleArrayData::GetCnt()
{
    if (!Begin("GetCnt"))
        return 0;
    return int32_t(m_decData.size());
}

// Frees no memory: the flag alone turns off the other script methods, and the elements and their
// charge stay with the object. A second call is reported as already released.
void COleArrayData::Release()
{
    if (CheckValid(Method("Release")))
        m_bValid = false;
}

// Combines array1[i] with array2[i - shift] over the length of array1. With shift 1, element 3
// pairs with element 2 of array2, while element 0 has no partner and gets the mark.
bool COleArrayData::CalArray(CVbsObject* array1, const std::string& ope, CVbsObject* array2, int32_t shift)
{
    if (!Begin("CalArray"))
        return false;
    COleArrayData* a1 = GetObjArrayData(*m_pSite, array1, Method("CalArray") + "(ObjArray1)");
    if (!a1)
        return false;
    COleArrayData* a2 = GetObjArrayData(*m_pSite, array2, Method("CalArray") + "(ObjArray2)");
    if (!a2)
        return false;
    const size_t n = a1->m_decData.size();
    // Both sources are copied before m_decData is resized or written, since either may be this
    // very object.
    const std::deque<double> a = a1->m_decData;
    std::deque<double> b(n, NO_VALUE_MARK);
    const long long size2 = static_cast<long long>(a2->m_decData.size());
    for (size_t j = 0; j < n; ++j) {
        // Signed 64-bit arithmetic lets k go below zero, where the unsigned j would wrap. A
        // negative shift looks ahead, so -1 pairs element 0 with element 1.
        const long long k = static_cast<long long>(j) - shift;
        if (k >= 0 && k < size2)
            b[j] = a2->m_decData[size_t(k)];
    }
    if (m_decData.size() != n)
        Resize(n, 0.0);
    if (ope == "-" || ope == "+" || ope == "*") {
        for (size_t i = 0; i < n; ++i) {
            const double x = NoMarkAsZero(a[i]), y = NoMarkAsZero(b[i]);
            m_decData[i] = ope == "-" ? x - y : ope == "+" ? x + y : x * y;
        }
        return true;
    }
    if (ope == "/") {
        for (size_t i = 0; i < n; ++i) {
            // The loop stops at the first zero divisor, with the quotients before it already
            // stored. The index reported is the one in array2: i = 3 with shift 1 names element 2.
            if (b[i] == 0.0) {
                Report("CalArray", zb::Sprintf("Oで除算しようとしました。(ObjArray2:index=%lld)",
                                               static_cast<long long>(i) - shift));
                return false;
            }
            // A missing divisor counts as 1, not 0, so 6 / mark stays 6, while mark / 3 gives 0.
            m_decData[i] = NoMarkAsZero(a[i]) / (b[i] == NO_VALUE_MARK ? 1.0 : b[i]);
        }
        return true;
    }
    Report("CalArray", "strOpeが不正です。(指定された演算子:" + ope + ")");
    return false;
}

bool COleArrayData::CalConst(CVbsObject* array, const std::string& opeText, double value)
{
    if (!Begin("CalConst"))
        return false;
    COleArrayData* src = GetObjArrayData(*m_pSite, array, Method("CalConst") + "(ObjArray)");
    if (!src)
        return false;
    const std::deque<double> w = src->m_decData;
    const size_t n = w.size();
    // Lower-casing matters for pow alone, so that Pow and POW are accepted too.
    const std::string ope = LowerAscii(opeText);
    if (m_decData.size() != n)
        Resize(n, 0.0);
    if (ope == "+" || ope == "-" || ope == "*") {
        for (size_t i = 0; i < n; ++i) {
            const double x = NoMarkAsZero(w[i]);
            m_decData[i] = ope == "+" ? x + value : ope == "-" ? x - value : x * value;
        }
        return true;
    }
    if (ope == "/") {
        if (value == 0.0) {
            Report("CalConst", "Oで除算しようとしました。");
            return false;
        }
        for (size_t i = 0; i < n; ++i)
            m_decData[i] = NoMarkAsZero(w[i]) / value;
        return true;
    }
    // The size test comes first because converting a double beyond the 32-bit range to an integer
    // is undefined. 3.0 comes back as 3.0 and is whole; 0.5 comes back as 0.0 and is not.
    if (ope == "pow") {
        // An exponent counts as whole when it survives the round trip through a 32-bit integer.
        const bool whole = std::fabs(value) < 2147483648.0 && value == double(int32_t(value));
        for (size_t i = 0; i < n; ++i) {
            // std::pow has no real result for a negative base with a fractional exponent, so the
            // calculation stops here; -8 with 3.0 is accepted and gives -512.
            if (w[i] < 0 && !whole) {
                Report("CalConst",
                       zb::Sprintf("乗数が整数(%.2f)でない場合は、負の値[ZBObjArrayData(%d):%f]は計算出来ません。",
                                   value, int(i), w[i]));
                return false;
            }
            m_decData[i] = std::pow(w[i] == NO_VALUE_MARK ? 1.0 : w[i], value);
        }
        return true;
    }
    Report("CalConst", "strOpeが不正です。(指定された演算子:" + ope + ")");
    return false;
}

bool COleArrayData::SetStdPenData(CVbsObject* pen, int which)
{
    if (!Begin(which == 1 ? "SetStdPenData1" : "SetStdPenData2"))
        return false;
    const std::shared_ptr<CStdPenData> data =
        GetObjStdPen(*m_pSite, pen, Method("SetStdPenData") + "(StdPen)");
    if (!data)
        return false;
    // Held from reading the bar count to the last copy, so size and values belong to one state of
    // the pen. If Resize raises error 7, the guard frees the lock on the way out.
    std::lock_guard<std::mutex> lock(m_pSite->Lock());
    const size_t n = data->m_bars.size();
    if (m_decData.size() != n)
        Resize(n, NO_VALUE_MARK);
    for (size_t i = 0; i < n; ++i)
        m_decData[i] = which == 1 ? data->m_bars[i].m_dData1 : data->m_bars[i].m_dData2;
    return true;
}

bool COleArrayData::SetHistData(CVbsObject* hist, const std::string& kindText)
{
    if (!Begin("SetHistData"))
        return false;
    COleHistQuote* bars = GetObjHistData(*m_pSite, hist, Method("SetHistData") + "(ObjHist)");
    if (!bars)
        return false;
    const auto& quotes = bars->m_quotes.m_dqQuote;
    const size_t n = quotes.size();
    if (m_decData.size() != n)
        Resize(n, 0.0);
    const std::string kind = LowerAscii(kindText);
    // A pointer to member picks the price once, ahead of the loop. Volume is not a double, so it
    // is converted on its own below; an unknown kind leaves the pointer null and ends in the
    // report.
    double CQuoteRec::*field = kind == "close" ? &CQuoteRec::close
                               : kind == "open" ? &CQuoteRec::open
                               : kind == "hi"   ? &CQuoteRec::high
                               : kind == "low"  ? &CQuoteRec::low
                                                : nullptr;
    if (field) {
        for (size_t i = 0; i < n; ++i)
            m_decData[i] = quotes[i].*field;
        return true;
    }
    if (kind == "vol") {
        for (size_t i = 0; i < n; ++i)
            m_decData[i] = double(quotes[i].volume);
        return true;
    }
    Report("SetHistData", "strKindが不正です。(指定された種類:" + kind + ")");
    return false;
}

// Checks the array, resolves and copies the source, sizes the target to match and hands the copy
// to calc, which writes m_decData. The copy lets an array be averaged into itself: later windows
// could otherwise read results in place of source values.
template <class Calc>
bool COleArrayData::CalWindow(const char* method, CVbsObject* array, Calc calc)
{
    if (!Begin(method))
        return false;
    COleArrayData* src = GetObjArrayData(*m_pSite, array, Method(method) + "(ObjArray)");
    if (!src)
        return false;
    const std::deque<double> work = src->m_decData;
    const size_t n = work.size();
    // An array that already has the right length keeps its old elements, and these remain where
    // the calculator writes nothing.
    if (m_decData.size() != n)
        Resize(n, NO_VALUE_MARK);
    // A refusing calculator writes nothing; the method still succeeds.
    calc(Calculators(), work, unsigned(n));
    return true;
}

// The term goes through int to unsigned, so a negative one arrives at the calculator as a huge
// number: -1 as 4294967295. The other calculators that take a term pass it the same way.
bool COleArrayData::CalMA(CVbsObject* array, int16_t term)
{
    return CalWindow("CalMA", array, [&](CHistQuotes2& q, const std::deque<double>& w, unsigned n) {
        q.CalMA(w, m_decData, 0, n, unsigned(int(term)));
    });
}

bool COleArrayData::CalEMA(CVbsObject* array, int16_t term)
{
    return CalWindow("CalEMA", array, [&](CHistQuotes2& q, const std::deque<double>& w, unsigned n) {
        q.CalEMA(w, m_decData, 0, n, unsigned(int(term)));
    });
}

bool COleArrayData::CalSTD(CVbsObject* array, int16_t term)
{
    return CalWindow("CalSTD", array, [&](CHistQuotes2& q, const std::deque<double>& w, unsigned n) {
        q.CalSTD(w, m_decData, 0, n, unsigned(int(term)));
    });
}

bool COleArrayData::CalMax(CVbsObject* array, int16_t term)
{
    return CalWindow("CalMax", array, [&](CHistQuotes2& q, const std::deque<double>& w, unsigned n) {
        q.CalMAX(w, m_decData, 0, n, unsigned(int(term)));
    });
}

bool COleArrayData::CalMin(CVbsObject* array, int16_t term)
{
    return CalWindow("CalMin", array, [&](CHistQuotes2& q, const std::deque<double>& w, unsigned n) {
        q.CalMIN(w, m_decData, 0, n, unsigned(int(term)));
    });
}

bool COleArrayData::CalMaxEx(CVbsObject* array, int16_t term, double limit)
{
    return CalWindow("CalMaxEx", array, [&](CHistQuotes2& q, const std::deque<double>& w, unsigned n) {
        q.CalMAX_Ex(w, m_decData, 0, n, unsigned(int(term)), limit);
    });
}

bool COleArrayData::CalMinEx(CVbsObject* array, int16_t term, double limit)
{
    return CalWindow("CalMinEx", array, [&](CHistQuotes2& q, const std::deque<double>& w, unsigned n) {
        q.CalMIN_Ex(w, m_decData, 0, n, unsigned(int(term)), limit);
    });
}

bool COleArrayData::CalABS(CVbsObject* array)
{
    return CalWindow("CalABS", array, [&](CHistQuotes2& q, const std::deque<double>& w, unsigned n) {
        q.CalABS(w, m_decData, 0, n);
    });
}

// Has two sources and so does not fit CalWindow, but keeps its steps: resolve, copy, size,
// calculate. Unlike CalArray it insists on equal lengths, so 100 against 99 elements is reported
// and the target stays as it was.
bool COleArrayData::CalCross(CVbsObject* array1, CVbsObject* array2)
{
    if (!Begin("CalCross"))
        return false;
    COleArrayData* a1 = GetObjArrayData(*m_pSite, array1, Method("CalCross") + "(ObjArray1)");
    if (!a1)
        return false;
    COleArrayData* a2 = GetObjArrayData(*m_pSite, array2, Method("CalCross") + "(ObjArray2)");
    if (!a2)
        return false;
    if (a1->m_decData.size() != a2->m_decData.size()) {
        Report("CalCross", zb::Sprintf("ObjArray1(%d)とObjArray2(%d)の要素数が異なります。",
                                       int(a1->m_decData.size()), int(a2->m_decData.size())));
        return false;
    }
    const std::deque<double> w1 = a1->m_decData, w2 = a2->m_decData;
    const size_t n = w1.size();
    if (m_decData.size() != n)
        Resize(n, NO_VALUE_MARK);
    Calculators().CalCross(w1, w2, m_decData, 0, unsigned(n));
    return true;
}
