#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "core/ErrorReporter.h"
#include "series/QuoteBars.h"

class CDaoRecordset;
class CAdoRecordset;
class CJetStatement;
class CHistRowsReader;

// Marks an element of a result series that has no value.
inline constexpr double NO_VALUE_MARK = 4294967295.0;

// The in-memory price history of one stock: daily, weekly or monthly bars, oldest first, with
// the technical indicator calculators that work on it.
//
// Periods: 1 weekly, 2 monthly, anything else daily.
class CHistQuotes2 {
public:
    CHistQuotes2();

    // ---- bars -------------------------------------------------------------------------
    // Each add rule takes a bar older than every bar held and returns 1 (new bar at the
    // front), 0 (merged into the front bar: week and month) or -1 (refused: not at least one
    // day older than the front; the first refusal in the life of the series shows a message).
    int AddData(const CQuoteRec& rec, int period);
    int AddDataDay(const CQuoteRec& rec);
    int AddDataWeek(const CQuoteRec& rec);
    int AddDataMonth(const CQuoteRec& rec);
    // Merges the older daily bar `day` into the aggregate bar `agg`.
    static void SumQuote(CQuoteRec& agg, const CQuoteRec& day);
    // Replaces the bars by one fixed sample bar.
    void SetDummyData();

    // ---- history databases ------------------------------------------------------------
    // `pRs` holds one stock's rows in date order (CHistDB::DBHistQuotesOpen). The bar limit keeps
    // the newest bars (0 or less: all). Returns -1 for no recordset, 0 for an empty one (the
    // series unchanged), else the bar count.
    int ReadMdb(CDaoRecordset* pRs, bool adjust, int limit, int period);
    // As ReadMdb with the caller's newer bar (the day's live quote) in front of the stored ones.
    int ReadMdbEx(CDaoRecordset* pRs, bool adjust, int limit, int period, const CQuoteRec& rec);
    // The same read over a bound statement not yet stepped whose rows come newest first in the
    // column order of HIST_ROW_COLUMNS (CHistDB::DBHistQuotesStatement) or HIST_BAR_COLUMNS (the
    // series' code then stands for the rows' spelling): the bars equal those of ReadMdb over the
    // same rows, without a recordset in between. -1 for no valid statement.
    int ReadRows(CJetStatement* pRows, bool adjust, int limit, int period);
    // As ReadRows without a bar limit, stopping once the newest `bars` bars are read: `rest`
    // then reads the older rows (CHistRowsReader::ReadMore), and the bars come out as ReadRows
    // gives them once it has read the last row.
    int ReadRowsNewest(CJetStatement* pRows, bool adjust, int period, int bars, CHistRowsReader& rest);
    int ReadMdb0(CDaoRecordset* pRs, int period, int count, int limit);
    int ReadMdb1(CDaoRecordset* pRs, int period, int count, int limit);
    // Append the rows from the current one in the recordset's order, no add rules; 1 or 0.
    int ReadAdo0(CAdoRecordset* pRs);
    int ReadAdo1(CAdoRecordset* pRs, const std::string& code);
    // Reads the rows of table data that meet a condition in Jet syntax naming exactly one code
    // in double quotes (code = "7203" AND ...), in the order its own ORDER BY gives, as daily
    // bars without add rules; at most 10000 rows. 1 when read (also with no row), else 0.
    int ReadAdo(std::string condition, bool adjust);
    // Reads every daily row of `code` into bars of `type` (1 weekly, 2 monthly, else daily).
    // 1 when read, 0 without rows or after an error (the series then keeps its bars).
    int ReadRosokuAdo(std::string code, int type, bool adjust);
    // Add the rows from the current one backward through the add rules of `type`; 1 or 0.
    int ReadRosokuAdo0(CAdoRecordset* pRs, int type);
    int ReadRosokuAdo1(const std::string& code, CAdoRecordset* pRs, int type);

    // ---- daily-bar CSV file -----------------------------------------------------------
    // The columns of a daily-bar CSV file in the order ReadFile reads them and OutCsv writes
    // them; also the header line OutCsv writes.
    static constexpr const char* kFileColumns = "日付,始値,高値,安値,終値,出来高";
    // Reads "date,open,high,low,close,volume" lines, oldest first; returns the bar count,
    // 0 when the file cannot be read. A line that reads but holds no bar (a high below the low,
    // an open or close outside them: a file of other columns) is skipped; the skipped lines are
    // told in one message with the first one's number and the order of the columns.
    int ReadFile(const std::string& path, int limit, int period);
    bool StrToQuote(CQuoteRec& rec, std::string& line, std::string& reason);

    // ---- export -----------------------------------------------------------------------
    bool OutCsv(const std::string& path, int* rowCount, bool oldestFirst, bool withHeader);
    bool OutHtml(const std::string& path, int* rowCount, bool oldestFirst, bool withHeader);

    // ---- calculation frame ------------------------------------------------------------
    bool CheckRange(int& first, int& last, int term, unsigned size, const std::string& name);
    bool CheckRangeS(unsigned& first, unsigned& last, unsigned term, unsigned size,
                     const std::string& name);
    void ErrIndexMsg(int i, int j, const std::string& file, int line, const std::string& name);
    // Copies one field of every bar: 1 close, 2 open, 3 high, 4 low, 5 volume.
    bool BuildSeries(std::deque<double>& out, int type);

    // ---- averages, deviations and simple transforms -----------------------------------
    bool CalMA(std::deque<double>& out, unsigned first, unsigned last, unsigned term);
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
    bool CalABS(const std::deque<double>& src, std::deque<double>& out, unsigned first,
                unsigned last);
    bool CalCross(const std::deque<double>& src0, const std::deque<double>& src1,
                  std::deque<double>& out, unsigned first, unsigned last);
    bool CalDiff(std::deque<double>& out, int first, int last);
    bool CalToraku(std::deque<double>& out, int first, int last);
    bool CalKairi(const std::deque<double>& src0, const std::deque<double>& src1,
                  std::deque<double>& out, int first, int last);
    bool CalKairi(std::deque<double>& out, unsigned first, unsigned last, unsigned term);

    // ---- bands and trend systems (lines in m_work) ------------------------------------
    bool CalBB(int first, int last, int term);
    bool CalMACD(unsigned first, unsigned last, unsigned emaTerm0, unsigned emaTerm1,
                 unsigned signalTerm, int mode);
    bool CalDMI(unsigned first, unsigned last, unsigned diTerm, unsigned adxTerm);
    bool CalIchimoku(int first, int last, int convTerm, int baseTerm, int spanTerm,
                     int lagTerm, int shift);
    bool CalHighLowMid(std::deque<double>& out, int start, int end, int term);
    bool CalPivot(int first, int last);

    // ---- oscillators and volume ratios ------------------------------------------------
    bool CalRSI(std::deque<double>& out, unsigned first, unsigned last, unsigned term);
    bool CalRCI(std::deque<double>& out, unsigned first, unsigned last, unsigned term);
    bool CalStochas(unsigned first, unsigned last, unsigned term, unsigned sumTerm,
                    unsigned slowTerm);
    bool CalPhycholo(std::deque<double>& out, unsigned first, unsigned last, unsigned term);
    bool CalVR0(std::deque<double>& out, unsigned first, unsigned last, unsigned term, int basis);
    bool CalVR1(std::deque<double>& out, unsigned first, unsigned last, unsigned term, int basis);
    bool CalVR2(std::deque<double>& out, unsigned first, unsigned last, unsigned term, int basis);

    CErrorReporter m_errReporter;    // reports of the readers and exports
    std::string m_strErr;            // the last message of a check or calculator
    std::string m_strCode;           // the stock code; callers set it before reading
    bool m_bDateMsg = true;          // the date-order message may still be shown
    CQuoteBars m_dqQuote; // index 0 the oldest bar
    std::deque<double> m_work[10];   // the lines of the multi-line calculators
    bool m_bAllHist = false;         // set by the scripting side; never read here

private:
    // Sets m_strErr to "file(line) : name" followed by the formatted rest.
    void SetErr(const char* file, int line, const std::string& name, const char* fmt, ...)
        __attribute__((format(printf, 5, 6)));
    bool Adjusted(bool adjust) const;
    bool Export(const std::string& path, int* rowCount, bool oldestFirst, bool withHeader,
                bool html, const char* name);
    template <class Get, class SeedCounts, class Enter>
    bool Ema(std::deque<double>& out, unsigned first, unsigned last, unsigned term, unsigned size,
             Get get, SeedCounts seedCounts, Enter enter);
    template <class Qualifies>
    bool Extreme(int mode, const std::deque<double>& src, std::deque<double>& out, unsigned first,
                 unsigned last, unsigned term, Qualifies qualifies, const char* name);
    // The start of a window calculator: a period of 0 is refused, the range checked with the
    // window's reach (term - 1), the output grown and marked below the first index.
    bool StartWindow(std::deque<double>& out, unsigned& first, unsigned& last, unsigned term,
                     unsigned size, const std::string& name);
    bool SameSizes(const std::deque<double>& src0, const std::deque<double>& src1,
                   const std::string& name);
    bool CalMAVol(std::deque<double>& out, int first, int last, int term, bool byValue,
                  const char* name);
    bool VolumeRatio(int kind, std::deque<double>& out, unsigned first, unsigned last,
                     unsigned term, int basis, const char* name);
    double Weight(const CQuoteRec& rec, int basis) const;
};
