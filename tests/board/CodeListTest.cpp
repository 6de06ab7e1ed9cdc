// Code lists between the board, the clipboard and files, and the tooltip's text.
#include "board/BoardModelFixture.h"
#include "board/model/BordFill.h"
#include "board/model/BordTipText.h"
#include "board/model/CodeList.h"
#include "platform/Text.h"

#include <fstream>
#include <iterator>

using zbtest::BoardModelTest;

namespace {

// Binary mode keeps every byte, so a comparison sees the CR LF pairs as they are on disk. A file
// that can't be opened gives an empty string, not an error.
std::string ReadBytes(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& strPath, const std::string& bytes)
{
    // The stream is a temporary: it closes at the end of the statement, so the bytes are on file
    // before a test calls ReadFile. An existing file is truncated.
    std::ofstream(strPath, std::ios::binary) << bytes;
}

class CodeListTest : public BoardModelTest {};

} // namespace

TEST_F(CodeListTest, BoardToFileAndBackGivesTheSameCodesInOrder)
{
    ShowCodes({"1007", "1002", "1019", "1000"});
    const std::string strPath = m_core->m_strAppDir + "list.txt";
    CCodeList::WriteFile(strPath, CCodeList::BoardCodes(m_doc));
    EXPECT_EQ(ReadBytes(strPath), "1007\r\n1002\r\n1019\r\n1000\r\n");
    EXPECT_EQ(CCodeList::ClipText(CCodeList::BoardCodes(m_doc)), "1007\r\n1002\r\n1019\r\n1000\r\n");

    // Other stocks replace the four on the board first, so the codes checked at the end can have
    // come only from the file.
    ShowCodes(Codes(20, 3));
    CBordFill fill(m_doc);
    // PasteToBord gets no text of its own, so the check must run first on the same object.
    ASSERT_TRUE(fill.CheckPasteText(CCodeList::ReadFile(strPath)));
    ASSERT_TRUE(fill.PasteToBord(false, false));
    EXPECT_EQ(BoardCodes(), (std::vector<std::string>{"1007", "1002", "1019", "1000"}));
}

TEST_F(CodeListTest, FilesAreCp932AndReadWithAnyLineEnd)
{
    const std::string strPath = m_core->m_strAppDir + "codes.txt";
    CCodeList::WriteFile(strPath, {"1301", "日経"});
    // The literals are UTF-8 while the file holds code page 932, so the expected bytes go through
    // the converter.
    EXPECT_EQ(ReadBytes(strPath), "1301\r\n" + zb::Utf8ToCp932("日経") + "\r\n");
    EXPECT_EQ(CCodeList::ReadFile(strPath), "1301\n日経\n");
    // A lone CR, a lone LF and a CR LF pair each end one line. The second pair in a row leaves an
    // empty line, which is kept, and the unfinished "4" gets its "\n".
    WriteBytes(strPath, "1\r2\n3\r\n\r\n4");
    EXPECT_EQ(CCodeList::ReadFile(strPath), "1\n2\n3\n\n4\n");
    // A failure is thrown, so a missing file can't pass for an empty list. Writing doesn't create
    // missing directories either.
    EXPECT_THROW(CCodeList::ReadFile(m_core->m_strAppDir + "missing.txt"), std::system_error);
    EXPECT_THROW(CCodeList::WriteFile(m_core->m_strAppDir + "no/such/dir/list.txt", {"1"}), std::system_error);
}

// A list saved by another program in UTF-8 keeps its first code, BOM or none; code page 932
// text reads as before.
TEST_F(CodeListTest, Utf8FilesWithOrWithoutTheirBomKeepTheFirstCode)
{
    const std::string strPath = m_core->m_strAppDir + "utf8.txt";
    // The BOM literals are split because a hex escape would swallow the digits that follow it. A
    // BOM alone must give no line at all, not an empty one.
    const struct {
        const char* name;
        std::string bytes;
        const char* text;
    } cases[] = {
        {"UTF-8 codes with BOM", "\xEF\xBB\xBF" "1301\r\n1332\r\n", "1301\n1332\n"},
        {"UTF-8 codes without BOM", "1301\r\n1332\r\n", "1301\n1332\n"},
        {"UTF-8 Japanese with BOM", "\xEF\xBB\xBF" "1301\n日経\n", "1301\n日経\n"},
        {"UTF-8 Japanese without BOM", "1301\n日経\n", "1301\n日経\n"},
        {"BOM alone", "\xEF\xBB\xBF", ""},
        {"CP932 Japanese", "1301\r\n" + zb::Utf8ToCp932("日経") + "\r\n", "1301\n日経\n"},
    };
    for (const auto& c : cases) {
        WriteBytes(strPath, c.bytes);
        EXPECT_EQ(CCodeList::ReadFile(strPath), c.text) << c.name;
    }
}

TEST(BordTipText, PricesShareTheirDecimalsAndAlignToTheLongestValue)
{
    CDownData e;
    e.m_name = "テスト";
    e.m_valstart = 1234.5;
    e.m_valend = 1240;
    e.m_valhight = 1250.25;
    e.m_vallow = 1230;
    e.m_sell = 1200300;
    // 1250.25 needs two decimals, so 1240 is shown with two as well.
    EXPECT_EQ(CBordTipText::PriceFormat(e, false), "%.2f");
    EXPECT_EQ(CBordTipText::MakeLines(e, false),
              (std::vector<std::string>{"<テスト>", "始　値： 1,234.50", "終　値： 1,240.00", "高　値： 1,250.25",
                                        "安　値： 1,230.00", "出来高：1,200,300"}));
    // This form shows just the first two prices, and 1234.5 needs one decimal; the high's .25
    // doesn't count. Padding goes up to the nine characters of "1,200,300", so "1,234.5" gets two
    // spaces where "1,234.50" got one.
    EXPECT_EQ(CBordTipText::MakeLines(e, true),
              (std::vector<std::string>{"<テスト>", "平　均　①：  1,234.5", "平　均　②：  1,240.0",
                                        "平均出来高：1,200,300"}));
    e.m_valstart = e.m_valhight = 1250;
    EXPECT_EQ(CBordTipText::PriceFormat(e, false), "%.0f");
}
