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
#include <memory>

namespace {

constexpr const char* kTrace = "CCsvBarImport::Run";
// Events get through at least this often, across unreadable lines too.
constexpr auto kPumpEvery = std::chrono::milliseconds(50);
constexpr const char kBom[] = "\xEF\xBB\xBF";

struct SFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Reads the file line by line into a reused buffer, without the line break.
class CLineReader {
public:
    explicit CLineReader(std::FILE* f) : m_f(f) {}
    ~CLineReader() { std::free(m_pBuf); }
    CLineReader(const CLineReader&) = delete;
    CLineReader& operator=(const CLineReader&) = delete;

    bool Next(std::string& line)
    {
        const ssize_t n = getline(&m_pBuf, &m_nCap, m_f);
        if (n < 0)
            return false;
        size_t len = size_t(n);
        while (len > 0 && (m_pBuf[len - 1] == '\n' || m_pBuf[len - 1] == '\r'))
            --len;
        line.assign(m_pBuf, len);
        return true;
    }

private:
    std::FILE* m_f;
    char* m_pBuf = nullptr;
    size_t m_nCap = 0;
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
    m_nBadLines = 0;
    m_nUnknownLines = 0;
    m_firstBad.clear();
    if (!LoadCodes())
        return std::string();

    std::string finalText = kDone;
    const int n = int(files.size());
    for (int k = 0; k < n; ++k) {
        view.ShowFile(k + 1, n, files[size_t(k)]);
        if (ImportFile(files[size_t(k)], view, cancel, finalText) == EEnd::Stop)
            break;
    }
    m_hist.CloseDB();
    ReportSummary();
    return finalText;
}

CCsvBarImport::EEnd CCsvBarImport::ImportFile(const std::string& path, ICsvImportView& view,
                                              const std::atomic<bool>& cancel, std::string& finalText)
{
    std::unique_ptr<std::FILE, SFileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        UserServices().MessageBox("File Open Error:" + path, "", MB_OK);
        finalText.clear();
        return EEnd::Stop;
    }
    CLineReader reader(file.get());
    std::string line;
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
        if (!reader.Next(line))
            return EEnd::Next;
        if (lineNo == 1 && line.compare(0, 3, kBom) == 0)
            line.erase(0, 3);
        if (line.empty())
            continue;
        if (!rec.SplitLine(line)) {
            NoteBadLine(path, lineNo);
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
            continue;
        }
        if (!m_bDateShown || rec.date != m_lastDate) {
            m_lastDate = rec.date;
            m_bDateShown = true;
            view.ShowDate(rec.date);
        }
        const int result = m_hist.AddNew(&m_nReset, rec, *m_pName, &m_nMode);
        if (result == HIST_ADD_REFUSED) {   // reported by the history layer; the import goes on
            NoteBadLine(path, lineNo);
            continue;
        }
        const char* outcome = result == HIST_ADD_ADDED         ? kAdded
                              : result == HIST_ADD_SKIPPED     ? kSkipped
                              : result == HIST_ADD_OVERWRITTEN ? kOverwritten
                                                               : nullptr;
        if (!outcome) {
            finalText = result == HIST_ADD_ABORTED ? kAborted : kFailed;
            return EEnd::Stop;
        }
        if (m_strLastOutcome != outcome) {
            m_strLastOutcome = outcome;
            view.ShowOutcome(m_strLastOutcome);
        }
    }
}

void CCsvBarImport::NoteBadLine(const std::string& path, int64_t lineNo)
{
    ++m_nBadLines;
    if (m_firstBad.size() < kListedLines)
        m_firstBad.push_back(path.substr(path.rfind('/') + 1) + ":" + std::to_string(lineNo));
}

void CCsvBarImport::ReportSummary()
{
    if (m_nBadLines == 0 && m_nUnknownLines == 0)
        return;
    std::string text;
    if (m_nBadLines > 0) {
        text = "読めない行を" + std::to_string(m_nBadLines) + "行読み飛ばしました。(";
        for (size_t i = 0; i < m_firstBad.size(); ++i)
            text += (i ? ", " : "") + m_firstBad[i];
        text += m_nBadLines > int64_t(m_firstBad.size()) ? ", ...)\n" : ")\n";
    }
    if (m_nUnknownLines > 0)
        text += "銘柄表にないコードの行を" + std::to_string(m_nUnknownLines) + "行読み飛ばしました。\n";
    m_err.Report(ZB_HERE, kTrace, text, false);
}
