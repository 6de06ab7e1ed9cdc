// The indicator functions: a calculator of the history object's series, its result moved into
// one or three arrays.
#include "script/chart/MyScriptObject3.h"

#include "platform/Text.h"
#include "script/chart/OleArrayData.h"
#include "script/chart/OleHistQuote.h"
#include "script/chart/ScriptSlotOps.h"

namespace {

// Volume ratios of scripts are computed on share volume.
constexpr int kShareVolume = 0;

} // namespace

// The text passed down names function and argument, for example
// "CMyScriptObject3::ZBCalMA(ObjHist)". Callers take null as a refusal and add no report of their
// own.
COleHistQuote* CMyScriptObject3::ResolveHist(Obj hist, const char* function) const
{
    return zb::chartscript::GetObjHistData(m_site, hist, std::string("CMyScriptObject3::") + function + "(ObjHist)");
}

// The label brings its own parentheses, so "(ObjArrayK)" and "(ObjArrayS)" tell the arrays of one
// call apart.
COleArrayData* CMyScriptObject3::ResolveArray(Obj array, const char* function, const char* label) const
{
    return zb::chartscript::GetObjArrayData(m_site, array, std::string("CMyScriptObject3::") + function + label);
}

// Checks the run, then the history, then the array, and only then calls the calculator, which
// writes straight into the script's array.
template <class Calc>
bool CMyScriptObject3::CalOne(const char* function, Obj hist, Obj array, Calc calc)
{
    if (!Guard())
        return false;
    COleHistQuote* h = ResolveHist(hist, function);
    if (!h)
        return false;
    COleArrayData* a = ResolveArray(array, function, "(ObjArray)");
    if (!a)
        return false;
    const size_t n = h->m_quotes.m_dqQuote.size();
    // The array needs one element per bar before the calculator runs: 250 bars need 250 elements,
    // with 249 as the last position. An array that already fits is passed on with the values it
    // holds.
    if (a->m_decData.size() != n)
        a->Resize(n, NO_VALUE_MARK);
    // calc: 1 done, 0 the calculator refused (its text in the series), -1 refused and reported.
    const int done = calc(h->m_quotes, a->m_decData, unsigned(n - 1));
    // Only 0 is reported here. A -1 comes from a callback that has already reported, as ZBCalVR
    // does for a wrong mode, and would otherwise be reported twice.
    if (done == 0)
        Report(function, h->m_quotes.m_strErr);
    return done > 0;
}

// Unlike CalOne, the calculator works inside the series and the arrays are touched only after it
// succeeds, so a refused calculation leaves the script's arrays as they were.
template <class Calc>
bool CMyScriptObject3::CalThree(const char* function, Obj hist, const Obj arrays[3], const char* const labels[3],
                                const int lines[3], Calc calc)
{
    if (!Guard())
        return false;
    COleHistQuote* h = ResolveHist(hist, function);
    if (!h)
        return false;
    COleArrayData* out[3];
    // All three arrays are resolved before anything is calculated, so a bad third argument stops
    // the call with no work done.
    for (int k = 0; k < 3; ++k)
        if (!(out[k] = ResolveArray(arrays[k], function, labels[k])))
            return false;
    CHistQuotes2& q = h->m_quotes;
    const size_t n = q.m_dqQuote.size();
    if (!calc(q, unsigned(n - 1))) {
        Report(function, q.m_strErr);
        return false;
    }
    for (COleArrayData* a : out)
        if (a->m_decData.size() != n)
            a->Resize(n, NO_VALUE_MARK);
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            const std::deque<double>& line = q.m_work[lines[k]];
            // A work line may be shorter than the series. With 5 bars and 3 values, elements 3 and
            // 4 get NO_VALUE_MARK, so no old array contents survive.
            out[k]->m_decData[i] = i < line.size() ? line[i] : NO_VALUE_MARK;
        }
    return true;
}

bool CMyScriptObject3::ZBCalMA(Obj hist, int16_t term, Obj array)
{
    return CalOne("ZBCalMA", hist, array, [&](CHistQuotes2& q, std::deque<double>& out, unsigned last) {
        // The calculator's result becomes 1 or 0 for CalOne. The term isn't checked here: a
        // negative one turns into a huge unsigned number, -1 into 4294967295, and the calculator
        // decides on it.
        return int(q.CalMA(out, 0, last, unsigned(int(term))));
    });
}

bool CMyScriptObject3::ZBCalRSI(Obj hist, int16_t term, Obj array)
{
    return CalOne("ZBCalRSI", hist, array, [&](CHistQuotes2& q, std::deque<double>& out, unsigned last) {
        return int(q.CalRSI(out, 0, last, unsigned(int(term))));
    });
}

bool CMyScriptObject3::ZBCalKairi(Obj hist, int16_t term, Obj array)
{
    return CalOne("ZBCalKairi", hist, array, [&](CHistQuotes2& q, std::deque<double>& out, unsigned last) {
        return int(q.CalKairi(out, 0, last, unsigned(int(term))));
    });
}

bool CMyScriptObject3::ZBCalRCI(Obj hist, int16_t term, Obj array)
{
    return CalOne("ZBCalRCI", hist, array, [&](CHistQuotes2& q, std::deque<double>& out, unsigned last) {
        return int(q.CalRCI(out, 0, last, unsigned(int(term))));
    });
}

bool CMyScriptObject3::ZBCalPsy(Obj hist, int16_t term, Obj array)
{
    return CalOne("ZBCalPsy", hist, array, [&](CHistQuotes2& q, std::deque<double>& out, unsigned last) {
        return int(q.CalPhycholo(out, 0, last, unsigned(int(term))));
    });
}

bool CMyScriptObject3::ZBCalVR(Obj hist, int16_t term, Obj array, int16_t mode)
{
    return CalOne("ZBCalVR", hist, array, [&](CHistQuotes2& q, std::deque<double>& out, unsigned last) {
        const unsigned t = unsigned(int(term));
        // The mode is looked at only after history and array are resolved, so the array may
        // already have been resized when a wrong mode is refused.
        switch (mode) {
        case 0: return int(q.CalVR0(out, 0, last, t, kShareVolume));
        case 1: return int(q.CalVR1(out, 0, last, t, kShareVolume));
        case 2: return int(q.CalVR2(out, 0, last, t, kShareVolume));
        default:
            Report("ZBCalVR", zb::Sprintf("modeの値が不正です(%d)[0 ～ 2]", mode));
            return -1;
        }
    });
}

bool CMyScriptObject3::ZBCalSTC(Obj hist, int16_t term, int16_t sumTerm, int16_t slowTerm, Obj arrayK, Obj arrayS,
                                Obj arraySD)
{
    static const char* const kLabels[3] = {"(ObjArrayK)", "(ObjArrayS)", "(ObjArraySD)"};
    // Entry k of labels, work lines and arrays belongs together, so the three lists must keep the
    // same order.
    static const int kLines[3] = {4, 5, 6};
    const Obj arrays[3] = {arrayK, arrayS, arraySD};
    return CalThree("ZBCalSTC", hist, arrays, kLabels, kLines, [&](CHistQuotes2& q, unsigned last) {
        return q.CalStochas(0, last, unsigned(int(term)), unsigned(int(sumTerm)), unsigned(int(slowTerm)));
    });
}

bool CMyScriptObject3::ZBCalMACD(Obj hist, int16_t signalTerm, int16_t shortTerm, int16_t longTerm, Obj arrayM,
                                 Obj arrayO, Obj arrayS, int16_t mode)
{
    static const char* const kLabels[3] = {"(ObjArrayM)", "(ObjArrayO)", "(ObjArrayS)"};
    static const int kLines[3] = {2, 4, 3};   // MACD, oscillator, signal
    const Obj arrays[3] = {arrayM, arrayO, arrayS};
    return CalThree("ZBCalMACD", hist, arrays, kLabels, kLines, [&](CHistQuotes2& q, unsigned last) {
        // Scripts pass the terms as signal, short, long, while the calculator takes short, long,
        // signal; all are integers, so a mix-up would compile silently.
        return q.CalMACD(0, last, unsigned(int(shortTerm)), unsigned(int(longTerm)), unsigned(int(signalTerm)), mode);
    });
}

bool CMyScriptObject3::ZBCalDMI(Obj hist, int16_t diTerm, int16_t adxTerm, Obj array1, Obj array2, Obj arrayADX)
{
    static const char* const kLabels[3] = {"(ObjArrayDI1)", "(ObjArrayDI2)", "(ObjArrayADX)"};
    static const int kLines[3] = {6, 7, 9};   // +DI, -DI, ADX
    const Obj arrays[3] = {array1, array2, arrayADX};
    return CalThree("ZBCalDMI", hist, arrays, kLabels, kLines, [&](CHistQuotes2& q, unsigned last) {
        return q.CalDMI(0, last, unsigned(int(diTerm)), unsigned(int(adxTerm)));
    });
}
