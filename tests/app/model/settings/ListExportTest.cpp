// The CSV and HTML writers against golden files (CP932, CR LF).
#include "app/model/ListExport.h"
#include "platform/Text.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace {

// A table held in memory. at() throws for a cell outside it, so a writer that asks for too many
// rows or columns fails the test.
class CTableSource : public IListTextSource {
public:
    std::vector<std::string> m_headings;
    std::vector<std::vector<std::string>> m_rows;
    std::string GetHeading(int c) const override { return m_headings.at(c); }
    std::string GetItemText(int r, int c) const override { return m_rows.at(r).at(c); }
};

// The cells cover what the writers must treat specially: thousands commas, a comma in plain text,
// quotes, markup and empty cells.
CTableSource ThreeRows()
{
    CTableSource t;
    t.m_headings = {"コード", "銘柄名", "終値", "出来高", "備考<注>"};
    t.m_rows = {
        {"7203", "トヨタ自動車", "2,345", "12,345,678", "a,b"},
        {"6758", "ソニー\"G\"", "13,000.5", "0", "<b>"},
        {"", "<script>", "", "1,000", ""},
    };
    return t;
}

// One kind per column. As the CsvField cases below show, 0 and -1 give quoted text, while 1 and 2
// drop the thousands commas.
const std::vector<int> kKinds = {0, -1, 1, 2, 5};

// Opened as binary so that CR LF and the CP932 bytes are compared unchanged. A file that cannot be
// opened gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Golden(const char* name)
{
    return ReadFile(std::string(ZB_SOURCE_DIR) + "/tests/app/model/fixtures/" + name);
}

TEST(ListExport, CsvMatchesGoldenFileAndReportsProgress)
{
    zbtest::CTempDir dir;
    std::vector<std::string> status;
    const std::string path = dir.File("list.csv");
    CListExport::OutputListCsv(path, ThreeRows(), [&](const std::string& s) { status.push_back(s); }, 5, 3, kKinds);
    EXPECT_EQ(ReadFile(path), Golden("export_golden.csv"));
    // Three rows give one text each, and the closing text with the path makes four.
    ASSERT_EQ(status.size(), 4u);
    EXPECT_EQ(status[0], "1件出力しました");
    EXPECT_EQ(status[2], "3件出力しました");
    EXPECT_EQ(status[3], path + "へ3件出力しました");
    // The temporary file next to the target must be gone once the export is done.
    EXPECT_FALSE(std::ifstream(path + ".tmp").good());
}

TEST(ListExport, HtmlMatchesGoldenFile)
{
    zbtest::CTempDir dir;
    std::string last;
    const std::string path = dir.File("list.HTML");
    CListExport::OutputListHtml(path, ThreeRows(), [&](const std::string& s) { last = s; }, 5, 3, kKinds, "1.98y");
    EXPECT_EQ(ReadFile(path), Golden("export_golden.html"));
    EXPECT_EQ(last, path + "へ3件出力しました");
}

TEST(ListExport, EmptyListWritesHeadingsOnly)
{
    zbtest::CTempDir dir;
    std::string last;
    // The counts passed in decide, not the size of the source: two columns and no rows, although
    // the table holds five and three.
    CListExport::OutputListCsv(dir.File("e.csv"), ThreeRows(), [&](const std::string& s) { last = s; }, 2, 0, kKinds);
    EXPECT_EQ(ReadFile(dir.File("e.csv")), zb::Utf8ToCp932("コード,銘柄名\r\n"));
    EXPECT_EQ(last, dir.File("e.csv") + "へ0件出力しました");
    CListExport::OutputListHtml(dir.File("e.htm"), ThreeRows(), nullptr, 1, 0, kKinds, "1.98y");
    const std::string html = ReadFile(dir.File("e.htm"));
    EXPECT_NE(html.find("<TR>\r\n<TH NOWRAP>"), std::string::npos);
    EXPECT_EQ(html.find("<TD"), std::string::npos);
}

TEST(ListExport, UnwritablePathThrowsAndKeepsTheOldFile)
{
    zbtest::CTempDir dir;
    EXPECT_THROW(CListExport::OutputListCsv(dir.File("no/such/folder.csv"), ThreeRows(), nullptr, 5, 3, kKinds),
                 std::system_error);
    // A failing source leaves an existing file untouched and no temporary behind.
    class CThrowingSource : public CTableSource {
    public:
        // Throws at the third row, when two rows have already been delivered, so the export breaks
        // off halfway.
        std::string GetItemText(int r, int c) const override
        {
            if (r == 2)
                throw std::runtime_error("list gone");
            return CTableSource::GetItemText(r, c);
        }
    };
    CThrowingSource src;
    src.m_headings = ThreeRows().m_headings;
    src.m_rows = ThreeRows().m_rows;
    const std::string path = dir.File("keep.csv");
    // The unnamed stream closes at the end of this statement, so "old" is on disk before the
    // export starts.
    std::ofstream(path) << "old";
    EXPECT_THROW(CListExport::OutputListCsv(path, src, nullptr, 5, 3, kKinds), std::runtime_error);
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_FALSE(std::ifstream(path + ".tmp").good());
}

TEST(ListExport, FieldsAndExtensions)
{
    EXPECT_EQ(CListExport::CsvField("1,234,567", 1), "1234567");
    EXPECT_EQ(CListExport::CsvField("", 0), "\"\"");
    EXPECT_EQ(CListExport::CsvField("a\"b", -1), "\"a\"\"b\"");
    EXPECT_EQ(CListExport::CsvField("x\ny", 7), "\"x\ny\"");
    EXPECT_EQ(CListExport::CsvField("plain", 7), "plain");
    // Texts a spreadsheet would take for a formula are written as texts; numbers stay numbers.
    const struct {
        const char* text;
        int kind;
        const char* field;
    } cells[] = {
        {"=HYPERLINK(\"http://x\")", 0, "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"@SUM(A1)", -1, "\"'@SUM(A1)\""},
        {"-2+3", 7, "'-2+3"},
        {"+cmd", 7, "'+cmd"},
        {"\tx", 7, "'\tx"},
        {"\rx", 7, "\"'\rx\""},
        {"-", 7, "'-"},
        {"-1,234.5", 2, "-1234.5"},
        {"-10", 1, "-10"},
        {"+3.5", 7, "+3.5"},
        {"-0x1p3", 7, "'-0x1p3"},
    };
    // Two steps show in these cases. A text starting like a formula gets an apostrophe unless it
    // is a plain decimal number: "-10" stays, "-0x1p3" does not. Quoting follows separately, so
    // "\r" gets both, while the tab gets the apostrophe alone.
    for (const auto& cell : cells)
        EXPECT_EQ(CListExport::CsvField(cell.text, cell.kind), cell.field) << cell.text;
    // Headings are written bare; only one that would break the line is quoted.
    const std::pair<const char*, const char*> headings[] = {
        {"銘柄名", "銘柄名"}, {"a,b", "\"a,b\""}, {"x\"y", "\"x\"\"y\""}, {"=1+1", "'=1+1"}, {"+5", "+5"},
    };
    // Headings have no kind, but the formula rule holds for them too: "=1+1" gets the apostrophe
    // and "+5" stays.
    for (const auto& [heading, field] : headings)
        EXPECT_EQ(CListExport::CsvHeading(heading), field) << heading;
    EXPECT_EQ(CListExport::HtmlEscape("<a href=\"x\">&</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;");
    EXPECT_TRUE(CListExport::IsHtmlPath("/tmp/out.HTML"));
    EXPECT_TRUE(CListExport::IsHtmlPath("out.Htm"));
    EXPECT_FALSE(CListExport::IsHtmlPath("out.csv"));
    // What counts is the extension of the file name itself, in any case of letters. A dot in a
    // folder name or a bare "html" is not enough.
    EXPECT_FALSE(CListExport::IsHtmlPath("/tmp/html.d/out"));
    EXPECT_FALSE(CListExport::IsHtmlPath("html"));
}

} // namespace
