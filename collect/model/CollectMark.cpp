#include "collect/model/CollectMark.h"

#include "db/hist/HistDB.h"
#include "platform/DbException.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetStatement.h"
#include "platform/jet/JetTransaction.h"
#include "platform/jet/JetValue.h"

namespace {

const char* const kCreateMark = "CREATE TABLE IF NOT EXISTS CollectMark (\"day\" DATETIME NOT NULL)";
const char* const kCreateLack = "CREATE TABLE IF NOT EXISTS CollectMarkLack (\"day\" DATETIME NOT NULL,"
                                " code TEXT NOT NULL COLLATE NOCASE, PRIMARY KEY(\"day\", code))";

CJetValue DayValue(const CDateTime& day)
{
    return CJetValue::Date(day.DatePart().GetDate());
}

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

void EndDay(CDaoDatabase& db, double day)
{
    db.Execute("DELETE FROM CollectMark WHERE \"day\" = ?", {CJetValue::Date(day)});
    if (db.TableExists("CollectMarkLack"))
        db.Execute("DELETE FROM CollectMarkLack WHERE \"day\" = ?", {CJetValue::Date(day)});
}

// The codes of table code without a bar of `day` in their history file.
std::vector<std::string> LackingCodes(CDaoDatabase& db, CHistDB& hist, const CDateTime& day)
{
    std::vector<std::vector<std::string>> byFile(CHistDB::GetHistDBCount());
    CJetStatement codes = db.Prepare("SELECT code FROM code ORDER BY code");
    while (codes.Step()) {
        std::string code = codes.GetText(0);
        byFile[CHistDB::GetHistDBNo(code)].push_back(std::move(code));
    }
    std::vector<std::string> lacking;
    for (size_t n = 0; n < byFile.size(); ++n) {
        if (byFile[n].empty())
            continue;
        CDaoDatabase file;
        file.Open(hist.m_strHistPath[n], false, true);
        CJetStatement has = file.Prepare("SELECT 1 FROM data WHERE code = ? AND \"date\" = ?");
        for (const std::string& code : byFile[n]) {
            has.Reset();
            has.Bind(1, code);
            has.Bind(2, DayValue(day));
            if (!has.Step())
                lacking.push_back(code);
        }
    }
    return lacking;
}

} // namespace

const char* const CCollectMark::kLackingStocks =
    "SELECT code.code, code.name, code.field, code.market FROM code"
    " WHERE code.code IN (SELECT code FROM CollectMarkLack) ORDER BY code.code DESC";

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
    if (days.empty())
        return result;
    hist.CloseDB();   // the lists are read from what the files hold for good
    CJetTransaction tr(db);
    db.Execute(kCreateLack);
    for (const CDateTime& day : days) {
        const std::vector<std::string> lacking = LackingCodes(db, hist, day);
        db.Execute("DELETE FROM CollectMarkLack WHERE \"day\" = ?", {DayValue(day)});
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

void CCollectMark::ClearStored(const std::string& mdbPath, const std::set<std::string>& codes)
{
    CDaoDatabase db;
    db.Open(mdbPath);
    if (!db.TableExists("CollectMarkLack"))
        return;
    CJetTransaction tr(db);
    std::vector<double> listed;
    for (CJetStatement days = db.Prepare("SELECT DISTINCT \"day\" FROM CollectMarkLack"); days.Step();)
        listed.push_back(days.GetDouble(0));
    CJetStatement drop = db.Prepare("DELETE FROM CollectMarkLack WHERE code = ?");
    for (const std::string& code : codes) {
        drop.Reset();
        drop.Bind(1, code);
        drop.Execute();
    }
    // Only days whose lists were made: a mark not surveyed yet stays for the next survey.
    for (double day : listed)
        if (db.QueryValue("SELECT count(*) FROM CollectMarkLack WHERE \"day\" = ?", {CJetValue::Date(day)})
                .AsInt64() == 0)
            EndDay(db, day);
    tr.Commit();
}

std::string CCollectMark::InterruptedText(const SDay& day)
{
    return "前回のデータ収集は途中で終了しました（" + day.m_day.Format("%Y/%m/%d") + "のデータ）。" +
           std::to_string(day.m_nLacking) + "銘柄にこの日のデータがありません。";
}
