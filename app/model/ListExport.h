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
    virtual bool GetHeadingBackground(std::uint32_t& cr) const { return false; }
    virtual bool GetRowBackground(int nRow, std::uint32_t& cr) const { return false; }
    // The colour of a cell showing strText.
    virtual bool GetCellTextColour(int nRow, int nCol, const std::string& strText, std::uint32_t& cr) const
    {
        return false;
    }
    // Whether the HTML form right-aligns a column; by default the number columns.
    virtual bool IsRightAligned(int nCol, int nKind) const;
};

class CListExport {
public:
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
                               int nCols, int nRows, const std::vector<int>& kinds, const std::string& strVersion);

    // Whether the path names an HTML file (".html" or ".htm" in any letter case); every other
    // path is written as CSV.
    static bool IsHtmlPath(const std::string& strPath);

    // One CSV field: RFC 4180 quoting (always for text columns, else when the text needs it).
    static std::string CsvField(const std::string& strText, int nKind);
    // Text with &, <, >, " escaped for HTML.
    static std::string HtmlEscape(const std::string& strText);
};
