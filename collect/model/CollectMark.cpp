/*
 * Keeps track, in the main database, of days whose collection was begun but not finished, and of
 * the stocks that still have no bar of such a day. Begin sets a day's mark and End removes it; a
 * mark that is left over makes the day pending. Survey then compares the stock table with the
 * history files and stores a list of lacking stocks for each marked day. ClearStored and GiveUp
 * shorten those lists, and a day whose list runs empty loses its mark. StillLacking reads what
 * remains, and the text functions word it for the user.
 */
#include "collect/model/CollectMark.h"

#include "db/hist/HistDB.h"
#include "platform/DbException.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetStatement.h"
#include "platform/jet/JetTransaction.h"
#include "platform/jet/JetValue.h"

namespace {

// The day has no unique key here; Begin keeps it to one row by deleting before it inserts, and
// MarkedDays reads with DISTINCT.
const char* const kCreateMark = "CREATE TABLE IF NOT EXISTS CollectMark (\"day\" DATETIME NOT NULL)";
// A stock can stand once in the list of each day, and codes that differ only in case count as the
// same stock.
const char* const kCreateLack = "CREATE TABLE IF NOT EXISTS CollectMarkLack (\"day\" DATETIME NOT NULL,"
                                " code TEXT NOT NULL COLLATE NOCASE, PRIMARY KEY(\"day\", code))";

// Cuts the time of day off, so that the equality tests on "day" match whatever time the caller's
// value carries.
CJetValue DayValue(const CDateTime& day)
{
    return CJetValue::Date(day.DatePart().GetDate());
}

// A database without the table has no marks. The ascending order matters: Pending takes the first
// entry as the earliest day.
std::vector<CDateTime> MarkedDays(CDaoDatabase& db)
{
    std::vector<CDateTime> days;
    if (!db.TableExists("CollectMark"))
        return days;
    CJetStatement st = db.Prepare("SELECT DISTINCT \"day\" FROM CollectMark ORDER BY \"day\"");
    while (st.Step())
        days.emplace_back(st.GetDouble(0));
    return days;
}

// Removes the mark and the list together. CollectMark must exist, which the callers ensure; the
// list table is tested here because it is first created by a survey.
void EndDay(CDaoDatabase& db, double day)
{
    db.Execute("DELETE FROM CollectMark WHERE \"day\" = ?", {CJetValue::Date(day)});
    if (db.TableExists("CollectMarkLack"))
        db.Execute("DELETE FROM CollectMarkLack WHERE \"day\" = ?", {CJetValue::Date(day)});
}

// The days that have a list.
std::vector<double> ListedDays(CDaoDatabase& db)
{
    std::vector<double> days;
    for (CJetStatement st = db.Prepare("SELECT DISTINCT \"day\" FROM CollectMarkLack"); st.Step();)
        days.push_back(st.GetDouble(0));
    return days;
}

// Of the days that had a list, those whose list is now empty lose their mark; a mark not
// surveyed yet stays for the next survey.
void EndEmptiedDays(CDaoDatabase& db, const std::vector<double>& listed)
{
    for (double day : listed)
        if (db.QueryValue("SELECT count(*) FROM CollectMarkLack WHERE \"day\" = ?", {CJetValue::Date(day)})
                .AsInt64() == 0)
            EndDay(db, day);
}

// A stock's bar of a day, as the lists name it.
struct SBar {
    double m_dDay;
    std::string m_strCode;
};

// Whether each bar is stored in its stock's history file (read for good: the caller has closed
// the files), in the order given. Each file is opened once.
std::vector<bool> Stored(CHistDB& hist, const std::vector<SBar>& bars)
{
    // Groups positions in bars, not the bars themselves, by history file. Each answer can then be
    // written to the place of its bar although the files are visited in another order.
    std::vector<std::vector<size_t>> byFile(CHistDB::GetHistDBCount());
    for (size_t i = 0; i < bars.size(); ++i)
        byFile[CHistDB::GetHistDBNo(bars[i].m_strCode)].push_back(i);
    std::vector<bool> stored(bars.size(), false);
    for (size_t n = 0; n < byFile.size(); ++n) {
        if (byFile[n].empty())
            continue;
        CDaoDatabase file;
        file.Open(hist.m_strHistPath[n], false, true);
        CJetStatement has = file.Prepare("SELECT 1 FROM data WHERE code = ? AND \"date\" = ?");
        for (size_t i : byFile[n]) {
            // The statement is prepared once per file and run again for each bar, so it is reset
            // before new values are bound.
            has.Reset();
            has.Bind(1, bars[i].m_strCode);
            has.Bind(2, CJetValue::Date(bars[i].m_dDay));
            stored[i] = has.Step();
        }
    }
    return stored;
}

// The codes of table code without a bar of `day` in their history file.
std::vector<std::string> LackingCodes(CDaoDatabase& db, CHistDB& hist, const CDateTime& day)
{
    // Bars and answers share their index, which is how a false answer leads back to its code. With
    // no stocks in table code the result is empty.
    std::vector<SBar> bars;
    for (CJetStatement codes = db.Prepare("SELECT code FROM code ORDER BY code"); codes.Step();)
        bars.push_back(SBar{day.DatePart().GetDate(), codes.GetText(0)});
    const std::vector<bool> stored = Stored(hist, bars);
    std::vector<std::string> lacking;
    for (size_t i = 0; i < bars.size(); ++i)
        if (!stored[i])
            lacking.push_back(std::move(bars[i].m_strCode));
    return lacking;
}

} // namespace

// Needs the table CollectMarkLack to exist. A stock that lacks several days comes out once,
// because IN only tests whether its code is listed.
const char* const CCollectMark::kLackingStocks =
    "SELECT code.code, code.name, code.field, code.market FROM code"
    " WHERE code.code IN (SELECT code FROM CollectMarkLack) ORDER BY code.code DESC";

// Repeating the call for a day leaves one mark, and the marks of other days stay.
void CCollectMark::Begin(CDaoDatabase& db, const CDateTime& day)
{
    db.Execute(kCreateMark);
    db.Execute("DELETE FROM CollectMark WHERE \"day\" = ?", {DayValue(day)});
    db.Execute("INSERT INTO CollectMark (\"day\") VALUES (?)", {DayValue(day)});
}

void CCollectMark::End(CDaoDatabase& db, const CDateTime& day)
{
    if (db.TableExists("CollectMark"))
        EndDay(db, day.DatePart().GetDate());
}

std::optional<CDateTime> CCollectMark::Pending(CDaoDatabase& db)
{
    const std::vector<CDateTime> days = MarkedDays(db);
    if (days.empty())
        return std::nullopt;
    return days.front();
}

// A database that cannot be opened or read gives the same answer as one without a mark, so the
// caller needs no error handling for it.
std::optional<CDateTime> CCollectMark::Pending(const std::string& mdbPath)
{
    try {
        CDaoDatabase db;
        db.Open(mdbPath, false, true);
        return Pending(db);
    } catch (const CDaoException&) {
        return std::nullopt;
    }
}

std::vector<CCollectMark::SDay> CCollectMark::Survey(const std::string& mdbPath, CHistDB& hist)
{
    std::vector<SDay> result;
    CDaoDatabase db;
    db.Open(mdbPath);
    const std::vector<CDateTime> days = MarkedDays(db);
    // Without a mark the survey ends before it closes the history files or creates the list table.
    if (days.empty())
        return result;
    hist.CloseDB();   // the lists are read from what the files hold for good
    // One transaction spans all the days and is committed after the last, so the lists and the
    // removed marks go in together.
    CJetTransaction tr(db);
    db.Execute(kCreateLack);
    for (const CDateTime& day : days) {
        const std::vector<std::string> lacking = LackingCodes(db, hist, day);
        // The old list goes first, so a stock whose bar has arrived since the last survey does not
        // stay on it.
        db.Execute("DELETE FROM CollectMarkLack WHERE \"day\" = ?", {DayValue(day)});
        // No stock lacks this day: its mark goes too, and it is left out of the result.
        if (lacking.empty()) {
            EndDay(db, day.GetDate());
            continue;
        }
        CJetStatement add = db.Prepare("INSERT OR IGNORE INTO CollectMarkLack (\"day\", code) VALUES (?, ?)");
        for (const std::string& code : lacking) {
            add.Reset();
            add.Bind(1, DayValue(day));
            add.Bind(2, code);
            add.Execute();
        }
        result.push_back(SDay{day, lacking.size()});
    }
    tr.Commit();
    return result;
}

// Takes stocks off the lists once their bar is stored or the downloaded days show that there is
// none to get. It collects the listed bars of the downloaded stocks, looks them up in the history
// files, and only then opens the transaction that deletes the settled rows.
void CCollectMark::ClearStored(const std::string& mdbPath, CHistDB& hist, const DownloadedDays& downloaded)
{
    CDaoDatabase db;
    db.Open(mdbPath);
    if (!db.TableExists("CollectMarkLack"))
        return;
    // The listed days of the downloaded stocks.
    std::vector<SBar> bars;
    for (CJetStatement listed = db.Prepare("SELECT \"day\", code FROM CollectMarkLack"); listed.Step();) {
        std::string code = listed.GetText(1);
        if (downloaded.count(code))
            bars.push_back(SBar{listed.GetDouble(0), std::move(code)});
    }
    hist.CloseDB();
    const std::vector<bool> stored = Stored(hist, bars);
    std::vector<std::pair<double, std::string>> whole;
    for (size_t i = 0; i < bars.size(); ++i) {
        const auto& [day, code] = bars[i];
        // The lookup cannot fail, as bars holds only codes found in downloaded. An empty set of
        // days is possible, so it is tested below before its first and last day are read.
        const std::set<double>& days = downloaded.at(code);
        // The source's bars run over the day without one on it: it has none to give.
        const bool noBar = !days.empty() && *days.begin() < day && day < *days.rbegin() && !days.count(day);
        // Take downloaded days 10, 11 and 13. A listed day 12 lies between the first and last and
        // is missing, so its row goes even without a stored bar. Day 14 lies outside and day 11 is
        // in the set, so these rows go only if the bar is stored.
        if (noBar || stored[i])
            whole.emplace_back(day, code);
    }
    CJetTransaction tr(db);
    // Read before the deletions below, as EndEmptiedDays needs the days that had a list until now.
    const std::vector<double> listed = ListedDays(db);
    CJetStatement drop = db.Prepare("DELETE FROM CollectMarkLack WHERE \"day\" = ? AND code = ?");
    for (const auto& [day, code] : whole) {
        drop.Reset();
        drop.Bind(1, CJetValue::Date(day));
        drop.Bind(2, code);
        drop.Execute();
    }
    EndEmptiedDays(db, listed);
    tr.Commit();
}

// Reports, day by day, which of the given stocks are still listed; it changes nothing.
std::vector<CCollectMark::SLacking> CCollectMark::StillLacking(const std::string& mdbPath,
                                                               const std::set<std::string>& codes)
{
    std::vector<SLacking> lacking;
    CDaoDatabase db;
    db.Open(mdbPath, false, true);
    if (!db.TableExists("CollectMarkLack"))
        return lacking;
    CJetStatement st = db.Prepare("SELECT \"day\", code FROM CollectMarkLack ORDER BY \"day\", code");
    while (st.Step()) {
        std::string code = st.GetText(1);
        if (!codes.count(code))
            continue;
        const CDateTime day(st.GetDouble(0));
        // The rows come sorted by day, so comparing with the last entry is enough to group them. A
        // day gets an entry only when one of the given codes is listed for it.
        if (lacking.empty() || lacking.back().m_day != day)
            lacking.push_back(SLacking{day, {}});
        lacking.back().m_codes.push_back(std::move(code));
    }
    return lacking;
}

// Takes the given stocks off the lists of every day, whether or not their bars exist. Days left
// without a lacking stock are then no longer pending, while days that still list other stocks are.
void CCollectMark::GiveUp(const std::string& mdbPath, const std::set<std::string>& codes)
{
    CDaoDatabase db;
    db.Open(mdbPath);
    if (!db.TableExists("CollectMarkLack"))
        return;
    CJetTransaction tr(db);
    const std::vector<double> listed = ListedDays(db);
    CJetStatement drop = db.Prepare("DELETE FROM CollectMarkLack WHERE code = ?");
    for (const std::string& code : codes) {
        drop.Reset();
        drop.Bind(1, code);
        drop.Execute();
    }
    EndEmptiedDays(db, listed);
    tr.Commit();
}

// Names at most ten codes and counts the rest: 12 codes give ten names and "ほか2銘柄", while exactly
// ten give no such ending.
std::string CCollectMark::CodeList(const std::vector<std::string>& codes)
{
    constexpr size_t kNamed = 10;
    std::string text;
    for (size_t i = 0; i < codes.size() && i < kNamed; ++i)
        text += (i ? ", " : "") + codes[i];
    if (codes.size() > kNamed)
        text += " ほか" + std::to_string(codes.size() - kNamed) + "銘柄";
    return text;
}

// Each part ends with its own line break, so kGiveUp starts on a new line, or stands alone when
// both lists are empty.
std::string CCollectMark::GiveUpText(const std::vector<SLacking>& lacking, const std::vector<std::string>& failed)
{
    std::string text;
    if (!failed.empty())
        text = "ダウンロードできなかった銘柄: " + CodeList(failed) + "\n";
    for (const SLacking& day : lacking)
        text += day.m_day.Format("%Y/%m/%d") + "のデータがない銘柄: " + CodeList(day.m_codes) + "\n";
    return text + kGiveUp;
}

// For a day from Survey the count is at least 1, since days that lack nothing are not in its
// result.
std::string CCollectMark::InterruptedText(const SDay& day)
{
    return "前回のデータ収集は途中で終了しました（" + day.m_day.Format("%Y/%m/%d") + "のデータ）。" +
           std::to_string(day.m_nLacking) + "銘柄にこの日のデータがありません。";
}
