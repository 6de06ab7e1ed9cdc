// What a run changed in the history files, kept until the run commits, so that a commit over
// several files can be taken back from the files that got theirs through when another file's
// commit fails or the process dies between the commits.
//
// The files are in WAL mode, where a transaction over several files is atomic per file only.
// So before the first of several files commits, the steps that put back each file's earlier
// rows are written to the journal file HistDBJ/~commit.journal (under a temporary name, flushed,
// then renamed); the journal goes only when every file has committed and is flushed.
//
// A deletion by period may take millions of rows out at once: the rows it takes out go to the
// journal's temporary file as they are noted, so that its memory stays small at any size.
//
// A journal names what it belongs to: the run's number, which each file's commit stores in the
// file (its user_version) in the same transaction as the rows, and for every row the values the
// run wrote. A journal that is still there (found at start-up or before the next run writes)
// means that commit never ended; it is taken back only in the files that hold the run's number,
// and only from rows that still hold the run's values. So a file restored from a backup, or a
// row changed since, is never touched. The committing process holds a lock on the journal until
// it goes: a second program finds it held and leaves it alone. Where the file system keeps no
// locks, the journal names its writer (which program on which machine), and the program's
// instance lock file names the copy that runs on the folder: while either may still run here, or
// the lock file names a copy on another machine, the journal is left alone as well. A journal
// that another machine wrote (a clone of this one that shares its machine id too) is that
// machine's while nothing tells that its writer has ended: only the user can, and the start asks.
// A writer of this machine's id from a boot that this machine's record of boots does not hold
// is a clone's, and one whose boot the record cannot place is asked about as well (CProcessMark).
// A journal that cannot be read, or whose rows no longer match, is kept aside under a name that
// says so and reported, never deleted silently. A build before this one, which knows no journal
// of this build's layout, keeps this build's journal aside as damaged and takes nothing back:
// such a journal reads whole here, and goes back to the journal's name to be taken back as any
// journal left (KeptWhole, PutBack).
#pragma once

#include "db/hist/HistBar.h"
#include "db/hist/HistJournalWriter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CDaoDatabase;

class CHistJournal {
public:
    enum class EKind : uint8_t {
        Overwritten,   // put the old values back
        Added,         // take the row out again
        Deleted,       // put the old row back
    };
    // Where a journal file holds what: its steps are read from the file when they are applied.
    struct SContent {
        int32_t m_nRun = 0;                          // of a damaged journal too, when its head tells it
        std::vector<int32_t> m_before;               // per file number: its run number before
        std::vector<std::vector<uint64_t>> m_runs;   // per file number: where its runs of steps start
        uint64_t m_nBodyEnd = 0;                     // where the runs end
        bool m_bBytewise = false;                    // an earlier layout's: fingerprints a byte at a time
        bool m_bDeletion = false;                    // every step puts a deleted row back: a deletion's
        std::vector<bool> m_failed;                  // per file number: its commit may have failed
                                                     // and stayed in its log
    };
    // Whether a file is one the journal's run wrote.
    enum class EFile {
        Committed,   // it holds the run: take the steps back
        Untouched,   // it holds the number it held before the run: it never committed
        Foreign,     // neither: another file (restored from a backup, replaced): never touched
    };
    // What is at the journal's path.
    enum class EFound {
        None,      // nothing
        Busy,      // a journal that another program's commit holds (or, without locks, one
                   // whose writer here, or the copy of the program that the lock file names,
                   // may still run)
        OtherMachine,   // without locks, a journal that another machine wrote and the lock file
                        // names no copy that may still run: whether its writer has ended only the
                        // user can tell; `why` asks whether to take it back here
        Odd,       // something that is no journal file (a folder, FIFO, link): left as it is
        Damaged,   // a journal file that cannot be read whole
        Read,      // a journal, read and held by this object until Remove or KeepAside
    };

    // `strDir`: the history folder; `strInstanceLock`: the program's instance lock file.
    CHistJournal(const std::string& strDir, unsigned nFiles, std::string strInstanceLock);
    ~CHistJournal();
    CHistJournal(const CHistJournal&) = delete;
    CHistJournal& operator=(const CHistJournal&) = delete;

    void NoteInsert(unsigned n, const std::string& code, double date, const CHistBar& bar);
    void NoteUpdate(unsigned n, const std::string& code, double date, const CHistBar& old, const CHistBar& bar);
    // Writes the row to the journal's temporary file (throws std::filesystem::filesystem_error:
    // a full disk, or another program's commit or an odd object at the temporary name). The
    // rows of a deletion are noted in a unit of work of their own: they are taken back after
    // any row noted otherwise in it.
    void NoteDelete(unsigned n, const std::string& code, double date, const CHistBar& old);
    // The pending changes are committed alone or rolled back: their steps are not needed.
    void ForgetAll();

    // Writes the steps of these files as the journal of a new run (`before`: each file's run
    // number before it, per file number), flushes it to the disk and
    // holds its lock (throws std::filesystem::filesystem_error; a journal of another program's
    // commit, or an object that is no file in the way, fails with its name). A journal whose
    // folder flush fails is unlinked again before the throw. It names every one of these files
    // as one whose commit may fail and stay in its log, until NoteFailedCommits narrows it.
    void Write(const std::vector<unsigned>& files, const std::vector<int32_t>& before);
    // Records in the journal last written, still held, that of its files only these may hold a
    // failed commit in their logs, and flushes the record: the recovery clears those logs (throws
    // std::filesystem::filesystem_error; the record then still names at least these files).
    void NoteFailedCommits(const std::vector<unsigned>& files);
    // The number of the run last written; each file's commit stores it (Stamp).
    int32_t GetRun() const { return m_written.m_nRun; }
    static void Stamp(CDaoDatabase& db, int32_t run);
    static int32_t StampOf(CDaoDatabase& db);
    // Removes a temporary journal that no commit holds: a killed run left it (a deletion's may
    // be large). One that is held, or anything that is no plain file, stays.
    void RemoveLeftOver() const;
    // Whether anything is at the journal's path (not followed).
    bool Exists() const;
    // Removes the journal, lets its lock go and flushes the folder: the commit is whole or
    // taken back (throws std::filesystem::filesystem_error; Exists tells whether the journal
    // is still there).
    void Remove();
    // Takes file n's noted changes back on its connection, in one transaction, from the journal
    // last written (throws CDaoException).
    void Undo(unsigned n, CDaoDatabase& db) const;

    // Looks at the journal's path without following a link or blocking on it; `why` names an
    // odd object, a damaged journal's fault or the error met, or asks about another machine's
    // journal. With bOtherMachineEnded (the user said that its machine no longer runs the
    // program), another machine's journal is read as this machine's own.
    EFound Find(SContent& content, std::string& why, bool bOtherMachineEnded = false);
    // Moves the journal found by Find to a free name ending in `suffix` (".damaged",
    // ".mismatch"), lets its lock go and returns the new path (throws filesystem_error).
    std::string KeepAside(const char* suffix);
    // A journal kept aside as damaged that reads whole: a build that knew no layout of this one's
    // kept it so, and the files of its run stand as the run left them.
    struct SKept {
        std::string m_strPath;
        int32_t m_nRun = 0;
        bool m_bDeletion = false;   // a deletion's
    };
    // The journals kept aside as damaged that read whole, the one written last first (a run's
    // files may hold a later run over it, which goes back first).
    std::vector<SKept> KeptWhole() const;
    // Moves a journal kept aside back to the journal's path, where nothing may be (throws
    // filesystem_error): Find then finds it as any journal left.
    void PutBack(const std::string& strKept);
    // The marks of the writers of the journal at the path and of those kept aside as damaged
    // (none for a layout that names no writer): the start judges them by the record of boots.
    std::vector<std::string> Writers() const;
    const std::string& GetPath() const { return m_strPath; }
    // What the user is told when the journal at the path keeps a new run's journal out: whose run
    // it is, why that keeps the run out and what to do; empty when it is no other program's (one
    // this program left, which its recovery takes back).
    std::string InTheWayText() const;

    // Takes file n's steps of the journal held (found by Find, or written) back in the reverse
    // order of the changes, in one transaction, where the file holds the run and each row still
    // holds what the run wrote; the file gets back its earlier run number. Returns the rows that
    // did not match; `file` says whether the file was the run's (nothing is touched unless it
    // committed).
    size_t Apply(CDaoDatabase& db, const SContent& content, unsigned n, EFile* file = nullptr) const;
    // The fingerprint of a row's values as a file stores them.
    static uint64_t RowPrint(const CHistBar& bar);
    // The same as the earlier layouts took it, a byte at a time.
    static uint64_t BytewiseRowPrint(const CHistBar& bar);

private:
    // The changes noted in one file, already as the journal holds them: runs of steps, each run
    // the changes of one code in a row. Small (an import notes a million changes), and the
    // journal takes them whole.
    struct SNoted {
        std::string m_bytes;
        std::vector<uint64_t> m_runs;   // where each run starts in m_bytes
        uint64_t m_nSteps = 0;
    };

    void Note(unsigned n, const std::string& code, double date, EKind kind, const CHistBar* old, uint64_t print);
    // The plain files kept aside as damaged: their paths.
    std::vector<std::string> KeptAsDamaged() const;
    // Opens the temporary name for a new journal (a stale one goes; a folder there fails).
    int OpenNew(const std::string& tmp) const;
    void CheckNoLiveJournal() const;
    void Unlock();
    // Without locks, whose the journal at the descriptor (of `size` bytes) is: Busy,
    // OtherMachine (also a writer of this machine's id that the record of boots cannot place),
    // or None when its writer has ended; `writer` is its writer's mark.
    EFound WhoseUnheld(int fd, uint64_t size, std::string& writer) const;
    // The other machine's import that a journal belongs to, as the user is told it (which
    // machine and when the journal was written); empty when no other machine wrote it.
    static std::string OtherMachineImport(const std::string& strWriter, int64_t nWritten);
    // The start's question on another machine's journal, and what a run it keeps out tells.
    std::string TakeBackQuestion(const std::string& strWriter, int64_t nWritten) const;
    std::string OtherMachineWaitText(const std::string& strWriter, int64_t nWritten) const;
    // The new journal's temporary file, begun on the first deleted row or at Write.
    CHistJournalWriter& Spool();
    // Writes the run of deleted rows gathered so far.
    void EndSpoolRun();
    // Puts the head of a run of steps (file n, one code) and notes where the run starts; its
    // steps follow.
    void PutRunHead(unsigned n, std::string_view code, uint32_t steps);
    void DropSpool();
    static int32_t DrawRun();

    std::string m_strDir;
    std::string m_strPath;
    std::string m_strInstanceLock;
    std::vector<SNoted> m_noted;   // per file number
    std::unique_ptr<CHistJournalWriter> m_pSpool;
    // The run of deleted rows not written yet: its file, code, number of steps and their bytes.
    unsigned m_nSpoolFile = 0;
    std::string m_strSpoolCode;
    uint32_t m_nSpoolSteps = 0;
    std::string m_spoolSteps;
    uint64_t m_nSpooled = 0;   // the steps written to the temporary file
    int32_t m_nSpoolRun = 0;   // the run's number drawn when the temporary file was begun
    SContent m_written;        // the journal last written
    int m_nLockFd = -1;        // the journal this object wrote or found, locked
};
