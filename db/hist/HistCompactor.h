// One run of CHistDB::CompactDataBase: the main database, then the nineteen history files. Each
// is copied packed (VACUUM INTO a temporary file) and then takes the copy's content in place, in
// one transaction, all under the file's exclusive lock: no other connection writes the file
// between the copy and its end, and a crash at any point leaves every database whole with the
// old content or the new. The progress text and the report (one line per file) keep their layout.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

class CDaoDatabase;
class CDaoException;
class CDateTime;
class CErrorReporter;
class CHistDB;
class IStatusText;

class CHistCompactor {
public:
    CHistCompactor(CHistDB& histDB, IStatusText* pWnd, std::string* pReport);

    // The program's own readers let go of every file first, and again after each pause for the
    // window's events: a file the program holds open could not be locked for the compaction.
    bool Run();

    // Removes the copies a killed run left (each with its log and journal), reporting a
    // removal that fails under `func`; false then.
    static bool RemoveLeftovers(CHistDB& histDB, const char* func);
    // The failure end: every text of the reporter's list, each after a line break.
    static void AppendFailures(const CErrorReporter& reporter, std::string* pReport);
    // Compacts `path` through a copy made under `tmp` (throws CDaoException when the file is in
    // use or the engine fails, std::filesystem::filesystem_error on file errors). The copy of a
    // history file keeps room for the next bars of every stock (HistRoom.h). A copy that would be
    // larger than the file is not taken: the file keeps its content.
    static void CompactFile(const std::string& path, const std::string& tmp, bool bHistFile = false);

private:
    // The compacted copy of the history file open in `db`, with as much room as keeps it within
    // sizeBefore.
    static void CopyWithRoom(CDaoDatabase& db, const std::string& temp, uint64_t sizeBefore);
    // A copy and the packed copy made on the way to it, each with its log and journal; throws on
    // the first failure unless `pError` takes it.
    static void RemoveCopy(const std::string& temp, std::error_code* pError = nullptr);
    // Reads handed out by the history object are finished and its files closed; false (the
    // failures appended to the report) when a file could not be closed.
    bool LetGo();
    bool CompactOne(const std::string& name, const std::string& path, const std::string& tmp, int position);
    // A file locked by another program: a box that names the file and the program and says what
    // to do, kept in the report list too; false when no other program holds a lock on it.
    bool RefuseHeldByAnother(const CDaoException& e, const std::string& path);
    std::string Header(const std::string& name, int position, const std::string& start) const;
    void Show(const std::string& text);

    CHistDB& m_histDB;
    IStatusText* m_pWnd;
    std::string* m_pReport;
    std::string m_strSummary; // of the last finished file
    int m_nFiles;             // the history files and the main database
};
