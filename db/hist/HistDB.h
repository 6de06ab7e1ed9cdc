// The nineteen history files HistDBJ/00.mdb to 18.mdb and the one object through which the
// program creates, opens, fills, queries, compacts and converts them.
//
// Stocks are spread over the files by the leading number of their code, 500 codes to a file
// from 1000 (file 01) to 9999 (file 18); file 00 takes every other code. Each file holds the
// table `data` (code, date, valend, valstart, valhight, vallow, sell) keyed by (code, date).
//
// The object keeps one connection per file while a run works. Bars added by AddNew wait in one
// transaction per file until CloseDB, CommitBars or the end of the object, which commit every
// file that took bars as one change (CHistJournal): all of them, or none; queries hand out the
// file's shared recordset, which stays valid until the next call on the object for that file.
// Every operation reports its failures through the object's own report list and never throws.
#pragma once

#include "core/ErrorReporter.h"
#include "db/hist/HistBar.h"
#include "db/hist/HistFile.h"
#include "db/hist/HistJournal.h"
#include "platform/DateTime.h"
#include "platform/jet/DaoRecordset.h"
#include "platform/jet/JetStatement.h"
#include "platform/jet/JetValue.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CDaoDatabase;
class IStatusText;

// Overwrite modes that AddNew keeps in the caller's variable.
enum : int {
    HIST_ADD_ASK = -1,           // ask for every differing bar (any other value asks too)
    HIST_ADD_SKIP_ALL = 1,       // keep every stored bar from now on
    HIST_ADD_OVERWRITE_ALL = 3,  // overwrite every differing bar from now on
};

// Results of AddNew.
enum : int {
    HIST_ADD_FAILED = -1,
    HIST_ADD_ADDED = 0,
    HIST_ADD_SKIPPED = 1,        // equal to the stored bar, or skipped
    HIST_ADD_OVERWRITTEN = 2,
    HIST_ADD_ABORTED = 3,        // the user chose "中止"; nothing written
    HIST_ADD_REFUSED = 4,        // numbers a history file cannot hold (CHistGuard): reported,
                                 // nothing written; the run goes on with the next bar
};

class CHistDB : public CErrorReporter {
public:
    // Paths come from the program folder: <program folder>HistDBJ/NN.mdb.
    CHistDB();
    ~CHistDB() override;
    CHistDB(const CHistDB&) = delete;
    CHistDB& operator=(const CHistDB&) = delete;

    static int GetHistDBNo(std::string_view strCode);
    static int GetHistDBCount();
    std::string GetHistDBPath(std::string strCode) const;
    const std::string& GetHistDir() const { return m_strHistDir; }
    const std::string& GetMdbPath() const { return m_strMdbPath; }

    // Creates every missing file (under a temporary name, renamed when complete) and repairs a
    // file whose table or key is missing.
    bool MakeHistDBJ();
    // Creates table `data` with its key in the open database, then closes the database.
    bool CreateDataTable(CDaoDatabase* pDb);
    // Closes and reopens file n, then replaces its recordset by one of the open type.
    bool Open0(int n, int nOpenType, std::string strSQL, int nOptions);
    // Makes file n usable for the open type, keeping what already fits.
    bool OpenCheck(int n, int nOpenType);
    bool OpenHistDBAll(int nOpenType, int nOptions);
    // Commits pending bars and closes every file; the objects stay for reuse. False when the
    // commit failed: then no file keeps the bars (see UndoLeftForStart), or every file keeps
    // them without their being known to be on the disk (KeptUnsure).
    bool CloseDB();
    // Commits the bars added so far and keeps the files open (false as for CloseDB).
    bool CommitBars();
    // Drops the bars added since the last commit (a cancelled run keeps none of them).
    bool RollbackBars();
    // After a failed commit: a file that had committed could not be taken back yet; the
    // journal stays and the next start (or the next run that adds bars) takes it back. Never
    // for a commit that another program's journal kept out (no file of it committed), nor for
    // a run that wrote nothing because an earlier run's take-back waits.
    bool UndoLeftForStart() const { return m_bUndoLeft; }
    // After a failed commit: every file kept it, but a flush it needed failed (the journal's
    // removal), so it is not known to be on the disk.
    bool KeptUnsure() const { return m_bKeptUnsure; }
    // A run over several files (an import, a deletion) meets one failure once per file: from
    // BeginRun to EndRun only its first report is shown in a box, or none when the caller's own
    // box tells the run's outcome (bOwnBox, with RunFailure). Every report still goes into the
    // list and the report log.
    void BeginRun(bool bOwnBox);
    void EndRun();
    // BeginRun for a scope, EndRun when the scope ends, also by an exception.
    class CRun {
    public:
        CRun(CHistDB& hist, bool bOwnBox) : m_hist(hist) { m_hist.BeginRun(bOwnBox); }
        ~CRun() { m_hist.EndRun(); }
        CRun(const CRun&) = delete;
        CRun& operator=(const CRun&) = delete;

    private:
        CHistDB& m_hist;
    };
    // The first report since the last BeginRun; empty when there was none.
    std::string RunFailure() const;
    // Takes back a commit over several files that never ended (a journal left by a killed run
    // or a failed take-back), in the files and rows that still hold what that run wrote. A
    // journal another program holds is left alone, and so is every journal, where the folder
    // keeps no locks, while another copy of the program runs on it; one that cannot be read or
    // no longer matches is kept aside and reported. Another machine's journal is taken back only
    // at the start (bAtStart, as MakeHistDBJ runs it), and only when the user says that its
    // machine no longer runs the program; else it is left, and asked about again at the next start.
    // At the start, a journal of this build's layout that a build before it kept aside as damaged
    // (it knew no such layout and took nothing back) is taken back as well, and told in a box that
    // names it, the files its run was in and what to do.
    bool RecoverCommit(bool bAtStart = false);
    // The marks of the writers of the journals the start judges by the record of boots (the
    // journal left, those kept aside): the start's own mark keeps their boots in the record.
    std::vector<std::string> JournalWriters() const { return m_journal.Writers(); }
    // The last recovery stopped because the user chose to go on while another program kept a
    // file's write lock (the journal is kept; every run that writes waits for it).
    bool RecoveryHeldOff() const { return m_bHeldOff; }
    // Then what the user is told: the file that waits, the program that holds it, what waits
    // for the take-back and what to do.
    const std::string& HeldOffText() const { return m_strHeldOff; }
    // The shared recordset of file n (null until a query or Open0 made one).
    CDaoRecordset* GetRecordset(int n);

    // Adds one bar (prices in the order open, low, high, close). Results HIST_ADD_*; a bar
    // that CHistGuard refuses (also as edited in the overwrite question) is reported here.
    int AddNew(int* pReset, int* pMode, const std::string& strName, const std::string& strCode, CDateTime date,
               double dOpen, double dLow, double dHigh, double dClose, int64_t nVolume);
    // The day's collection: the reset check box stays hidden.
    int AddNew(int* pMode, const std::string& strName, const std::string& strCode, CDateTime date, double dOpen,
               double dLow, double dHigh, double dClose, int64_t nVolume);
    // A bar of a quote series (CQuoteRec: code, date, open, low, high, close, volume).
    template <class TQuoteRec>
    int AddNew(int* pReset, const TQuoteRec& rec, const std::string& strName, int* pMode)
    {
        return AddNew(pReset, pMode, strName, rec.code, rec.date, rec.open, rec.low,
                      rec.high, rec.close, rec.volume);
    }

    // One stock's bars in date order, bounded by the upper date (rounded to its week or month
    // end for modes 1 and 2) and, for daily reads, the lower date; zero dates give no bound.
    CDaoRecordset* DBHistQuotesOpen(std::string strCode, int nMode, CDateTime dtUpper, CDateTime dtLower);
    // The same rows newest first, as a bound statement on the file's connection in the table's
    // column order: the per-stock readers step it straight into bars. Invalid after a reported
    // failure.
    CJetStatement DBHistQuotesStatement(const std::string& strCode, int nMode, CDateTime dtUpper, CDateTime dtLower);
    // How many rows of the stock the file holds; -1 after a reported failure.
    long long DBHistQuotesCount(const std::string& strCode);
    // Runs one statement (SQLite dialect, values bound from `params`) on every history file; the
    // files take it as one change (CHistJournal): all of them, or none.
    bool ExecuteForAll(std::string strSQL, bool bExclusive, bool bReadOnly, IStatusText* pWnd,
                       const std::vector<CJetValue>& params = {});
    // Runs one statement once per stock of the board, on that stock's file, narrowed by
    // " AND (code = ?)"; the statement must end in a WHERE clause. One change, as ExecuteForAll.
    bool ExecuteForBord(std::string strSQL, bool bExclusive, bool bReadOnly, IStatusText* pWnd,
                        const std::vector<CJetValue>& params = {});
    // Compacts the main database and every history file; writes the report text. A file that
    // another program holds stops the run with a box that names the file and that program.
    bool CompactDataBase(IStatusText* pWnd, std::string* pReport, int nOptions);
    // Called before the files are replaced: whoever still reads a statement this object handed
    // out (a chart that reads its older bars while the program is idle) reads it to the end.
    std::function<void()> m_fnFinishReads;
    // Removes what a killed compaction left (its copies with their logs and journals), as the
    // start does; false after a reported failure.
    bool RemoveCompactionLeftovers();
    // Moves the bars of the old table `data` of the main database into the history files.
    bool J2HistDBJ();

    // Four-decimal rounding of stored prices: a price from zero up gets 0.00005 added and keeps
    // four decimals toward zero; a negative one keeps its four decimals as given and drops the
    // rest toward zero, so that a stored price rounds to itself.
    static double RoundPrice(double dValue);

    // The date condition of DBHistQuotesOpen as day numbers (0 = no bound).
    struct SDateBounds {
        double m_dUpper = 0.0;
        double m_dLower = 0.0;
    };
    static SDateBounds QuoteDateBounds(int nMode, CDateTime dtUpper, CDateTime dtLower);
    // " WHERE code = ? [AND date bounds]" of one stock's quotes with its parameters; the same
    // condition in Jet form goes to `pFilter` for the trace.
    static std::string QuoteQuery(const std::string& strCode, int nMode, CDateTime dtUpper, CDateTime dtLower,
                                  std::vector<CJetValue>& params, std::string* pFilter);

    std::vector<std::string> m_strFileName;  // "00.mdb" ... "18.mdb"
    std::vector<std::string> m_strHistPath;  // full path of each file
    unsigned m_nHistCount = 0;

private:
    bool ShowsBox() override;
    bool OpenFile(int n, bool bReadOnly, const char* func);
    // The database part of OpenCheck: file n open read-only for queries, read-write for tables.
    bool OpenCheckDb(int n, int nOpenType, const char* func);
    bool MakeOneFile(int n);
    int AskOverwrite(CHistFile& file, int* pReset, int* pMode, const std::string& strName,
                     const std::string& strCode, CDateTime date, const CHistBar& newBar,
                     const CHistBar& stored);
    void PumpSometimes();
    // Commits every file inside a transaction as one change; afterwards no file is inside one.
    bool CommitFiles(const char* func);
    bool InAnyTransaction() const;
    bool CommitSeveral(const std::vector<unsigned>& pending, const char* func);
    // Writes the journal of the pending files; false (every file rolled back) when it is not
    // known to be on the disk.
    bool PublishJournal(const std::vector<unsigned>& pending, const char* func);
    // After the commits of a failed run have ended: the journal names only the files whose failed
    // commit could not be cleared out of their logs (failedInLog), on the disk before any box.
    void NarrowFailedCommits(const std::vector<unsigned>& failedInLog, const char* func);
    // Reports each pending file's failed commit (errors; failedInLog as left in its log) or failed
    // flush (unflushed), and rolls the failed ones back.
    void EndFailedCommits(const std::vector<unsigned>& pending, std::vector<std::optional<CDaoException>>& errors,
                          const std::vector<std::optional<std::filesystem::filesystem_error>>& unflushed,
                          const std::vector<unsigned>& failedInLog, const char* func);
    // After a failed commit: the files that committed take it back through the journal, which
    // stays for the next start, naming them, when files whose commit failed may still hold it in
    // their logs (failedInLog).
    void TakeBack(const std::vector<unsigned>& committed, const char* func, const std::vector<unsigned>& failedInLog);
    // After a whole commit: the journal goes (false when it could not be removed for sure).
    bool RemoveJournal(const char* func);
    // The history files that hold a run ("01.mdb, 09.mdb"), for a report.
    std::string FilesOfRun(int32_t run);
    // What a recovery found in the files its journal names ("01.mdb, 09.mdb").
    struct SRecovered {
        std::string m_strTaken;       // the files that held the run: taken back
        std::string m_strForeign;     // the files the run did not write: never touched
        size_t m_nMismatched = 0;     // rows changed since the run: left as they are
        bool m_bWhole = false;        // every file took its part back and the journal went
    };
    // RecoverCommit of the journal at its path: what it found in `recovered`.
    bool RecoverJournal(bool bAtStart, SRecovered& recovered);
    // RecoverCommit at the start of the journals kept aside by a build before this one.
    bool RecoverKeptWhole();
    // What the start tells of a journal kept aside (`kept`) that it took back or tried to: the
    // files its run was in (`files`) and what became of it.
    std::string KeptWholeText(const CHistJournal::SKept& kept, const std::string& files,
                              const SRecovered& recovered) const;
    // The failure to write or begin a run's journal (`e`): another program's journal in the way
    // is reported in plain words (whose run, what to do), and true returned; else the error met.
    bool ReportJournalFailure(const std::filesystem::filesystem_error& e, const char* func);
    // Asks the start's question on another machine's journal: true when the user says that its
    // machine no longer runs the program.
    bool OtherMachineEnded(const std::string& strQuestion);
    // RecoverCommit of a journal that was not read: odd, damaged, another program's, or none.
    bool RecoverUnread(CHistJournal::EFound found, const CHistJournal::SContent& content, const std::string& why);
    // Takes file n's part of the journal back and clears its log where its commit may have failed;
    // false, reported, when it could not. A write lock that another program keeps is named to the
    // user, who may try again.
    bool RecoverFile(unsigned n, const CHistJournal::SContent& content, SRecovered& recovered);
    // RecoverFile once (throws CDaoException, filesystem_error).
    bool TakeBackFile(unsigned n, const CHistJournal::SContent& content, SRecovered& recovered);
    // File n's write lock stayed with another program: asks whether to try again (true); else
    // reports the wait for the run that met it.
    bool AskRetryHeldOff(unsigned n, const CHistJournal::SContent& content);
    // After every file took its part back: the journal goes, or is kept aside where it did not fit.
    bool EndRecovery(const CHistJournal::SContent& content, SRecovered& recovered);
    // Moves a journal that recovery must not apply to a name ending in `suffix` and reports it.
    bool KeepJournalAside(const char* suffix, const std::string& why);
    void RollbackFile(unsigned n, const char* func);
    // Flushes the log of every file in `files` to the disk (throws filesystem_error).
    void SyncLogs(const std::vector<unsigned>& files) const;
    void RequestRecordset(int n, int nOpenType, std::string strSQL, int nOptions);
    // One file's share of ExecuteForAll / ExecuteForBord (reported under `func`).
    bool ExecuteInFile(unsigned n, const std::string& sql, const std::vector<CJetValue>& params, bool bReadOnly,
                       const char* func);
    // After a failure: no file keeps any of the statement's changes.
    bool AbandonStatement();
    // Commits every file's share as one change and closes the files.
    bool CommitStatement(const char* func);

    struct SPendingRecordset {
        bool m_bPending = false;
        int m_nOpenType = 0;
        std::string m_strSQL;
        int m_nOptions = 0;
    };

    std::string m_strHistDir;
    std::string m_strMdbPath;
    std::vector<std::unique_ptr<CHistFile>> m_files;
    std::vector<std::unique_ptr<CDaoRecordset>> m_pRecordset;
    std::vector<SPendingRecordset> m_pending;
    std::chrono::steady_clock::time_point m_lastPump{};
    CHistJournal m_journal;
    bool m_bJournalLeft = false;  // a journal waits to be taken back before the next write
    bool m_bUndoLeft = false;     // the last commit over several files failed and left its journal
    bool m_bKeptUnsure = false;
    bool m_bInRun = false;        // between BeginRun and EndRun
    bool m_bRunOwnBox = false;    // the run's caller shows its failure itself
    bool m_bRunShown = false;     // the run has shown its one box
    bool m_bRunHeldOff = false;   // the run's user chose to go on while a lock kept recovery off
    bool m_bHeldOff = false;      // the last recovery ended so
    std::string m_strHeldOff;     // and this is why
    size_t m_nRunFirstReport = 0; // the run's first report in m_arrReport
};
