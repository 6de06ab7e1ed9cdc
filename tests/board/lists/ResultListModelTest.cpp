// The result list over a work table without its window: the work table, stored orders, cell
// texts, sorting with the selection, exports and the copy into quote rows.
#include "board/lists/ListsFixture.h"
#include "board/lists/model/ResultListModel.h"
#include "db/DownData.h"
#include "db/ZembraxDB.h"
#include "platform/ProfileStore.h"
#include "platform/jet/DaoDatabase.h"

#include <vector>

namespace {

// Four plain text columns without formats or sign flags, enough for the tests of the work table's
// SQL and of stored orders, which depend only on names, types and positions.
std::vector<SInfoFields> HistoricalFields()
{
    std::vector<SInfoFields> f(4);
    f[0].Set("コード", "code", "TEXT(16)", 0, 0, "", false, true, -1, 0, "");
    f[1].Set("銘柄名", "name", "TEXT(64)", 1, 0, "", false, true, -1, 3, "");
    f[2].Set("業種", "field", "TEXT(32)", 2, 0, "", false, true, -1, 4, "");
    f[3].Set("市場", "market", "TEXT(32)", 3, 0, "", false, true, -1, 2, "");
    return f;
}

// Columns chosen for contrast: ratio has a format and the sign flag, sell has the flag but no
// format, and valend has neither, so a test can tell which setting caused a text or a colour.
std::vector<SInfoFields> ScreeningFields()
{
    std::vector<SInfoFields> f(5);
    f[0].Set("ｺｰﾄﾞ", "code", "TEXT(16)", 0, 0, "", false, true, -1, 0, "");
    f[1].Set("銘柄名", "name", "TEXT(64)", 1, 0, "", false, true, -1, 3, "");
    f[2].Set("騰落率", "ratio", "DOUBLE", 2, 1, "%+.2f", true, true, -1, 11, "");
    f[3].Set("出来高", "sell", "LONG", 3, 1, "", true, true, -1, 9, "");
    f[4].Set("終値", "valend", "DOUBLE", 4, 1, "", false, true, -1, 5, "");
    return f;
}

// Holds one list that is unusable until Init. A test calls InitScreening, adds rows, then calls
// DoQuery, which loads the rows and sets m_iRowCount; sorting, exporting and copying work on that
// loaded result.
class ResultListModelTest : public ListsFixture {
protected:
    void InitScreening(int kind = 1)
    {
        const auto f = ScreeningFields();
        // A failed ASSERT leaves only this helper, not the calling test. The field descriptions
        // end with this call too, so tests that need other formats or positions change
        // m_list.m_pSInfoFields.
        ASSERT_TRUE(m_list.Init(static_cast<int>(f.size()), f.data(), "scr_result", kind));
    }
    void AddRow(const std::string& code, const std::string& name, CJetValue ratio, CJetValue sell, CJetValue close)
    {
        // The insert has to go through the list's own connection, because the work table is
        // temporary and other connections cannot see it. A nullptr argument stores NULL.
        ASSERT_TRUE(m_list.m_pDB->ZBDBExecute("INSERT INTO scr_result (code, name, ratio, sell, valend) VALUES (?, ?, ?, ?, ?)",
                                              {code, name, ratio, sell, close}));
    }
    // The codes in the list's order.
    std::vector<std::string> Codes()
    {
        std::vector<std::string> codes;
        for (int r = 0; r < m_list.m_iRowCount; ++r)
            codes.push_back(m_list.GetCellText(r, m_list.GetColumnOfField(0)));
        return codes;
    }

    CResultListModel m_list;
};

using CodeList = std::vector<std::string>;

} // namespace

TEST_F(ResultListModelTest, WorkTableIsATemporaryTableOfTheListsConnection)
{
    const auto f = HistoricalFields();
    ASSERT_TRUE(m_list.Init(4, f.data(), "historical", 50));
    // Init's descriptions supply the columns in order, and the model appends a column of its own,
    // selected, after them.
    EXPECT_EQ(m_list.CreateTableSql(), "CREATE TEMP TABLE historical( code TEXT(16), name TEXT(64), field TEXT(32), "
                                       "market TEXT(32), selected BIT DEFAULT FALSE);");
    ASSERT_TRUE(m_list.m_pDB->ZBDBExecute("INSERT INTO historical (code, name) VALUES ('7203', 'トヨタ')"));
    ASSERT_TRUE(m_list.DoQuery(""));
    EXPECT_EQ(m_list.m_iRowCount, 1);
    // A second connection to the same database file shows that the work table was not created in
    // the main database.
    CDaoDatabase other;
    other.Open(m_core->m_strMdbPath);
    EXPECT_FALSE(other.TableExists("historical"));
}

TEST_F(ResultListModelTest, DroppingTheWorkTableNeverDropsAMainDatabaseTable)
{
    {
        CDaoDatabase db;
        db.Open(m_core->m_strMdbPath);
        ASSERT_TRUE(db.TableExists("code"));
    }
    {
        // The list lives in its own block so that its destructor has run, with whatever it does to
        // the work table, before the main database is opened again and checked.
        CResultListModel list;
        const auto f = HistoricalFields();
        ASSERT_TRUE(list.Init(4, f.data(), "code", 1));
        ASSERT_TRUE(list.DoQuery(""));
        EXPECT_EQ(list.m_iRowCount, 0);
    }
    CDaoDatabase db;
    db.Open(m_core->m_strMdbPath);
    EXPECT_TRUE(db.TableExists("code"));
}

TEST_F(ResultListModelTest, InitRefusesUnknownKindsAndNamesThatAreNotIdentifiers)
{
    // An unknown kind has to fail before any column is set up, so the column count stays 0 and the
    // user gets a message.
    const auto f = ScreeningFields();
    EXPECT_FALSE(m_list.Init(5, f.data(), "scr_result", 7));
    EXPECT_EQ(m_list.GetColumnCount(), 0);
    ASSERT_FALSE(m_ui.Messages().empty());
    EXPECT_NE(m_ui.Messages().back().find("ValName が見つかりませんでした。"), std::string::npos);

    // Table and field names become part of the SQL text and cannot be bound as parameters, so Init
    // takes identifiers only. Each refusal uses a new list, so an earlier failure cannot cause a
    // later one.
    CResultListModel list;
    EXPECT_FALSE(list.Init(5, f.data(), "x; DROP TABLE code", 1));
    auto bad = f;
    bad[1].strField = "name) --";
    CResultListModel list2;
    EXPECT_FALSE(list2.Init(5, bad.data(), "scr_result", 1));
}

TEST_F(ResultListModelTest, StoredOrdersOfTheRightLengthAndFormReplaceTheOwnersOrder)
{
    const auto f = HistoricalFields();
    // Two descriptions make the right length six digits. For example, 101100 splits into 101 and
    // 100, which gives the order 1, 0, while 100100 names column 0 twice.
    const std::vector<SInfoFields> two(f.begin(), f.begin() + 2);
    struct Case {
        const char* stored;
        std::vector<int> shown;
    } cases[] = {
        {"100001", {0}},        // description 1 hidden
        {"101100", {1, 0}},     // swapped
        {"000101", {1}},        // the first hidden (the model itself pins nothing)
        {"10000", {0, 1}},      // wrong length: ignored
        {"100100", {0, 1}},     // not a permutation: ignored in full
        {"1x0101", {0, 1}},     // not digits
    };
    // The stored order is applied during Init, so every case writes the profile first and then
    // builds a new list. Kind 2 reads the key Search2, and Init succeeds even when the stored text
    // is ignored.
    for (const Case& c : cases) {
        CProfileStore().WriteString("Config", "Search2", c.stored);
        CResultListModel list;
        ASSERT_TRUE(list.Init(2, two.data(), "ord", 2));
        EXPECT_EQ(list.m_FiledPos, c.shown) << c.stored;
    }
}

TEST_F(ResultListModelTest, SavedOrderIsWrittenPerKindAndReadBack)
{
    InitScreening(3);
    m_list.m_pSInfoFields[0].iColumnPos = 0;
    m_list.m_pSInfoFields[1].iColumnPos = 2;
    m_list.m_pSInfoFields[2].iColumnPos = 1;
    m_list.m_pSInfoFields[4].bVisible = false;
    ASSERT_TRUE(m_list.SaveColumnOrder());
    // The groups are 100, 102, 101, 103 and 004: the hidden last field keeps its position 4 with a
    // leading 0. m_FiledPos lists shown fields only, so field 4 is missing there.
    EXPECT_EQ(CProfileStore().GetString("Config", "Search3", ""), "100102101103004");
    EXPECT_EQ(m_list.m_FiledPos, (std::vector<int>{0, 2, 1, 3}));
}

TEST_F(ResultListModelTest, CellTexts)
{
    InitScreening();
    // Three billion does not fit in 32 bits, although the column is declared LONG, so the text
    // proves that the value is kept whole.
    AddRow("1000", "A", 1234.5, 3000000000LL, 3e9);
    std::string longName;
    // In CP932 these 200 characters take 400 bytes, well past the limit; 255 is odd, so the cut
    // must also not split a character.
    for (int i = 0; i < 200; ++i)
        longName += "あ";
    AddRow("1001", longName, -0.25, nullptr, 0.5);
    ASSERT_TRUE(m_list.DoQuery(""));
    ASSERT_EQ(m_list.m_iRowCount, 2);
    EXPECT_EQ(m_list.GetCellText(0, 2), "+1,234.50");
    EXPECT_EQ(m_list.GetCellText(0, 3), "3,000,000,000");
    EXPECT_EQ(m_list.GetCellText(0, 4), "3,000,000,000");
    EXPECT_EQ(m_list.GetCellText(1, 2), "-0.25");
    EXPECT_EQ(m_list.GetCellText(1, 3), "N/A");
    EXPECT_EQ(m_list.GetCellText(1, 4), "0.5");
    // 255 bytes of CP932 hold 127 double-byte characters.
    std::string cut;
    for (int i = 0; i < 127; ++i)
        cut += "あ";
    EXPECT_EQ(m_list.GetCellText(1, 1), cut);

    // The selection column holds a BIT, which has no text of its own.
    EXPECT_EQ(m_list.FormatCell(0, CJetValue(0).SetType(JetType::Boolean)), "unkown");
    // Dates are day counts, and day 45000 is 15 March 2023.
    EXPECT_EQ(m_list.FormatCell(0, CJetValue::Date(45000.0)), "2023/03/15");
    m_list.m_pSInfoFields[4].strFormat = "%.8g";
    // With %.8g the large value prints in exponent form and gets no separators, while -12345678
    // still fits in eight digits and is grouped.
    EXPECT_EQ(m_list.FormatCell(4, CJetValue(1.5e12)), "1.5e+12");
    EXPECT_EQ(m_list.FormatCell(4, CJetValue(-12345678.0)), "-12,345,678");
    m_list.m_pSInfoFields[4].strFormat = "%.1f%%";
    // 12345.25 is an exact tie in binary, so one decimal rounds to the even digit, 12345.2; the
    // grouping leaves the decimals and the percent sign alone.
    EXPECT_EQ(m_list.FormatCell(4, CJetValue(12345.25)), "12,345.2%");
}

TEST_F(ResultListModelTest, SignColoursOfDoubleAndLongColumns)
{
    InitScreening();
    AddRow("1000", "A", -1234.0, -1234, 5.0);
    AddRow("1001", "B", 0.0, 0, -5.0);
    AddRow("1002", "C", 2.0, 7, -5.0);
    ASSERT_TRUE(m_list.DoQuery(""));
    const auto& c = m_list.m_colours;
    EXPECT_EQ(m_list.GetCellColour(0, 2), c.m_colTextN);
    EXPECT_EQ(m_list.GetCellColour(0, 3), c.m_colTextN);
    EXPECT_EQ(m_list.GetCellColour(1, 2), c.m_colTextD);
    EXPECT_EQ(m_list.GetCellColour(1, 3), c.m_colTextD);
    EXPECT_EQ(m_list.GetCellColour(2, 3), c.m_colTextP);
    // The value here is -5, so only the missing flag keeps it from the negative colour.
    EXPECT_EQ(m_list.GetCellColour(1, 4), c.m_colTextD); // no sign flag
    EXPECT_EQ(m_list.GetRowBackground(0), c.m_colBk0);
    EXPECT_EQ(m_list.GetRowBackground(1), c.m_colBk1);
}

TEST_F(ResultListModelTest, SortingAlternatesPerColumnAndTheCodeColumnStartsDescending)
{
    InitScreening();
    AddRow("1002", "B", 1.0, 10, 1.0);
    AddRow("1000", "A", 3.0, 30, 1.0);
    AddRow("1001", "C", 2.0, 20, 1.0);
    ASSERT_TRUE(m_list.DoQuery(""));
    // The rows went in as 1002, 1000, 1001, so this order comes from the query and not from the
    // insertion.
    EXPECT_EQ(Codes(), (CodeList{"1000", "1001", "1002"}));

    ASSERT_TRUE(m_list.ColumnSort(0)); // after a query the code column sorts descending first
    EXPECT_EQ(Codes(), (CodeList{"1002", "1001", "1000"}));
    // Ascending ratios 1, 2, 3 belong to 1002, 1001, 1000, the order already shown; the next call,
    // which reverses it, proves that the column was sorted.
    ASSERT_TRUE(m_list.ColumnSort(2));
    EXPECT_EQ(Codes(), (CodeList{"1002", "1001", "1000"}));
    ASSERT_TRUE(m_list.ColumnSort(2));
    EXPECT_EQ(Codes(), (CodeList{"1000", "1001", "1002"}));
    ASSERT_TRUE(m_list.ColumnSort(1)); // a column of its own starts ascending again
    EXPECT_EQ(Codes(), (CodeList{"1000", "1002", "1001"}));
    // The code column starts descending only straight after a query. Coming from another column it
    // starts ascending like the rest.
    ASSERT_TRUE(m_list.ColumnSort(0));
    EXPECT_EQ(Codes(), (CodeList{"1000", "1001", "1002"}));
}

TEST_F(ResultListModelTest, SortsAreStableAndKeepTheSelectionWithItsRows)
{
    InitScreening();
    for (int i = 0; i < 6; ++i)
        AddRow(std::to_string(1000 + i), "N", 1.0, i % 2, 1.0);
    ASSERT_TRUE(m_list.DoQuery(""));
    // Rows 1 and 4 are the codes 1001 and 1004. Sorted by volume, 1004 moves to row 2 and 1001 to
    // row 3, and the selection has to follow the records, not the row numbers.
    m_list.SetSelected(1, true);
    m_list.SetSelected(4, true);
    ASSERT_TRUE(m_list.ColumnSort(3)); // by volume 0/1, equal values in their earlier order
    EXPECT_EQ(Codes(), (CodeList{"1000", "1002", "1004", "1001", "1003", "1005"}));
    std::vector<bool> selected;
    for (int r = 0; r < 6; ++r)
        selected.push_back(m_list.IsSelected(r));
    EXPECT_EQ(selected, (std::vector<bool>{false, false, true, true, false, false}));
}

TEST_F(ResultListModelTest, SortBeforeAnyQueryIsReported)
{
    // Init alone creates the table but loads no rows, so a sort has nothing to work on and must
    // fail with a message.
    InitScreening();
    EXPECT_FALSE(m_list.ColumnSort(0));
    EXPECT_FALSE(m_ui.Messages().empty());
}

TEST_F(ResultListModelTest, ConditionsTakeBoundParameters)
{
    InitScreening();
    AddRow("1000", "A", 1.0, 10, 1.0);
    AddRow("1001", "B", 5.0, 20, 1.0);
    ASSERT_TRUE(m_list.DoQuery(" WHERE ratio > ?", {2.0}));
    EXPECT_EQ(Codes(), (CodeList{"1001"}));
    // As a bound value the whole text is compared with the name and matches no row; pasted into
    // the SQL, its OR part would match every row.
    ASSERT_TRUE(m_list.DoQuery(" WHERE name = ?", {std::string("x' OR '1'='1")}));
    EXPECT_EQ(m_list.m_iRowCount, 0);
}

TEST_F(ResultListModelTest, ExportsMatchGoldenFiles)
{
    InitScreening();
    // The rows bring quotes, markup characters, an empty name and a NULL close, the values for
    // which a CSV or HTML writer needs rules of its own.
    AddRow("1000", "トヨタ\"自\"", 1234.5, 1234567, 2345.0);
    AddRow("1001", "<b>&", -0.25, -10, nullptr);
    AddRow("1002", "", 0.0, 0, 0.5);
    ASSERT_TRUE(m_list.DoQuery(""));
    std::string status;
    const auto setStatus = [&](const std::string& s) { status = s; };
    ASSERT_TRUE(m_list.ExportCsv(m_dir.File("r.csv"), setStatus));
    EXPECT_EQ(ReadFile(m_dir.File("r.csv")), Golden("result.csv"));
    EXPECT_EQ(status, m_dir.File("r.csv") + "へ3件出力しました");
    ASSERT_TRUE(m_list.ExportHtm(m_dir.File("r.html"), setStatus));
    EXPECT_EQ(ReadFile(m_dir.File("r.html")), Golden("result.html"));
    EXPECT_TRUE(CListExport::IsHtmlPath("result.HTML"));
    // A missing folder makes the export return false.
    EXPECT_FALSE(m_list.ExportCsv(m_dir.File("no/such/folder/r.csv"), setStatus));
}

TEST_F(ResultListModelTest, CopyToDownDataFillsQuoteRowsInListOrder)
{
    InitScreening(5);
    AddRow("1000", "A", 1.5, 5000000000LL, 100.0);
    AddRow("1001", "B", 2.5, 7, 200.0);
    AddRow("1000", "A", 1.5, 8, 100.0);
    std::vector<CDownData> rows(CResultListModel::kMaxEntries);
    EXPECT_FALSE(m_list.CopyToDownData(rows.data(), "2024/01/05")); // no query yet
    ASSERT_TRUE(m_list.DoQuery(""));
    // The first sort after a query puts the codes in descending order, so 1001 comes before both
    // 1000 rows.
    ASSERT_TRUE(m_list.ColumnSort(0));
    ASSERT_TRUE(m_list.CopyToDownData(rows.data(), "2024/01/05"));
    EXPECT_EQ(rows[0].m_code, "1001");
    EXPECT_EQ(rows[1].m_code, "1000"); // kind 5 takes each code once
    EXPECT_FALSE(rows[2].m_bStatus);
    // Of the two 1000 rows the first one inserted is kept, not the one with volume 8, and its
    // volume needs more than 32 bits.
    EXPECT_EQ(rows[1].m_sell, 5000000000LL);
    EXPECT_DOUBLE_EQ(rows[1].m_ratio, 1.5);
    EXPECT_DOUBLE_EQ(rows[1].m_valend, 100.0);
    EXPECT_EQ(rows[1].m_name, "A");
    EXPECT_EQ(rows[1].m_strDateTime, "2024/01/05");
}

TEST_F(ResultListModelTest, CopyToDownDataStopsAtFiveThousandAndTellsHowManyWereDropped)
{
    InitScreening(1);
    // The recursive query counts from 0 to 5999, giving the codes 10000 to 15999 without thousands
    // of separate inserts.
    ASSERT_TRUE(m_list.m_pDB->ZBDBExecute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 5999) "
                                          "INSERT INTO scr_result (code, sell) SELECT 10000 + i, i FROM n"));
    ASSERT_TRUE(m_list.DoQuery(""));
    ASSERT_EQ(m_list.m_iRowCount, 6000);
    // The buffer is exactly as long as the copy's limit, so row 4999, code 10000 + 4999, is the
    // last one that may be written.
    std::vector<CDownData> rows(CResultListModel::kMaxEntries);
    // Earlier messages are removed so that the count below covers the copy alone. Cutting the list
    // short still returns true, and the single message names the 6000 - 5000 = 1000 rows left out.
    m_ui.Clear();
    ASSERT_TRUE(m_list.CopyToDownData(rows.data(), ""));
    EXPECT_EQ(rows[4999].m_code, "14999");
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_NE(m_ui.Messages()[0].find("1000件"), std::string::npos);
}
