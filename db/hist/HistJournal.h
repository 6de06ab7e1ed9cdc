// What a run changed in the history files, kept until the run commits, so that a commit over
// several files can be taken back from the files that got theirs through when another file's
// commit fails or the process dies between the commits.
//
// The files are in WAL mode, where a transaction over several files is atomic per file only.
// So before the first of several files commits, the steps that put back each file's earlier
// rows are written to the journal file HistDBJ/~commit.journal (under a temporary name, flushed,
// then renamed); the journal goes only when every file has committed and is flushed.
//
// A journal names what it belongs to: the run's number, which each file's commit stores in the
// file (its user_version) in the same transaction as the rows, and for every row the values the
// run wrote. A journal that is still there (found at start-up or before the next run writes)
// means that commit never ended; it is taken back only in the files that hold the run's number,
// and only from rows that still hold the run's values. So a file restored from a backup, or a
// row changed since, is never touched. The committing process holds a lock on the journal until
// it goes: a second program finds it held and leaves it alone. A journal that cannot be read, or
// whose rows no longer match, is kept aside under a name that says so and reported, never
// deleted silently.
#pragma once

#include "db/hist/HistBar.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CDaoDatabase;

class CHistJournal {
public:
    enum class EKind : uint8_t {
        Overwritten,   // put the old values back
        Added,         // take the row out again
        Deleted,       // put the old row back
    };
    // One change of a row. `m_nNew` fingerprints the values the run wrote (RowPrint).
    struct SStep {
        std::string m_strCode;
        double m_dDate = 0.0;
        EKind m_kind = EKind::Added;
        CHistBar m_old;
        uint64_t m_nNew = 0;
    };
    // A journal as read from the disk.
    struct SContent {
        int32_t m_nRun = 0;                        // of a damaged journal too, when its head tells it
        std::vector<std::vector<SStep>> m_steps;   // per file number
        std::vector<int32_t> m_before;             // per file number: its run number before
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
        Busy,      // a journal that another program's commit holds
        Odd,       // something that is no journal file (a folder, FIFO, link): left as it is
        Damaged,   // a journal file that cannot be read whole
        Read,      // a journal, read and held by this object until Remove or KeepAside
    };

    // `strDir`: the history folder.
    CHistJournal(const std::string& strDir, unsigned nFiles);
    ~CHistJournal();
    CHistJournal(const CHistJournal&) = delete;
    CHistJournal& operator=(const CHistJournal&) = delete;

    void NoteInsert(unsigned n, const std::string& code, double date, const CHistBar& bar);
    void NoteUpdate(unsigned n, const std::string& code, double date, const CHistBar& old, const CHistBar& bar);
    void NoteDelete(unsigned n, const std::string& code, double date, const CHistBar& old);
    // File n's pending changes are committed alone or rolled back: its steps are not needed.
    void Forget(unsigned n);
    void ForgetAll();

    // Writes the steps of these files as the journal of a new run (`before`: each file's run
    // number before it, per file number), flushes it to the disk and
    // holds its lock (throws std::filesystem::filesystem_error; a journal of another program's
    // commit, or an object that is no file in the way, fails with its name). A journal whose
    // folder flush fails is unlinked again before the throw.
    void Write(const std::vector<unsigned>& files, const std::vector<int32_t>& before);
    // The number of the run last written; each file's commit stores it (Stamp).
    int32_t GetRun() const { return m_nRun; }
    static void Stamp(CDaoDatabase& db, int32_t run);
    static int32_t StampOf(CDaoDatabase& db);
    // Whether anything is at the journal's path (not followed).
    bool Exists() const;
    // Removes the journal, lets its lock go and flushes the folder: the commit is whole or
    // taken back (throws std::filesystem::filesystem_error; Exists tells whether the journal
    // is still there).
    void Remove();
    // Takes file n's noted changes back on its connection, in one transaction (throws
    // CDaoException).
    void Undo(unsigned n, CDaoDatabase& db) const;

    // Looks at the journal's path without following a link or blocking on it; `why` names an
    // odd object, a damaged journal's fault or the error met.
    EFound Find(SContent& content, std::string& why);
    // Moves the journal found by Find to a free name ending in `suffix` (".damaged",
    // ".mismatch"), lets its lock go and returns the new path (throws filesystem_error).
    std::string KeepAside(const char* suffix);
    const std::string& GetPath() const { return m_strPath; }

    // Takes the steps back in the reverse order of the changes, in one transaction, where the
    // file holds the run (`before`: what it held before) and each row still holds what the run
    // wrote; the file gets back its earlier run number. Returns the rows that did not match;
    // `file` says whether the file was the run's (nothing is touched unless it committed).
    static size_t Apply(CDaoDatabase& db, int32_t run, int32_t before, const std::vector<SStep>& steps,
                        EFile* file = nullptr);
    // The fingerprint of a row's values as a file stores them.
    static uint64_t RowPrint(const CHistBar& bar);

private:
    // A noted change, small: an import notes a million of them. The code is an index into
    // m_codes; `m_nOld` indexes m_old (unused for added rows).
    struct SNote {
        uint32_t m_nCode;
        uint32_t m_nOld;
        double m_dDate;
        uint64_t m_nNew;
        EKind m_kind;
    };

    uint32_t CodeId(const std::string& code);
    void Note(unsigned n, const std::string& code, double date, EKind kind, const CHistBar* old, uint64_t print);
    std::vector<SStep> Steps(unsigned n) const;
    // Opens the temporary name for a new journal (a stale one goes; a folder there fails).
    int OpenNew(const std::string& tmp) const;
    void CheckNoLiveJournal() const;
    void Unlock();

    std::string m_strDir;
    std::string m_strPath;
    std::vector<std::vector<SNote>> m_notes;   // per file number
    std::vector<CHistBar> m_old;
    std::vector<std::string> m_codes;
    std::unordered_map<std::string, uint32_t> m_codeIds;
    uint32_t m_nLastCode = UINT32_MAX;   // the code of the last note (runs add a stock's bars in a row)
    int32_t m_nRun = 0;
    std::vector<int32_t> m_before;   // the files' run numbers before the run last written
    int m_nLockFd = -1;   // the journal this object wrote or found, locked
};
