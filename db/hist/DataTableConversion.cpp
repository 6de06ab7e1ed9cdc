#include "db/hist/DataTableConversion.h"

#include "app/model/ZembraxAppCore.h"
#include "core/ErrorReporter.h"
#include "db/hist/HistCompactor.h"
#include "db/hist/HistDB.h"
#include "db/hist/HistStep.h"
#include "platform/DbException.h"
#include "platform/UserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetRetry.h"
#include "platform/jet/JetTransaction.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kFunc = "CZembraxApp::IsDataTableinZembraxJ";
constexpr const char* kDeleteFailed = "の削除に失敗しました\nZembraxを終了します。";

// Progress of the steps after the move, in place of the small status window.
void ShowStatus(const std::string& text)
{
    UserServices().SetProgress(text, 0, 0);
}

} // namespace

CDataTableConversion::CDataTableConversion(CHistDB& histDB, CErrorReporter& reporter)
    : m_histDB(histDB), m_reporter(reporter), m_strFolder(histDB.m_strProgramFolder),
      m_strMdbPath(histDB.GetMdbPath())
{
}

std::string CDataTableConversion::DurationText(long long n)
{
    if (n > 20000000)
        return "数時間";
    if (n > 10000000)
        return "1時間以上";
    if (n > 6000000)
        return "40分以上";
    if (n > 3000000)
        return "20分以上";
    if (n > 1000000)
        return "10分以上";
    if (n > 100000)
        return "数分";
    return "数十秒";
}

bool CDataTableConversion::IsDataTableinZembraxJ()
{
    CDaoDatabase mdb;
    try {
        zb::jet::RetryOnLocked([&] { mdb.Open(m_strMdbPath); });
    } catch (const CDaoException& e) {
        m_reporter.ReportDaoException(&e, ZB_HERE, kFunc, "");
        return false;
    }
    long long rows = 0;
    try {
        bool bHasTable = false;
        for (const std::string& name : mdb.GetTableNames())
            bHasTable = bHasTable || name == "data";
        if (!bHasTable)
            return true;
        rows = mdb.QueryValue("SELECT count(*) FROM data").AsInt64();
        mdb.Close();
        // An empty old table has nothing to move; left in place it would stop every start.
        if (rows == 0)
            return DropOldTable();
    } catch (const CDaoException& e) {
        m_reporter.ReportDaoException(&e, ZB_HERE, kFunc, "");
        mdb.Close();
        return EndWithoutConversion();
    }
    const std::string question =
        std::string("旧バージョンのデーターベースを新しいバージョン用に変換する必要があります。\n\n") +
        "このデータ変換処理には " + DurationText(rows) + " 掛かる可能性があります。\n\n" +
        "データベースの変換作業は途中で中断できない事と、\nこの処理は重いため他のプログラムは終了しておく事をお勧めします。\n" +
        "データベースの変換を行いますか？\n\n" + "このまま変換作業を続ける場合は [はい] をクリックして下さい。\n" +
        "中止して後で改めて行う場合は [いいえ] をクリックして下さい。\n";
    if (UserServices().MessageBox(question, "", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return EndWithoutConversion();

    std::error_code ec;
    const auto size = fs::file_size(m_strMdbPath, ec);
    const fs::space_info space = ec ? fs::space_info{} : fs::space(m_strFolder, ec);
    if (ec) {
        errno = ec.value();
        m_reporter.ReportLastError(ZB_HERE, kFunc, "");
        return EndWithoutConversion();
    }
    const uint64_t required = RequiredSpace(size);
    if (space.available < required) {
        AskToDeleteForSpace(space.available, required);
        return EndWithoutConversion();
    }
    return Convert();
}

void CDataTableConversion::AskToDeleteForSpace(uint64_t freeSpace, uint64_t required)
{
    const std::string text = std::string("作業に必要な空き容量が不足しています。\n") + "空き容量:\t\t" +
                             CZembraxAppCore::AddCommaU64(freeSpace) + "バイト\n" + "作業に必要な容量:\t" +
                             CZembraxAppCore::AddCommaU64(required) + "バイト\n\n" +
                             "今あるデータベースを変換せずに削除しますか？\n\n" +
                             "データベースを削除する場合は [はい] をクリックしてください。\n" +
                             "処理を中止して自分で空き容量を確保する場合は [いいえ] をクリックしてください。\n";
    if (UserServices().MessageBox(text, "", MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    if (UserServices().MessageBox("データベースを削除します", "", MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    if (!RemoveTree(m_strFolder + "chart", std::string("chartフォルダー") + kDeleteFailed))
        return;
    std::error_code ec;
    fs::remove(m_strMdbPath, ec);
    if (ec) {
        errno = ec.value();
        m_reporter.ReportLastError(ZB_HERE, kFunc, std::string("ZembraxJ.mdb") + kDeleteFailed);
        return;
    }
    UserServices().MessageBox("削除しました\nZembraxを再起動させてください。", "", MB_OK | MB_ICONINFORMATION);
}

// The bars are moved, then the old table goes at once: start-up never runs on with the old
// table beside moved bars, so no bar collected later can meet a second move.
bool CDataTableConversion::Convert()
{
    if (!m_histDB.J2HistDBJ())
        return EndWithoutConversion();
    HistStep("convert:moved");
    ShowStatus("古いdataテーブルを削除しています...");
    if (!DropOldTable()) {
        // The bars are in the history files and the old table is still there: the next start
        // offers the conversion again, and moving again keeps every bar.
        ShowStatus("");
        return false;
    }
    HistStep("convert:dropped");
    ShowStatus("データベースの再構成をしています。\n\n\t暫くお待ちください...\n");
    // A failed compaction is reported and ends the start: the bars are moved and the old
    // table is gone, so the next start runs on without asking again.
    bool bCompacted = false;
    try {
        CHistCompactor::CompactFile(m_strMdbPath, m_strFolder + "~ZembraxJ.tmp");
        bCompacted = true;
    } catch (const CDaoException& e) {
        m_reporter.ReportDaoException(&e, ZB_HERE, kFunc, "");
    } catch (const fs::filesystem_error& e) {
        m_reporter.ReportException(&e, ZB_HERE, kFunc, "");
    }
    ShowStatus("");
    if (!bCompacted)
        return false;
    UserServices().MessageBox("変換は終了しました", "", MB_OK | MB_ICONINFORMATION);
    return true;
}

bool CDataTableConversion::DropOldTable()
{
    try {
        CDaoDatabase mdb;
        mdb.Open(m_strMdbPath);
        CJetTransaction tr(mdb);
        mdb.DropTable("data");
        tr.Commit();
        return true;
    } catch (const CDaoException& e) {
        m_reporter.ReportDaoException(&e, ZB_HERE, kFunc, "");
    }
    return false;
}

bool CDataTableConversion::EndWithoutConversion()
{
    RemoveTree(m_histDB.GetHistDir(), "");
    return false;
}

// Removes a folder of the program folder; a missing one is no failure. Links inside are
// removed, never followed.
bool CDataTableConversion::RemoveTree(const std::string& path, const std::string& note)
{
    std::error_code ec;
    fs::remove_all(path, ec);
    if (!ec || ec == std::errc::no_such_file_or_directory)
        return true;
    errno = ec.value();
    m_reporter.ReportLastError(ZB_HERE, kFunc, note);
    return false;
}
