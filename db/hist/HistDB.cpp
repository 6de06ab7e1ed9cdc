#include "db/hist/HistDB.h"

#include "db/hist/AddWarning.h"
#include "db/hist/FileWorkers.h"
#include "db/hist/HistCompactor.h"
#include "db/hist/HistGuard.h"
#include "db/hist/HistMover.h"
#include "db/hist/HistStep.h"
#include "db/hist/StatusText.h"
#include "db/hist/SyncPath.h"
#include "platform/FolderFlush.h"
#include "platform/ReplacingFile.h"
#include "platform/UserServices.h"
#include "platform/jet/FailedFrames.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetRetry.h"
#include "platform/jet/JetTransaction.h"
#include "platform/jet/LockHolder.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// What waits while a take-back is held off: every run that writes the history files, whatever
// the number of files or stocks it touches, begins with the take-back.
constexpr const char* kWaitingRuns = "取り消しが済むまで、履歴への書き込み（1銘柄の取込も含むすべての取込、データ収集、"
                                     "データの削除）は行いません。";

// Long loops of AddNew let the window breathe this often (the installed pump disables input to
// every other window while it runs, so no command re-enters a file in use).
constexpr std::chrono::milliseconds kPumpInterval{50};

std::string FormatString(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string FormatString(const char* fmt, ...)
{
    char buf[128];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    return buf;
}

std::string FormatPrice(double value)
{
    return std::isnan(value) ? std::string() : FormatString("%.8g", value);
}

std::string FormatVolume(const CHistBar& bar)
{
    return FormatString("%" PRId64, bar.m_nVolume);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The file of a code's number: 1000-9999 spread over files 1 to 18, 500 numbers each; file 0
// holds every other code.
int FileOfNumber(unsigned number)
{
    return number < 1000 || number > 9999 ? 0 : int((number - 1000) / 500 + 1);
}

// "処理中...(%d％)" of step k (from 0) of `total`.
std::string PercentText(size_t k, size_t total)
{
    return FormatString("処理中...(%d％)", static_cast<int>(static_cast<double>(k + 1) / total * 100.0));
}

} // namespace

// The journal learns from the program's instance lock file (its start's, "ZembraxJ.lock") which
// copy of the program runs on the folder.
CHistDB::CHistDB()
    : m_strHistDir(m_strProgramFolder + "HistDBJ"), m_strMdbPath(m_strProgramFolder + "ZembraxJ.mdb"),
      m_journal(m_strHistDir, static_cast<unsigned>(GetHistDBCount()), m_strProgramFolder + "ZembraxJ.lock")
{
    m_bJournalLeft = m_journal.Exists();
    m_nHistCount = static_cast<unsigned>(GetHistDBCount());
    for (unsigned n = 0; n < m_nHistCount; ++n) {
        m_strFileName.push_back(FormatString("%02u.mdb", n));
        m_strHistPath.push_back(m_strHistDir + "/" + m_strFileName.back());
        m_files.push_back(std::make_unique<CHistFile>(m_strHistPath.back()));
        m_pRecordset.push_back(std::make_unique<CDaoRecordset>(&m_files.back()->Database()));
        m_pending.emplace_back();
    }
}

CHistDB::~CHistDB()
{
    CloseDB();
}

int CHistDB::GetHistDBNo(std::string_view strCode)
{
    // A code is nearly always a few digits alone: their number needs none of the clamps below.
    unsigned digits = 0;
    unsigned value = 0;
    for (; digits < strCode.size() && digits < 9 && IsDigit(strCode[digits]); ++digits)
        value = value * 10 + unsigned(strCode[digits] - '0');
    if (digits > 0 && (digits == strCode.size() || !IsDigit(strCode[digits])))
        return FileOfNumber(value);
    size_t i = 0;
    while (i < strCode.size() && std::isspace(static_cast<unsigned char>(strCode[i])))
        ++i;
    bool bNegative = false;
    if (i < strCode.size() && (strCode[i] == '+' || strCode[i] == '-'))
        bNegative = strCode[i++] == '-';
    long long number = 0;
    for (; i < strCode.size() && std::isdigit(static_cast<unsigned char>(strCode[i])); ++i)
        number = std::min<long long>(number * 10 + (strCode[i] - '0'), static_cast<long long>(INT_MAX) + 1);
    number = bNegative ? std::max<long long>(-number, INT_MIN) : std::min<long long>(number, INT_MAX);
    return number < 0 ? 0 : FileOfNumber(static_cast<unsigned>(number));
}

int CHistDB::GetHistDBCount()
{
    return GetHistDBNo("9999") + 1;
}

std::string CHistDB::GetHistDBPath(std::string strCode) const
{
    return m_strHistPath[GetHistDBNo(std::move(strCode))];
}

double CHistDB::RoundPrice(double dValue)
{
    if (dValue >= 0)
        return static_cast<double>(static_cast<int64_t>((dValue + 0.00005) * 10000)) / 10000;
    // Half a unit added below zero would move every price a unit nearer zero, and again each
    // time the stored bar comes back: a negative price keeps four decimals and drops the rest
    // toward zero. Its product with 10000 may miss the whole number it stands for by the last
    // bits of a binary fraction (-1.2345 gives -12344.99...), which count as that number.
    const double units = dValue * 10000;
    const double whole = std::nearbyint(units);
    const double slack = 4 * (std::nextafter(-units, INFINITY) + units);
    return (std::fabs(units - whole) <= slack ? whole : std::trunc(units)) / 10000 + 0.0;
}

// ---- files ---------------------------------------------------------------------------------

bool CHistDB::MakeHistDBJ()
{
    std::error_code ec;
    if (!fs::is_directory(m_strHistDir, ec)) {
        errno = ec ? ec.value() : ENOENT;
        ReportLastError(ZB_HERE, "CHistDB::MakeHistDBJ", "");
        return false;
    }
    // Files are made and removed in the folder: never in one that another account's link chose.
    std::string link;
    if (!CReplacingFile::MayFollowEveryLink(m_strHistDir, link)) {
        Report(ZB_HERE, "CHistDB::MakeHistDBJ", CReplacingFile::RefusedLinkText(link), true);
        return false;
    }
    for (unsigned n = 0; n < m_nHistCount; ++n)
        if (!MakeOneFile(static_cast<int>(n)))
            return false;
    m_journal.RemoveLeftOver();
    return RecoverCommit(true);
}

// A missing file is made under a temporary name and renamed when complete, so that a file
// under its own name always holds the table; an existing file without it is repaired.
bool CHistDB::MakeOneFile(int n)
{
    const std::string& path = m_strHistPath[n];
    const std::string tmp = m_strHistDir + "/~" + m_strFileName[n] + ".new";
    CDaoDatabase db;
    try {
        if (fs::exists(path)) {
            zb::jet::RetryOnLocked([&] { db.Open(path); });
            if (CHistFile::HasDataTable(db)) {
                db.Close();
                return true;
            }
            return CreateDataTable(&db);
        }
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            fs::remove(tmp + suffix);
        db.Create(tmp);
        // Nothing relies on the half-made file; one flush before the rename makes it durable.
        db.Execute("PRAGMA synchronous=OFF");
        if (!CreateDataTable(&db))
            return false;
        SyncPath(tmp);
        fs::rename(tmp, path);
        CFolderFlush::FlushOrThrow(m_strHistDir);
        return true;
    } catch (const CDaoException& e) {
        ReportDaoException(&e, ZB_HERE, "CHistDB::MakeHistDBJ", path);
    } catch (const fs::filesystem_error& e) {
        errno = e.code().value();
        ReportLastError(ZB_HERE, "CHistDB::MakeHistDBJ", path);
    }
    return false;
}

bool CHistDB::CreateDataTable(CDaoDatabase* pDb)
{
    try {
        CHistFile::CreateDataTable(*pDb);
        pDb->Close();
        return true;
    } catch (const CDaoException& e) {
        ReportDaoException(&e, ZB_HERE, "CHistDB::CreateDataTable", "");
    }
    pDb->Close();
    return false;
}

bool CHistDB::OpenFile(int n, bool bReadOnly, const char* func)
{
    CHistFile& file = *m_files[n];
    try {
        m_pRecordset[n]->Close();
        m_pending[n].m_bPending = false;
        zb::jet::RetryOnLocked([&] { file.Open(bReadOnly); });
        return true;
    } catch (const CDaoException& e) {
        ReportDaoException(&e, ZB_HERE, func, file.GetPath());
    }
    return false;
}

bool CHistDB::OpenCheckDb(int n, int nOpenType, const char* func)
{
    CHistFile& file = *m_files[n];
    if (!file.IsOpen())
        return OpenFile(n, nOpenType != CDaoRecordset::dbOpenTable, func);
    if ((nOpenType == CDaoRecordset::dbOpenDynaset || nOpenType == CDaoRecordset::dbOpenSnapshot) && !file.IsReadOnly())
        return OpenFile(n, true, func);
    if (nOpenType == CDaoRecordset::dbOpenTable && file.IsReadOnly())
        return OpenFile(n, false, func);
    return true;
}

// Commits what the files took as one change, then closes them: closing folds each file's log
// into the file with flushes to the disk, which the files do side by side, a few at a time,
// while this thread waits.
bool CHistDB::CloseDB()
{
    bool bOk = CommitFiles("CHistDB::CloseDB");
    std::vector<std::optional<CDaoException>> errors(m_nHistCount);
    std::vector<unsigned> open;
    for (unsigned n = 0; n < m_nHistCount; ++n) {
        m_pRecordset[n]->Close();
        m_pending[n].m_bPending = false;
        if (m_files[n]->IsOpen())
            open.push_back(n);
    }
    RunForFiles(static_cast<unsigned>(open.size()), [&](unsigned k) {
        try {
            m_files[open[k]]->Close();
        } catch (const CDaoException& e) {
            errors[open[k]] = e;
        }
    });
    for (unsigned n = 0; n < m_nHistCount; ++n) {
        if (errors[n]) {
            ReportDaoException(&*errors[n], ZB_HERE, "CHistDB::CloseDB", m_strHistPath[n]);
            bOk = false;
        }
    }
    return bOk;
}

bool CHistDB::CommitBars()
{
    return CommitFiles("CHistDB::CommitBars");
}

bool CHistDB::RollbackBars()
{
    bool bOk = true;
    for (unsigned n = 0; n < m_nHistCount; ++n) {
        try {
            m_files[n]->RollbackBars();
        } catch (const CDaoException& e) {
            ReportDaoException(&e, ZB_HERE, "CHistDB::RollbackBars", m_strHistPath[n]);
            bOk = false;
        }
    }
    m_journal.ForgetAll();
    return bOk;
}

bool CHistDB::CommitFiles(const char* func)
{
    std::vector<unsigned> pending;
    for (unsigned n = 0; n < m_nHistCount; ++n)
        if (m_files[n]->IsOpen() && m_files[n]->Database().InTransaction())
            pending.push_back(n);
    if (!pending.empty())
        m_bKeptUnsure = m_bUndoLeft = false;
    if (pending.size() > 1) {
        const bool bOk = CommitSeveral(pending, func);
        m_bUndoLeft = !bOk && m_bJournalLeft;
        return bOk;
    }
    bool bOk = true;
    for (unsigned n : pending) {
        try {
            m_files[n]->CommitBars();
        } catch (const CDaoException& e) {
            ReportDaoException(&e, ZB_HERE, func, m_strHistPath[n]);
            RollbackFile(n, func);
            bOk = false;
        }
    }
    m_journal.ForgetAll();
    return bOk;
}

// The journal is on the disk before the first file commits and goes when every file's commit
// is flushed; the commits run side by side. A file whose commit, or whose log's flush, fails
// makes every file that committed take its commit back. A failed flush is never tried again:
// a second one may succeed although the kernel dropped what the first could not write. The
// journal names every file as one whose failed commit may stay in its log until the commits
// have ended and the failed ones were cleared: only then, and before any box, is it narrowed.
bool CHistDB::CommitSeveral(const std::vector<unsigned>& pending, const char* func)
{
    if (!PublishJournal(pending, func))
        return false;
    HistStep("commit:journal");
    std::vector<std::optional<CDaoException>> errors(m_nHistCount);
    std::vector<std::optional<fs::filesystem_error>> unflushed(m_nHistCount);
    const std::set<sqlite3*> left = RunForFiles(static_cast<unsigned>(pending.size()), [&](unsigned k) {
        const unsigned n = pending[k];
        try {
            // The run's number goes into the file with its rows: the journal belongs to the
            // files that hold it.
            CHistJournal::Stamp(m_files[n]->Database(), m_journal.GetRun());
            m_files[n]->CommitBars();
            HistStep("commit:" + m_strFileName[n]);
            // The log's name is on the disk since the journal's folder flush: a file makes its
            // log when it opens, before the run's first bar.
            SyncLogs({n});
        } catch (const CDaoException& e) {
            errors[n] = e;
        } catch (const fs::filesystem_error& e) {
            unflushed[n] = e;
        }
    });
    HistStep("commit:joined");
    std::vector<unsigned> committed, failedInLog;
    for (unsigned n : pending) {
        if (!errors[n])
            committed.push_back(n);
        else if (left.count(m_files[n]->Database().Handle()) > 0)
            failedInLog.push_back(n);   // its failed commit could not be cleared out of its log
    }
    bool bOk = false;
    if (committed.size() == pending.size() &&
        std::none_of(unflushed.begin(), unflushed.end(), [](const auto& e) { return e.has_value(); })) {
        bOk = RemoveJournal(func);
    } else {
        NarrowFailedCommits(failedInLog, func);
        EndFailedCommits(pending, errors, unflushed, failedInLog, func);
        TakeBack(committed, func, failedInLog);
    }
    m_journal.ForgetAll();
    return bOk;
}

void CHistDB::NarrowFailedCommits(const std::vector<unsigned>& failedInLog, const char* func)
{
    try {
        m_journal.NoteFailedCommits(failedInLog);
        HistStep("commit:failures noted");
    } catch (const fs::filesystem_error& e) {
        // The record still names every file of the run: the recovery clears every file's log.
        errno = e.code().value();
        ReportLastError(ZB_HERE, func, m_journal.GetPath());
    }
}

void CHistDB::EndFailedCommits(const std::vector<unsigned>& pending, std::vector<std::optional<CDaoException>>& errors,
                               const std::vector<std::optional<fs::filesystem_error>>& unflushed,
                               const std::vector<unsigned>& failedInLog, const char* func)
{
    for (unsigned n : pending) {
        if (errors[n]) {
            if (std::find(failedInLog.begin(), failedInLog.end(), n) != failedInLog.end())
                errors[n]->m_strDescription += zb::jet::kFailedFramesLeft;
            ReportDaoException(&*errors[n], ZB_HERE, func, m_strHistPath[n]);
            RollbackFile(n, func);
        } else if (unflushed[n]) {
            errno = unflushed[n]->code().value();
            ReportLastError(ZB_HERE, func, unflushed[n]->path1().string());
        }
    }
}

bool CHistDB::PublishJournal(const std::vector<unsigned>& pending, const char* func)
{
    bool bInTheWay = false;
    try {
        std::vector<int32_t> before(m_nHistCount, 0);
        for (unsigned n : pending)
            before[n] = CHistJournal::StampOf(m_files[n]->Database());
        m_journal.Write(pending, before);
        return true;
    } catch (const CDaoException& e) {
        ReportDaoException(&e, ZB_HERE, func, m_journal.GetPath());
    } catch (const fs::filesystem_error& e) {
        bInTheWay = ReportJournalFailure(e, func);
    }
    for (unsigned n : pending)
        RollbackFile(n, func);
    m_journal.ForgetAll();
    // No file committed: a journal still there (its removal failed) has nothing to take back,
    // and the next bar's recovery clears it out of the way; another program's is left to it.
    m_bJournalLeft = !bInTheWay && m_journal.Exists();
    return false;
}

// A file whose log's flush failed is taken back like the others: if its commit never reached
// the disk, the log stops before it there, and the take-back behind it is never read. A file
// whose commit failed and whose log could not be cleared of it may still hold the commit there
// (failedInLog): the next recovery of that log would bring it back, so the journal stays for
// the next start, which takes it back in that file too and clears that file's log.
void CHistDB::TakeBack(const std::vector<unsigned>& committed, const char* func, const std::vector<unsigned>& failedInLog)
{
    bool bUndone = true;
    for (unsigned n : committed) {
        try {
            m_journal.Undo(n, m_files[n]->Database());
        } catch (const CDaoException& e) {
            ReportDaoException(&e, ZB_HERE, func, m_strHistPath[n]);
            RollbackFile(n, func);
            bUndone = false;
        }
    }
    if (bUndone) {
        try {
            SyncLogs(committed);
        } catch (const fs::filesystem_error& e) {
            errno = e.code().value();
            ReportLastError(ZB_HERE, func, e.path1().string());
            bUndone = false;
        }
    }
    // A journal that stays takes the whole commit back at the next start.
    m_bJournalLeft = true;
    if (!bUndone || !failedInLog.empty())
        return;
    try {
        m_journal.Remove();
    } catch (const fs::filesystem_error& e) {
        // The files are back as they were; a journal that may stay finds nothing to take back.
        errno = e.code().value();
        ReportLastError(ZB_HERE, func, m_journal.GetPath(), false);
    }
    m_bJournalLeft = m_journal.Exists();
}

bool CHistDB::RemoveJournal(const char* func)
{
    try {
        m_journal.Remove();
        m_bJournalLeft = false;
        return true;
    } catch (const fs::filesystem_error& e) {
        errno = e.code().value();
        ReportLastError(ZB_HERE, func, m_journal.GetPath());
    }
    // A journal still there takes the commit back (at the next start, or before the run's next
    // bar). One unlinked but not flushed away cannot: the commit stays, not known to stay.
    m_bJournalLeft = m_journal.Exists();
    m_bKeptUnsure = !m_bJournalLeft;
    return false;
}

void CHistDB::BeginRun(bool bOwnBox)
{
    m_bInRun = true;
    m_bRunOwnBox = bOwnBox;
    m_bRunShown = false;
    m_bRunHeldOff = false;
    m_nRunFirstReport = m_arrReport.size();
}

void CHistDB::EndRun() { m_bInRun = false; }

std::string CHistDB::RunFailure() const
{
    return m_nRunFirstReport < m_arrReport.size() ? m_arrReport[m_nRunFirstReport] : std::string();
}

bool CHistDB::ShowsBox()
{
    if (!m_bInRun)
        return true;
    const bool bFirst = !m_bRunShown;
    m_bRunShown = true;
    return bFirst && !m_bRunOwnBox;
}

void CHistDB::RollbackFile(unsigned n, const char* func)
{
    try {
        m_files[n]->RollbackBars();
    } catch (const CDaoException& e) {
        ReportDaoException(&e, ZB_HERE, func, m_strHistPath[n]);
    }
}

void CHistDB::SyncLogs(const std::vector<unsigned>& files) const
{
    for (unsigned n : files) {
        const std::string log = m_strHistPath[n] + "-wal";
        std::error_code ec;
        if (fs::exists(log, ec))
            SyncPath(log);
    }
}

// Another program's journal in the way is told in plain words (whose run it is and what to do),
// not as the error met.
bool CHistDB::ReportJournalFailure(const fs::filesystem_error& e, const char* func)
{
    const std::string why = m_journal.InTheWayText();
    if (!why.empty()) {
        Report(ZB_HERE, func, why, true);
        return true;
    }
    errno = e.code().value();
    ReportLastError(ZB_HERE, func, e.path1().empty() ? m_journal.GetPath() : e.path1().string());
    return false;
}

bool CHistDB::RecoverCommit(bool bAtStart)
{
    m_bHeldOff = false;
    if (!m_journal.Exists()) {
        m_bJournalLeft = false;
        return !bAtStart || RecoverKeptWhole();
    }
    // A journal left is of the latest run: the journals kept aside before it follow.
    SRecovered recovered;
    const bool bDone = RecoverJournal(bAtStart, recovered);
    return bDone && bAtStart && !m_journal.Exists() ? RecoverKeptWhole() : bDone;
}

bool CHistDB::RecoverJournal(bool bAtStart, SRecovered& recovered)
{
    if (!CloseDB())
        return false;
    CHistJournal::SContent content;
    std::string why;
    CHistJournal::EFound found = m_journal.Find(content, why);
    if (found == CHistJournal::EFound::OtherMachine && bAtStart && OtherMachineEnded(why))
        found = m_journal.Find(content, why, true);
    m_bJournalLeft = false;
    if (found != CHistJournal::EFound::Read)
        return RecoverUnread(found, content, why);
    for (unsigned n = 0; n < m_nHistCount; ++n) {
        if (!content.m_runs[n].empty() && !RecoverFile(n, content, recovered)) {
            m_bJournalLeft = true;
            return false;
        }
    }
    return EndRecovery(content, recovered);
}

bool CHistDB::RecoverUnread(CHistJournal::EFound found, const CHistJournal::SContent& content, const std::string& why)
{
    switch (found) {
    case CHistJournal::EFound::Busy:   // another program's commit: it takes care of its journal
        return true;
    case CHistJournal::EFound::OtherMachine:   // asked at the start; a run it keeps out says why
        return true;
    case CHistJournal::EFound::Odd:
        // Left as it is; a commit over several files then fails with its name.
        Report(ZB_HERE, "CHistDB::RecoverCommit",
               "取込の取り消しの記録の場所に" + why + "があります。使わずにそのままにしました：" + m_journal.GetPath(), true);
        return true;
    case CHistJournal::EFound::Damaged: {
        const std::string files = FilesOfRun(content.m_nRun);
        return KeepJournalAside(".damaged", "取り消しの記録が読めません（" + why + "）。履歴はそのままです（" +
                                                (content.m_nRun == 0 ? std::string("取込を含むファイルは分かりません")
                                                 : files.empty()     ? std::string("取込を含むファイルはありません")
                                                                     : "取込を含むファイル：" + files) +
                                                "）");
    }
    default:   // none
        return true;
    }
}

bool CHistDB::OtherMachineEnded(const std::string& strQuestion)
{
    if (UserServices().MessageBox(strQuestion, "確認", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
        return true;
    Report(ZB_HERE, "CHistDB::RecoverCommit",
           "別のコンピュータの取込の取り消しの記録を、そのままにしました：" + m_journal.GetPath(), false);
    return false;
}

// A briefly held write lock of the file (another program's commit) is waited for as every
// writer of the program waits; a lock that stays is named to the user, who may try again once
// the program that holds it has let go, or go on with the journal kept.
bool CHistDB::RecoverFile(unsigned n, const CHistJournal::SContent& content, SRecovered& recovered)
{
    // A run whose user chose to go on without the take-back is not held up again at each bar.
    if (m_bInRun && m_bRunHeldOff)
        return false;
    for (;;) {
        try {
            return TakeBackFile(n, content, recovered);
        } catch (const CDaoException& e) {
            if (e.m_nErrorCode != zb::jet::kErrLocked) {
                ReportDaoException(&e, ZB_HERE, "CHistDB::RecoverCommit", m_strHistPath[n]);
                return false;
            }
            if (!AskRetryHeldOff(n, content))
                return false;
        } catch (const fs::filesystem_error& e) {
            errno = e.code().value();
            ReportLastError(ZB_HERE, "CHistDB::RecoverCommit", m_strHistPath[n]);
            return false;
        }
    }
}

// Every file the journal names as one whose commit may have failed is cleared, whatever the
// take-back found: a file found unchanged may be so only because its commit failed at its log's
// flush, with its frames still in the log, where a recovery of that log would read them back in.
// A file whose commit was whole has its take-back committed by then, which the clearing keeps.
bool CHistDB::TakeBackFile(unsigned n, const CHistJournal::SContent& content, SRecovered& recovered)
{
    CDaoDatabase db;
    zb::jet::RetryOnLocked([&] { db.Open(m_strHistPath[n]); });
    CHistJournal::EFile file = CHistJournal::EFile::Untouched;
    recovered.m_nMismatched += zb::jet::RetryOnLocked([&] { return m_journal.Apply(db, content, n, &file); });
    if (file != CHistJournal::EFile::Untouched) {
        std::string& names = file == CHistJournal::EFile::Foreign ? recovered.m_strForeign : recovered.m_strTaken;
        names += (names.empty() ? "" : ", ") + m_strFileName[n];
    }
    if (content.m_failed[n] && !zb::jet::ClearFailedFramesWaiting(db.Handle())) {
        Report(ZB_HERE, "CHistDB::RecoverCommit",
               m_strFileName[n] + "のログに書き込めなかった変更が残っているかもしれないため、取り消しの記録を残しました：" +
                   m_journal.GetPath(),
               true);
        return false;
    }
    // Flushed while the connection is open: its close folds the log back into the file and
    // keeps the result of its own flushes to itself.
    SyncLogs({n});
    db.Close();
    return true;
}

bool CHistDB::AskRetryHeldOff(unsigned n, const CHistJournal::SContent& content)
{
    const zb::jet::SLockHolder holder = zb::jet::OtherLockHolder(m_strHistPath[n]);
    const std::string program =
        holder.nPid == 0 ? std::string("別のプログラム")
                         : "別のプログラム「" + (holder.strName.empty() ? std::string("名前不明") : holder.strName) +
                               "」（プロセス番号 " + std::to_string(holder.nPid) + "）";
    const std::string run = content.m_bDeletion ? "削除" : "取込";
    const std::string held = m_strFileName[n] + " を" + program + "が書き込み中のため、途中で終わった" + run +
                             "をまだ取り消せません。";
    const int answer = UserServices().MessageBox(
        held + "\n" + kWaitingRuns +
            "\n\nそのプログラムを終了してから［再試行］を押してください。［キャンセル］を押すと、取り消しの記録を残したまま"
            "続けます。取り消しは、次に履歴に書き込む前と、次回の起動時にもう一度行います。",
        "", MB_RETRYCANCEL | MB_ICONWARNING);
    if (answer == IDRETRY)
        return true;
    m_bRunHeldOff = m_bInRun;
    m_bHeldOff = true;
    m_strHeldOff = held + kWaitingRuns + "履歴はそのままです。そのプログラムを終了してから、もう一度実行してください。";
    Report(ZB_HERE, "CHistDB::RecoverCommit", m_strHeldOff, false);
    return false;
}

// The build before kept the journal aside without taking anything back, so the files stand as the
// killed run left them: taking it back is what that build should have done, and the checks of
// every take-back hold (only files that still hold the run, only rows that still hold its values;
// a later run over them, kept aside too, goes back first). Once back at the journal's name it is
// any journal left: a writer that may still run, another machine's, a file held by another
// program, are met as they always are.
bool CHistDB::RecoverKeptWhole()
{
    for (const CHistJournal::SKept& kept : m_journal.KeptWhole()) {
        const std::string files = FilesOfRun(kept.m_nRun);
        try {
            m_journal.PutBack(kept.m_strPath);
        } catch (const fs::filesystem_error& e) {
            errno = e.code().value();
            ReportLastError(ZB_HERE, "CHistDB::RecoverCommit", kept.m_strPath);
            m_bJournalLeft = m_journal.Exists();
            return false;
        }
        SRecovered recovered;
        const bool bDone = RecoverJournal(true, recovered);
        Report(ZB_HERE, "CHistDB::RecoverCommit", KeptWholeText(kept, files, recovered), true);
        // A journal still there waits for the next start, the journals kept aside before it too.
        if (!bDone || m_journal.Exists())
            return bDone;
    }
    return true;
}

std::string CHistDB::KeptWholeText(const CHistJournal::SKept& kept, const std::string& files,
                                   const SRecovered& recovered) const
{
    const std::string run = kept.m_bDeletion ? "削除" : "取込";
    // A line each, so that the box stays as narrow as its longest sentence.
    std::string text = "以前のバージョンのZembraxが、読めない記録として残した取込の取り消しの記録がありました：" +
                       kept.m_strPath +
                       (files.empty() ? "\nその" + run + "は、どの履歴ファイルにも書き込まれていませんでした。"
                                      : "\n途中で終わったその" + run + "が書き込まれていたファイル：" + files);
    if (recovered.m_bWhole)
        return text + "\nその" + run + "を取り消し、履歴を" + run + "の前に戻しました。\nその" + run +
               "が必要なら、もう一度実行してください。";
    if (m_journal.Exists())
        return text + "\nその" + run + "はまだ取り消していません。記録は " + m_journal.GetPath() +
               " に戻しました。\n取り消しは、次回の起動時にもう一度確かめます。";
    return text + "\nその" + run + "のうち、取り消せなかったところがあります（前のメッセージのとおりです）。";
}

bool CHistDB::EndRecovery(const CHistJournal::SContent& content, SRecovered& recovered)
{
    if (!recovered.m_strForeign.empty() || recovered.m_nMismatched > 0)
        return KeepJournalAside(".mismatch", !recovered.m_strForeign.empty()
                                                 ? recovered.m_strForeign + "は取込が書いたファイルではないため、取り消していません"
                                                 : "取込の後で変わった" + std::to_string(recovered.m_nMismatched) +
                                                       "行は取り消していません");
    try {
        m_journal.Remove();
    } catch (const fs::filesystem_error& e) {
        errno = e.code().value();
        ReportLastError(ZB_HERE, "CHistDB::RecoverCommit", m_journal.GetPath());
        m_bJournalLeft = m_journal.Exists();
        return false;
    }
    recovered.m_bWhole = true;
    if (!recovered.m_strTaken.empty())
        Report(ZB_HERE, "CHistDB::RecoverCommit",
               std::string(content.m_bDeletion ? "途中で終わった削除を取り消しました：" : "途中で終わった取込を取り消しました：") +
                   recovered.m_strTaken,
               false);
    return true;
}

std::string CHistDB::FilesOfRun(int32_t run)
{
    std::string files;
    for (unsigned n = 0; n < m_nHistCount && run != 0; ++n) {
        try {
            CDaoDatabase db;
            db.Open(m_strHistPath[n], false, true);
            if (CHistJournal::StampOf(db) == run)
                files += (files.empty() ? "" : ", ") + m_strFileName[n];
        } catch (const CDaoException&) {
            // a file that cannot be read is not named
        }
    }
    return files;
}

bool CHistDB::KeepJournalAside(const char* suffix, const std::string& why)
{
    std::string kept;
    try {
        kept = m_journal.KeepAside(suffix);
    } catch (const fs::filesystem_error& e) {
        errno = e.code().value();
        ReportLastError(ZB_HERE, "CHistDB::RecoverCommit", m_journal.GetPath());
        m_bJournalLeft = true;
        return false;
    }
    Report(ZB_HERE, "CHistDB::RecoverCommit",
           "取込が途中で終わった可能性があります：" + why + "。記録は" + kept + "に残しました。", true);
    return true;
}

bool CHistDB::OpenHistDBAll(int nOpenType, int nOptions)
{
    for (unsigned n = 0; n < m_nHistCount; ++n)
        if (!Open0(static_cast<int>(n), nOpenType, "SELECT * FROM data;", nOptions))
            return false;
    return true;
}

// ---- adding bars ---------------------------------------------------------------------------

int CHistDB::AddNew(int* pMode, const std::string& strName, const std::string& strCode, CDateTime date, double dOpen,
                    double dLow, double dHigh, double dClose, int64_t nVolume)
{
    int nReset = -1;
    return AddNew(&nReset, pMode, strName, strCode, date, dOpen, dLow, dHigh, dClose, nVolume);
}

int CHistDB::AddNew(int* pReset, int* pMode, const std::string& strName, const std::string& strCode, CDateTime date,
                    double dOpen, double dLow, double dHigh, double dClose, int64_t nVolume)
{
    PumpSometimes();
    // A new run begins: what the last one's commit left is no longer its outcome.
    if (!InAnyTransaction())
        m_bUndoLeft = false;
    // A commit that could not be taken back is taken back before the next run writes.
    if (m_bJournalLeft && !InAnyTransaction() && !RecoverCommit())
        return HIST_ADD_FAILED;
    if (!CHistGuard::CheckBar(*this, strCode, date, dOpen, dHigh, dLow, dClose, static_cast<double>(nVolume)))
        return HIST_ADD_REFUSED;
    const int n = GetHistDBNo(strCode);
    if (!OpenCheckDb(n, CDaoRecordset::dbOpenTable, "CHistDB::OpenCheck"))
        return HIST_ADD_FAILED;
    CHistFile& file = *m_files[n];
    CHistBar bar;
    bar.m_dOpen = RoundPrice(dOpen);
    bar.m_dHigh = RoundPrice(dHigh);
    bar.m_dLow = RoundPrice(dLow);
    bar.m_dClose = RoundPrice(dClose);
    bar.m_nVolume = nVolume;
    const double day = date.GetDate();
    try {
        // Most bars of a run are new: one statement adds them, and only a stored key is read.
        if (file.InsertBarIfNew(strCode, day, bar)) {
            m_journal.NoteInsert(unsigned(n), strCode, day, bar);
            return HIST_ADD_ADDED;
        }
        const std::optional<CHistBar> stored = file.FindBar(strCode, day);
        if (!stored)
            zb::jet::ThrowJetError(zb::jet::kErrNoCurrentRecord, file.GetPath());
        if (stored->SameValues(bar) || *pMode == HIST_ADD_SKIP_ALL)
            return HIST_ADD_SKIPPED;
        if (*pMode == HIST_ADD_OVERWRITE_ALL) {
            m_journal.NoteUpdate(unsigned(n), strCode, day, *stored, bar);
            file.UpdateBar(strCode, day, bar);
            return HIST_ADD_OVERWRITTEN;
        }
        return AskOverwrite(file, pReset, pMode, strName, strCode, date, bar, *stored);
    } catch (const CDaoException& e) {
        ReportDaoException(&e, ZB_HERE, "CHistDB::AddNew", file.GetPath());
    }
    return HIST_ADD_FAILED;
}

int CHistDB::AskOverwrite(CHistFile& file, int* pReset, int* pMode, const std::string& strName,
                          const std::string& strCode, CDateTime date, const CHistBar& newBar,
                          const CHistBar& stored)
{
    CAddWarning w;
    w.m_strCode = strCode;
    w.m_strName = strName;
    w.m_strDate = date.Format("%Y/%m/%d");
    w.m_strNewClose = FormatPrice(newBar.m_dClose);
    w.m_strNewHigh = FormatPrice(newBar.m_dHigh);
    w.m_strNewLow = FormatPrice(newBar.m_dLow);
    w.m_strNewOpen = FormatPrice(newBar.m_dOpen);
    w.m_strNewVolume = FormatVolume(newBar);
    w.m_strOldClose = FormatPrice(stored.m_dClose);
    w.m_strOldHigh = FormatPrice(stored.m_dHigh);
    w.m_strOldLow = FormatPrice(stored.m_dLow);
    w.m_strOldOpen = FormatPrice(stored.m_dOpen);
    w.m_strOldVolume = FormatVolume(stored);
    w.m_nReset = *pReset;
    w.m_nChoice = ADDWARN_ABORT;
    AskAddWarning(w);
    *pReset = w.m_nReset;

    switch (w.m_nChoice) {
    case ADDWARN_SKIP_ALL:
        *pMode = HIST_ADD_SKIP_ALL;
        return HIST_ADD_SKIPPED;
    case ADDWARN_SKIP:
        *pMode = HIST_ADD_ASK;
        return HIST_ADD_SKIPPED;
    case ADDWARN_OVERWRITE_ALL:
    case ADDWARN_OVERWRITE: {
        *pMode = w.m_nChoice == ADDWARN_OVERWRITE_ALL ? HIST_ADD_OVERWRITE_ALL : HIST_ADD_ASK;
        // The edited texts are written as typed, without rounding again; texts that are no
        // numbers a file can hold are refused, whatever asked the question.
        CHistBar edited;
        if (!CHistGuard::ReadBar(*this, strCode, date, w.m_strNewOpen, w.m_strNewHigh, w.m_strNewLow,
                                 w.m_strNewClose, w.m_strNewVolume, edited))
            return HIST_ADD_REFUSED;
        m_journal.NoteUpdate(unsigned(GetHistDBNo(strCode)), strCode, date.GetDate(), stored, edited);
        file.UpdateBar(strCode, date.GetDate(), edited);
        return HIST_ADD_OVERWRITTEN;
    }
    default:
        return HIST_ADD_ABORTED;
    }
}

bool CHistDB::InAnyTransaction() const
{
    for (const auto& file : m_files)
        if (file->IsOpen() && file->Database().InTransaction())
            return true;
    return false;
}

void CHistDB::PumpSometimes()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastPump < kPumpInterval)
        return;
    m_lastPump = now;
    UserServices().PumpEvents();
}

// ---- queries and bulk statements -----------------------------------------------------------

CHistDB::SDateBounds CHistDB::QuoteDateBounds(int nMode, CDateTime dtUpper, CDateTime dtLower)
{
    SDateBounds bounds;
    if (dtUpper.GetDate() > 0) {
        const CDateTime day = dtUpper.DatePart();
        if (nMode == 0)
            bounds.m_dUpper = day.GetDate();
        else if (nMode == 1)
            bounds.m_dUpper = day.WeekEnd().GetDate();
        else if (nMode == 2)
            bounds.m_dUpper = day.MonthEnd().GetDate();
    }
    if (dtLower.GetDate() > 0 && nMode == 0)
        bounds.m_dLower = dtLower.DatePart().GetDate();
    return bounds;
}

bool CHistDB::ExecuteForAll(std::string strSQL, bool /*bExclusive*/, bool bReadOnly, IStatusText* pWnd,
                            const std::vector<CJetValue>& params)
{
    // A commit that could not be taken back is taken back before the statement writes.
    if (!CloseDB())
        return false;
    m_bUndoLeft = false;
    if (m_bJournalLeft && !RecoverCommit())
        return false;
    for (unsigned n = 0; n < m_nHistCount; ++n) {
        if (!ExecuteInFile(n, strSQL, params, bReadOnly, "CHistDB::ExecuteForAll"))
            return AbandonStatement();
        if (pWnd)
            pWnd->SetText(PercentText(n, m_nHistCount));
    }
    return CommitStatement("CHistDB::ExecuteForAll");
}

bool CHistDB::ExecuteForBord(std::string strSQL, bool /*bExclusive*/, bool bReadOnly, IStatusText* pWnd,
                             const std::vector<CJetValue>& params)
{
    if (!CloseDB())
        return false;
    m_bUndoLeft = false;
    if (m_bJournalLeft && !RecoverCommit())
        return false;
    std::vector<std::string> codes;
    try {
        CDaoDatabase mdb;
        mdb.Open(m_strMdbPath, false, true);
        CJetStatement st = mdb.Prepare("SELECT code FROM bord ORDER BY code");
        while (st.Step())
            codes.push_back(st.GetText(0));
    } catch (const CDaoException& e) {
        ReportDaoException(&e, ZB_HERE, "CHistDB::ExecuteForBord", "Source:bord order by bord.code");
        return false;
    }
    if (codes.empty()) {
        UserServices().MessageBox("ボードには銘柄はありません。", "", MB_OK);
        return true;
    }
    const std::string statement = strSQL + " AND (code = ?)";
    std::vector<CJetValue> bound = params;
    bound.emplace_back(std::string());
    for (size_t k = 0; k < codes.size(); ++k) {
        bound.back() = CJetValue(codes[k]);
        if (!ExecuteInFile(unsigned(GetHistDBNo(codes[k])), statement, bound, bReadOnly, "CHistDB::ExecuteForBord"))
            return AbandonStatement();
        if (pWnd)
            pWnd->SetText(PercentText(k, codes.size()));
    }
    return CommitStatement("CHistDB::ExecuteForBord");
}

// A statement over several files runs in the files' pending units of work, and a deletion
// notes the rows it takes out: the files then commit as one through the journal, so that a
// failure, a full disk or a kill leaves every file as it was or every file changed.
bool CHistDB::ExecuteInFile(unsigned n, const std::string& sql, const std::vector<CJetValue>& params, bool bReadOnly,
                            const char* func)
{
    CHistFile& file = *m_files[n];
    if ((!file.IsOpen() || file.IsReadOnly() != bReadOnly) && !OpenFile(int(n), bReadOnly, func))
        return false;
    try {
        if (bReadOnly)
            file.Database().Execute(sql, params);
        else
            file.ExecuteInBars(sql, params, [&](const std::string& code, double date, const CHistBar& old) {
                m_journal.NoteDelete(n, code, date, old);
            });
        return true;
    } catch (const CDaoException& e) {
        ReportDaoException(&e, ZB_HERE, func, "db:" + m_strHistPath[n]);
    } catch (const fs::filesystem_error& e) {
        // the deleted rows could not go to the journal (a full disk, another program's journal)
        if (ReportJournalFailure(e, func))
            m_bJournalLeft = false;
    }
    return false;
}

bool CHistDB::AbandonStatement()
{
    RollbackBars();
    CloseDB();
    return false;
}

bool CHistDB::CommitStatement(const char* func)
{
    const bool bCommitted = CommitFiles(func);
    return CloseDB() && bCommitted;
}

// ---- compaction and the old layout ---------------------------------------------------------

bool CHistDB::CompactDataBase(IStatusText* pWnd, std::string* pReport, int nOptions)
{
    CBusyScope busy;
    CHistCompactor compactor(*this, pWnd, pReport);
    return compactor.Run();
}

bool CHistDB::RemoveCompactionLeftovers()
{
    return CHistCompactor::RemoveLeftovers(*this, "CHistDB::RemoveCompactionLeftovers");
}

bool CHistDB::J2HistDBJ()
{
    if (!CloseDB())
        return false;
    CHistMover mover(*this);
    const bool bOk = mover.Run();
    return CloseDB() && bOk;
}

// ---- recordsets ----------------------------------------------------------------------------

// A recordset that OpenCheck or Open0 asks for on a whole table is made when a caller first
// reaches for it: the day's collection opens every file as a table only to add bars, and
// reading millions of rows for nothing would cost more than the whole run.
void CHistDB::RequestRecordset(int n, int nOpenType, std::string strSQL, int nOptions)
{
    m_pRecordset[n]->Close();
    m_pending[n] = SPendingRecordset{true, nOpenType, std::move(strSQL), nOptions};
}

bool CHistDB::Open0(int n, int nOpenType, std::string strSQL, int nOptions)
{
    const bool bReadOnly = nOpenType != CDaoRecordset::dbOpenTable && nOptions == CDaoRecordset::dbReadOnly;
    if (!OpenFile(n, bReadOnly, "CHistDB::Open0"))
        return false;
    if (nOpenType == CDaoRecordset::dbOpenTable) {
        RequestRecordset(n, nOpenType, "data", nOptions);
        return true;
    }
    try {
        m_pRecordset[n]->Open(nOpenType, strSQL, nOptions);
        return true;
    } catch (const CDaoException& e) {
        ReportDaoException(&e, ZB_HERE, "CHistDB::Open0", m_strHistPath[n]);
    }
    return false;
}

bool CHistDB::OpenCheck(int n, int nOpenType)
{
    if (!OpenCheckDb(n, nOpenType, "CHistDB::OpenCheck"))
        return false;
    if (!m_pRecordset[n]->IsOpen() && !m_pending[n].m_bPending)
        RequestRecordset(n, nOpenType, nOpenType == CDaoRecordset::dbOpenTable ? "data" : "SELECT * FROM data", 0);
    return true;
}

CDaoRecordset* CHistDB::GetRecordset(int n)
{
    SPendingRecordset& pending = m_pending[n];
    if (pending.m_bPending) {
        pending.m_bPending = false;
        try {
            m_pRecordset[n]->Open(pending.m_nOpenType, pending.m_strSQL, pending.m_nOptions);
        } catch (const CDaoException& e) {
            ReportDaoException(&e, ZB_HERE, "CHistDB::OpenCheck", m_strHistPath[n]);
        }
    }
    return m_pRecordset[n].get();
}

std::string CHistDB::QuoteQuery(const std::string& strCode, int nMode, CDateTime dtUpper, CDateTime dtLower,
                                std::vector<CJetValue>& params, std::string* pFilter)
{
    const SDateBounds bounds = QuoteDateBounds(nMode, dtUpper, dtLower);
    std::string sql = " WHERE code = ?";
    std::string filter = "code = \"" + strCode + "\"";
    params = {CJetValue(strCode)};
    if (bounds.m_dUpper > 0) {
        sql += " AND (\"date\" <= ?)";
        filter += " AND ( date <= " + CDateTime(bounds.m_dUpper).Format("#%Y/%m/%d#") + " )";
        params.push_back(CJetValue::Date(bounds.m_dUpper));
    }
    if (bounds.m_dLower > 0) {
        sql += " AND (\"date\" >= ?)";
        filter += " AND ( date >= " + CDateTime(bounds.m_dLower).Format("#%Y/%m/%d#") + " )";
        params.push_back(CJetValue::Date(bounds.m_dLower));
    }
    if (pFilter)
        *pFilter = std::move(filter);
    return sql;
}

CJetStatement CHistDB::DBHistQuotesStatement(const std::string& strCode, int nMode, CDateTime dtUpper,
                                             CDateTime dtLower)
{
    std::vector<CJetValue> params;
    const std::string sql = "SELECT code, \"date\", valend, valstart, valhight, vallow, sell FROM data" +
                            QuoteQuery(strCode, nMode, dtUpper, dtLower, params, nullptr) +
                            " ORDER BY \"date\" DESC";
    const int n = GetHistDBNo(strCode);
    if (!OpenCheckDb(n, CDaoRecordset::dbOpenDynaset, "CHistDB::OpenCheck"))
        return {};
    try {
        CJetStatement st = m_files[n]->Database().Prepare(sql);
        for (size_t i = 0; i < params.size(); ++i)
            st.Bind(static_cast<int>(i) + 1, params[i]);
        return st;
    } catch (const CDaoException& e) {
        ReportDaoException(&e, ZB_HERE, "CHistDB::DBHistQuotesStatement", m_strHistPath[n] + ":" + strCode);
        return {};
    }
}

long long CHistDB::DBHistQuotesCount(const std::string& strCode)
{
    std::vector<CJetValue> params;
    const std::string sql =
        "SELECT COUNT(*) FROM data" + QuoteQuery(strCode, -1, CDateTime(0.0), CDateTime(0.0), params, nullptr);
    const int n = GetHistDBNo(strCode);
    if (!OpenCheckDb(n, CDaoRecordset::dbOpenDynaset, "CHistDB::OpenCheck"))
        return -1;
    try {
        CJetStatement st = m_files[n]->Database().Prepare(sql);
        st.Bind(1, params[0]);
        return st.Step() ? st.GetValue(0).AsInt64() : 0;
    } catch (const CDaoException& e) {
        ReportDaoException(&e, ZB_HERE, "CHistDB::DBHistQuotesCount", m_strHistPath[n] + ":" + strCode);
        return -1;
    }
}

CDaoRecordset* CHistDB::DBHistQuotesOpen(std::string strCode, int nMode, CDateTime dtUpper, CDateTime dtLower)
{
    std::vector<CJetValue> params;
    std::string filter;
    const std::string sql =
        "SELECT * FROM data" + QuoteQuery(strCode, nMode, dtUpper, dtLower, params, &filter) + " ORDER BY \"date\"";

    const int n = GetHistDBNo(strCode);
    if (!OpenCheckDb(n, CDaoRecordset::dbOpenDynaset, "CHistDB::OpenCheck"))
        return nullptr;
    // Timing goes to the trace, never into the report list, where thousands of reads a day
    // would pile up.
    Trace(ZB_HERE, "CHistDB::DBHistQuotesOpen", "start:" + filter);
    const auto start = std::chrono::steady_clock::now();
    try {
        m_pending[n].m_bPending = false;
        m_pRecordset[n]->Open(CDaoRecordset::dbOpenDynaset, sql, 0, params);
    } catch (const CDaoException& e) {
        ReportDaoException(&e, ZB_HERE, "CHistDB::DBHistQuotesOpen", m_strHistPath[n] + ":" + strCode);
        return nullptr;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    Trace(ZB_HERE, "CHistDB::DBHistQuotesOpen", FormatString("%.3f秒", elapsed.count()));
    return m_pRecordset[n].get();
}
