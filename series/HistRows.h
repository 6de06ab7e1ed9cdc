#pragma once

#include <climits>
#include <deque>
#include <string>

#include "platform/jet/DaoRecordset.h"
#include "platform/jet/JetStatement.h"
#include "series/QuoteBars.h"
#include "series/QuoteRec.h"
#include "series/SplitFactor.h"

// Reading the rows of a history table (code, date, valend, valstart, valhight, vallow, sell)
// into bars, shared by the readers of both quote series classes.
namespace zb::series {

struct HistColumns {
    int code, date, close, open, high, low, volume;
    // Found by name in the recordset; throws CDaoException 3265 for a missing column.
    static HistColumns ByName(const CDaoRecordset& rs);
    // By position in the table's column order.
    static HistColumns ByPosition() { return {0, 1, 2, 3, 4, 5, 6}; }
};

enum class BarValue { Exact, Whole };  // volume x close / 1000 as is, or truncated

// The bar of the current row; the code only when `withCode`. A cell that holds no number converts
// as SQLite reads it (zb::jet::CellDouble), so that this reader and the statement readers below
// give the same bars.
CQuoteRec ReadBar(const CDaoRecordset& rs, const HistColumns& columns, bool withCode,
                  BarValue value);

// The columns of a history row in table order, for a statement that reads them straight into
// bars (no recordset in between); the reader appends its WHERE and ORDER BY.
inline constexpr const char* HIST_ROW_COLUMNS =
    "SELECT code, \"date\", valend, valstart, valhight, vallow, sell FROM data";

// The columns a bar takes, without the code: for a reader that knows the code it asked for.
// ReadBarsToFront and CHistQuotes2::ReadRows take either column list.
inline constexpr const char* HIST_BAR_COLUMNS =
    "SELECT \"date\", valend, valstart, valhight, vallow, sell FROM data";

// True when the statement's first column is the code (HIST_ROW_COLUMNS), not the date.
bool HasCodeColumn(const CJetStatement& st);

// The bar of the statement's current row, columns as HIST_ROW_COLUMNS (HistColumns::ByPosition);
// values convert as the recordset reader above converts them.
CQuoteRec ReadBar(const CJetStatement& st, bool withCode, BarValue value);
// The same without the traded value, which split adjustment works out anew.
void ReadCells(const CJetStatement& st, bool withCode, CQuoteRec& bar);
// The code cell of the statement's current row.
void ReadCodeCell(const CJetStatement& st, std::string& code);

// Walks from the current row to the first (backward) or the last row (forward), handing every
// bar to `add` until it returns false. With `splits`, bars come adjusted: a walk backward carries
// the factor along, a walk forward works it out per bar. Throws CDaoException.
template <class Add>
void WalkRows(CDaoRecordset& rs, bool forward, const HistColumns& columns, bool withCode,
              BarValue value, CSplitFactor* splits, Add add) {
    while (forward ? !rs.IsEOF() : !rs.IsBOF()) {
        CQuoteRec bar = ReadBar(rs, columns, withCode, value);
        if (splits)
            CSplitFactor::Adjust(bar, forward ? splits->For(bar.date) : splits->Next(bar.date));
        if (!add(bar)) return;
        if (forward)
            rs.MoveNext();
        else
            rs.MovePrev();
    }
}

// As WalkRows over a statement of HIST_ROW_COLUMNS, from its current row to its last: rows come
// newest first (`newestFirst`, the factor carried along) or oldest first.
template <class Add>
void WalkBars(CJetStatement& st, bool newestFirst, bool withCode, BarValue value, CSplitFactor* splits,
              Add add) {
    CQuoteRec bar;
    do {
        if (splits) {
            ReadCells(st, withCode, bar);
            CSplitFactor::Adjust(bar, newestFirst ? splits->Next(bar.date) : splits->For(bar.date));
        } else {
            bar = ReadBar(st, withCode, value);
        }
        if (!add(bar)) return;
    } while (st.Step());
}

// The add rule of a series that ReadBarsToFront applies (SettleFrontBar, then CountAdded).
struct FrontAddRule {
    int period;
    int limit;
    const std::string& code;
    bool& dateMsg;
    const char* className;
};

// As WalkBars newest first without the code, over a statement of either column list: every row
// from the current one to the last read in place at the front of `bars` (every field set, the code
// left empty), adjusted by the factor `splits` carries along or, without splits, with the traded
// value as `value` says, then put through `rule`, counted in `count`, until the rule stops the walk.
// A walk also stops early, its statement on the next row not yet read, once `count` has reached
// `stopCount` or `stopRows` rows were read: it then answers true, and a later call goes on where it
// stopped as if it had never stopped (the front bar of a week or month being built stays at the
// front). False once the rows have ended or the rule stopped the walk. Throws CDaoException when
// stepping to the next row fails.
bool ReadBarsToFront(CJetStatement& st, BarValue value, CSplitFactor* splits, CQuoteBars& bars,
                     const FrontAddRule& rule, int& count, int stopCount = INT_MAX, int stopRows = INT_MAX);

// WalkBars with the code, traded values whole.
template <class Add>
void WalkStatement(CJetStatement& st, bool newestFirst, CSplitFactor* splits, Add add) {
    WalkBars(st, newestFirst, true, BarValue::Whole, splits, add);
}

// Period 1 weekly and 2 monthly stay; anything else is daily (0).
inline int NormalPeriod(int period) { return period == 1 || period == 2 ? period : 0; }

// True when `code` is one of the application's index codes, which are never split-adjusted.
bool IsIndexCode(const std::string& code, bool ignoreCase);

// A code a script typed: digits and letters (with '.', '-', '_' and '^' as in index codes), at
// most 16 bytes. Anything else names no stock and never reaches a history file.
bool IsScriptCode(const std::string& code);

// The history file that holds the bars of `code`, from the application's history database
// object. Throws CDaoException when there is none.
std::string HistoryFileOf(const std::string& code);

// The main database of the application ("" when there is no application core).
std::string MainDbPath();

}  // namespace zb::series
