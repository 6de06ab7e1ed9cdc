// The board table, the group list, the keyword table's date and the deletion of the databases.
#include "app/model/ZembraxAppCore.h"
#include "db/DownData.h"
#include "db/hist/HistDB.h"

#include "platform/DbException.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/DaoTableDef.h"
#include "platform/jet/JetRetry.h"
#include "platform/jet/JetTransaction.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

using zb::jet::RetryOnLocked;

namespace {

constexpr int kBoardRows = 5000;

// Keys as the board and stock tables compare them: without case.
std::string Key(const std::string& code)
{
    std::string k = code;
    // The cast to unsigned char is needed: tolower is undefined for the negative values that a
    // byte above 127 can have as a char.
    for (char& c : k)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

// Pads the number with spaces to four places: 7 gives "[   7件] ", 42 gives "[  42件] " and 1234
// gives "[1234件] ".
std::string CountText(int count)
{
    const char* format = count < 10 ? "[   %d件] " : count < 100 ? "[  %d件] " : count < 1000 ? "[ %d件] " : "[%d件] ";
    return zb::Sprintf(format, count);
}

// The absolute path with its links resolved, or empty when it cannot be resolved, for example
// because nothing exists there.
std::string RealPath(const std::string& path)
{
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

} // namespace

// Table bord is replaced as a whole in one unit of work: a failure leaves the previous board.
int CZembraxAppCore::ListupDaoBord(const CDownData* rows)
{
    CDaoDatabase db;
    int count = 0;
    try {
        RetryOnLocked([&] { db.Open(m_strMdbPath); });
        auto tr = RetryOnLocked([&] { return std::make_unique<CJetTransaction>(db); });
        CDaoTableDef td(&db);
        if (!AddMdbTableBord(db, td, true))
            return 0;
        std::unordered_set<std::string> known;
        CJetStatement codes = db.Prepare("SELECT code FROM code");
        while (codes.Step())
            known.insert(Key(codes.GetText(0)));
        std::unordered_set<std::string> written;
        CJetStatement insert = db.Prepare("INSERT INTO bord (code) VALUES (?)");
        // rows must hold kBoardRows entries or end earlier with one whose m_bStatus is false; the
        // loop has no other bound.
        for (int i = 0; i < kBoardRows && rows[i].m_bStatus; ++i) {
            const std::string key = Key(rows[i].m_code);
            // Skips a code already written and one missing from the code table. If rows holds ab1
            // and then AB1, both have the key ab1 and only the first is inserted, in its own
            // spelling.
            if (written.count(key) || !known.count(key))
                continue;
            insert.Bind(1, rows[i].m_code);
            insert.Execute();
            written.insert(key);
            ++count;
        }
        tr->Commit();
        return count;
    } catch (const CDaoException& e) {
        m_errReporter.ReportDaoException(&e, ZB_HERE, "CZembraxApp::ListupDaoBord", "");
        return 0;
    }
}

// Rows are placed by their notice; a notice outside 0-19 has no slot and is skipped.
bool CZembraxAppCore::GetGroupInfo()
{
    try {
        CDaoDatabase db;
        RetryOnLocked([&] { db.Open(m_strMdbPath); });
        // The first pass gives each group in range its name and a count of zero. The second
        // overwrites those with registrations; its inner joins return no row for an empty group,
        // which therefore keeps the zero.
        auto groups = RetryOnLocked([&] { return db.Prepare("SELECT notice, \"group\" FROM \"group\" ORDER BY notice"); });
        while (groups.Step()) {
            const int64_t n = groups.GetInt64(0);
            if (n < 0 || n >= 20)
                continue;
            std::string name = groups.GetText(1);
            if (name.empty())
                name = "(名称未登録)";
            m_strGroupName[n] = name;
            m_nGroupCount[n] = 0;
            m_strGroupLabel[n] = name + "\t[ 0件] ";
        }
        // A registration counts only while its code is in the code table: a group with five rows
        // in regist, two of them for codes that are gone from code, shows 3.
        auto counts = RetryOnLocked([&] {
            return db.Prepare("SELECT regist.notice, \"group\".\"group\", count(regist.notice) AS cnt "
                              "FROM regist INNER JOIN \"group\" ON \"group\".notice = regist.notice "
                              "INNER JOIN code ON code.code = regist.code "
                              "GROUP BY regist.notice, \"group\".\"group\" ORDER BY regist.notice");
        });
        while (counts.Step()) {
            const int64_t n = counts.GetInt64(0);
            if (n < 0 || n >= 20)
                continue;
            std::string name = counts.GetText(1);
            if (name.empty())
                name = "(名称未登録)";
            m_strGroupName[n] = name;
            m_nGroupCount[n] = static_cast<int>(counts.GetInt64(2));
            m_strGroupLabel[n] = name + "\t" + CountText(m_nGroupCount[n]);
        }
        return true;
    } catch (const CDaoException& e) {
        m_errReporter.ReportDaoException(&e, ZB_HERE, "CZembraxApp::GetGroupInfo", "");
        return false;
    }
}

// Takes the date from the last row of the index's history. A default CDateTime means no history
// database, no rows or a reported error; CDateTime::Invalid() means that the row's date text did
// not parse.
CDateTime CZembraxAppCore::GetLastAccessDay()
{
    if (!m_pHistDB)
        return CDateTime();
    try {
        CDaoRecordset* rs = m_pHistDB->DBHistQuotesOpen(m_strIndexCode2, 0, CDateTime(), CDateTime());
        if (!rs || (rs->IsBOF() && rs->IsEOF()))
            return CDateTime();
        rs->MoveLast();
        const CJetValue value = rs->GetFieldValue("date");
        if (value.IsNumber())
            return CDateTime(value.AsDouble());
        const CDateTime parsed = CDateTime::Parse(value.AsString());
        return parsed.IsValid() ? parsed : CDateTime::Invalid();
    } catch (const CDaoException& e) {
        m_errReporter.ReportDaoException(&e, ZB_HERE, "CZembraxApp::GetLastAccessDay", "");
        return CDateTime();
    }
}

// The last-updated date of table ComposeWord; it stays the default CDateTime when the table does
// not exist or the read fails.
CDateTime CZembraxAppCore::GetLastUpDate()
{
    CDateTime date;
    try {
        CDaoDatabase db;
        db.Open(m_strMdbPath);
        if (IsExistTableDef(db, "ComposeWord") == 1) {
            CDaoTableDef td(&db);
            td.Open("ComposeWord");
            date = CDateTime(td.GetDateLastUpdated());
        }
    } catch (const CDaoException& e) {
        m_errReporter.ReportDaoException(&e, ZB_HERE, "CZembraxApp::GetLastUpDate", "");
    }
    return date;
}

// Deletes a folder of the program folder with its content. Symbolic links are removed as
// links and never followed; a path outside the program folder is refused (EACCES).
bool CZembraxAppCore::DeleteFolder(const std::string& path)
{
    std::string folder = path;
    // With a trailing slash lstat would follow a link to its target folder, so the slashes go
    // first; "/" alone is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        return false; // errno ENOENT: nothing to delete
    const std::string root = RealPath(m_strAppDir);
    const std::string real = RealPath(folder);
    // Both paths are compared resolved, so ".." and links in the parents cannot lead outside. With
    // root /opt/z, /opt/z/chart passes; /opt/z itself fails on length, and /opt/zold fails because
    // no slash follows the root.
    if (!S_ISDIR(st.st_mode) || root.empty() || real.size() <= root.size() || real.compare(0, root.size(), root) != 0 ||
        real[root.size()] != '/') {
        // errno is part of the answer: OnDbDell takes ENOENT as already gone and reports other
        // values as failures.
        errno = S_ISDIR(st.st_mode) ? EACCES : ENOTDIR;
        return false;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return false;
    while (dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string child = folder + "/" + name;
        struct stat cst {};
        if (::lstat(child.c_str(), &cst) == 0 && S_ISDIR(cst.st_mode)) {
            DeleteFolder(child); // a sub-folder that stays makes the last step fail
        } else if (::unlink(child.c_str()) != 0) {
            return false;
        }
    }
    // Closes the directory stream before its folder is removed; rmdir refuses a folder that still
    // holds anything.
    dir.reset();
    return ::rmdir(folder.c_str()) == 0;
}

// After the user agrees, deletes the chart folder, the main database and the history folder in
// that order, stopping at the first failure. The steps sit in a lambda so that an early return
// still reaches the closing of the main window; an open chart or a refusal leaves the program
// running.
void CZembraxAppCore::OnDbDell()
{
    if (m_fnIsChartOpen && m_fnIsChartOpen()) {
        UserServices().MessageBox("チャートは閉じてください", "", MB_OK);
        return;
    }
    // いいえ is the default: a single Enter must not delete every database.
    if (UserServices().MessageBox("データベースを削除しますか?", "", MB_YESNO | MB_DEFBUTTON2) != IDYES) {
        UserServices().MessageBox("中止しました。", "", MB_OK);
        return;
    }
    const std::string suffix = "の削除に失敗しました\nZembraxを終了します。";
    auto run = [&] {
        // A folder that does not exist counts as deleted, so a new attempt after a partial failure
        // gets past the steps already done.
        if (!DeleteFolder(m_strAppDir + "chart") && errno != ENOENT) {
            m_errReporter.ReportLastError(ZB_HERE, "CZembraxApp::OnDbDell", "chartフォルダー" + suffix);
            return;
        }
        if (::unlink(m_strMdbPath.c_str()) != 0 && errno != ENOENT) {
            m_errReporter.ReportLastError(ZB_HERE, "CZembraxApp::OnDbDell", "Zembrax" + m_strMarket + ".mdb" + suffix);
            return;
        }
        // These files belong to the database just removed. They are often absent, so the result of
        // unlink is not checked.
        for (const char* journal : {"-wal", "-shm"})
            ::unlink((m_strMdbPath + journal).c_str());
        if (!DeleteFolder(m_strHistDir) && errno != ENOENT) {
            m_errReporter.ReportLastError(ZB_HERE, "CZembraxApp::OnDbDell", "HistDBJフォルダー" + suffix);
            return;
        }
        UserServices().MessageBox("削除しました\n一旦終了します。Zembraxを再起動させてください。", "", MB_OK);
    };
    run();
    if (m_fnCloseMainWindow)
        m_fnCloseMainWindow();
}
