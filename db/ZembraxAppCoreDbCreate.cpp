// Creation, recovery and checks of the main database at start-up.
#include "app/model/ZembraxAppCore.h"
#include "db/DaoCode.h"
#include "db/DaoGroup.h"
#include "db/MainDbRecovery.h"
#include "db/MainDbSchema.h"
#include "db/StartCheck.h"

#include "platform/DateTime.h"
#include "platform/DbException.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/DaoTableDef.h"
#include "platform/jet/JetError.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

namespace {

constexpr const char* kCheckTrace = "CZembraxApp::CheckDataBase";

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Something at the name that is no file: a folder, a named pipe (which would block a reader),
// a device. The program neither opens nor moves it.
bool IsOtherThanAFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

void RemoveWithJournal(const std::string& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        ::unlink((path + suffix).c_str());
}

enum class EUsable { Yes, No, Unknown };

// A file that opens (and, checked thoroughly, passes the engine's check) and holds a table is
// usable: the upgrade makes the tables it lacks. One that is no database, is damaged or holds no
// table at all (an empty file) is not. Any other failure (a lock, a permission) says nothing
// about the file.
EUsable Usability(const std::string& path, bool thorough)
{
    try {
        CDaoDatabase db;
        db.Open(path, false, true);
        const bool sound = !thorough || db.QueryValue("PRAGMA quick_check").AsString() == "ok";
        return sound && !db.GetTableNames().empty() ? EUsable::Yes : EUsable::No;
    } catch (const CDaoException& e) {
        return e.m_nErrorCode == zb::jet::kErrUnrecognizedFormat ? EUsable::No : EUsable::Unknown;
    }
}

bool IsUsableCopy(const std::string& path) { return Exists(path) && Usability(path, true) == EUsable::Yes; }

// The copies an interrupted compaction may leave of the main database, in the order they are tried.
std::vector<std::string> CompactionCopies(const CZembraxAppCore& app)
{
    return {app.m_strAppDir + "~Zembrax" + app.m_strMarket + ".bak", app.m_strAppDir + "~Zembrax" + app.m_strMarket + ".tmp"};
}

bool HasUsableCompactionCopy(const CZembraxAppCore& app)
{
    for (const std::string& copy : CompactionCopies(app))
        if (IsUsableCopy(copy))
            return true;
    return false;
}

// Moves a file (and its journals) to "<file>.unusable-yyyymmdd-hhmmss"; the new name, or
// empty when the move failed.
std::string MoveAside(const std::string& path)
{
    const std::string aside = path + ".unusable-" + CDateTime::Now().Format("%Y%m%d-%H%M%S");
    if (Exists(aside) || std::rename(path.c_str(), aside.c_str()) != 0)
        return {};
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (Exists(path + suffix))
            std::rename((path + suffix).c_str(), (aside + suffix).c_str());
    return aside;
}

} // namespace

// The data engine here is SQLite; it must offer what the layer relies on (DROP COLUMN, VACUUM INTO).
bool CZembraxAppCore::CheckDao()
{
    const int version = sqlite3_libversion_number();
    if (version >= 3035000) {
        // The program works on without the engine's log; the report log keeps why some disk
        // failures may then be told less exactly.
        if (const std::string problem = zb::jet::EngineLogProblem(); !problem.empty())
            m_errReporter.Report(ZB_HERE, "CZembraxApp::CheckDao", problem, false);
        return true;
    }
    char head[512];
    std::snprintf(head, sizeof head, "%s(%d) : %s\n", "zembrax", __LINE__, "CZembraxApp::CheckDao");
    UserServices().MessageBox(std::string(head) + "サポートしていないバージョンのDAO(ver:" + sqlite3_libversion() +
                                  ")です。",
                              "", MB_OK);
    return false;
}

bool CZembraxAppCore::CheckDataBase()
{
    const std::string message = "削除中にエラーが発生しました。\nZembraxの起動を中止します。\n";
    // A main file that is no usable database is treated like a missing one: it is kept aside
    // under a dated name, never half rebuilt in place.
    std::string aside;
    if (IsOtherThanAFile(m_strMdbPath)) {
        m_errReporter.Report(ZB_HERE, kCheckTrace,
                             m_strMdbPath + " はデータベースのファイルではありません（フォルダまたはパイプなど）。\n"
                                            "Zembraxの起動を中止します。",
                             true);
        return false;
    }
    // An exchange of a damaged main database that a kill cut short is finished first: until
    // then the main file has a second name.
    if (!CMainDbRecovery(*this).Resume())
        return false;
    const std::string linked = CDaoDatabase::HardLinked(m_strMdbPath);
    if (!linked.empty()) {
        m_errReporter.Report(ZB_HERE, kCheckTrace,
                             linked + " はほかのファイルへのハードリンクです。書き込むと、そのファイルも変わります。\n"
                                      "Zembraxの起動を中止します。",
                             true);
        return false;
    }
    // A damaged main database is the user's to decide on, unless an interrupted compaction left
    // a sound copy of it, which then comes back below. A check the user stopped changes nothing.
    std::string damage;
    if (Exists(m_strMdbPath)) {
        const std::optional<std::string> found =
            CStartCheck(*this).Run([path = m_strMdbPath] { return CMainDbRecovery::Damage(path); });
        if (!found) {
            UserServices().MessageBox(CStartCheck::kStoppedText, "", MB_OK | MB_ICONINFORMATION);
            return false;
        }
        damage = *found;
    }
    const bool salvage = !damage.empty() && !HasUsableCompactionCopy(*this);
    if (salvage && !CMainDbRecovery(*this).Offer(damage))
        return false;
    // What was salvaged stays, even nothing: the upgrade makes the tables it lacks.
    if (!salvage && Exists(m_strMdbPath) && Usability(m_strMdbPath, !damage.empty()) == EUsable::No) {
        aside = MoveAside(m_strMdbPath);
        if (aside.empty()) {
            m_errReporter.ReportLastError(ZB_HERE, kCheckTrace, m_strMdbPath + " は使用できないデータベースですが、移動できません。");
            return false;
        }
    }
    // A main database that an interrupted compaction left only as its copy comes back first.
    std::string restored;
    if (!Exists(m_strMdbPath)) {
        for (const std::string& copy : CompactionCopies(*this)) {
            const std::string name = copy.substr(m_strAppDir.size());
            if (IsUsableCopy(copy) && std::rename(copy.c_str(), m_strMdbPath.c_str()) == 0) {
                m_errReporter.Report(ZB_HERE, kCheckTrace, "restored " + m_strMdbPath + " from " + name, false);
                restored = copy;
                break;
            }
        }
    }
    if (!aside.empty())
        UserServices().MessageBox("データベース " + m_strMdbPath + " は使用できないため、" + aside + " に移しました。\n" +
                                      (restored.empty() ? std::string("新しいデータベースを作成します。")
                                                        : restored + " から復元しました。"),
                                  "", MB_OK | MB_ICONWARNING);
    for (const std::string& name : {"~Zembrax" + m_strMarket + ".tmp", std::string("~Zembrax.bak"),
                                    "Zembrax" + m_strMarket + ".dat"}) {
        if (::unlink((m_strAppDir + name).c_str()) != 0 && errno != ENOENT) {
            m_errReporter.ReportLastError(ZB_HERE, kCheckTrace, name + message);
            return false;
        }
    }
    struct stat st {};
    if (::stat(m_strMdbPath.c_str(), &st) == 0)
        return true;
    if (errno != ENOENT) {
        m_errReporter.ReportLastError(ZB_HERE, kCheckTrace, "FindFile err");
        return false;
    }
    try {
        MakeMdb(m_strMdbPath);
    } catch (const CDaoException& e) {
        m_errReporter.ReportDaoException(&e, ZB_HERE, kCheckTrace, "");
        return false;
    }
    m_bNewDatabase = true;
    return true;
}

// The new file is made under a temporary name and takes its real name only when complete, so
// that a failure never leaves a half-made main database behind.
void CZembraxAppCore::MakeMdb(const std::string& path)
{
    const auto slash = path.rfind('/');
    const std::string temp = path.substr(0, slash + 1) + "~" + path.substr(slash + 1) + ".new";
    RemoveWithJournal(temp);
    try {
        CDaoDatabase db;
        db.Create(temp);
        CDaoTableDef td(&db);
        for (const CMainTableLayout& layout :
             {zb::mdb::CodeTable(*this), zb::mdb::GroupTable(*this), zb::mdb::HistoryTable(*this),
              zb::mdb::RegistTable(*this), zb::mdb::MemoTable(*this), zb::mdb::CollectChartTable(*this),
              zb::mdb::ChartListTable(*this)})
            zb::mdb::CreateTable(td, layout);
        CDaoGroup group(&db);
        group.Open();
        for (int16_t notice = 0; notice < 10; ++notice) {
            group.AddNew();
            group.m_notice = notice;
            group.Update();
        }
        group.Close();
        db.Close();
        if (std::rename(temp.c_str(), path.c_str()) != 0)
            throw CDaoException(3044, "'" + path + "' is not a valid path.");
    } catch (...) {
        RemoveWithJournal(temp);
        throw;
    }
}

bool CZembraxAppCore::CheckMeigaraList()
{
    try {
        CDaoDatabase db;
        db.Open(m_strMdbPath);
        CDaoCode rs(&db);
        rs.m_strSort = "code";
        rs.Open();
        if (rs.IsBOF() && rs.IsEOF()) {
            UserServices().MessageBox("Zembraxは銘柄名リストと過去データを別々に管理しています。\n"
                                      "現在データベースの銘柄名リストが空です。\n先にデータ収集を行って下さい。\n"
                                      "銘柄名リストはデータ収集によって作成されます。",
                                      "", MB_OK);
            return false;
        }
        rs.MoveLast();
        const long count = rs.GetRecordCount();
        if (count < 3500)
            UserServices().MessageBox(
                zb::Sprintf("銘柄名リストが少なすぎます。\nデータベースにある銘柄数：%d\nデータの再収集を推奨します。",
                            static_cast<int>(count)),
                "", MB_OK);
        return true;
    } catch (const CDaoException& e) {
        UserServices().MessageBox("File Open Error.\n" + e.m_strDescription, "", MB_OK);
        return false;
    }
}
