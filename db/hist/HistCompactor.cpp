#include "db/hist/HistCompactor.h"

#include "app/model/ZembraxAppCore.h"
#include "db/hist/HistDB.h"
#include "db/hist/HistRoom.h"
#include "db/hist/HistStep.h"
#include "db/hist/StatusText.h"
#include "db/hist/SyncPath.h"
#include "platform/DateTime.h"
#include "platform/FolderFlush.h"
#include "platform/UserServices.h"
#include "platform/DbException.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetError.h"
#include "platform/jet/LockHolder.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kMainName = "ZembraxJ.mdb";
constexpr const char* kMainTmp = "~ZembraxJ.tmp";
constexpr const char* kHistTmp = "HistDBJ/~HistDB.tmp";
// The packed copy of a history file while its room is made.
constexpr const char* kPackedSuffix = ".packed";

std::string Elapsed(const CDateTime& start, const CDateTime& end)
{
    const long long seconds = std::llround((end - start) * 86400.0);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return buf;
}

uint64_t FileSize(const std::string& path)
{
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<uint64_t>(size);
}

} // namespace

CHistCompactor::CHistCompactor(CHistDB& histDB, IStatusText* pWnd, std::string* pReport)
    : m_histDB(histDB), m_pWnd(pWnd), m_pReport(pReport), m_nFiles(static_cast<int>(histDB.m_nHistCount) + 1)
{
}

void CHistCompactor::AppendFailures(const CErrorReporter& reporter, std::string* pReport)
{
    for (const std::string& text : reporter.m_arrReport)
        *pReport += "\n" + text;
}

void CHistCompactor::CompactFile(const std::string& path, const std::string& tmp, bool bHistFile)
{
    // A file reached through a link is compacted where it lives, so that the link keeps
    // naming the current file.
    const std::string target = fs::is_symlink(path) ? fs::canonical(path).string() : path;
    const std::string temp =
        target == path ? tmp : (fs::path(target).parent_path() / fs::path(tmp).filename()).string();
    // A copy left by an interrupted run is never the only copy of anything: the rename that
    // publishes a copy is atomic. Its log goes with it: the engine would read an old log into
    // the next copy made under the same name.
    RemoveCopy(temp);
    const uint64_t sizeBefore = FileSize(target);
    try {
        {
            // Exclusive: nobody else may have the file open while it is replaced.
            CDaoDatabase db;
            db.Open(target, true, false);
            HistStep("compact:opened:" + path);
            if (bHistFile)
                CopyWithRoom(db, temp, sizeBefore);
            else
                db.VacuumInto(temp);
            // A compaction never makes a file larger: a copy that would be is not published.
            if (FileSize(temp) > sizeBefore) {
                RemoveCopy(temp);
                return;
            }
            // The copy comes out in rollback-journal mode. Opening it once here switches it to
            // write-ahead logging, which rewrites and syncs its header: otherwise the next
            // collection's first open of every file pays that.
            CDaoDatabase copy;
            copy.Open(temp, true, false);
            // The copy is published alone: its log must be back in it, or (on a full disk) the
            // copy stays unpublished.
            copy.CloseFolded();
            HistStep("compact:copied:" + path);
        }
        // The last connection folds the write-ahead log into the file and removes it; a log that
        // is still there belongs to another connection, whose work the new file would lose.
        if (fs::exists(target + "-wal"))
            zb::jet::ThrowJetError(zb::jet::kErrLocked, path);
        if (fs::exists(temp + "-wal"))
            zb::jet::ThrowJetError(zb::jet::kErrDiskFull, temp + "-wal");
        SyncPath(temp);
        HistStep("compact:synced:" + path);
    } catch (...) {
        std::error_code ec;
        RemoveCopy(temp, &ec);
        throw;
    }
    fs::rename(temp, target);
    CFolderFlush::FlushOrThrow(fs::path(target).parent_path().string());
    HistStep("compact:renamed:" + path);
}

void CHistCompactor::CopyWithRoom(CDaoDatabase& db, const std::string& temp, uint64_t sizeBefore)
{
    // The packed copy is made first, under a name of its own: its size tells what the room may
    // take without making the file larger than it was.
    const std::string packedPath = temp + kPackedSuffix;
    db.VacuumInto(packedPath);
    CDaoDatabase packed;
    packed.Open(packedPath, true, false);
    CHistRoom room(packed);
    const double packedSize = static_cast<double>(FileSize(packedPath));
    if (room.Bars() > 0)
        room.FitInto(static_cast<double>(sizeBefore) - packedSize, packedSize / static_cast<double>(room.Bars()));
    if (room.IsEmpty()) {
        packed.CloseFolded();
        fs::rename(packedPath, temp);
        return;
    }
    room.AddPlaceholders(packed);
    packed.VacuumInto(temp);
    packed.Close();
    RemoveCopy(packedPath);
    {
        CDaoDatabase copy;
        copy.Open(temp, true, false);
        room.TakeOutPlaceholders(copy);
        // The trials of the room read a rollback journal: the log goes back into the file first
        // (which a full disk refuses).
        if (copy.QueryValue("PRAGMA journal_mode=TRUNCATE").AsString() != "truncate")
            zb::jet::ThrowJetError(zb::jet::kErrDiskFull, temp + "-wal");
        room.MakeRoomWhereMissing(copy);
        copy.CloseFolded();
    }
    // Room whose new pages took more than the file had spare: the packed copy it is.
    if (FileSize(temp) > sizeBefore) {
        RemoveCopy(temp);
        db.VacuumInto(temp);
    }
}

void CHistCompactor::RemoveCopy(const std::string& temp, std::error_code* pError)
{
    for (const std::string& copy : {temp, temp + kPackedSuffix})
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            if (!pError) {
                fs::remove(copy + suffix);
                continue;
            }
            std::error_code ec;
            fs::remove(copy + suffix, ec);
            if (ec && !*pError)
                *pError = ec;
        }
}

bool CHistCompactor::LetGo()
{
    if (m_histDB.m_fnFinishReads)
        m_histDB.m_fnFinishReads();
    if (m_histDB.CloseDB())
        return true;
    AppendFailures(m_histDB, m_pReport);
    return false;
}

bool CHistCompactor::Run()
{
    if (!LetGo())
        return false;
    if (!RemoveLeftovers(m_histDB, "CHistDB::CompactDataBase")) {
        AppendFailures(m_histDB, m_pReport);
        return false;
    }
    const std::string folder = m_histDB.m_strProgramFolder;
    *m_pReport = "データベース名, 開始時刻, 終了時刻, 所要時間, サイズ(前), サイズ(後)\n";
    if (!CompactOne(kMainName, m_histDB.GetMdbPath(), folder + kMainTmp, 1))
        return false;
    for (unsigned n = 0; n < m_histDB.m_nHistCount; ++n) {
        UserServices().PumpEvents();
        // What ran meanwhile (a chart's slide show loading its next stock) may read the files.
        if (!LetGo())
            return false;
        if (!CompactOne(m_histDB.m_strFileName[n], m_histDB.m_strHistPath[n], folder + kHistTmp,
                        static_cast<int>(n) + 2))
            return false;
    }
    Show("再構成は終了しました。\n");
    return true;
}

bool CHistCompactor::RemoveLeftovers(CHistDB& histDB, const char* func)
{
    const std::string folder = histDB.m_strProgramFolder;
    for (const std::string& path : {folder + kMainTmp, folder + kHistTmp}) {
        std::error_code ec;
        RemoveCopy(path, &ec);
        if (ec) {
            errno = ec.value();
            histDB.ReportLastError(ZB_HERE, func, "");
            return false;
        }
    }
    return true;
}

bool CHistCompactor::CompactOne(const std::string& name, const std::string& path, const std::string& tmp,
                                int position)
{
    const uint64_t sizeBefore = FileSize(path);
    const CDateTime start = CDateTime::Now();
    Show(Header(name, position, start.Format("%Y/%m/%d %H:%M:%S")) + m_strSummary);
    *m_pReport += name + ", " + start.Format("%Y/%m/%d %H:%M:%S") + ", ";
    const std::string note = position == 1 ? std::string() : path;
    bool bFailed = true;
    try {
        CompactFile(path, tmp, position > 1);
        bFailed = false;
    } catch (const CDaoException& e) {
        if (!RefuseHeldByAnother(e, path))
            m_histDB.ReportDaoException(&e, ZB_HERE, "CHistDB::CompactDataBase", note);
    } catch (const fs::filesystem_error& e) {
        m_histDB.ReportException(&e, ZB_HERE, "CHistDB::CompactDataBase", note);
    }
    if (bFailed) {
        AppendFailures(m_histDB, m_pReport);
        return false;
    }
    const uint64_t sizeAfter = FileSize(path);
    const CDateTime end = CDateTime::Now();
    const std::string before = CZembraxAppCore::AddCommaU64(sizeBefore);
    const std::string after = CZembraxAppCore::AddCommaU64(sizeAfter);
    const std::string elapsed = Elapsed(start, end);
    *m_pReport += end.Format("%H:%M:%S") + ", " + elapsed + ", " + before + "bytes, " + after + "bytes\n";
    m_strSummary = "[" + name + "]の再構成は終了しました。\n" + "　ファイルサイズ[前]：" + before + "bytes\n" +
                   "　ファイルサイズ[後]：" + after + "bytes\n" + "　所要時間：" + elapsed + "\n\n";
    Show(Header(name, position, start.Format("%Y/%m/%d %H:%M:%S")) + m_strSummary);
    return true;
}

bool CHistCompactor::RefuseHeldByAnother(const CDaoException& e, const std::string& path)
{
    if (e.m_nErrorCode != zb::jet::kErrLocked)
        return false;
    std::error_code ec;
    const fs::path target = fs::canonical(path, ec);
    const zb::jet::SLockHolder holder = zb::jet::OtherLockHolder(ec ? path : target.string());
    if (holder.nPid == 0)
        return false;
    const std::string who = (holder.strName.empty() ? "" : holder.strName + "、") + "プロセス番号 " +
                            std::to_string(holder.nPid);
    const std::string text = path + " をほかのプログラム（" + who + "）が使っているため、再構成できません。\n" +
                             "そのプログラムを終了してから、もう一度再構成してください。";
    m_histDB.Report(ZB_HERE, "CHistDB::CompactDataBase", text, false);
    UserServices().MessageBox(text);
    return true;
}

std::string CHistCompactor::Header(const std::string& name, int position, const std::string& start) const
{
    return "[" + name + "]を再構成中(" + std::to_string(m_nFiles) + "ファイル中" + std::to_string(position) +
           "番目)\n開始時刻：" + start + "\n(処理には数分から十数分かかります。)\n\n";
}

void CHistCompactor::Show(const std::string& text)
{
    if (m_pWnd)
        m_pWnd->SetText(text);
}
