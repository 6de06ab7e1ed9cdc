// Writing a series as a CSV file or an HTML table, in CP932 with CRLF line ends. The file is
// written under a temporary name and renamed over the target when complete.
#include <cerrno>
#include "core/ErrorReporter.h"
#include <system_error>

#include "app/model/ZembraxAppCore.h"
#include "platform/ReplacingFile.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "series/HistQuotes2.h"


namespace {

// "\n" of the rows becomes CRLF, as a text-mode write does on the platform the files are read.
std::string ToFileText(const std::string& utf8) {
    std::string crlf;
    // The spare 8 bytes cover the added "\r"s: a CSV row has one line break and an HTML row three.
    crlf.reserve(utf8.size() + 8);
    for (char c : utf8) {
        // A "\r" goes in before every "\n" without looking at what precedes it, so callers must
        // pass bare "\n"; "\r\n" would come out as "\r\r\n".
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return zb::Utf8ToCp932(crlf);
}

// Replaces byte by byte in a single pass, so the "&" of an entity just written is not escaped
// again. Multi-byte UTF-8 characters pass through, as none of their bytes is ASCII.
std::string EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string CsvRow(const CQuoteRec& q) {
    // The column order must stay the one StrToQuote reads. "%.8g" keeps eight significant digits:
    // 1234.5 stays "1234.5", but 123456789 becomes "1.2345679e+08".
    return q.date.Format("%Y/%m/%d,") +
           zb::Sprintf("%.8g,%.8g,%.8g,%.8g,%lld\n", q.open, q.high, q.low, q.close,
                     static_cast<long long>(q.volume));
}

std::string VersionText() {
    // Without an app core the text is built from the version constants, so an export still carries
    // a version.
    if (const CZembraxAppCore* app = GetAppCore()) return app->m_strVersion;
    return CZembraxAppCore::MakeVersionText(CZembraxAppCore::kVersionParts);
}

// Leaves the table and body open for Export to close after the last row. The declared charset has
// to agree with the CP932 conversion in ToFileText.
std::string HtmlHead() {
    return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
           "\"http://www.w3.org/TR/html4/loose.dtd\">"
           "<html><head><title>Zembrax(ver " +
           EscapeHtml(VersionText()) +
           ") 時系列株価データ出力結果</title><meta http-equiv=\"Content-Type\" "
           "content=\"text/html; charset=x-sjis\"><style type=\"text/css\"><!--th { white-space: "
           "nowrap;}td { white-space: nowrap;}--></style></head><body><table border=\"1\""
           "cellspacing=\"0\" cellpadding=\"3\">\n";
}

std::string HtmlHeaderRow() {
    std::string row = "<tr style=\"background-color:#bdb76b\">\n";
    // Same order as the cells of HtmlRow; change both together.
    for (const char* label : {"日付", "始値", "高値", "安値", "終値", "出来高"})
        row += std::string("<th>") + label + "</th>";
    return row + "</tr>\n";
}

std::string HtmlRow(const CQuoteRec& q) {
    std::string row = "<tr>\n<td>" + EscapeHtml(q.date.Format("%Y/%m/%d")) + "</td>";
    for (double price : {q.open, q.high, q.low, q.close})
        row += "<td align=\"right\">" + EscapeHtml(CZembraxAppCore::AddCommaDbl(price)) + "</td>";
    row += "<td align=\"right\">" + EscapeHtml(CZembraxAppCore::AddComma64(q.volume)) + "</td>";
    return row + "\n</tr>\n";
}

// The file being written: a temporary beside the target until Commit renames it over it.
class ExportFile {
public:
    explicit ExportFile(const std::string& path) : m_path(path), m_file(path) {}
    // Each call is converted on its own, so a piece must not end in the middle of a UTF-8
    // character.
    bool Write(const std::string& utf8) { return m_file.Write(ToFileText(utf8)); }
    bool Commit() { return m_file.Commit(); }
    std::system_error Error() const {
        // EIO stands in when the file recorded no error code, since code 0 would read as success.
        return std::system_error(m_file.Error() ? m_file.Error() : EIO, std::generic_category(), m_path);
    }

private:
    std::string m_path;
    CReplacingFile m_file;
};

}  // namespace

// On false, rowCount may still be above 0: it counts the rows written before the failure, and a
// failed Commit does not reset it.
bool CHistQuotes2::Export(const std::string& path, int* rowCount, bool oldestFirst,
                          bool withHeader, bool html, const char* name) {
    *rowCount = 0;
    // Tested before ExportFile is constructed, so an empty series starts no output.
    if (m_dqQuote.empty()) {
        UserServices().MessageBox(
            zb::Sprintf("データがありません。[%s(%d) : %s]\n", CErrorReporter::StripDrive(__FILE__).c_str(), __LINE__, name), "", MB_OK);
        return false;
    }
    ExportFile file(path);
    bool ok = !html || file.Write(HtmlHead());
    // The CSV header is exactly kFileColumns because ReadFile recognises it by comparing the whole
    // line.
    if (ok && withHeader) ok = file.Write(html ? HtmlHeaderRow() : std::string(kFileColumns) + "\n");
    const size_t count = m_dqQuote.size();
    for (size_t n = 0; ok && n < count; ++n) {
        UserServices().PumpEvents();
        // Newest first mirrors the index: with 3 bars, n = 0, 1, 2 picks bars 2, 1, 0.
        const CQuoteRec& q = m_dqQuote[oldestFirst ? n : count - 1 - n];
        ok = file.Write(html ? HtmlRow(q) : CsvRow(q));
        if (ok) ++*rowCount;
    }
    if (ok && html) ok = file.Write("</table></body></html>\n");
    // Reached with ok only if every write succeeded, so a partial file never replaces the target.
    if (ok) ok = file.Commit();
    if (!ok) {
        const std::system_error error = file.Error();
        m_errReporter.ReportException(&error, __FILE__, __LINE__, name, "");
    }
    return ok;
}

bool CHistQuotes2::OutCsv(const std::string& path, int* rowCount, bool oldestFirst,
                          bool withHeader) {
    return Export(path, rowCount, oldestFirst, withHeader, false, "CHistQuotes2::OutCsv");
}

bool CHistQuotes2::OutHtml(const std::string& path, int* rowCount, bool oldestFirst,
                           bool withHeader) {
    return Export(path, rowCount, oldestFirst, withHeader, true, "CHistQuotes2::OutHtml");
}
