// What a run's bars changed in the history files, kept until the run commits, so that a commit
// over several files can be taken back from the files that got theirs through when another
// file's commit fails or the process dies between the commits.
//
// The files are in WAL mode, where a transaction over several files is atomic per file only.
// So before the first of several files commits, the steps that put back each file's earlier
// rows are written to the journal file HistDBJ/~commit.journal (under a temporary name, flushed,
// then renamed); the journal goes only when every file has committed and is flushed. A
// journal that is still there (found at start-up or before the next run writes) means that
// commit never ended: its steps are applied to every file it names. A file that never
// committed already holds what the steps put back, so applying them is always right.
#pragma once

#include "db/hist/HistBar.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CDaoDatabase;

class CHistJournal {
public:
    // One change of a row: the row was added (take it out again) or overwritten (put the old
    // values back).
    struct SStep {
        std::string m_strCode;
        double m_dDate = 0.0;
        bool m_bAdded = false;
        CHistBar m_old;
    };

    // `strDir`: the history folder.
    CHistJournal(const std::string& strDir, unsigned nFiles);

    void NoteInsert(unsigned n, const std::string& code, double date);
    void NoteUpdate(unsigned n, const std::string& code, double date, const CHistBar& old);
    // File n's pending changes are committed alone or rolled back: its steps are not needed.
    void Forget(unsigned n);
    void ForgetAll();

    // Writes the steps of these files as the journal and flushes it to the disk (throws
    // std::filesystem::filesystem_error).
    void Write(const std::vector<unsigned>& files) const;
    bool Exists() const;
    // Removes the journal: the commit is whole (throws std::filesystem::filesystem_error).
    void Remove() const;
    // Takes file n's noted changes back on its connection, in one transaction (throws
    // CDaoException).
    void Undo(unsigned n, CDaoDatabase& db) const;
    // The steps of the journal file per file number; false when the file is not a complete
    // journal (a journal is published whole, so such a file was never one).
    bool Read(std::vector<std::vector<SStep>>& steps) const;
    const std::string& GetPath() const { return m_strPath; }

    // Applies steps in the reverse order of the changes, in one transaction.
    static void Apply(CDaoDatabase& db, const std::vector<SStep>& steps);

private:
    // A noted change, small: an import notes a million of them. The code is an index into
    // m_codes; `m_nOld` indexes m_old, kAdded for a row that was added.
    struct SNote {
        uint32_t m_nCode;
        uint32_t m_nOld;
        double m_dDate;
    };
    static constexpr uint32_t kAdded = UINT32_MAX;

    uint32_t CodeId(const std::string& code);
    std::vector<SStep> Steps(unsigned n) const;

    std::string m_strDir;
    std::string m_strPath;
    std::vector<std::vector<SNote>> m_notes;   // per file number
    std::vector<CHistBar> m_old;
    std::vector<std::string> m_codes;
    std::unordered_map<std::string, uint32_t> m_codeIds;
    uint32_t m_nLastCode = kAdded;   // the code of the last note (runs add a stock's bars in a row)
};
