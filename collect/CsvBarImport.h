// Imports CSV files of daily bars ("date,code,open,high,low,close,volume", no header) into the
// history files. Lines that cannot be read and lines of stocks missing from table code are
// skipped and counted; the final message says how many lines were taken and skipped, names
// the first skipped ones and says, reason by reason, why they were. Stored bars that differ are left to CHistDB::AddNew's overwrite
// question, whose "for all" answers hold for every file of the import. The whole import is
// one change of the history: a failure leaves it as it was; the user's stop (the cancel, or
// "中止" at the question) keeps the bars taken before it, committed as one. Runs on the
// interface thread and lets events through at least every 100 ms, so a cancel button stays
// live.
#pragma once

#include "platform/DateTime.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CErrorReporter;
class CHistDB;

// What the import shows while it works.
class ICsvImportView {
public:
    virtual ~ICsvImportView() = default;
    // File k (from 1) of n.
    virtual void ShowFile(int k, int n, const std::string& path) = 0;
    virtual void ShowStock(const std::string& code, const std::string& name) = 0;
    virtual void ShowDate(const CDateTime& date) = 0;
    // The outcome of a line ("追加しました。" ...), only when it differs from the last one.
    virtual void ShowOutcome(const std::string& text) = 0;
};

class CCsvBarImport {
public:
    // Texts of the outcome and the end of an import.
    static constexpr const char* kAdded = "追加しました。";
    static constexpr const char* kSkipped = "skipしました。";
    static constexpr const char* kOverwritten = "上書しました。";
    static constexpr const char* kCancelled = "データのUpdateを中止しました。";
    static constexpr const char* kAborted = "中断しました。";
    static constexpr const char* kFailed = "エラーが発生して中断しました。";
    static constexpr const char* kDone = "データの追加は終了しました。";
    static constexpr const char* kNothingTaken = "取り込めた行がありません。";
    // Follows the end of an import that failed: it kept nothing.
    static constexpr const char* kUnchanged = "（履歴は元のままです）";
    // "（取込N行は残しました）": follows the end of an import that the user stopped.
    static std::string KeptText(int64_t nTaken);
    // Follows a failed commit whose take-back waits for the next start.
    static constexpr const char* kUndoneAtStart = "（履歴は次回の起動時に元に戻します）";
    // Follows a commit that kept the import but could not make sure that it is on the disk.
    static constexpr const char* kKeptUnsure = "（取込は残りましたが、ディスクに書き込めたか確かめられません）";
    // How many skipped lines the final message names.
    static constexpr size_t kListedLines = 10;
    // A longer line is not read (it cannot be a daily bar).
    static constexpr size_t kMaxLine = 64 * 1024;

    CCsvBarImport(CHistDB& hist, CErrorReporter& err, std::string mdbPath);

    // Imports the files in order. Returns the final message; empty when table code cannot be
    // read. A file that cannot be opened is shown in a box and ends the import. `cancel` is
    // read before every line.
    std::string Run(const std::vector<std::string>& files, ICsvImportView& view, const std::atomic<bool>& cancel);

    // Counts of the last run: lines whose bar was added or overwrote the stored one, and lines
    // skipped (unreadable, of an unknown code, or refused by the history). A line whose day
    // stays as stored (equal, or skipped at the question) is neither.
    int64_t TakenLines() const { return m_nTaken; }
    int64_t BadLines() const { return m_nBadLines; }
    int64_t UnknownCodeLines() const { return m_nUnknownLines; }
    int64_t RefusedLines() const { return m_nRefusedLines; }
    int64_t SkippedLines() const { return m_nBadLines + m_nUnknownLines + m_nRefusedLines; }
    // "file:line" of the first skipped lines.
    const std::vector<std::string>& FirstSkippedLines() const { return m_firstSkipped; }

private:
    // Next file; the user stopped (what was taken stays); a failure (nothing stays).
    enum class EEnd { Next, Stop, Fail };
    bool LoadCodes();
    EEnd ImportFile(const std::string& path, ICsvImportView& view, const std::atomic<bool>& cancel,
                    std::string& finalText);
    void NoteSkipped(const std::string& path, int64_t lineNo);
    std::string FirstSkippedText() const;
    // "（取込N行、読み飛ばしM行: file:line, ...）"
    std::string Counts() const;
    // One line per reason lines were skipped, each after a line break: "\n読めない行をN行読み飛ばしました。"
    // ...; empty when none was.
    std::string SkipReasons() const;
    void ReportSummary();

    CHistDB& m_hist;
    CErrorReporter& m_err;
    std::string m_strMdbPath;
    std::unordered_map<std::string, std::string> m_names;   // code -> name of table code
    int m_nReset = -1;   // the overwrite question's decision variables, shared by all files
    int m_nMode = -1;
    std::string m_strLastCode;
    const std::string* m_pName = nullptr;   // name of the last code, null when it is unknown
    CDateTime m_lastDate;
    bool m_bDateShown = false;
    std::string m_strLastOutcome;
    int64_t m_nTaken = 0;
    int64_t m_nBadLines = 0;
    int64_t m_nUnknownLines = 0;
    int64_t m_nRefusedLines = 0;
    std::vector<std::string> m_firstSkipped;
};
