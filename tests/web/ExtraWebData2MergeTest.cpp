/*
 * Checks how an incoming quote row is written over, or weighed against, the row already stored for
 * the same stock. Quote builds a row, Store puts one in the buffer, and Merge runs the comparison,
 * after which the tests read the buffer through Cell. The source string carries data both ways: it
 * goes in as the name of the incoming source and, when the rows differ, comes back as the
 * comparison text. In merge mode the return value says whether the rows were equal, so it is false
 * even when the new row is taken.
 */
#include "web/ExtraWebData2.h"

#include "core/ErrorReporter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// A quote row: close, volume and change rate vary, the rest is fixed.
JStockRow Quote(const char* close, const char* volume, const char* rate = "1.50", const char* change = "15")
{
    // The comparison text further down shows what the numbered cells mean: 5 to 8 are C, O, H and
    // L, 9 is V, 10 is 差 and 11 is 比. Cells not set here stay as a new row has them.
    JStockRow row;
    row[0] = "7203";
    row[1] = "2026/12/14";
    row[2] = "東証PRM";
    row[3] = "トヨタ自動車";
    row[5] = close;
    row[6] = "1000";
    row[7] = "1020";
    row[8] = "990";
    row[9] = volume;
    row[10] = change;
    row[11] = rate;
    return row;
}

class MergeTest : public ::testing::Test {
protected:
    void Store(JStockRow row, bool valid)
    {
        for (uint32_t c = 0; c < MAX_ARRAY_J; ++c) m_buf.SetData(c, kRow, row[c]);
        // This must follow the loop, which writes every column and would otherwise overwrite the
        // mark.
        m_buf.SetData(CExtraWebData2::kValidJ, kRow, valid ? "1" : "");
    }
    std::string Cell(uint32_t column) const { return m_buf.GetData(column, kRow); }
    // The row is taken by value, so the constant case table can be passed in and stays unaltered
    // for the checks.
    bool Merge(JStockRow row, std::string& source)
    {
        return m_extra.UpDataJStock(&m_buf, kRow, row, CParamHttp::kModeMerge, source);
    }

    static constexpr int kRow = 3;
    CErrorReporter m_reporter;
    CExtraWebData2 m_extra{1, nullptr, &m_reporter};
    CExtraDataBuf m_buf{MAX_ARRAY_J, 10, 10, &m_reporter};
};

}  // namespace

TEST_F(MergeTest, PlainWritingFillsEmptyChangesAndMarksTheRow)
{
    JStockRow row = Quote("1010", "1000", "", "");
    std::string source = "Kyodo";
    // Mode -1 writes without comparing: empty change and rate cells become "0", and the source
    // name is left alone.
    EXPECT_TRUE(m_extra.UpDataJStock(&m_buf, kRow, row, -1, source));
    EXPECT_EQ(Cell(10), "0");
    EXPECT_EQ(Cell(11), "0");
    EXPECT_EQ(Cell(22), "1");
    EXPECT_EQ(Cell(5), "1010");
    EXPECT_EQ(Cell(3), "トヨタ自動車");
    EXPECT_EQ(source, "Kyodo");
    EXPECT_FALSE(m_extra.UpDataJStock(nullptr, kRow, row, -1, source));
    EXPECT_THAT(m_reporter.m_arrReport.back(), HasSubstr("pJDataBuf:null"));
}

TEST_F(MergeTest, Decisions)
{
    const struct {
        const char* name;
        JStockRow stored;
        bool valid;
        JStockRow incoming;
        // True when the rows count as equal. A rate of 1.49 against 1.50 is within the tolerance,
        // 1.48 is not.
        bool equal;
        // True when the incoming row replaces the stored one. The higher volume decides, and price
        // only when both volumes are 0. The 10000000000 against 9000000000 case would go the other
        // way if compared as text, since "1" sorts before "9".
        bool newWins;
    } cases[] = {
        {"rate 0.01 lower counts as equal", Quote("1010", "1000", "1.50"), true, Quote("1010", "1000", "1.49"), true,
         false},
        {"empty change and rate are not compared", Quote("1010", "1000"), true, Quote("1010", "1000", "", ""), true,
         false},
        {"rate 0.02 lower differs", Quote("1010", "1000", "1.50"), true, Quote("1010", "1000", "1.48"), false, false},
        {"higher volume wins", Quote("1010", "1000"), true, Quote("1020", "1200"), false, true},
        {"lower volume loses", Quote("1010", "1000"), true, Quote("1020", "800"), false, false},
        {"an empty row takes any difference", Quote("", ""), false, Quote("1020", "0"), false, true},
        {"both volumes 0, higher price wins", Quote("1010", "0"), true, Quote("1020", "0"), false, true},
        {"both volumes 0, lower price loses", Quote("1010", "0"), true, Quote("1000", "0"), false, false},
        {"volumes beyond 32 bits compare as numbers", Quote("1010", "9000000000"), true, Quote("1020", "10000000000"),
         false, true},
        {"volumes beyond 32 bits, lower loses", Quote("1010", "10000000000"), true, Quote("1020", "9999999999"),
         false, false},
    };
    for (const auto& c : cases) {
        Store(c.stored, c.valid);
        std::string source = "Nikkei";
        EXPECT_EQ(Merge(c.incoming, source), c.equal) << c.name;
        const JStockRow& kept = c.newWins ? c.incoming : c.stored;
        EXPECT_EQ(Cell(5), kept[5]) << c.name;
        EXPECT_EQ(Cell(9), kept[9]) << c.name;
        if (c.equal) {
            EXPECT_EQ(source, "Nikkei") << c.name;
            EXPECT_EQ(Cell(22), "1") << c.name;
            // For the 1.49 case this must still read 1.50: an equal row is confirmed, not
            // rewritten.
            EXPECT_EQ(Cell(11), c.stored[11]) << c.name;   // the stored cells stay
            continue;
        }
        EXPECT_THAT(source, HasSubstr("Different Stock Data code:7203(" + c.stored[2] + ")\n Nikkei: 2026/12/14, 比:"))
            << c.name;
        EXPECT_THAT(source, HasSubstr("\n 比較元: ")) << c.name;
        if (c.newWins) {
            EXPECT_THAT(source, EndsWith("\nNikkeiの値を採択")) << c.name;
            EXPECT_EQ(Cell(22), "1") << c.name;
        } else {
            EXPECT_THAT(source, Not(HasSubstr("の値を採択"))) << c.name;
        }
    }
}

TEST_F(MergeTest, TheComparisonTextListsBothRows)
{
    Store(Quote("1010", "1000"), true);
    std::string source = "Kyodo";
    EXPECT_FALSE(Merge(Quote("1020", "1200", "2.00", "20"), source));
    // The incoming row comes first under its source name and the stored one second. The closing
    // line appears only when the incoming row was adopted.
    EXPECT_EQ(source,
              "Different Stock Data code:7203(東証PRM)\n"
              " Kyodo: 2026/12/14, 比:2.00, 差:20, C:1020, O:1000, H:1020, L:990, V:1200\n"
              " 比較元: 2026/12/14, 比:1.50, 差:15, C:1010, O:1000, H:1020, L:990, V:1000\n"
              "Kyodoの値を採択");
}

TEST_F(MergeTest, TheComparisonTextQuotesOnlyTheStartOfLongCells)
{
    JStockRow stored = Quote("1010", "1000");
    // Each row gets one cell of over 5000 characters. A text below 1200 bytes shows that both are
    // shortened, and the padded "1200" must still beat 1000 as a number.
    stored[1] = std::string(5000, '9');
    Store(stored, true);
    JStockRow incoming = Quote("1020", "1200");
    incoming[9] = "1200" + std::string(5000, ' ');
    std::string source = "Kyodo";
    EXPECT_FALSE(Merge(incoming, source));
    EXPECT_LT(source.size(), 1200u);
    EXPECT_THAT(source, EndsWith("Kyodoの値を採択"));
}
