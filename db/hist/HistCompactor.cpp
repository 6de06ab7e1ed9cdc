#include "db/hist/HistCompactor.h"

#include "app/model/ZembraxAppCore.h"
#include "core/ReportLog.h"
#include "db/hist/HistDB.h"
#include "db/hist/HistRoom.h"
#include "db/hist/HistStep.h"
#include "db/hist/StatusText.h"
#include "platform/DateTime.h"
#include "platform/UserServices.h"
#include "platform/DbException.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetError.h"
#include "platform/jet/LockHolder.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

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

constexpr double kMegabyte = 1024.0 * 1024.0;

// Sums and products of sizes that stop at the largest figure instead of wrapping round to a
// small one: a room too large to count is never taken for little.
uint64_t Plus(uint64_t a, uint64_t b)
{
    uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

uint64_t Times(uint64_t a, uint64_t b)
{
    uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}
constexpr uint64_t kMarginBytes = 256 * 1024;
// A frame of the log: a page and its header.
constexpr uint64_t kFrameHeader = 24;

// The room a compaction takes on the disk while it runs. The packed copy with the room for the
// next bars lies beside the copy; on the way to it a history file's first packing lies there too,
// with the log of its placeholders. The in-place write fills the file's log with every page of
// the copy while the copy is still there. Measured on history files of 0.5 to 21 MB, the peak
// was 2.0 times the packed file without room and 2.15 to 2.2 times with it (3 times for the
// smallest, where the pages that each stock's placeholders split weigh most).
struct SRoom {
    uint64_t nCopy = 0;        // the copy at its end
    uint64_t nOnTheWay = 0;    // beside it while it is made
    uint64_t nLog = 0;         // the file's log
};

// Pages that the placeholders after a stock's last bar may write to the log: those they split.
constexpr uint64_t kSplitPagesPerStock = 4;

// The stocks of a history file, each found by a seek in the table's key from the one before, so
// that no bar is read (a count of the distinct codes reads every bar).
constexpr const char* kCountStocks =
    "WITH RECURSIVE stock(code) AS (SELECT min(code) FROM data"
    " UNION ALL SELECT (SELECT min(code) FROM data WHERE code > stock.code) FROM stock WHERE stock.code IS NOT NULL)"
    " SELECT count(code) FROM stock";

// The bytes of the packed copy of the database open in `db`: the content of its pages as the
// engine counts it (a packing fills pages a little less than full), else every page in use.
uint64_t PackedBytes(CDaoDatabase& db, uint64_t pageSize)
{
    try {
        const auto content = static_cast<uint64_t>(db.QueryValue("SELECT sum(pgsize - unused) FROM dbstat").AsInt64());
        return Times(Times(content / 50, 51) / pageSize + 1, pageSize);
    } catch (const CDaoException&) {
    }
    return Times(static_cast<uint64_t>(db.QueryValue("PRAGMA page_count").AsInt64() -
                                       db.QueryValue("PRAGMA freelist_count").AsInt64()),
                 pageSize);
}

uint32_t BigEndian(const unsigned char* bytes, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// The packed bytes and the page size as the file's header tells them (every page in use, and
// the log's pages besides), for a disk too full to open the file: opening it needs room for the
// index of its log. The header's page count holds only while the change counter it was written
// with is the file's; else the file's size tells the pages, as the engine reads them. A count of
// free pages past the pages is not believed: every page is in use then.
std::pair<uint64_t, uint64_t> PackedBytesOfHeader(const std::string& path)
{
    unsigned char header[100] = {};
    std::ifstream file(path, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(header), sizeof header))
        zb::jet::ThrowJetError(zb::jet::kErrUnrecognizedFormat, path);
    const uint32_t size = BigEndian(header + 16, 2);
    const uint64_t pageSize = size == 1 ? 65536 : size;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        zb::jet::ThrowJetError(zb::jet::kErrUnrecognizedFormat, path);
    const uint64_t counted = BigEndian(header + 28, 4);
    const bool bCountHolds = counted != 0 && BigEndian(header + 24, 4) == BigEndian(header + 92, 4);
    const uint64_t pages = bCountHolds ? counted : (FileSize(path) + pageSize - 1) / pageSize;
    const uint64_t free = BigEndian(header + 36, 4);
    const uint64_t inUse = free < pages ? pages - free : pages;
    return {Plus(inUse * pageSize, FileSize(path + "-wal")), pageSize};
}

SRoom RoomOf(const std::string& path, bool bHistFile)
{
    uint64_t pageSize = 0;
    uint64_t packed = 0;
    uint64_t split = 0;   // the bytes of the pages the placeholders split
    try {
        CDaoDatabase db;
        db.Open(path);
        pageSize = static_cast<uint64_t>(db.QueryValue("PRAGMA page_size").AsInt64());
        packed = PackedBytes(db, pageSize);
        if (bHistFile)
            split = Times(static_cast<uint64_t>(db.QueryValue(kCountStocks).AsInt64()), kSplitPagesPerStock * pageSize);
    } catch (const CDaoException& e) {
        if (e.m_nErrorCode != zb::jet::kErrDiskFull)
            throw;
        std::tie(packed, pageSize) = PackedBytesOfHeader(path);
        split = packed / 4;
    }
    SRoom room;
    // A bar of room for every twenty (HistRoom.h).
    const uint64_t placeholders = bHistFile ? packed / 20 : 0;
    room.nCopy = Plus(packed, placeholders);
    room.nOnTheWay = bHistFile ? Plus(room.nCopy, split) : 0;
    room.nLog = Plus(Times(room.nCopy / pageSize, pageSize + kFrameHeader), pageSize);
    return room;
}

// Bytes an unprivileged writer may still take on the file system of `folder`; none when the
// file system does not tell them: it reports no blocks or blocks without a size (as some FUSE
// mounts do), or more bytes than 64 bits hold.
std::optional<uint64_t> FreeBytes(const std::string& folder)
{
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) != 0 || disk.f_blocks == 0 || disk.f_frsize == 0)
        return std::nullopt;
    uint64_t bytes = 0;
    if (__builtin_mul_overflow(uint64_t{disk.f_bavail}, uint64_t{disk.f_frsize}, &bytes))
        return std::nullopt;
    return bytes;
}

bool SameDisk(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

// Megabytes with one decimal, a need rounded up and what there is rounded down: the room a
// text names is always enough.
std::string Megabytes(uint64_t bytes, bool bUp)
{
    const double tenths = static_cast<double>(bytes) / kMegabyte * 10.0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", (bUp ? std::ceil(tenths) : std::floor(tenths)) / 10.0);
    return buf;
}

std::string ShortText(const std::string& path, const std::string& folder, uint64_t need, uint64_t free)
{
    return path + " を再構成できません。" + folder + " の空き容量が足りません（必要：" + Megabytes(need, true) +
           " MB、空き：" + Megabytes(free, false) + " MB）。ファイルは変更していません。\n" +
           "不要なファイルを削除するなどして空き容量を増やしてから、もう一度再構成してください。";
}

// The folder a file is in (or would be in), links resolved: where its bytes take room.
std::string FolderOf(const std::string& path)
{
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(path, ec);
    return (ec ? fs::path(path) : real).parent_path().string();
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
    // A copy left by an interrupted run is never the only copy of anything: the file takes a
    // copy's content in one transaction. Its log goes with it: the engine would read an old
    // log into the next copy made under the same name.
    RemoveCopy(tmp);
    const uint64_t sizeBefore = FileSize(path);
    try {
        // Exclusive from before the copy is read until the file holds it and is closed: no other
        // connection can write the file meanwhile (one that tries waits, or fails busy), so the
        // copy has every row, and the file is written in place, never replaced by another: a
        // connection that opened it before, waiting for the lock, opens what it then holds.
        CDaoDatabase db;
        db.Open(path, true, false);
        HistStep("compact:opened:" + path);
        if (bHistFile)
            CopyWithRoom(db, tmp, sizeBefore);
        else
            db.VacuumInto(tmp);
        HistStep("compact:copied:" + path);
        // A compaction never makes a file larger: a copy that would is not taken.
        if (FileSize(tmp) <= sizeBefore) {
            db.ReplaceWith(tmp, [&path] { HistStep("compact:writing:" + path); });
            HistStep("compact:replaced:" + path);
        }
        // The new content is in the log until it is folded back into the file, which a full disk
        // can refuse: the file then holds it all the same, through its log.
        db.CloseFolded();
        HistStep("compact:folded:" + path);
    } catch (...) {
        std::error_code ec;
        RemoveCopy(tmp, &ec);
        throw;
    }
    RemoveCopy(tmp);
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

std::string CHistCompactor::RoomRefusal(const std::string& path, const std::string& tmp, bool bHistFile)
{
    const SRoom room = RoomOf(path, bHistFile);
    const std::string copyFolder = FolderOf(tmp);
    const std::string logFolder = FolderOf(path);
    std::vector<std::pair<std::string, uint64_t>> needs;
    if (SameDisk(copyFolder, logFolder))
        needs.emplace_back(copyFolder, Plus(room.nCopy, std::max(room.nOnTheWay, room.nLog)));
    else
        needs = {{copyFolder, Plus(room.nCopy, room.nOnTheWay)}, {logFolder, room.nLog}};
    for (const auto& [folder, bytes] : needs) {
        // A margin for what the estimate leaves out: the index of the log, the last pages.
        const uint64_t need = Plus(Times(bytes / 50, 51), kMarginBytes);
        // A disk that does not tell its room is not refused: a write that finds none stops the
        // run as a full disk, every file whole.
        if (const std::optional<uint64_t> free = FreeBytes(folder); free && *free < need)
            return ShortText(path, folder, need, *free);
    }
    return {};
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
    const bool bDone = CompactAll();
    Show(bDone ? std::string("再構成は終了しました。\n")
               : "再構成は失敗しました。\n" + (m_strFailure.empty() ? std::string() : "\n" + m_strFailure));
    return bDone;
}

bool CHistCompactor::CompactAll()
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
        const std::string refusal = RoomRefusal(path, tmp, position > 1);
        if (refusal.empty()) {
            CompactFile(path, tmp, position > 1);
            bFailed = false;
        } else {
            Refuse(refusal);
        }
    } catch (const CDaoException& e) {
        if (!RefuseHeldByAnother(e, path))
            ReportFailure(e, path, tmp);
    } catch (const fs::filesystem_error& e) {
        if (e.code().value() == ENOSPC || e.code().value() == EDQUOT)
            ReportFailure(zb::jet::JetException(zb::jet::kErrDiskFull, e.what()), path, tmp);
        else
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
    Refuse(path + " をほかのプログラム（" + who + "）が使っているため、再構成できません。\n" +
           "そのプログラムを終了してから、もう一度再構成してください。");
    return true;
}

void CHistCompactor::ReportFailure(const CDaoException& e, const std::string& path, const std::string& tmp)
{
    // A reporter of its own: the engine's text goes into the report log, not into the run's list.
    CErrorReporter().ReportDaoException(&e, ZB_HERE, "CHistDB::CompactDataBase", path, false);
    const std::string number = "（エラー番号: " + std::to_string(e.m_nErrorCode) + "）";
    if (e.m_nErrorCode == zb::jet::kErrDiskFull) {
        Refuse(path + " の再構成中に " + FolderOf(tmp) + " の空き容量が足りなくなったため、再構成を止めました" +
               number + "。データは失われていません。\n" +
               "不要なファイルを削除するなどして空き容量を増やしてから、もう一度再構成してください。");
        return;
    }
    if (e.m_nErrorCode == zb::jet::kErrLocked) {
        Refuse(path + " はほかのプログラムが使っているため、再構成できませんでした" + number +
               "。データは失われていません。\n使っているプログラムを終了してから、もう一度再構成してください。");
        return;
    }
    const std::string log = CReportLog::Path();
    Refuse(path + " を再構成できませんでした" + number + "。データは失われていません。\n" + e.Summary() +
           (log.empty() ? std::string() : "\n詳しくはレポートログ（" + log + "）をご覧ください。"));
}

void CHistCompactor::Refuse(const std::string& text)
{
    m_strFailure = text;
    m_histDB.Report(ZB_HERE, "CHistDB::CompactDataBase", text, false);
    UserServices().MessageBox(text);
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
