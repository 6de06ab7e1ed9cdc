#include "db/hist/HistRoom.h"

#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetStatement.h"
#include "platform/jet/JetTransaction.h"
#include "platform/jet/JetValue.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// A bar of room for every kBarsPerRoom bars of history, at most kMaxRoom (about a month of
// collections before a stock's next bar splits a page again).
constexpr int64_t kBarsPerRoom = 20;
constexpr int kMaxRoom = 20;
// Rounds of making room again for stocks whose room is not where their next bars go.
constexpr int kRounds = 3;

// Bars after the stock's last one, dated from the next day on, with the last bar's values, so
// that each takes the room a real bar will.
constexpr const char* kAddAfterLast =
    "INSERT INTO data(code, \"date\", valend, valstart, valhight, vallow, sell)"
    " SELECT code, \"date\" + ?3, valend, valstart, valhight, vallow, sell FROM data"
    " WHERE code = ?1 AND \"date\" = ?2";

uintmax_t JournalSize(const std::string& journal)
{
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(journal, ec);
    return ec ? 0 : size;
}

} // namespace

CHistRoom::CHistRoom(CDaoDatabase& db)
{
    if (!db.TableExists("data"))
        return;
    CJetStatement st = db.Prepare("SELECT code, max(\"date\"), count(*) FROM data GROUP BY code", true);
    while (st.Step()) {
        const int64_t bars = st.GetInt64(2);
        m_stocks.push_back(SStock{st.GetText(0), st.GetDouble(1), RoomFor(bars)});
        m_nBars += bars;
    }
}

int CHistRoom::RoomFor(int64_t nBars)
{
    return static_cast<int>(std::clamp<int64_t>((nBars + kBarsPerRoom - 1) / kBarsPerRoom, 1, kMaxRoom));
}

void CHistRoom::FitInto(double budgetBytes, double barBytes)
{
    double wanted = 0;
    for (const SStock& stock : m_stocks)
        wanted += stock.m_nRoom * barBytes;
    if (wanted <= budgetBytes)
        return;
    const double share = wanted > 0 && budgetBytes > 0 ? budgetBytes / wanted : 0;
    for (SStock& stock : m_stocks)
        stock.m_nRoom = static_cast<int>(std::floor(stock.m_nRoom * share));
}

bool CHistRoom::IsEmpty() const
{
    return std::none_of(m_stocks.begin(), m_stocks.end(), [](const SStock& stock) { return stock.m_nRoom > 0; });
}

void CHistRoom::Add(CDaoDatabase& db, const SStock& stock, int nBars)
{
    CJetStatement add = db.Prepare(kAddAfterLast);
    for (int k = 1; k <= nBars; ++k) {
        add.Reset();
        add.Bind(1, stock.m_strCode);
        add.Bind(2, stock.m_dLast);
        add.Bind(3, k);
        add.Execute();
    }
}

void CHistRoom::TakeOut(CDaoDatabase& db, const SStock& stock)
{
    db.Execute("DELETE FROM data WHERE code = ? AND \"date\" > ?",
               {CJetValue(stock.m_strCode), CJetValue(stock.m_dLast)});
}

void CHistRoom::AddPlaceholders(CDaoDatabase& db) const
{
    CJetTransaction tr(db);
    for (const SStock& stock : m_stocks)
        Add(db, stock, stock.m_nRoom);
    tr.Commit();
}

void CHistRoom::TakeOutPlaceholders(CDaoDatabase& db) const
{
    CJetTransaction tr(db);
    for (const SStock& stock : m_stocks)
        TakeOut(db, stock);
    tr.Commit();
}

void CHistRoom::MakeRoomWhereMissing(CDaoDatabase& db) const
{
    // A stock whose room is made again may find its next bars' page full once more, rarely.
    for (int round = 0; round < kRounds; ++round) {
        const std::vector<const SStock*> behind = Behind(db);
        if (behind.empty())
            return;
        // Twice the room split the page and share out what it holds with its neighbours, once
        // they are taken out again. All are added before any is taken out: stocks that share a
        // page each keep their room.
        CJetTransaction tr(db);
        for (const SStock* stock : behind)
            Add(db, *stock, 2 * stock->m_nRoom);
        for (const SStock* stock : behind)
            TakeOut(db, *stock);
        tr.Commit();
    }
}

std::vector<const CHistRoom::SStock*> CHistRoom::Behind(CDaoDatabase& db) const
{
    // A trial of every stock's next bars, as many as its room, stock after stock, rolled back.
    // The journal (journal_mode TRUNCATE) takes each page that the trial changes, once, as a
    // record of the page and 8 bytes: a stock whose bars go into room grows it by one page at
    // most (none when its page is shared with a stock before it). A split changes the page's
    // parent and a neighbour or a new page at the end of the file as well.
    const std::string journal = db.GetName() + "-journal";
    const uintmax_t pageRecord = static_cast<uintmax_t>(db.QueryValue("PRAGMA page_size").AsInt64()) + 8;
    std::vector<const SStock*> behind;
    if (m_stocks.empty())
        return behind;
    CJetTransaction trial(db);
    // The journal's head is written with its first page.
    db.Execute("UPDATE data SET sell = CASE WHEN sell IS NULL THEN 0 ELSE NULL END WHERE code = ? AND \"date\" = ?",
               {CJetValue(m_stocks.front().m_strCode), CJetValue(m_stocks.front().m_dLast)});
    for (const SStock& stock : m_stocks) {
        if (stock.m_nRoom == 0)
            continue;
        const uintmax_t journalBefore = JournalSize(journal);
        const int64_t pagesBefore = db.QueryValue("PRAGMA page_count").AsInt64();
        Add(db, stock, stock.m_nRoom);
        if (JournalSize(journal) - journalBefore > pageRecord ||
            db.QueryValue("PRAGMA page_count").AsInt64() != pagesBefore)
            behind.push_back(&stock);
    }
    trial.Rollback();
    return behind;
}
