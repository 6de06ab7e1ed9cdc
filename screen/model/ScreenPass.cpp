/*
 * Fills a work table with one row per stock and the values computed for it. Run empties the table,
 * inserts the name columns with one INSERT ... SELECT, reads back rowids and codes, and then
 * updates the rows one by one with what the callback computes. All of this sits in one transaction
 * that commits after the loop. RunOverHistories wraps Run with a bar reader and a series object
 * shared by the whole pass.
 */
#include "screen/model/ScreenPass.h"

#include "app/model/ZembraxAppCore.h"
#include "platform/DbException.h"
#include "platform/Text.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetTransaction.h"
#include "screen/model/ScreenCondition.h"
#include "series/HistBarStream.h"
#include "series/HistQuotes2.h"

namespace {

// Often enough to look alive, rarely enough that painting costs nothing next to the reads.
constexpr auto kProgressEvery = std::chrono::milliseconds(100);

std::string Q(const std::string& strName) { return CScreenCondition::Quote(strName); }

} // namespace

CScreenPass::CScreenPass(CDaoDatabase& db, SLayout layout) : m_db(db), m_layout(std::move(layout)) {}

std::string CScreenPass::InsertSql(EScreenUniverse universe) const
{
    static const char* const kSources[] = {"code.code", "code.name", "code.field", "code.market"};
    std::string columns, exprs;
    for (size_t i = 0; i < m_layout.names.size() && i < 4; ++i) {
        columns += (i ? ", " : "") + Q(m_layout.names[i]);
        exprs += std::string(i ? ", " : "") + kSources[i];
    }
    if (!m_layout.strUnitColumn.empty()) {
        columns += ", " + Q(m_layout.strUnitColumn);
        exprs += ", code.unit";
    }
    // The inner join leaves out a board code that table code does not hold.
    const char* from = universe == EScreenUniverse::Board ? " FROM bord INNER JOIN code ON bord.code = code.code;"
                                                          : " FROM code;";
    return "INSERT INTO " + Q(m_layout.strTable) + " (" + columns + ") SELECT " + exprs + from;
}

std::string CScreenPass::UpdateSql() const
{
    // Markers follow the order of computed and the rowid comes last, which is the order Run binds
    // in. At least one computed column is needed for a valid SET.
    std::string sets;
    for (const std::string& strColumn : m_layout.computed)
        sets += (sets.empty() ? "" : ", ") + Q(strColumn) + " = ?";
    return "UPDATE " + Q(m_layout.strTable) + " SET " + sets + " WHERE rowid = ?";
}

std::string CScreenPass::FailureText() const
{
    if (!m_strFailedCode.empty())
        return "銘柄コード " + m_strFailedCode + " の時系列データを読み込めませんでした。\n" + m_strError;
    return "検索結果の表を作れませんでした。\n" + m_strError;
}

std::string CScreenPass::ProgressText(const SLayout& layout, int nDone, int nTotal, const std::string& strCode)
{
    if (layout.bSearchingText)
        return zb::Sprintf("[%04d/%04d]検索中(code:%s) ", nDone, nTotal, strCode.c_str());
    return zb::Sprintf("[%04d/%04d](code:%s)", nDone, nTotal, strCode.c_str());
}

void CScreenPass::ShowProgress(const Progress& progress, int nDone, int nTotal, const std::string& strCode)
{
    const auto now = std::chrono::steady_clock::now();
    // The first and the last stock are shown regardless of the time since the previous text.
    if (!progress || (nDone > 1 && nDone < nTotal && now - m_lastShown < kProgressEvery))
        return;
    m_lastShown = now;
    progress(ProgressText(m_layout, nDone, nTotal, strCode));
}

std::vector<SPassStock> CScreenPass::Stocks(std::vector<int64_t>& rowids)
{
    std::string sql = "SELECT rowid, " + Q(m_layout.names.at(0));
    if (!m_layout.strUnitColumn.empty())
        sql += ", " + Q(m_layout.strUnitColumn);
    CJetStatement st = m_db.Prepare(sql + " FROM " + Q(m_layout.strTable) + " ORDER BY " + Q(m_layout.names[0]));
    std::vector<SPassStock> stocks;
    while (st.Step()) {
        // Both lists grow together, so rowids[i] is the row of stocks[i]. They are read out in
        // full before Run starts updating.
        rowids.push_back(st.GetInt64(0));
        stocks.push_back({st.GetText(1), m_layout.strUnitColumn.empty() ? CJetValue() : st.GetValue(2)});
    }
    return stocks;
}

bool CScreenPass::Run(EScreenUniverse universe, const Compute& compute, const Progress& progress)
{
    m_strFailedCode.clear();
    m_strError.clear();
    // Cleared here, so a stop left from an earlier Run cannot end this one after its first stock;
    // a stop asked for before Run has no effect.
    m_bStop = false;
    m_nTotal = 0;
    std::string strCode;
    try {
        CJetTransaction tr(m_db);
        m_db.Execute("DELETE FROM " + Q(m_layout.strTable) + ";");
        m_db.Execute(InsertSql(universe));
        std::vector<int64_t> rowids;
        const std::vector<SPassStock> stocks = Stocks(rowids);
        CJetStatement update = m_db.Prepare(UpdateSql());
        const int nTotal = static_cast<int>(stocks.size());
        m_nTotal = nTotal;
        const int nValues = static_cast<int>(m_layout.computed.size());
        std::vector<CJetValue> values(m_layout.computed.size());
        for (int i = 0; i < nTotal; ++i) {
            ShowProgress(progress, i + 1, nTotal, stocks[i].strCode);
            // Reset for each stock, or a value that compute leaves alone would carry over from the
            // previous one.
            std::fill(values.begin(), values.end(), CJetValue());
            // Set only around compute, so the catch block can tell a stock's failure from the
            // table's.
            strCode = stocks[i].strCode;
            compute(stocks[i], values);
            strCode.clear();  // a failure from here on is the work table's
            // Parameters count from 1; with three values the rowid is the fourth.
            for (int k = 0; k < nValues; ++k)
                update.Bind(k + 1, values[k]);
            update.Bind(nValues + 1, rowids[i]);
            update.Execute();
            // Tested after the write, so the stopping stock keeps its values; later rows stay in
            // the table as inserted, with nothing computed.
            if (m_bStop)
                break;
        }
        tr.Commit();
        return true;
    } catch (const CDaoException& e) {
        // Only CDaoException ends in false; another exception from compute goes on to the caller.
        m_strFailedCode = strCode;
        m_strError = e.m_strDescription;
        return false;
    }
}

bool CScreenPass::RunOverHistories(CDaoDatabase& db, SLayout layout, EScreenUniverse universe,
                                   const HistCompute& compute, const Progress& progress, std::string& strError)
{
    // Without an application object bAdjust is false.
    const bool bAdjust = GetAppCore() && GetAppCore()->m_settings.m_nBunkatu == 1;
    CHistBarStream stream;
    CHistQuotes2 series;
    CScreenPass pass(db, std::move(layout));
    const bool ok = pass.Run(
        universe,
        [&](const SPassStock& stock, std::vector<CJetValue>& values) {
            compute(stock, stream, series, bAdjust, values);
        },
        progress);
    if (!ok)
        strError = pass.FailureText();
    return ok;
}
