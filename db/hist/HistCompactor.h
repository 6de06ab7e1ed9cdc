// One run of CHistDB::CompactDataBase: the main database, then the nineteen history files. Each
// is copied packed (VACUUM INTO a temporary file) and then takes the copy's content in place, in
// one transaction, all under the file's exclusive lock: no other connection writes the file
// between the copy and its end, and a crash at any point leaves every database whole with the
// old content or the new. Before each file the run checks that the disk has the room the copy and
// the log of the in-place write take, and stops before writing anything when it has not (a disk
// that does not tell its room is let go on: a write that finds none stops the run as a full disk). The
// progress text and the report (one line per file) keep their layout; a failure's box and report
// line say in plain words what happened (the engine's own text, with its statement, goes into the
// report log only).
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
    // The text ends saying whether the run was done, and why not.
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
    // The text that stops the compaction of `path` (made through a copy under `tmp`) before
    // anything is written, naming the folder and the megabytes it needs and has (the copy's
    // folder and the file's, each checked alone when they are on different disks); empty when
    // the disks have the room or do not tell it (throws CDaoException when the file cannot be
    // read).
    static std::string RoomRefusal(const std::string& path, const std::string& tmp, bool bHistFile);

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
    // The main database, then every history file; false at the first that fails.
    bool CompactAll();
    bool CompactOne(const std::string& name, const std::string& path, const std::string& tmp, int position);
    // A file locked by another program: a box that names the file and the program and says what
    // to do, kept in the report list too; false when no other program holds a lock on it.
    bool RefuseHeldByAnother(const CDaoException& e, const std::string& path);
    // A failure of the engine or of a file step: its whole text goes into the report log, and a
    // box (kept in the report list) says what happened without the engine's statement.
    void ReportFailure(const CDaoException& e, const std::string& path, const std::string& tmp);
    // A box that says `text`, kept in the report list and the report log; the run's text ends
    // with it when the run stops.
    void Refuse(const std::string& text);
    std::string Header(const std::string& name, int position, const std::string& start) const;
    void Show(const std::string& text);

    CHistDB& m_histDB;
    IStatusText* m_pWnd;
    std::string* m_pReport;
    std::string m_strSummary; // of the last finished file
    std::string m_strFailure; // the plain text of the failure that ended the run
    int m_nFiles;             // the history files and the main database
};
