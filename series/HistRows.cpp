#include "series/HistRows.h"

#include <cmath>
#include <sqlite3.h>
#include <strings.h>

#include "app/model/ZembraxAppCore.h"
#include "db/hist/HistDB.h"
#include "platform/jet/CellNumber.h"
#include "platform/jet/JetError.h"
#include "series/QuoteAddRule.h"

namespace zb::series {
namespace {

void SetTradedValue(CQuoteRec& bar, BarValue value) {
    const double traded = double(bar.volume) * bar.close / 1000;
    bar.value = value == BarValue::Whole ? std::trunc(traded) : traded;
}

}  // namespace

HistColumns HistColumns::ByName(const CDaoRecordset& rs) {
    return {rs.GetFieldIndex("code"),     rs.GetFieldIndex("date"),   rs.GetFieldIndex("valend"),
            rs.GetFieldIndex("valstart"), rs.GetFieldIndex("valhight"), rs.GetFieldIndex("vallow"),
            rs.GetFieldIndex("sell")};
}

CQuoteRec ReadBar(const CDaoRecordset& rs, const HistColumns& c, bool withCode, BarValue value) {
    // A column the recordset lacks fails as reading that field would, before any row check.
    const int count = rs.GetFieldCount();
    for (int col : {withCode ? c.code : 0, c.date, c.close, c.open, c.high, c.low, c.volume})
        if (col < 0 || col >= count) rs.GetFieldRef(col);
    const CJetValue* row = rs.GetRowRef();
    CQuoteRec bar;
    if (withCode) bar.code = row[c.code].AsString();
    // Cells convert as SQLite reads them, as in the statement readers below.
    bar.date = CDateTime(zb::jet::CellDouble(row[c.date]));
    bar.close = zb::jet::CellDouble(row[c.close]);
    bar.open = zb::jet::CellDouble(row[c.open]);
    bar.high = zb::jet::CellDouble(row[c.high]);
    bar.low = zb::jet::CellDouble(row[c.low]);
    bar.volume = zb::jet::CellInt64(row[c.volume]);
    SetTradedValue(bar, value);
    return bar;
}

namespace {

void CellText(const CJetStatement& st, int col, std::string& out) {
    sqlite3_value* cell = sqlite3_column_value(st.Handle(), col);
    if (sqlite3_value_type(cell) != SQLITE_TEXT) {
        out = st.GetValue(col).AsString();
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(cell));
    out.assign(text, size_t(sqlite3_value_bytes(cell)));
}

}  // namespace

void ReadCodeCell(const CJetStatement& st, std::string& code) { CellText(st, HistColumns::ByPosition().code, code); }

namespace {

// Every cell of the current row but the code, each read with one call, the date in column
// `at` and the others after it in HIST_ROW_COLUMNS' order: SQLite converts a cell that holds no
// number (text, a blob, Null) as the recordset readers convert it.
inline void ReadNumberCells(const CJetStatement& st, CQuoteRec& bar, int at = HistColumns::ByPosition().date) {
    sqlite3_stmt* rows = st.Handle();
    bar.date = CDateTime(sqlite3_column_double(rows, at));
    bar.close = sqlite3_column_double(rows, at + 1);
    bar.open = sqlite3_column_double(rows, at + 2);
    bar.high = sqlite3_column_double(rows, at + 3);
    bar.low = sqlite3_column_double(rows, at + 4);
    bar.volume = sqlite3_column_int64(rows, at + 5);
}

}  // namespace

bool HasCodeColumn(const CJetStatement& st) {
    const char* first = sqlite3_column_name(st.Handle(), 0);
    return first && sqlite3_stricmp(first, "code") == 0;
}

void ReadCells(const CJetStatement& st, bool withCode, CQuoteRec& bar) {
    if (withCode) CellText(st, HistColumns::ByPosition().code, bar.code);
    ReadNumberCells(st, bar);
}

CQuoteRec ReadBar(const CJetStatement& st, bool withCode, BarValue value) {
    CQuoteRec bar;
    ReadCells(st, withCode, bar);
    SetTradedValue(bar, value);
    return bar;
}

// Built twice on x86-64, the processor picks at start: with SSE4.1 each price of a split-adjusted
// bar rounds in one instruction. Once only under ThreadSanitizer: the loader runs the picker
// before the sanitizer's runtime is set up, and the instrumented picker crashes the start.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
#define ZB_BUILT_FOR_SSE41 __attribute__((target_clones("sse4.1", "default")))
#else
#define ZB_BUILT_FOR_SSE41
#endif
ZB_BUILT_FOR_SSE41 bool ReadBarsToFront(CJetStatement& st, BarValue value, CSplitFactor* splits, CQuoteBars& bars,
                                        const FrontAddRule& rule, int& count, int stopCount, int stopRows) {
    const bool daily = rule.period != 1 && rule.period != 2;
    const int dateAt = HasCodeColumn(st) ? HistColumns::ByPosition().date : 0;
    for (;;) {
        CQuoteRec& bar = bars.push_front_unset();
        bar.code.clear();
        ReadNumberCells(st, bar, dateAt);
        if (splits)
            CSplitFactor::Adjust(bar, splits->Next(bar.date));
        else
            SetTradedValue(bar, value);
        // The bar behind the new front bar sits right after it in the series' block.
        const int added = daily && bars.size() >= 2 && IsDayBefore(bar, (&bar)[1])
                              ? 1
                              : SettleFrontBar(bars, rule.period, rule.code, rule.dateMsg, rule.className);
        if (!CountAdded(bars, added, count, rule.limit)) return false;
        const int rc = sqlite3_step(st.Handle());
        if (rc != SQLITE_ROW && !st.Stepped(rc)) return false;
        if (count >= stopCount || --stopRows == 0) return true;
    }
}

bool IsIndexCode(const std::string& code, bool ignoreCase) {
    const CZembraxAppCore* app = GetAppCore();
    if (!app) return false;
    for (const std::string* index : {&app->m_strIndexCode1, &app->m_strIndexCode2, &app->m_strIndexCode3}) {
        if (ignoreCase ? strcasecmp(code.c_str(), index->c_str()) == 0 : code == *index) return true;
    }
    return false;
}

bool IsScriptCode(const std::string& code) {
    if (code.empty() || code.size() > 16) return false;
    for (char c : code) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' ||
                        c == '-' || c == '_' || c == '^';
        if (!ok) return false;
    }
    return true;
}

std::string HistoryFileOf(const std::string& code) {
    const CZembraxAppCore* app = GetAppCore();
    if (!app || !app->m_pHistDB) zb::jet::ThrowJetError(zb::jet::kErrInvalidOperation, "m_pHistDB");
    return app->m_pHistDB->GetHistDBPath(code);
}

std::string MainDbPath() {
    const CZembraxAppCore* app = GetAppCore();
    return app ? app->m_strMdbPath : std::string();
}

}  // namespace zb::series
