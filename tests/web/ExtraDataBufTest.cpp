/*
 * Checks a growing table of text cells, addressed by column and then row, that fills up through
 * SetData and AddData and is written out by SaveFile. Writing to the row just past the allocated
 * ones enlarges the table by its grow step, while a row further out is refused. The row count
 * follows the last row written or declared, not the rows allocated, and it decides where AddData
 * appends and how many lines a file gets. Refused calls leave a text in the error reporter that
 * names the method, and the tests read it back from there.
 */
#include "web/ExtraDataBuf.h"

#include "core/ErrorReporter.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using ::testing::HasSubstr;

namespace {

// Binary mode keeps "\r\n" as two characters on every platform. A file that can't be opened also
// gives "", so a test for an empty file has to check that the file exists.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Gives "" while nothing has been reported, so a failed expectation shows up as a mismatch instead
// of reading the back of an empty vector.
std::string LastReport(const CErrorReporter& reporter)
{
    return reporter.m_arrReport.empty() ? std::string() : reporter.m_arrReport.back();
}

// m_dir is built from m_temp, so it has to stay declared after it.
class ExtraDataBufTest : public ::testing::Test {
protected:
    CErrorReporter m_reporter;
    zbtest::CTempDir m_temp;
    std::filesystem::path m_dir{m_temp.Path()};
};

}  // namespace

TEST_F(ExtraDataBufTest, ConstructorReplacesBadCountsAndReportsThem)
{
    // Each case has one bad argument, so exactly one report is due. Only a bad column count
    // changes the columns: 0 becomes 1, while the other two cases keep their 3.
    struct Case {
        uint32_t numStr, initArray, addArray;
        const char* message;
        uint32_t columns;
    } cases[] = {
        {0, 5, 10, "numStr:0 < 1", 1},
        {3, 0, 10, "initArray:0 < 1", 3},
        {3, 5, 5, "def_addArray:5 < 1", 3},
    };
    for (const Case& c : cases) {
        // A reporter for each case keeps the count at one; the fixture's would add up over the
        // loop.
        CErrorReporter reporter;
        CExtraDataBuf buf(c.numStr, c.initArray, c.addArray, &reporter);
        ASSERT_EQ(reporter.m_arrReport.size(), 1u) << c.message;
        EXPECT_THAT(LastReport(reporter), HasSubstr(c.message));
        EXPECT_THAT(LastReport(reporter), HasSubstr("CExtraDataBuf::CExtraDataBuf"));
        EXPECT_EQ(buf.GetMaxStrArray(), c.columns);
        EXPECT_EQ(buf.GetNowSize(), 0);
    }
}

TEST_F(ExtraDataBufTest, GrowStepOfFiveIsRaisedToTen)
{
    // With a step of 10 the 3 rows become 13, so row 12 is the last one. Had the step stayed 5
    // there would be 8 rows and the write to row 12 would fail. Row 14 lies beyond the count of 13
    // and is refused.
    CExtraDataBuf buf(2, 3, 5, &m_reporter);
    ASSERT_TRUE(buf.SetData(0, 3, "x"));        // grows 3 -> 13
    EXPECT_TRUE(buf.SetData(1, 12, "last"));
    EXPECT_FALSE(buf.SetData(1, 14, "beyond"));
    EXPECT_EQ(buf.GetData(1, 12), "last");
}

TEST_F(ExtraDataBufTest, MarketLetterChoosesShape)
{
    // The letter's case makes no difference for J, and a letter without a shape of its own, such
    // as Z, gets 28 columns and 4000 rows.
    struct Case {
        char letter;
        uint32_t columns, rows;
    } cases[] = {{'J', 28, 4200}, {'j', 28, 4200}, {'a', 18, 4000}, {'C', 18, 4000},
                 {'E', 18, 4000}, {'h', 18, 2000}, {'S', 18, 2000}, {'U', 18, 9000},
                 {'Z', 28, 4000}};
    for (const Case& c : cases) {
        CExtraDataBuf buf(c.letter, &m_reporter);
        EXPECT_EQ(buf.GetMaxStrArray(), c.columns) << c.letter;
        // The far corner has to exist before any growth: for J that is column 27, row 4199.
        EXPECT_TRUE(buf.SetData(c.columns - 1, c.rows - 1, "v")) << c.letter;
        // The last allocated row plus one grows by 50; one further is refused.
        EXPECT_TRUE(buf.SetData(0, c.rows, "g")) << c.letter;
        // The last of the 50 new rows: for J the table now has 4250, numbered up to 4249. Row 4250
        // would equal the count and grow it again, so the refusal below is tried one further, at
        // 4251.
        EXPECT_TRUE(buf.SetData(0, c.rows + 49, "g")) << c.letter;
        EXPECT_FALSE(buf.SetData(0, c.rows + 51, "g")) << c.letter;
    }
    // One report for each refused write, nine letters in all, which leaves none for the unknown
    // letter Z.
    EXPECT_TRUE(m_reporter.m_arrReport.size() == 9u);
}

TEST_F(ExtraDataBufTest, GrowthKeepsCellsAndRefusesRowsFurtherOut)
{
    CExtraDataBuf buf(3, 2, 10, &m_reporter);
    ASSERT_TRUE(buf.SetData(0, 0, "a"));
    ASSERT_TRUE(buf.SetData(2, 1, "b"));
    ASSERT_TRUE(buf.SetData(1, 2, "c"));   // row == m_numArray: grows to 12
    EXPECT_EQ(buf.GetData(0, 0), "a");
    EXPECT_EQ(buf.GetData(2, 1), "b");
    EXPECT_EQ(buf.GetData(1, 2), "c");
    // Row 11 is the last of the 12 rows, and cells gained by growth read as "".
    EXPECT_EQ(buf.GetData(2, 11), "");
    // The highest row written was 2, so the count is 3 although 12 rows are allocated.
    EXPECT_EQ(buf.GetNowSize(), 3);
    EXPECT_TRUE(m_reporter.m_arrReport.empty());

    // Row 12 would have equalled the count and grown the table; 13 is past it. The refused write
    // leaves the row count at 3.
    EXPECT_FALSE(buf.SetData(0, 13, "x"));
    EXPECT_THAT(LastReport(m_reporter), HasSubstr("setIndex(13) > m_numArray(12)"));
    EXPECT_THAT(LastReport(m_reporter), HasSubstr("CExtraDataBuf::SetData"));
    EXPECT_EQ(buf.GetNowSize(), 3);
}

TEST_F(ExtraDataBufTest, BadIndexesAreReportedAndChangeNothing)
{
    CExtraDataBuf buf(2, 4, 10, &m_reporter);
    ASSERT_TRUE(buf.SetData(1, 1, "keep"));
    EXPECT_EQ(buf.GetData(2, 0), "");
    EXPECT_THAT(LastReport(m_reporter), HasSubstr("setSNum(2) >= m_numStr(2)"));
    EXPECT_THAT(LastReport(m_reporter), HasSubstr("CExtraDataBuf::GetData"));
    // Reading doesn't grow the table: row 4 of 4 is refused here, while SetData on the same row
    // would have enlarged it.
    EXPECT_EQ(buf.GetData(0, 4), "");
    EXPECT_THAT(LastReport(m_reporter), HasSubstr("setIndex(4) > m_numArray(4)"));
    EXPECT_FALSE(buf.SetData(5, 1, "x"));
    EXPECT_THAT(LastReport(m_reporter), HasSubstr("setSNum(5) >= m_numStr(2)"));
    EXPECT_EQ(m_reporter.m_arrReport.size(), 3u);
    EXPECT_EQ(buf.GetData(1, 1), "keep");
    // A write to row 1 makes the count 2, even though row 0 was never filled.
    EXPECT_EQ(buf.GetNowSize(), 2);
}

TEST_F(ExtraDataBufTest, OneRowBufferCannotGrow)
{
    // Growth needs at least two rows to start from. The attempt to go from 1 to 11 rows fails and
    // is reported first, then SetData reports its own failure, so one call leaves two texts.
    CExtraDataBuf buf(2, 1, 10, &m_reporter);
    ASSERT_TRUE(buf.SetData(0, 0, "only"));
    EXPECT_FALSE(buf.SetData(0, 1, "more"));
    ASSERT_EQ(m_reporter.m_arrReport.size(), 2u);
    EXPECT_THAT(m_reporter.m_arrReport[0], HasSubstr("numNewArray(11) < 2 || m_numArray(1) < 2"));
    EXPECT_THAT(m_reporter.m_arrReport[1], HasSubstr("CExtraDataBuf::SetData"));
    EXPECT_EQ(buf.GetNowSize(), 1);
    // AddData would append at row 1, meets the same refusal and returns -1 in place of a row
    // number.
    EXPECT_EQ(buf.AddData(1, "x"), -1);
}

TEST_F(ExtraDataBufTest, AddDataAppendsAndSetNowIndexDeclaresRows)
{
    CExtraDataBuf buf(4, 10, 10, &m_reporter);
    EXPECT_EQ(buf.AddData(0, "first"), 0);
    // The returned row is what lets a caller fill the other columns of the same record through
    // SetData.
    const int row = buf.AddData(2, "second");
    ASSERT_EQ(row, 1);
    ASSERT_TRUE(buf.SetData(3, static_cast<uint32_t>(row), "more"));
    EXPECT_EQ(buf.GetNowSize(), 2);

    // The argument is the index of the last row, not a count, so 0 leaves one row in the list. The
    // next AddData therefore goes to row 1, where column 2 still holds "second".
    EXPECT_TRUE(buf.SetNowIndex(0));   // restart the list at row 0
    EXPECT_EQ(buf.GetNowSize(), 1);
    EXPECT_EQ(buf.GetData(2, 1), "second");   // cells are not touched
    EXPECT_EQ(buf.AddData(1, "again"), 1);
    // With 10 rows the last valid index is 9. This call doesn't grow the table, and the count
    // stays at 2.
    EXPECT_FALSE(buf.SetNowIndex(10));
    EXPECT_THAT(LastReport(m_reporter), HasSubstr("CExtraDataBuf::SetNowIndex"));
    EXPECT_EQ(buf.GetNowSize(), 2);
}

TEST_F(ExtraDataBufTest, AjustArrayShrinksAndClampsTheLastRow)
{
    CExtraDataBuf buf(2, 20, 10, &m_reporter);
    // Sets the count to 16, so that cutting the table to 5 rows has to pull the count down with
    // it.
    ASSERT_TRUE(buf.SetData(1, 15, "deep"));
    ASSERT_TRUE(buf.SetData(0, 3, "kept"));
    EXPECT_TRUE(buf.AjustArray(5));
    EXPECT_EQ(buf.GetNowSize(), 5);
    EXPECT_EQ(buf.GetData(0, 3), "kept");
    // Growing back to 8 rows brings empty cells, not the text that was cut off.
    EXPECT_TRUE(buf.AjustArray(8));
    EXPECT_EQ(buf.GetData(1, 7), "");
    // One row is refused, in keeping with the two rows that growth needs.
    EXPECT_FALSE(buf.AjustArray(1));
    EXPECT_THAT(LastReport(m_reporter), HasSubstr("CExtraDataBuf::AjustArray"));
}

TEST_F(ExtraDataBufTest, NewBufferSavesAnEmptyFile)
{
    CExtraDataBuf buf(3, 10, 10, &m_reporter);
    const auto path = m_dir / "empty.txt";
    ASSERT_TRUE(buf.SaveFile(path.string()));
    // ReadFile gives "" for a missing file too, so this line is what proves that a file was
    // written.
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(ReadFile(path), "");
}

TEST_F(ExtraDataBufTest, SaveFileWritesCp932LinesWithATrailingCommaPerCell)
{
    CExtraDataBuf buf(3, 10, 10, &m_reporter);
    // Rows 0 to 4 stay unwritten but lie below the last row, so each is saved as a line of three
    // empty cells.
    ASSERT_TRUE(buf.SetData(0, 5, "1301"));
    ASSERT_TRUE(buf.SetData(2, 5, "東証"));
    std::vector<std::string> status;
    const auto path = m_dir / "rows.txt";
    ASSERT_TRUE(buf.SaveFile(path.string(), false,
                             [&](const std::string& s) { status.push_back(s); }));
    std::string expected;
    for (int i = 0; i < 5; ++i) expected += ",,,\r\n";
    // The bytes are spelled out so that the check doesn't depend on the encoding of this source.
    // The comma ends the last hex escape.
    expected += "1301,,\x93\x8C\x8F\xD8,\r\n";   // 東証 in CP932
    EXPECT_EQ(ReadFile(path), expected);
    // The callback is called once per line, with row numbers from 0, so six rows give 0 to 5.
    ASSERT_EQ(status.size(), 6u);
    EXPECT_EQ(status.front(), "wote line no:0");
    EXPECT_EQ(status.back(), "wote line no:5");
    EXPECT_TRUE(m_reporter.m_arrReport.empty());
}

TEST_F(ExtraDataBufTest, SaveFileReportsAFileThatCannotBeCreated)
{
    CExtraDataBuf buf(2, 10, 10, &m_reporter);
    ASSERT_TRUE(buf.SetData(0, 0, "x"));
    // SaveFile doesn't create the folder, so opening the file fails. The null callback is
    // accepted.
    const auto path = m_dir / "missing" / "rows.txt";
    EXPECT_FALSE(buf.SaveFile(path.string(), false, nullptr));
    EXPECT_THAT(LastReport(m_reporter), HasSubstr("FileCreatError"));
    EXPECT_THAT(LastReport(m_reporter), HasSubstr("CExtraDataBuf::SaveFile"));
}

TEST_F(ExtraDataBufTest, PrivateReporterWhenGivenNone)
{
    // The column count of 0 causes one report, which has to land in the buffer's own reporter as
    // none was passed in.
    CExtraDataBuf buf(0, 1, 10, nullptr);
    ASSERT_NE(buf.GetReporter(), nullptr);
    EXPECT_EQ(buf.GetReporter()->m_arrReport.size(), 1u);
}
