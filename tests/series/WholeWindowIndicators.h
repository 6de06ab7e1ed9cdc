/*
 * Declares indicator calculators that run on a CHistQuotes2 they do not own. The constructor binds
 * references to the series' bars, its ten work lines and its message, and the object has no other
 * data, so whatever is written through them changes the series itself. Range checks and index
 * messages are passed on to the series' own functions, which keeps limits and wording the same on
 * both sides. The private templates and helpers take functors, a kind or a flag, so that one body
 * can serve several public calculators.
 */
#pragma once

// The window indicators as first written: every value computed from its whole window, each in
// the plainest loop. Slow (the window length times the bars) but easy to check by eye; the tests
// hold the running calculators of CHistQuotes2 to these, value for value and message for message.
// The calculators without a window, which never changed, are not repeated here.
#include <deque>
#include <string>

#include "series/HistQuotes2.h"

// The series must outlive this object, since its data members are all references to the series or
// into it.
class CWholeWindowIndicators {
public:
    // Works on the bars, work lines and message of `series`.
    explicit CWholeWindowIndicators(CHistQuotes2& series)
        : m_series(series), m_dqQuote(series.m_dqQuote), m_work(series.m_work),
          m_strErr(series.m_strErr) {}

    bool CalMA(std::deque<double>& out, unsigned first, unsigned last, unsigned term);
    // Two non-const deques compile in either order here, so the compiler does not notice when src
    // and out are swapped.
    bool CalMA(const std::deque<double>& src, std::deque<double>& out, unsigned first,
               unsigned last, unsigned term);
    bool CalEMA(std::deque<double>& out, unsigned first, unsigned last, unsigned term);
    bool CalEMA(const std::deque<double>& src, std::deque<double>& out, unsigned first,
                unsigned last, unsigned term);
    bool CalSTD(const std::deque<double>& src, std::deque<double>& out, unsigned first,
                unsigned last, unsigned term);
    bool CalMAVol0(std::deque<double>& out, int first, int last, int term);
    bool CalMAVol1(std::deque<double>& out, int first, int last, int term);
    bool CalMAXMIN(int mode, const std::deque<double>& src, std::deque<double>& out,
                   unsigned first, unsigned last, unsigned term);
    bool CalMAXMIN_Ex(int mode, const std::deque<double>& src, std::deque<double>& out,
                      unsigned first, unsigned last, unsigned term, double limit);
    bool CalMAX(const std::deque<double>& src, std::deque<double>& out, unsigned first,
                unsigned last, unsigned term);
    bool CalMIN(const std::deque<double>& src, std::deque<double>& out, unsigned first,
                unsigned last, unsigned term);
    bool CalMAX_Ex(const std::deque<double>& src, std::deque<double>& out, unsigned first,
                   unsigned last, unsigned term, double limit);
    bool CalMIN_Ex(const std::deque<double>& src, std::deque<double>& out, unsigned first,
                   unsigned last, unsigned term, double limit);
    bool CalKairi(std::deque<double>& out, unsigned first, unsigned last, unsigned term);
    // Has no out parameter: the result can reach the caller only through the state shared with the
    // series, and a later calculation that writes the same work lines replaces it. CalMACD,
    // CalDMI, CalIchimoku and CalStochas are alike in this.
    bool CalBB(int first, int last, int term);
    bool CalMACD(unsigned first, unsigned last, unsigned emaTerm0, unsigned emaTerm1,
                 unsigned signalTerm, int mode);
    bool CalDMI(unsigned first, unsigned last, unsigned diTerm, unsigned adxTerm);
    bool CalIchimoku(int first, int last, int convTerm, int baseTerm, int spanTerm,
                     int lagTerm, int shift);
    bool CalHighLowMid(std::deque<double>& out, int start, int end, int term);
    bool CalRSI(std::deque<double>& out, unsigned first, unsigned last, unsigned term);
    bool CalRCI(std::deque<double>& out, unsigned first, unsigned last, unsigned term);
    bool CalStochas(unsigned first, unsigned last, unsigned term, unsigned sumTerm,
                    unsigned slowTerm);
    bool CalPhycholo(std::deque<double>& out, unsigned first, unsigned last, unsigned term);
    bool CalVR0(std::deque<double>& out, unsigned first, unsigned last, unsigned term, int basis);
    bool CalVR1(std::deque<double>& out, unsigned first, unsigned last, unsigned term, int basis);
    bool CalVR2(std::deque<double>& out, unsigned first, unsigned last, unsigned term, int basis);

private:
    // Passes first and last on by reference, so a change the series makes to them reaches the
    // calculator's own copies but not the variables of its caller.
    bool CheckRange(int& first, int& last, int term, unsigned size, const std::string& name) {
        return m_series.CheckRange(first, last, term, size, name);
    }
    // Needs a forwarder of its own because unsigned variables do not bind to int&. Differences
    // wrap in this type: with first 3 and term 5, first - (term - 1) is -1 as int but 4294967295
    // as a 32-bit unsigned.
    bool CheckRangeS(unsigned& first, unsigned& last, unsigned term, unsigned size,
                     const std::string& name) {
        return m_series.CheckRangeS(first, last, term, size, name);
    }
    void ErrIndexMsg(int i, int j, const std::string& file, int line, const std::string& name) {
        m_series.ErrIndexMsg(i, j, file, line, name);
    }
    // The implicit this counts as argument 1, which makes fmt the fifth and the first variadic
    // value the sixth; a parameter added before fmt raises both numbers.
    void SetErr(const char* file, int line, const std::string& name, const char* fmt, ...)
        __attribute__((format(printf, 5, 6)));
    template <class Get, class SeedCounts, class Enter>
    bool Ema(std::deque<double>& out, unsigned first, unsigned last, unsigned term, unsigned size,
             Get get, SeedCounts seedCounts, Enter enter);
    template <class Qualifies>
    bool Extreme(int mode, const std::deque<double>& src, std::deque<double>& out, unsigned first,
                 unsigned last, unsigned term, Qualifies qualifies, const char* name);
    // Takes first and last by reference, unlike Extreme and VolumeRatio, so it can hand adjusted
    // bounds back.
    bool StartWindow(std::deque<double>& out, unsigned& first, unsigned& last, unsigned term,
                     unsigned size, const std::string& name);
    bool CalMAVol(std::deque<double>& out, int first, int last, int term, bool byValue,
                  const char* name);
    bool VolumeRatio(int kind, std::deque<double>& out, unsigned first, unsigned last,
                     unsigned term, int basis, const char* name);
    double Weight(const CQuoteRec& rec, int basis) const;

    CHistQuotes2& m_series;
    CQuoteBars& m_dqQuote;
    // Binds only to an array of exactly ten deques: another size in CHistQuotes2 stops the
    // constructor from compiling until the 10 here follows.
    std::deque<double> (&m_work)[10];
    std::string& m_strErr;
};
