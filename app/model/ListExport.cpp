/*
 * Turns a list, seen only through IListTextSource, into CSV or HTML text and writes it row by row
 * to a CAtomicTextFile. Both writers follow the same course: heading row, data rows with a status
 * call after each, then Commit and the final status. The CSV side decides per field about commas,
 * formula starts and quotes, while the HTML side takes its markup from an SListHtmlTags table and
 * escapes the list's texts.
 */
#include "app/model/ListExport.h"

#include "app/model/AtomicTextFile.h"
#include "platform/Text.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace {

std::string RemoveCommas(const std::string& strText)
{
    std::string out;
    for (char c : strText) {
        if (c != ',')
            out += c;
    }
    return out;
}

// strtod must use up the whole text, so "-10" passes and "-10+A1" does not. It also reads
// hexadecimal numbers, which the search for x and p rules out.
bool IsPlainNumber(const std::string& strText)
{
    char* pEnd = nullptr;
    std::strtod(strText.c_str(), &pEnd);
    return pEnd != strText.c_str() && *pEnd == '\0' && strText.find_first_of("xXpP") == std::string::npos;
}

// A spreadsheet takes a cell that starts like this for a formula; a name from a web page or a
// file could then run one on the user's machine. A plain number such as "-10" stays a number.
bool IsFormulaStart(const std::string& strText)
{
    if (strText.empty() || std::string_view("=+-@\t\r").find(strText[0]) == std::string_view::npos)
        return false;
    return !IsPlainNumber(strText);
}

// A kinds vector shorter than the column count is allowed: the columns beyond it count as kind 0,
// a text column, and are quoted in CSV.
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

// A COLORREF keeps red in its lowest byte while HTML writes red first, so 0x0000FF becomes
// "#FF0000".
std::string HtmlColour(std::uint32_t cr)
{
    return zb::Sprintf("#%02X%02X%02X", cr & 0xFF, (cr >> 8) & 0xFF, (cr >> 16) & 0xFF);
}

// pszRow is a bare element name, not a finished tag, so that a style can be put in before the
// closing bracket.
std::string RowStart(const SListHtmlTags& tags, bool bColoured, std::uint32_t cr)
{
    const std::string strStart = std::string("<") + tags.pszRow;
    return bColoured ? strStart + " style=\"background-color:" + HtmlColour(cr) + "\">\n" : strStart + ">\n";
}

// Neither a text nor a number column: written as shown, quoted only when it must be.
constexpr int kAsShown = 3;

} // namespace

// The strings fill SListHtmlTags by position, so a new member needs its string at the same place
// in both tables. pszColour stops right before the colour value; OutputListHtml adds the value and
// closes the tag.
const SListHtmlTags CListExport::kListTags = {
    "<HTML><HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\"><TITLE>Zembrax(ver ",
    ") 検索出力結果</TITLE></HEAD><BODY><TABLE border=1 cellpadding=1 cellspacing=0>\n",
    "<TR>\n",
    "TR",
    "<TH NOWRAP>",
    "</TH>",
    "<TD NOWRAP>",
    "<TD NOWRAP ALIGN=\"right\">",
    "</TD>",
    "<SPAN style=\"color:",
    "</SPAN>",
    "</TABLE></BODY></HTML>\n",
};

// Neighbouring literals without a comma between them join into one member: the first two make
// pszHead and the next three pszHeadEnd. A comma added or lost here shifts all the members after
// it.
const SListHtmlTags CListExport::kResultTags = {
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">"
    "<html><head><title>Zembrax(ver ",
    ") 検索出力結果</title><meta http-equiv=\"Content-Type\" content=\"text/html; charset=x-sjis\">"
    "<style type=\"text/css\"><!--th { white-space: nowrap;}td { white-space: nowrap;}--></style></head>"
    "<body><table border=\"1\"cellspacing=\"0\" cellpadding=\"3\">\n",
    "<tr style=\"background-color:#bdb76b\">\n",
    "tr",
    "<th>",
    "</th>",
    "<td>",
    "<td align=\"right\">",
    "</td>",
    "<span style=\"color: ",
    "</span>",
    "</table></body></html>\n",
};

// Defined here because the header declares this interface ahead of CListExport, whose IsNumberKind
// it calls.
bool IListTextSource::IsRightAligned(int, int nKind) const { return CListExport::IsNumberKind(nKind); }

bool CListExport::IsHtmlPath(const std::string& strPath)
{
    // Searching for a slash as well keeps a dot in a folder name from counting: for
    // "out.html/list" the last match is the slash, so the answer is false.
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
    // The commas must go before the formula test. In a number column "-1,234" becomes "-1234",
    // passes as a plain number and stays bare; with its comma it would be given an apostrophe.
    std::string strValue = IsNumberKind(nKind) ? RemoveCommas(strText) : strText;
    if (IsFormulaStart(strValue))
        strValue.insert(0, 1, '\'');
    // Judged on the changed value, so a number column whose only special character was the comma
    // needs no quotes.
    const bool bQuote = IsTextKind(nKind) || strValue.find_first_of(",\"\r\n") != std::string::npos;
    if (!bQuote)
        return strValue;
    std::string out = "\"";
    // A quote inside the field is doubled, as a single one would end the field early.
    for (char c : strValue) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

std::string CListExport::CsvHeading(const std::string& strText) { return CsvField(strText, kAsShown); }

std::string CListExport::HtmlEscape(const std::string& strText)
{
    std::string out;
    out.reserve(strText.size());
    // One pass over the source text, so the '&' of an entity just written is not escaped again.
    // The bytes of multi-byte UTF-8 characters are all 0x80 or higher and match none of the cases.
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
        line += (c ? "," : "") + CsvHeading(list.GetHeading(c));
    file.Write(line + "\n");
    for (int r = 0; r < nRows; ++r) {
        line.clear();
        for (int c = 0; c < nCols; ++c)
            line += (c ? "," : "") + CsvField(list.GetItemText(r, c), KindOf(kinds, c));
        file.Write(line + "\n");
        ReportRows(setStatus, r + 1);
    }
    // The closing status follows Commit, so a write error thrown on the way leaves the user
    // without a message that the export is done.
    file.Commit();
    ReportDone(setStatus, strPath, nRows);
}

void CListExport::OutputListHtml(const std::string& strPath, const IListTextSource& list, const StatusFn& setStatus,
                                 int nCols, int nRows, const std::vector<int>& kinds, const std::string& strVersion,
                                 const SListHtmlTags& tags)
{
    CAtomicTextFile file(strPath);
    file.Write(tags.pszHead + HtmlEscape(strVersion) + tags.pszHeadEnd);
    std::string piece = tags.pszHeadingRow;
    for (int c = 0; c < nCols; ++c)
        piece += tags.pszHeading + HtmlEscape(list.GetHeading(c)) + tags.pszHeadingEnd;
    file.Write(piece + "\n</" + tags.pszRow + ">\n");
    for (int r = 0; r < nRows; ++r) {
        // cr serves the row first and its cells afterwards. RowStart has to use it before the cell
        // loop, where GetCellTextColour may overwrite it.
        std::uint32_t cr = 0;
        const bool bColoured = list.GetRowBackground(r, cr);
        piece = RowStart(tags, bColoured, cr);
        for (int c = 0; c < nCols; ++c) {
            const std::string strText = list.GetItemText(r, c);
            // The source decides on the alignment and may override the default, so a right-aligned
            // column need not be a number column.
            piece += list.IsRightAligned(c, KindOf(kinds, c)) ? tags.pszRightCell : tags.pszCell;
            // A full-width space keeps the border of an empty cell.
            if (strText.empty())
                piece += "　";
            else if (list.GetCellTextColour(r, c, strText, cr))
                piece += tags.pszColour + HtmlColour(cr) + "\">" + HtmlEscape(strText) + tags.pszColourEnd;
            else
                piece += HtmlEscape(strText);
            piece += tags.pszCellEnd;
        }
        file.Write(piece + "\n</" + tags.pszRow + ">\n");
        ReportRows(setStatus, r + 1);
    }
    file.Write(tags.pszTail);
    file.Commit();
    ReportDone(setStatus, strPath, nRows);
}
