// Writing the contents of a report list to a CSV file or an HTML table, in code page 932 with
// CR LF line ends, for the user's spreadsheet or browser.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The texts of a report list as it is shown: headings and cell texts (UTF-8).
class IListTextSource {
public:
    virtual ~IListTextSource() = default;
    virtual std::string GetHeading(int nCol) const = 0;
    virtual std::string GetItemText(int nRow, int nCol) const = 0;

    // The HTML form's colours (COLORREF, 0x00BBGGRR); false: no colour of its own.
    virtual bool GetRowBackground(int nRow, std::uint32_t& cr) const { return false; }
    // The colour of a cell showing strText.
    virtual bool GetCellTextColour(int nRow, int nCol, const std::string& strText, std::uint32_t& cr) const
    {
        return false;
    }
    // Whether the HTML form right-aligns a column; by default the number columns.
    virtual bool IsRightAligned(int nCol, int nKind) const;
};

// The tags of one HTML form of a list, from the document's start to its end.
struct SListHtmlTags {
    const char* pszHead;         // up to the version text in the title
    const char* pszHeadEnd;      // after the version text, up to and with the table's start tag
    const char* pszHeadingRow;   // the heading row's start tag, with its line end
    const char* pszRow;          // the element name of a row ("TR", "tr")
    const char* pszHeading;      // a heading cell's start and end tags
    const char* pszHeadingEnd;
    const char* pszCell;         // a cell's start tags (left, right-aligned) and end tag
    const char* pszRightCell;
    const char* pszCellEnd;
    const char* pszColour;       // a coloured text's start tag up to the colour, and its end tag
    const char* pszColourEnd;
    const char* pszTail;         // the table's and the document's end tags, with the line end
};

class CListExport {
public:
    // The general list form (upper-case tags, NOWRAP cells) and the result list's form (an
    // HTML 4.01 Transitional document with a nowrap style block and lower-case tags).
    static const SListHtmlTags kListTags;
    static const SListHtmlTags kResultTags;

    // Column kinds: 1 and 2 number columns, 0 and -1 text columns, any other value as shown.
    static bool IsNumberKind(int nKind) { return nKind == 1 || nKind == 2; }
    static bool IsTextKind(int nKind) { return nKind == 0 || nKind == -1; }

    using StatusFn = std::function<void(const std::string&)>;

    // Both write the file under a temporary name and rename it when complete; a file that cannot
    // be written throws std::system_error (the caller reports it) and leaves no partial file.
    // setStatus receives "%d件出力しました" after each row and "%sへ%d件出力しました" at the end.
    static void OutputListCsv(const std::string& strPath, const IListTextSource& list, const StatusFn& setStatus,
                              int nCols, int nRows, const std::vector<int>& kinds);
    static void OutputListHtml(const std::string& strPath, const IListTextSource& list, const StatusFn& setStatus,
                               int nCols, int nRows, const std::vector<int>& kinds, const std::string& strVersion,
                               const SListHtmlTags& tags = kListTags);

    // Whether the path names an HTML file (".html" or ".htm" in any letter case); every other
    // path is written as CSV.
    static bool IsHtmlPath(const std::string& strPath);

    // One CSV field: RFC 4180 quoting (always for text columns, else when the text needs it).
    static std::string CsvField(const std::string& strText, int nKind);
    // A column heading: written bare, quoted only when it would break the line.
    static std::string CsvHeading(const std::string& strText);
    // Text with &, <, >, " escaped for HTML.
    static std::string HtmlEscape(const std::string& strText);
};
