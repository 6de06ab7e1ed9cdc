/*
 * Lets a script fill a standard pen's bars one at a time, from whole arrays, or just where a
 * comparison holds. The array methods resolve their arguments through LookupSized, then check the
 * operator if they take one, and write through SetBar only when all of that has passed, so a
 * refused call changes no bar. The bars are shared with the chart, so they are written and read
 * under the site's lock, which is taken after the checks so that errors are reported without it.
 */
#include "script/chart/OleStdPen2.h"

#include "script/chart/ChartScriptSite.h"
#include "platform/Text.h"
#include "script/chart/OleArrayData.h"
#include "script/chart/PenConditions.h"
#include "script/chart/ScriptSlotOps.h"

using namespace zb::chartscript;
using zb::vbs::CVbsObject;

namespace {

// The comparison an operator text names; 0 when it names none.
int Comparison(const std::string& ope)
{
    // The position plus one is the number Compare switches on, so this order must match its cases:
    // ">=" is second and gives 2. The text must match exactly; ">= " with a trailing space gives
    // 0.
    static const char* const kOps[] = {">", ">=", "=", "<=", "<"};
    for (int k = 0; k < 5; ++k)
        if (ope == kOps[k])
            return k + 1;
    return 0;
}

bool Compare(int comparison, double a, double b)
{
    // 5 ("<") is handled by the default, and 0 would land there too, so callers must turn away an
    // unknown operator first. Case 3 is exact equality of doubles, with no tolerance for rounding.
    switch (comparison) {
    case 1: return a > b;
    case 2: return a >= b;
    case 3: return a == b;
    case 4: return a <= b;
    default: return a < b;
    }
}

} // namespace

COleStdPen2::COleStdPen2(const CChartScriptSite* site, std::shared_ptr<CStdPenData> data)
    : m_pSite(site), m_data(std::move(data))
{
}

const zb::vbs::CVbsClassInfo* COleStdPen2::GetClassInfo() const
{
    using C = COleStdPen2;
    // Built on the first call and kept for the whole program, so the returned address stays valid
    // and all standard pens share it.
    static const zb::vbs::CVbsHostClass<C> info = [] {
        zb::vbs::CVbsHostClass<C> c("COleStdPen2");
        c.Method<&C::SetCnd>("SetCnd");
        c.Method<&C::SetData>("SetData");
        c.Method<&C::SetAllData>("SetAllData");
        c.Method<&C::GetData1>("GetData1");
        c.Method<&C::GetData2>("GetData2");
        c.Method<&C::IsSetDataArray>("IsSetDataArray");
        c.Method<&C::IsSetDataConst>("IsSetDataConst");
        return c;
    }();
    return &info;
}

void COleStdPen2::Report(const char* method, const std::string& message)
{
    m_pSite->Report(std::string("COleStdPen2::") + method, message);
}

bool COleStdPen2::SetCnd(int16_t area, int16_t pattern, int32_t style, int16_t width, int32_t mode)
{
    if (!CheckPenConditions(area, int(pattern), style, width, mode,
                            [&](const std::string& m) { Report("SetCnd", m); }))
        return false;
    std::lock_guard<std::mutex> lock(m_pSite->Lock());
    m_data->m_nArea = area;
    m_data->m_nPattern = pattern;
    m_data->m_nStyle = style;
    m_data->m_nWidth = width;
    m_data->m_nRop = mode;
    return true;
}

void COleStdPen2::SetBar(size_t index, double data1, double data2, bool flag, int32_t colour)
{
    CStdPenData::SBar& bar = m_data->m_bars[index];
    bar.m_dData1 = data1;
    bar.m_dData2 = data2;
    bar.m_nFlag = flag ? 1 : 0;
    bar.m_crColour = std::uint32_t(colour);
}

bool COleStdPen2::SetData(int32_t index, double data1, double data2, bool flag, int32_t colour)
{
    // With 100 bars, 0 to 99 pass and 100 is reported; with no bars every index is refused.
    if (index < 0 || index >= Count()) {
        Report("SetData", zb::Sprintf("[index:%d]が異常です。(0～%d)", index, Count() - 1));
        return false;
    }
    std::lock_guard<std::mutex> lock(m_pSite->Lock());
    SetBar(size_t(index), data1, data2, flag, colour);
    return true;
}

double COleStdPen2::GetDataAt(int32_t index, int which, const char* method)
{
    if (index < 0 || index >= Count()) {
        Report(method, zb::Sprintf("[index:%d]が異常です。(0～%d)", index, Count() - 1));
        // A stored value can be 0.0 as well, so only the report marks the refusal.
        return 0.0;
    }
    std::lock_guard<std::mutex> lock(m_pSite->Lock());
    const CStdPenData::SBar& bar = m_data->m_bars[size_t(index)];
    return which == 1 ? bar.m_dData1 : bar.m_dData2;
}

bool COleStdPen2::SetAllData(CVbsObject* array1, CVbsObject* array2, bool flag, int32_t colour)
{
    COleArrayData* a[2];
    if (!LookupSized("SetAllData", {{array1, "ObjArray1"}, {array2, "ObjArray2"}}, a))
        return false;
    std::lock_guard<std::mutex> lock(m_pSite->Lock());
    // Every bar is overwritten, and NO_VALUE_MARK elements are copied like other values.
    // LookupSized has made sure both arrays have Count() elements, so the indexing stays in range.
    for (size_t i = 0; i < size_t(Count()); ++i)
        SetBar(i, a[0]->m_decData[i], a[1]->m_decData[i], flag, colour);
    return true;
}

bool COleStdPen2::LookupSized(const char* method, std::initializer_list<SArrayArg> args, COleArrayData** out)
{
    // The trace name for a failed lookup includes the argument, as in
    // COleStdPen2::SetAllData(ObjArray1). out needs room for as many pointers as args has entries,
    // and is filled in the same order.
    const std::string trace = std::string("COleStdPen2::") + method;
    COleArrayData** next = out;
    for (const SArrayArg& arg : args) {
        *next = GetObjArrayData(*m_pSite, arg.obj, trace + "(" + arg.name + ")");
        if (!*next++)
            return false;
    }
    next = out;
    // Sizes are compared only after all lookups succeed, so a wrong object in the last argument is
    // reported ahead of a wrong size in the first. For a pen of 3 bars, an array of 4 elements is
    // refused.
    for (const SArrayArg& arg : args) {
        const int size = int((*next++)->m_decData.size());
        if (size != Count()) {
            Report(method, zb::Sprintf("%sの要素数が不正です(%d)", arg.name, size));
            return false;
        }
    }
    return true;
}

int COleStdPen2::CheckOperator(const char* method, const std::string& ope)
{
    const int comparison = Comparison(ope);
    if (comparison == 0)
        Report(method, "strOpeが不正です。(指定された種類:" + ope + ")");
    return comparison;
}

bool COleStdPen2::IsSetDataArray(CVbsObject* array1, const std::string& ope, CVbsObject* array2, CVbsObject* data1,
                                 CVbsObject* data2, bool flag, int32_t colour)
{
    // a[0] and a[1] are the two sides of the comparison; a[2] and a[3] supply the values to store.
    COleArrayData* a[4];
    if (!LookupSized("IsSetDataArray",
                     {{array1, "ObjArray1"}, {array2, "ObjArray2"}, {data1, "ObjArrayD1"}, {data2, "ObjArrayD2"}}, a))
        return false;
    const int comparison = CheckOperator("IsSetDataArray", ope);
    if (comparison == 0)
        return false;
    std::lock_guard<std::mutex> lock(m_pSite->Lock());
    for (size_t i = 0; i < size_t(Count()); ++i) {
        const double x = a[0]->m_decData[i];
        // A bar whose left value is NO_VALUE_MARK, or whose comparison fails, keeps what it held
        // before, so several calls can build up one pen. With ">", 5 against 3 sets the bar and 3
        // against 3 leaves it. The result is true even if no bar matched.
        if (x != NO_VALUE_MARK && Compare(comparison, x, a[1]->m_decData[i]))
            SetBar(i, a[2]->m_decData[i], a[3]->m_decData[i], flag, colour);
    }
    return true;
}

bool COleStdPen2::IsSetDataConst(CVbsObject* array1, const std::string& ope, double value, CVbsObject* data1,
                                 CVbsObject* data2, bool flag, int32_t colour)
{
    // The right side is the constant here, so the values to store move up to a[1] and a[2].
    COleArrayData* a[3];
    if (!LookupSized("IsSetDataConst", {{array1, "ObjArray1"}, {data1, "ObjArrayD1"}, {data2, "ObjArrayD2"}}, a))
        return false;
    const int comparison = CheckOperator("IsSetDataConst", ope);
    if (comparison == 0)
        return false;
    std::lock_guard<std::mutex> lock(m_pSite->Lock());
    for (size_t i = 0; i < size_t(Count()); ++i) {
        const double x = a[0]->m_decData[i];
        if (x != NO_VALUE_MARK && Compare(comparison, x, value))
            SetBar(i, a[1]->m_decData[i], a[2]->m_decData[i], flag, colour);
    }
    return true;
}
