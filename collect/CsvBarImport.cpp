#include "collect/CsvBarImport.h"

#include "core/ErrorReporter.h"
#include "db/hist/HistDB.h"
#include "platform/DbException.h"
#include "platform/UserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetRetry.h"
#include "platform/jet/JetStatement.h"
#include "series/QuoteRec.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

namespace {

constexpr const char* kTrace = "CCsvBarImport::Run";
// Events get through at least this often, across unreadable lines too.
constexpr auto kPumpEvery = std::chrono::milliseconds(50);
constexpr const char kBom[] = "\xEF\xBB\xBF";

struct SFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Reads the file in blocks and hands out each line, without its line break, as a piece of the
// block that the caller may rewrite in place until the next line. A line longer than kMaxLine
// is not kept: the rest of it is read past and the line reported as too long.
class CLineReader {
public:
    enum class ELine { Line, TooLong, End };

    explicit CLineReader(std::FILE* f) : m_f(f), m_buf(CCsvBarImport::kMaxLine + kBlock) {}

    ELine Next(std::span<char>& line)
    {
        bool tooLong = false;
        for (;;) {
            char* const from = m_buf.data() + m_begin;
            const size_t held = m_end - m_begin;
            if (char* const lf = static_cast<char*>(std::memchr(from, '\n', held))) {
                m_begin += size_t(lf - from) + 1;
                return Take(from, size_t(lf - from), tooLong, line);
            }
            if (held > CCsvBarImport::kMaxLine) {
                tooLong = true;
                m_begin = m_end = 0;
            }
            if (!Fill()) {
                if (m_begin == m_end && !tooLong)
                    return ELine::End;
                // The last line, without a line break.
                char* const last = m_buf.data() + m_begin;
                const size_t size = m_end - m_begin;
                m_begin = m_end;
                return Take(last, size, tooLong, line);
            }
        }
    }

private:
    static constexpr size_t kBlock = 64 * 1024;

    static ELine Take(char* text, size_t size, bool tooLong, std::span<char>& line)
    {
        if (size > CCsvBarImport::kMaxLine)
            tooLong = true;
        while (size > 0 && text[size - 1] == '\r')
            --size;
        line = std::span<char>(text, size);
        return tooLong ? ELine::TooLong : ELine::Line;
    }

    // Moves the unread part to the front and reads the next block after it; false at the end.
    bool Fill()
    {
        const size_t held = m_end - m_begin;
        std::memmove(m_buf.data(), m_buf.data() + m_begin, held);
        m_begin = 0;
        m_end = held;
        const size_t read = std::fread(m_buf.data() + m_end, 1, m_buf.size() - m_end, m_f);
        m_end += read;
        return read > 0;
    }

    std::FILE* m_f;
    std::vector<char> m_buf;
    size_t m_begin = 0;   // the unread part of the buffer
    size_t m_end = 0;
};

} // namespace

CCsvBarImport::CCsvBarImport(CHistDB& hist, CErrorReporter& err, std::string mdbPath)
    : m_hist(hist), m_err(err), m_strMdbPath(std::move(mdbPath))
{
}

bool CCsvBarImport::LoadCodes()
{
    m_names.clear();
    try {
        CDaoDatabase db;
        zb::jet::RetryOnLocked([&] { db.Open(m_strMdbPath, false, true); });
        CJetStatement st = db.Prepare("SELECT code, name FROM code");
        while (st.Step())
            m_names.emplace(st.GetText(0), st.GetText(1));
    } catch (const CDaoException& e) {
        m_err.ReportDaoException(&e, ZB_HERE, kTrace, "code");
        return false;
    }
    return true;
}

std::string CCsvBarImport::Run(const std::vector<std::string>& files, ICsvImportView& view,
                               const std::atomic<bool>& cancel)
{
    m_nReset = -1;
    m_nMode = -1;
    m_strLastCode.clear();
    m_pName = nullptr;
    m_bDateShown = false;
    m_strLastOutcome.clear();
    m_nTaken = 0;
    m_nBadLines = 0;
    m_nUnknownLines = 0;
    m_nRefusedLines = 0;
    m_firstSkipped.clear();
    if (!LoadCodes())
        return std::string();
    // The import is one change of the history: whatever was pending before is not part of it.
    m_hist.CommitBars();
    std::string finalText;
    bool committed = false;
    {
        // A full disk fails every file the import touched: the user is told once.
        const CHistDB::CRun run(m_hist, false);
        const int n = int(files.size());
        EEnd end = EEnd::Next;
        for (int k = 0; k < n && end == EEnd::Next; ++k) {
            view.ShowFile(k + 1, n, files[size_t(k)]);
            end = ImportFile(files[size_t(k)], view, cancel, finalText);
        }
        if (end == EEnd::Fail) {
            // A failure keeps nothing of this import.
            m_hist.RollbackBars();
            finalText += kUnchanged;
        } else if (end == EEnd::Stop) {
            finalText += KeptText(m_nTaken);
        } else {
            finalText = (m_nTaken > 0 ? kDone : kNothingTaken) + Counts() + SkipReasons();
        }
        // The import commits once over every history file it touched: a commit that fails (a full
        // disk, a failed flush) leaves all of them as they were, unless one that had committed
        // could not be taken back at once (the next start does that then) or the commit stayed in
        // every file without being known to be on the disk.
        committed = end == EEnd::Fail || m_hist.CommitBars();
        m_hist.CloseDB();
    }
    if (!committed)
        finalText = std::string(kFailed) + (m_hist.KeptUnsure()         ? kKeptUnsure
                                            : m_hist.UndoLeftForStart() ? kUndoneAtStart
                                                                        : kUnchanged);
    ReportSummary();
    return finalText;
}

CCsvBarImport::EEnd CCsvBarImport::ImportFile(const std::string& path, ICsvImportView& view,
                                              const std::atomic<bool>& cancel, std::string& finalText)
{
    std::unique_ptr<std::FILE, SFileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        UserServices().MessageBox("File Open Error:" + path, "", MB_OK);
        finalText = kFailed;
        return EEnd::Fail;
    }
    CLineReader reader(file.get());
    std::span<char> line;
    CQuoteRec rec;
    auto lastPump = std::chrono::steady_clock::now();
    for (int64_t lineNo = 1;; ++lineNo) {
        if ((lineNo & 63) == 0 && std::chrono::steady_clock::now() - lastPump >= kPumpEvery) {
            UserServices().PumpEvents();
            lastPump = std::chrono::steady_clock::now();
        }
        if (cancel.load()) {
            finalText = kCancelled;
            return EEnd::Stop;
        }
        const CLineReader::ELine read = reader.Next(line);
        if (read == CLineReader::ELine::End)
            return EEnd::Next;
        if (lineNo == 1 && line.size() >= 3 && std::memcmp(line.data(), kBom, 3) == 0)
            line = line.subspan(3);
        if (read == CLineReader::ELine::Line && line.empty())
            continue;
        if (read == CLineReader::ELine::TooLong || !rec.SplitLine(line)) {
            ++m_nBadLines;
            NoteSkipped(path, lineNo);
            continue;
        }
        if (rec.code != m_strLastCode) {
            m_strLastCode = rec.code;
            const auto it = m_names.find(rec.code);
            m_pName = it == m_names.end() ? nullptr : &it->second;
            if (m_pName)
                view.ShowStock(rec.code, *m_pName);
        }
        if (!m_pName) {
            ++m_nUnknownLines;
            NoteSkipped(path, lineNo);
            continue;
        }
        if (!m_bDateShown || rec.date != m_lastDate) {
            m_lastDate = rec.date;
            m_bDateShown = true;
            view.ShowDate(rec.date);
        }
        const int result = m_hist.AddNew(&m_nReset, rec, *m_pName, &m_nMode);
        const char* outcome = result == HIST_ADD_ADDED         ? kAdded
                              : result == HIST_ADD_SKIPPED     ? kSkipped
                              : result == HIST_ADD_OVERWRITTEN ? kOverwritten
                                                               : nullptr;
        if (result == HIST_ADD_ABORTED) {
            finalText = kAborted;
            return EEnd::Stop;
        }
        if (result == HIST_ADD_FAILED) {
            finalText = kFailed;
            return EEnd::Fail;
        }
        if (!outcome) {
            // The history refused the bar (a figure it cannot hold, reported by it): skipped.
            ++m_nRefusedLines;
            NoteSkipped(path, lineNo);
            continue;
        }
        // A day kept as stored (equal, or the user's skip) was not taken.
        if (result != HIST_ADD_SKIPPED)
            ++m_nTaken;
        if (m_strLastOutcome != outcome) {
            m_strLastOutcome = outcome;
            view.ShowOutcome(m_strLastOutcome);
        }
    }
}

std::string CCsvBarImport::KeptText(int64_t nTaken)
{
    return "（取込" + std::to_string(nTaken) + "行は残しました）";
}

void CCsvBarImport::NoteSkipped(const std::string& path, int64_t lineNo)
{
    if (m_firstSkipped.size() < kListedLines)
        m_firstSkipped.push_back(path.substr(path.rfind('/') + 1) + ":" + std::to_string(lineNo));
}

std::string CCsvBarImport::FirstSkippedText() const
{
    std::string text;
    for (size_t i = 0; i < m_firstSkipped.size(); ++i)
        text += (i ? ", " : "") + m_firstSkipped[i];
    return text + (SkippedLines() > int64_t(m_firstSkipped.size()) ? ", ..." : "");
}

std::string CCsvBarImport::Counts() const
{
    std::string text = "（取込" + std::to_string(m_nTaken) + "行";
    if (SkippedLines() > 0)
        text += "、読み飛ばし" + std::to_string(SkippedLines()) + "行: " + FirstSkippedText();
    return text + "）";
}

std::string CCsvBarImport::SkipReasons() const
{
    std::string text;
    if (m_nBadLines > 0)
        text += "\n読めない行を" + std::to_string(m_nBadLines) + "行読み飛ばしました。";
    if (m_nUnknownLines > 0)
        text += "\n銘柄表にないコードの行を" + std::to_string(m_nUnknownLines) + "行読み飛ばしました。";
    if (m_nRefusedLines > 0)
        text += "\n履歴に入れられない値の行を" + std::to_string(m_nRefusedLines) + "行読み飛ばしました。";
    return text;
}

void CCsvBarImport::ReportSummary()
{
    if (SkippedLines() == 0)
        return;
    m_err.Report(ZB_HERE, kTrace, SkipReasons().substr(1) + "\n読み飛ばした行: " + FirstSkippedText() + "\n", false);
}
