#include "app/model/ListExport.h"

#include "platform/Text.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <system_error>

namespace {

// Collects CP932 lines in a temporary file beside the target and renames it into place.
class CAtomicTextFile {
public:
    explicit CAtomicTextFile(const std::string& strPath) : m_strPath(strPath), m_strTemp(strPath + ".tmp")
    {
        m_pFile = std::fopen(m_strTemp.c_str(), "wb");
        if (!m_pFile)
            Fail("open");
    }
    ~CAtomicTextFile()
    {
        if (m_pFile) {
            std::fclose(m_pFile);
            std::remove(m_strTemp.c_str());
        }
    }
    CAtomicTextFile(const CAtomicTextFile&) = delete;
    CAtomicTextFile& operator=(const CAtomicTextFile&) = delete;

    // Writes UTF-8 text as CP932; every "\n" becomes CR LF.
    void Write(const std::string& strUtf8)
    {
        std::string out;
        out.reserve(strUtf8.size() + 16);
        for (char c : zb::Utf8ToCp932(strUtf8)) {
            if (c == '\n')
                out += '\r';
            out += c;
        }
        if (std::fwrite(out.data(), 1, out.size(), m_pFile) != out.size())
            Fail("write");
    }

    void Commit()
    {
        const int nClose = std::fclose(m_pFile);
        m_pFile = nullptr;
        if (nClose != 0 || std::rename(m_strTemp.c_str(), m_strPath.c_str()) != 0) {
            const int nErr = errno;
            std::remove(m_strTemp.c_str());
            throw std::system_error(nErr, std::generic_category(), "cannot write " + m_strPath);
        }
    }

private:
    [[noreturn]] void Fail(const char* what)
    {
        throw std::system_error(errno, std::generic_category(), std::string("cannot ") + what + " " + m_strPath);
    }

    std::string m_strPath;
    std::string m_strTemp;
    std::FILE* m_pFile = nullptr;
};

std::string RemoveCommas(const std::string& strText)
{
    std::string out;
    for (char c : strText) {
        if (c != ',')
            out += c;
    }
    return out;
}

int KindOf(const std::vector<int>& kinds, int nCol)
{
    return nCol < static_cast<int>(kinds.size()) ? kinds[nCol] : 0;
}

void ReportRows(const CListExport::StatusFn& setStatus, int nRows)
{
    if (setStatus)
        setStatus(zb::Sprintf("%d件出力しました", nRows));
}

void ReportDone(const CListExport::StatusFn& setStatus, const std::string& strPath, int nRows)
{
    if (setStatus)
        setStatus(zb::Sprintf("%sへ%d件出力しました", strPath.c_str(), nRows));
}

} // namespace

bool CListExport::IsHtmlPath(const std::string& strPath)
{
    const size_t nDot = strPath.find_last_of("./");
    if (nDot == std::string::npos || strPath[nDot] != '.')
        return false;
    std::string strExt = strPath.substr(nDot + 1);
    for (char& c : strExt)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return strExt == "html" || strExt == "htm";
}

std::string CListExport::CsvField(const std::string& strText, int nKind)
{
    const std::string strValue = IsNumberKind(nKind) ? RemoveCommas(strText) : strText;
    const bool bQuote = IsTextKind(nKind) || strValue.find_first_of(",\"\r\n") != std::string::npos;
    if (!bQuote)
        return strValue;
    std::string out = "\"";
    for (char c : strValue) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

std::string CListExport::HtmlEscape(const std::string& strText)
{
    std::string out;
    out.reserve(strText.size());
    for (char c : strText) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

void CListExport::OutputListCsv(const std::string& strPath, const IListTextSource& list, const StatusFn& setStatus,
                                int nCols, int nRows, const std::vector<int>& kinds)
{
    CAtomicTextFile file(strPath);
    std::string line;
    for (int c = 0; c < nCols; ++c)
        line += (c ? "," : "") + CsvField(list.GetHeading(c), -1);
    file.Write(line + "\n");
    for (int r = 0; r < nRows; ++r) {
        line.clear();
        for (int c = 0; c < nCols; ++c)
            line += (c ? "," : "") + CsvField(list.GetItemText(r, c), KindOf(kinds, c));
        file.Write(line + "\n");
        ReportRows(setStatus, r + 1);
    }
    file.Commit();
    ReportDone(setStatus, strPath, nRows);
}

void CListExport::OutputListHtml(const std::string& strPath, const IListTextSource& list, const StatusFn& setStatus,
                                 int nCols, int nRows, const std::vector<int>& kinds, const std::string& strVersion)
{
    CAtomicTextFile file(strPath);
    file.Write("<HTML><HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"
               "<TITLE>Zembrax(ver " + HtmlEscape(strVersion) + ") 検索出力結果</TITLE></HEAD>"
               "<BODY><TABLE border=1 cellpadding=1 cellspacing=0>\n");
    std::string piece = "<TR>\n";
    for (int c = 0; c < nCols; ++c)
        piece += "<TH NOWRAP>" + HtmlEscape(list.GetHeading(c)) + "</TH>";
    file.Write(piece + "\n</TR>\n");
    for (int r = 0; r < nRows; ++r) {
        piece = "<TR>\n";
        for (int c = 0; c < nCols; ++c) {
            const std::string strText = list.GetItemText(r, c);
            piece += IsNumberKind(KindOf(kinds, c)) ? "<TD NOWRAP ALIGN=\"right\">" : "<TD NOWRAP>";
            // A full-width space keeps the border of an empty cell.
            piece += strText.empty() ? std::string("　") : HtmlEscape(strText);
            piece += "</TD>";
        }
        file.Write(piece + "\n</TR>\n");
        ReportRows(setStatus, r + 1);
    }
    file.Write("</TABLE></BODY></HTML>\n");
    file.Commit();
    ReportDone(setStatus, strPath, nRows);
}
