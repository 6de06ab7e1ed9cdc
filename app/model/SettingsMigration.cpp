/*
 * Brings data left by an older version up to date in two places: the profile behind m_store and
 * the database file at m_strMdbPath. Each database method opens a connection of its own and turns
 * a CDaoException into a false result, so callers need only test the return value. The version
 * record is the first row of infomation; reading and writing the version create a missing table
 * first, while the 1.54 conversion does not. That conversion changes the profile before the
 * database, and it needs settings that are already loaded.
 */
#include "app/model/SettingsMigration.h"

#include "app/model/DecimalText.h"
#include "app/model/ZembraxSettings.h"
#include "core/ErrorReporter.h"
#include "platform/DbException.h"
#include "platform/ProfileStore.h"
#include "platform/UserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetRetry.h"
#include "platform/jet/JetTransaction.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// The first row of the version record: its rowid, or -1 when the table has no row.
int64_t FirstVersionRow(CDaoDatabase& db, std::string* pVersion = nullptr)
{
    // The row with the lowest rowid is the record; further rows are neither read nor updated.
    CJetStatement st = db.Prepare("SELECT rowid, Version FROM infomation ORDER BY rowid LIMIT 1");
    if (!st.Step())
        return -1;
    if (pVersion)
        *pVersion = st.GetText(1);
    return st.GetInt64(0);
}

// A database made by this program's own creation may lack the version record; it is current.
void EnsureVersionRecord(CDaoDatabase& db, const std::string& strVersion)
{
    if (db.TableExists("infomation"))
        return;
    // Table and row are committed together. A table left behind without its row would pass the
    // TableExists test on the next call and never be filled.
    CJetTransaction tr(db);
    db.Execute("CREATE TABLE infomation (Version VARCHAR(50))");
    db.Execute("INSERT INTO infomation (Version) VALUES (?)", {CJetValue(strVersion)});
    tr.Commit();
}

void UpdateVersionRow(CDaoDatabase& db, int64_t nRow, const std::string& strVersion)
{
    db.Execute("UPDATE infomation SET Version = ? WHERE rowid = ?", {CJetValue(strVersion), CJetValue(nRow)});
}

// Gives the 1.54 form of a period, n * 10 + 1, so 25 becomes "251". Widening before the
// multiplication keeps a large int from overflowing.
std::string TermText(int nTerm)
{
    return std::to_string(static_cast<long long>(nTerm) * 10 + 1);
}

// One saved technical condition: its rowid and the six period columns in the 1.53 form.
struct STechRow {
    int64_t nRow = 0;
    std::string strTerm[6];
};

// Collects all rows before returning, so the SELECT on ScrCnd is finished before the caller starts
// updating the same table.
std::vector<STechRow> ReadTechnicalConditions(CDaoDatabase& db)
{
    std::vector<STechRow> rows;
    CJetStatement sel = db.Prepare(
        "SELECT rowid, cnd6, cnd9, cnd13, cnd16, cnd19, cnd22 FROM ScrCnd WHERE type = 3 ORDER BY rowid");
    while (sel.Step()) {
        STechRow row;
        row.nRow = sel.GetInt64(0);
        // Column 0 of the result is the rowid, hence the shift by one.
        for (int i = 0; i < 6; ++i)
            row.strTerm[i] = sel.GetText(i + 1);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

CSettingsMigration::CSettingsMigration(CProfileStore& store, std::string strMdbPath, CErrorReporter& reporter)
    : m_store(store), m_strMdbPath(std::move(strMdbPath)), m_reporter(reporter)
{
}

void CSettingsMigration::DeleteOldBordBackCol()
{
    for (int i = 0; i <= 8; ++i) {
        const std::string strName = "BordBackCol" + std::to_string(i);
        if (m_store.GetKind("Config", strName) == CProfileStore::Kind::Int)
            m_store.DeleteValue("Config", strName);
    }
}

// When the table exists but holds no row, the result is false and strVersion keeps the caller's
// text.
bool CSettingsMigration::ReadDbVersion(const std::string& strCurrentVersion, std::string& strVersion)
{
    try {
        CDaoDatabase db;
        db.Open(m_strMdbPath);
        EnsureVersionRecord(db, strCurrentVersion);
        return FirstVersionRow(db, &strVersion) >= 0;
    } catch (const CDaoException&) {
        return false;
    }
}

std::string CSettingsMigration::ConvertTermColumn(const std::string& strOld)
{
    // Text shorter than three characters is taken whole. The step must run only once per value:
    // "25" gives "251", but a second pass would turn that into "2511".
    return TermText(zb::AtoiClassic(strOld.substr(0, 3)));
}

bool CSettingsMigration::ForgetTechnicalColumnOrder(const std::string& strOldVersion)
{
    // An absent entry counts as done and shows no message, so a repeated migration passes here
    // silently.
    if (!m_store.HasValue("Config", "Search3"))
        return true;
    if (!m_store.DeleteValue("Config", "Search3")) {
        UserServices().MessageBox("レジストを開くことが出来ませんでした。", "", MB_OK);
        return false;
    }
    UserServices().MessageBox("ver" + strOldVersion + " -> ver1.54 への移行に伴い\n"
                              "設定していたテクニカル検索のヘッダー情報は初期化されました。",
                              "", MB_OK);
    return true;
}

bool CSettingsMigration::Change_Ver154(const std::string& strOldVersion, const std::string& strNewVersion,
                                       const CZembraxSettings& settings)
{
    // This deletion lies outside the database transaction: if the conversion below fails, the
    // column order stays forgotten although the rows are unchanged.
    if (!ForgetTechnicalColumnOrder(strOldVersion))
        return false;
    using S = CZembraxSettings;
    // The columns cnd28 to cnd35 get the user's current daily periods, the same for every row.
    // Three use the n * 10 + 1 form; cnd35 takes the ADX period as a plain number.
    const std::string strCnd28 = TermText(settings.m_Bolinger.m_nTerm[S::PERIOD_DAY]);
    const std::string strCnd31 = TermText(settings.m_Vr.m_nTerm[S::PERIOD_DAY][0]);
    const std::string strCnd34 = TermText(settings.m_Dmi.m_nDiTerm[S::PERIOD_DAY]);
    const std::string strCnd35 = std::to_string(settings.m_Dmi.m_nAdxTerm[S::PERIOD_DAY]);
    try {
        CDaoDatabase db;
        db.Open(m_strMdbPath);
        CJetTransaction tr(db);
        // Prepared once and bound again for each row: parameters 1 to 6 are the converted periods,
        // 7 to 10 the shared values and 11 the rowid.
        CJetStatement upd = db.Prepare(
            "UPDATE ScrCnd SET cnd6 = ?, cnd9 = ?, cnd13 = ?, cnd16 = ?, cnd19 = ?, cnd22 = ?,"
            " cnd28 = ?, cnd31 = ?, cnd34 = ?, cnd35 = ?, cnd36 = '0' WHERE rowid = ?");
        for (const STechRow& row : ReadTechnicalConditions(db)) {
            for (int i = 0; i < 6; ++i)
                upd.Bind(i + 1, ConvertTermColumn(row.strTerm[i]));
            upd.Bind(7, strCnd28);
            upd.Bind(8, strCnd31);
            upd.Bind(9, strCnd34);
            upd.Bind(10, strCnd35);
            upd.Bind(11, row.nRow);
            upd.Execute();
        }
        // The record says 1.54 or later only together with the converted rows, so the
        // conversion can neither run twice nor be skipped.
        const int64_t nRow = FirstVersionRow(db);
        if (nRow >= 0)
            UpdateVersionRow(db, nRow, strNewVersion);
        tr.Commit();
        return true;
    } catch (const CDaoException& e) {
        m_reporter.ReportDaoException(&e, ZB_HERE, "CZembraxApp::Change_Ver154", "oldver:" + strOldVersion);
        return false;
    }
}

bool CSettingsMigration::WriteDbVersion(const std::string& strVersion)
{
    try {
        // Every attempt runs the whole lambda again on a fresh connection, so nothing carries over
        // from a failed one.
        return zb::jet::RetryOnLocked([&] {
            CDaoDatabase db;
            db.Open(m_strMdbPath);
            // The retry rule does the waiting (three times 300 ms); the connection's own wait
            // for a lock would add to it on every attempt.
            db.SetBusyTimeout(0);
            EnsureVersionRecord(db, strVersion);
            std::string strStored;
            const int64_t nRow = FirstVersionRow(db, &strStored);
            if (nRow < 0)
                return false;
            // An equal text is not written again; this also covers a record that
            // EnsureVersionRecord has just created.
            if (strStored != strVersion)
                UpdateVersionRow(db, nRow, strVersion);
            return true;
        });
    } catch (const CDaoException& e) {
        m_reporter.ReportDaoException(&e, ZB_HERE, "CZembraxApp::LoadProfile", "");
        return false;
    }
}
