// One run of CHistDB::CompactDataBase: the main database, then the nineteen history files,
// each rewritten by VACUUM INTO a temporary file that then replaces it with one atomic rename,
// so that a crash at any point leaves every database whole under its own name. The progress
// text and the report (one line per file) keep their layout.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

class CDateTime;
class CErrorReporter;
class CHistDB;
class IStatusText;

class CHistCompactor {
public:
    CHistCompactor(CHistDB& histDB, IStatusText* pWnd, std::string* pReport);

    bool Run();

    // The failure end: every text of the reporter's list, each after a line break.
    static void AppendFailures(const CErrorReporter& reporter, std::string* pReport);
    // Replaces `path` by a compacted copy made under `tmp` (throws CDaoException when the
    // file is in use or the engine fails, std::filesystem::filesystem_error on file errors).
    // The copy of a history file keeps room for the next bars of every stock.
    static void CompactFile(const std::string& path, const std::string& tmp, bool bHistFile = false);

private:
    // A copy with its log and journal; throws on the first failure unless `pError` takes it.
    static void RemoveCopy(const std::string& temp, std::error_code* pError = nullptr);
    bool RemoveLeftovers();
    bool CompactOne(const std::string& name, const std::string& path, const std::string& tmp, int position);
    std::string Header(const std::string& name, int position, const std::string& start) const;
    void Show(const std::string& text);

    CHistDB& m_histDB;
    IStatusText* m_pWnd;
    std::string* m_pReport;
    std::string m_strSummary; // of the last finished file
    int m_nFiles;             // the history files and the main database
};
