// The price, family and indicator functions of the search object.
#include "script/search/MyScriptObject2.h"

#include "platform/Text.h"

#include <climits>
#include <cmath>

namespace {

// A bar count of a function from its terms, kept within int (a script may pass any long).
int32_t Count(int64_t count)
{
    // With n = 2147483647 a caller's int64_t(n) + 1 is 2147483648; it is cut to INT32_MAX here,
    // where a plain cast would turn it into a negative count.
    return count > INT32_MAX ? INT32_MAX : count < INT32_MIN ? INT32_MIN : int32_t(count);
}

// A term as the calculators take it: a term below 1 becomes 0, which they refuse.
unsigned Term(int64_t term)
{
    // The range is tested while the term is still signed: cast first, -1 would become 4294967295
    // and pass for a huge window.
    return term < 1 ? 0u : term > INT32_MAX ? unsigned(INT32_MAX) : unsigned(term);
}

} // namespace

void CMyScriptObject2::SetFuncError(const std::string& name)
{
    // BreakOnError keeps only the text, so the flag has to be set here; the host's Load then
    // refuses further reads until it is cleared.
    m_bError = true;
    m_strError = name + " error";
    BreakOnError(m_strError);
}

void CMyScriptObject2::SetDataError(const std::string& name)
{
    m_bError = true;
    m_strError = name + " data不足か0除算";
    BreakOnError(m_strError);
}

double CMyScriptObject2::Succeed(double value)
{
    // Callers get here only after a load went through, and the host's Load refuses while the flag
    // is set, so this does not wipe out an earlier flagged failure of the same expression.
    m_strError = "OK";
    m_bError = false;
    return value;
}

double CMyScriptObject2::Checked(bool calculated, const std::deque<double>& line, size_t element,
                                 const std::string& name)
{
    // The element is tested before it is read, so an empty or short line ends in the function
    // error even when the calculator reported success.
    if (!calculated || element >= line.size()) {
        SetFuncError(name);
        return 0.0;
    }
    const double v = line[element];
    // The marker, or a quotient that is no number (a zero close or a flat series under a
    // divisor), is no value: a screening must never store it.
    if (v == NO_VALUE_MARK || !std::isfinite(v)) {
        SetDataError(name);
        return 0.0;
    }
    return Succeed(v);
}

bool CMyScriptObject2::LoadExact(int i, const std::string& code, int count, const std::string& funcName)
{
    // m_hist is about to be overwritten with other bars. Both read numbers go to 0 before the
    // load, so that even after a failed one Family cannot take m_hist or m_work for the kept read.
    m_nHistRead = m_nWorkRead = 0;
    return LoadHistData(&m_hist, i, code, count, funcName);
}

bool CMyScriptObject2::LoadWhole(int i, int count, const std::string& funcName)
{
    if (LoadWholeHist(&m_hist, m_nHistRead, i, m_strCurCode, count, funcName))
        return true;
    // After a failure the content of m_hist is not relied on; with both numbers 0 the next Family
    // call builds its column anew.
    m_nHistRead = m_nWorkRead = 0;
    return false;
}

// ---- prices

template <class Field>
double CMyScriptObject2::PriceOf(int32_t i, const char* name, Field field)
{
    if (!LoadWhole(i, 1, name))
        return 0.0;
    // Of the newest i + 1 bars the oldest: the bar i back, or the oldest bar there is.
    const size_t held = m_hist.m_dqQuote.size();
    // With 10 bars held and i = 2 this is index 7; with 2 bars and i = 5 it is index 0. The load
    // has already refused a negative i and an empty series, so the cast and index 0 are both
    // valid.
    return Succeed(field(m_hist.m_dqQuote[held > size_t(i) ? held - 1 - size_t(i) : 0]));
}

double CMyScriptObject2::ZBClose(int32_t i)
{
    return PriceOf(i, "ZBClose", [](const CQuoteRec& b) { return b.close; });
}

double CMyScriptObject2::ZBOpen(int32_t i)
{
    return PriceOf(i, "ZBOpen", [](const CQuoteRec& b) { return b.open; });
}

double CMyScriptObject2::ZBHi(int32_t i)
{
    return PriceOf(i, "ZBHi", [](const CQuoteRec& b) { return b.high; });
}

double CMyScriptObject2::ZBLow(int32_t i)
{
    return PriceOf(i, "ZBLow", [](const CQuoteRec& b) { return b.low; });
}

double CMyScriptObject2::ZBVol(int32_t i)
{
    return PriceOf(i, "ZBVol", [](const CQuoteRec& b) { return double(b.volume); });
}

double CMyScriptObject2::ZBHigeH(int32_t i)
{
    // The high less the larger of open and close: open 100, close 110, high 115 gives 5.
    return PriceOf(i, "ZBHigeH", [](const CQuoteRec& b) { return b.open > b.close ? b.high - b.open : b.high - b.close; });
}

double CMyScriptObject2::ZBHigeL(int32_t i)
{
    // The smaller of open and close less the low: open 100, close 110, low 97 gives 3.
    return PriceOf(i, "ZBHigeL", [](const CQuoteRec& b) { return b.open > b.close ? b.close - b.low : b.open - b.low; });
}

double CMyScriptObject2::ZBHigeM(int32_t i)
{
    // The distance between open and close without its sign, so 100 to 110 and 110 to 100 both give
    // 10.
    return PriceOf(i, "ZBHigeM", [](const CQuoteRec& b) { return b.open > b.close ? b.open - b.close : b.close - b.open; });
}

// ---- families

template <class Calc>
double CMyScriptObject2::Family(int32_t i, int32_t n, int column, const char* helper, const char* function, Calc calc)
{
    const unsigned term = Term(n);
    if (!LoadWhole(i, n, helper))
        return 0.0;
    const size_t held = m_hist.m_dqQuote.size();
    // Short of the window (or no window): the newest i + n bars alone, so that the calculator
    // refuses them with its own message.
    if (term == 0 || held < size_t(i) + term) {
        // BuildSeries overwrites the column kept in m_work; LoadExact has already zeroed
        // m_nWorkRead, so no later call mistakes this short column for the kept one.
        if (!LoadExact(i, m_strCurCode, n, helper) || !m_hist.BuildSeries(m_work, column))
            return 0.0;
        m_dqResult.clear();
        // In exactly i + n bars the window ending i back starts at the oldest bar, so its last
        // element is n - 1: with i = 2 and n = 5, element 4 of 0 to 6. The test of term comes
        // first because 0 - 1 would wrap.
        const bool calculated = term > 0 && calc(term - 1, term);
        return Checked(calculated, m_dqResult, term > 0 ? term - 1 : 0, function);
    }
    // Number 0 means that no read is kept, and two zeros would compare equal, so it is tested by
    // itself. Otherwise the column is rebuilt only when the read or the column differs from last
    // time.
    if (m_nHistRead == 0 || m_nWorkRead != m_nHistRead || m_nWorkColumn != column) {
        // Cleared before the build, so that a failed build does not leave the old number standing
        // for a column that is no longer there.
        m_nWorkRead = 0;
        if (!m_hist.BuildSeries(m_work, column))
            return 0.0;
        m_nWorkRead = m_nHistRead;
        m_nWorkColumn = column;
    }
    // With 300 bars and i = 2 this is element 297. It cannot go below 0, since held is at least i
    // + term here and term at least 1.
    const unsigned element = unsigned(held - 1 - size_t(i));
    return Checked(calc(element, term), m_dqResult, element, function);
}

double CMyScriptObject2::CalMA(int32_t i, int32_t n, int column, const char* function)
{
    // The two names serve different errors: a failed load reports the helper, CalMA, while a
    // refused calculation or a missing value reports the script's function, such as ZBMAClose.
    return Family(i, n, column, "CalMA", function,
                  [&](unsigned e, unsigned term) { return m_hist.CalMA(m_work, m_dqResult, e, e, term); });
}

double CMyScriptObject2::CalMaxMin(int32_t i, int32_t n, int column, int mode, const char* function)
{
    // Mode is 0 from the ZBMAX functions and 1 from the ZBMIN ones.
    return Family(i, n, column, "CalMaxMin", function,
                  [&](unsigned e, unsigned term) { return m_hist.CalMAXMIN(mode, m_work, m_dqResult, e, e, term); });
}

double CMyScriptObject2::CalMaxMinEx(int32_t i, int32_t n, int column, int mode, double x, const char* function)
{
    return Family(i, n, column, "CalMaxMinEx", function, [&](unsigned e, unsigned term) {
        return m_hist.CalMAXMIN_Ex(mode, m_work, m_dqResult, e, e, term, x);
    });
}

double CMyScriptObject2::CalSTD(int32_t i, int32_t n, int column, const char* function)
{
    return Family(i, n, column, "CalSTD", function,
                  [&](unsigned e, unsigned term) { return m_hist.CalSTD(m_work, m_dqResult, e, e, term); });
}

// ---- indicators

template <class Calc>
double CMyScriptObject2::Indicator(int32_t i, int64_t count, const char* name, Calc calc)
{
    // The callbacks count their element from the oldest bar, which fits only a series cut to the
    // newest i + count bars. A longer kept read would shift the element to an older bar, so this
    // frame uses LoadExact.
    if (!LoadExact(i, m_strCurCode, Count(count), name))
        return 0.0;
    m_dqResult.clear();
    const std::deque<double>* line = nullptr;
    size_t element = 0;
    const bool calculated = calc(line, element);
    // Checked takes a reference, so an empty line stands in when the callback named none; its size
    // of 0 leads to the function error.
    static const std::deque<double> none;
    return Checked(calculated, line ? *line : none, element, name);
}

double CMyScriptObject2::ZBTouraku(int32_t i)
{
    return Indicator(i, 2, "ZBTouraku", [&](const std::deque<double>*& line, size_t& e) {
        line = &m_dqResult;
        e = 1;
        return m_hist.CalToraku(m_dqResult, 1, 1);
    });
}

double CMyScriptObject2::ZBRSI(int32_t i, int32_t n)
{
    // A window of n changes needs one bar more. With n = 14 and i = 3, 18 bars are asked for and
    // element 14 is the one 3 back from element 17. The sum is made in 64 bits so that the largest
    // n does not overflow.
    return Indicator(i, int64_t(n) + 1, "ZBRSI", [&](const std::deque<double>*& line, size_t& e) {
        line = &m_dqResult;
        e = Term(n);
        return e > 0 && m_hist.CalRSI(m_dqResult, unsigned(e), unsigned(e), unsigned(e));
    });
}

double CMyScriptObject2::ZBRCI(int32_t i, int32_t n)
{
    return Indicator(i, n, "ZBRCI", [&](const std::deque<double>*& line, size_t& e) {
        const unsigned term = Term(n);
        line = &m_dqResult;
        // Without the test a term of 0 would wrap to the largest unsigned value.
        e = term > 0 ? term - 1 : 0;
        return term > 0 && m_hist.CalRCI(m_dqResult, unsigned(e), unsigned(e), term);
    });
}

double CMyScriptObject2::ZBBB(int32_t i, int32_t n)
{
    return Indicator(i, n, "ZBBB", [&](const std::deque<double>*& line, size_t& e) {
        const unsigned term = Term(n);
        // CalBB takes no result line as an argument; its output is picked up from the work lines
        // of m_hist, as for ZBDMI, ZBSTC and ZBMACD.
        line = &m_hist.m_work[7];   // the band position (close - mean) / deviation
        e = term > 0 ? term - 1 : 0;
        return term > 0 && m_hist.CalBB(int(e), int(e), int(term));
    });
}

double CMyScriptObject2::ZBPsy(int32_t i, int32_t n)
{
    return Indicator(i, int64_t(n) + 1, "ZBPsy", [&](const std::deque<double>*& line, size_t& e) {
        line = &m_dqResult;
        e = Term(n);
        return e > 0 && m_hist.CalPhycholo(m_dqResult, unsigned(e), unsigned(e), unsigned(e));
    });
}

double CMyScriptObject2::ZBVR(int32_t i, int32_t n, int32_t type)
{
    return Indicator(i, int64_t(n) + 1, "ZBVR", [&](const std::deque<double>*& line, size_t& e) {
        line = &m_dqResult;
        e = Term(n);
        if (e == 0)
            return false;
        const unsigned k = unsigned(e);
        // The last argument 0 sums share volumes, not traded values.
        return type == 2 ? m_hist.CalVR2(m_dqResult, k, k, k, 0)
               : type == 1 ? m_hist.CalVR1(m_dqResult, k, k, k, 0)
                           : m_hist.CalVR0(m_dqResult, k, k, k, 0);
    });
}

double CMyScriptObject2::ZBDMI(int32_t i, int32_t a, int32_t b, int32_t which)
{
    const int64_t count = int64_t(a) + b;
    return Indicator(i, count, "ZBDMI", [&](const std::deque<double>*& line, size_t& e) {
        // Any which other than 0 or 1 selects ADX.
        line = &m_hist.m_work[which == 0 ? 6 : which == 1 ? 7 : 9];   // +DI, -DI, ADX
        if (Term(a) == 0 || Term(b) == 0)
            return false;
        // Set only after both terms are known to be at least 1, as count - 1 could otherwise be
        // negative. Terms 14 and 14 give 28 bars and element 27.
        e = size_t(count - 1);
        return m_hist.CalDMI(unsigned(e), unsigned(e), Term(a), Term(b));
    });
}

double CMyScriptObject2::ZBSTC(int32_t i, int32_t k, int32_t d, int32_t sd, int32_t which)
{
    // The three windows are chained and each overlaps the one before by a bar: k = 9, d = 3, sd =
    // 3 need 9 + 2 + 2 = 13 bars, and the value is at element 12.
    const int64_t count = int64_t(k) + d + sd - 2;
    return Indicator(i, count, "ZBSTC", [&](const std::deque<double>*& line, size_t& e) {
        line = &m_hist.m_work[which == 2 ? 4 : which == 1 ? 5 : 6];   // %K, %D, slow %D
        if (Term(k) == 0 || Term(d) == 0 || Term(sd) == 0)
            return false;
        e = size_t(count - 1);
        return m_hist.CalStochas(unsigned(e), unsigned(e), Term(k), Term(d), Term(sd));
    });
}

double CMyScriptObject2::ZBMACD(int32_t i, int32_t e1, int32_t e2, int32_t sig, int32_t which, int32_t mode)
{
    const std::string name = "ZBMACD";
    // Every bar up to the base date: i picks the element, not the bars read. The store keeps
    // the stock's bars, so repeated calls read the history once.
    if (!LoadExact(0, m_strCurCode, 0, name))
        return 0.0;
    const size_t count = m_hist.m_dqQuote.size();
    // The load was made with index 0, so the host has not seen i; a negative or too large one must
    // be stopped here, before the subtraction below.
    if (i < 0 || size_t(i) >= count || Term(e1) == 0 || Term(e2) == 0 || Term(sig) == 0) {
        SetFuncError(name);
        return 0.0;
    }
    const unsigned e = unsigned(count - 1 - size_t(i));
    const bool calculated = m_hist.CalMACD(e, e, Term(e1), Term(e2), Term(sig), mode);
    return Checked(calculated, m_hist.m_work[which == 0 ? 2 : which == 1 ? 3 : 4], e, name);   // MACD, signal, MACD - signal
}

double CMyScriptObject2::ZBBetaVal(int32_t i, int32_t n, const std::string& code2)
{
    const std::string name = "ZBBetaVal";
    const int32_t count = Count(int64_t(n) + 1);
    if (!LoadExact(i, m_strCurCode, count, name))
        return 0.0;
    m_strError = "OK";
    m_bError = false;
    if (!LoadHistData(&m_hist2, i, code2, count, name))
        return 0.0;
    const size_t n2 = m_hist2.m_dqQuote.size();
    // Exactly i + n + 1 bars are required, n returns needing n + 1 closes: i = 2 and n = 20 ask
    // for 23.
    if (n2 == 0 || int64_t(n2) != int64_t(i) + count) {
        m_bError = true;
        m_strError = zb::Sprintf("%s データ不足(%s)", name.c_str(), code2.c_str());
        BreakOnError(m_strError);
        return 0.0;
    }
    const size_t n1 = m_hist.m_dqQuote.size();
    // Past this test both series have the same length, so one index serves for both, and bars are
    // paired by position.
    if (n1 != n2) {
        m_bError = true;
        m_strError = zb::Sprintf("%s データ不足2(%s)", name.c_str(), code2.c_str());
        BreakOnError(m_strError);
        return 0.0;
    }
    // The least-squares slope of the stock's bar-to-bar returns on those of code2 over the n
    // changes that end at the bar i back.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    bool zeroClose = n < 1;   // no change to regress on
    // With 23 bars, i = 2 and n = 20, j runs from 1 to 20, so j - 1 never falls below the oldest
    // bar and the last change ends 2 bars back.
    for (size_t j = n1 - size_t(i) - size_t(n < 1 ? 0 : n); j < n1 - size_t(i); ++j) {
        const double p2 = m_hist2.m_dqQuote[j - 1].close, p1 = m_hist.m_dqQuote[j - 1].close;
        // A zero close spoils the sums with an infinity or a NaN; the loop runs on, and the flag
        // makes the result the no-value marker afterwards.
        zeroClose = zeroClose || p1 == 0 || p2 == 0;
        const double x = (m_hist2.m_dqQuote[j].close - p2) / p2;
        const double y = (m_hist.m_dqQuote[j].close - p1) / p1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    // For returns x of 0.01 and 0.03 and y of 0.02 and 0.06 this is (0.002 - 0.0016) / (0.001 -
    // 0.0008) = 2. If the returns of code2 do not vary, the divisor can be 0; Checked then reports
    // the data error.
    const double beta = (sxy - sx * sy / n) / (sxx - sx * sx / n);
    m_dqResult.assign(1, zeroClose ? NO_VALUE_MARK : beta);
    return Checked(true, m_dqResult, 0, name);
}
