// The recordset list without its window: columns from a table definition and the stored order,
// cell texts, sorting (descending first, Memo refused) and the copy through the field map.
#include "board/lists/ListsFixture.h"
#include "board/lists/model/RecordsetListModel.h"
#include "db/DownData.h"
#include "platform/ProfileStore.h"
#include "platform/jet/DaoDatabase.h"

#include <vector>

namespace {

// Gives each test a four-row table in the main database and a CInfoDao that describes it. m_list
// is built on the address of m_info, so m_info is declared first and destroyed last; tests change
// m_info between calls to steer the list. The rows are loaded when a test calls MakeList_Dao.
class RecordsetListModelTest : public ListsFixture {
protected:
    RecordsetListModelTest() : m_info(4), m_list(&m_info)
    {
        CDaoDatabase db;
        db.Open(m_core->m_strMdbPath);
        db.Execute("CREATE TABLE memolist (code VARCHAR(16), price DOUBLE, cnt INT, note LONGTEXT)");
        // The code 1000 appears twice for the copy that takes a code once; the negative price, the
        // NULL and the zero provide the cases for the sign colours and the N/A text.
        db.Execute("INSERT INTO memolist VALUES ('1000', 1234.5, 5, 'a'), ('1001', -0.5, -3, 'b'), "
                   "('1002', 3.0, NULL, 'c'), ('1000', 7.0, 0, 'd')");
        const char* captions[] = {"ｺｰﾄﾞ", "価格", "件数", "メモ"};
        for (int i = 0; i < 4; ++i)
            m_info.SetColumnInfo(i, captions[i], 1, "", i == 1 || i == 2, 1, i, "");
        m_info.m_nKind = 101;
        m_info.m_strDbPath = m_core->m_strMdbPath;
        m_info.m_strDefName = "memolist";
        m_info.m_strSQL = "memolist";
        m_info.m_strSort = "code";
    }

    std::vector<std::string> Column(int c)
    {
        std::vector<std::string> texts;
        for (int r = 0; r < m_list.m_nCount; ++r)
            texts.push_back(m_list.GetCellText(r, c));
        return texts;
    }

    CInfoDao m_info;
    CRecordsetListModel m_list;
};

using Texts = std::vector<std::string>;

} // namespace

TEST_F(RecordsetListModelTest, ShowsTheRecordsWithDefaultNumberTexts)
{
    ASSERT_TRUE(m_list.MakeList_Dao());
    ASSERT_EQ(m_list.m_nCount, 4);
    EXPECT_EQ(m_info.m_strFieldName[1], "price");
    EXPECT_EQ(m_info.m_nFieldType[3], JetType::Memo);
    // Sorted by code, both 1000 rows come first with 1234.5 and 7, then 1001 and 1002.
    EXPECT_EQ(Column(1), (Texts{"1,234.5", "7", "-0.5", "3"}));
    EXPECT_EQ(Column(2), (Texts{"5", "0", "-3", "N/A"}));
    EXPECT_EQ(m_list.GetCellColour(2, 1), m_list.m_colours.m_colTextN);
    EXPECT_EQ(m_list.GetCellColour(0, 2), m_list.m_colours.m_colTextP);
    EXPECT_EQ(m_list.GetCellColour(1, 2), m_list.m_colours.m_colTextD);
    // The format counts from the next GetCellText on, without a reload: 1234.5 prints as +1234.50
    // and then gets its thousands separator.
    m_info.m_strFormat[1] = "%+.2f";
    EXPECT_EQ(m_list.GetCellText(0, 1), "+1,234.50");
}

TEST_F(RecordsetListModelTest, FirstClickSortsDescendingAndMemoColumnsAreRefused)
{
    ASSERT_TRUE(m_list.MakeList_Dao());
    EXPECT_EQ(m_list.OnColumnclick(1), CRecordsetListModel::SortResult::Sorted);
    EXPECT_EQ(Column(1), (Texts{"1,234.5", "7", "3", "-0.5"}));
    EXPECT_EQ(m_list.OnColumnclick(1), CRecordsetListModel::SortResult::Sorted);
    EXPECT_EQ(Column(1), (Texts{"-0.5", "3", "7", "1,234.5"}));
    // The refusal must leave the rows as the last sort put them, hence the repeated check of
    // column 1.
    EXPECT_EQ(m_list.OnColumnclick(3), CRecordsetListModel::SortResult::Memo);
    EXPECT_EQ(m_ui.Messages().back(), "memoでの並び替えは出来ません");
    EXPECT_EQ(Column(1), (Texts{"-0.5", "3", "7", "1,234.5"}));
}

TEST_F(RecordsetListModelTest, StoredOrderGroupsShowHideAndReorder)
{
    // A stored order has three digits per column, a visible flag and a two-digit column number:
    // 103 is column 3 shown, 000 is column 0 hidden. Hidden columns drop out of GetColumnCount.
    struct Case {
        const char* stored;
        Texts headings;
    } cases[] = {
        {"100101102103", {"ｺｰﾄﾞ", "価格", "件数", "メモ"}},
        {"000101102103", {"価格", "件数", "メモ"}},
        {"103102101100", {"メモ", "件数", "価格", "ｺｰﾄﾞ"}},
        {"10010", {"メモ", "件数", "価格", "ｺｰﾄﾞ"}}, // wrong length: the order stays as it was
    };
    // One list runs through the cases, so their order matters: the short last string has to leave
    // the reversed order of the case before it, and ReadColumnOrder still returns true.
    for (const Case& c : cases) {
        CProfileStore().WriteString("Config", "SearchU1", c.stored);
        ASSERT_TRUE(m_list.ReadColumnOrder());
        Texts headings;
        for (int i = 0; i < m_list.GetColumnCount(); ++i)
            headings.push_back(m_list.GetHeading(i));
        EXPECT_EQ(headings, c.headings) << c.stored;
    }
    EXPECT_EQ(m_list.FindColumnByTitle("ｺｰﾄﾞ"), 3);
    m_info.m_nPosition = {0, 1, 2, 3};
    m_info.m_bVisible = {1, 0, 1, 1};
    ASSERT_TRUE(m_list.SaveColumnOrder());
    EXPECT_EQ(CProfileStore().GetString("Config", "SearchU1", ""), "100001102103");
}

TEST_F(RecordsetListModelTest, CopyToDownDataThroughTheFieldMap)
{
    m_info.m_nKind = 5;
    // Each map slot holds the index of the list column that feeds that quote field, and has to be
    // set before the copy.
    m_list.m_nFieldMap[CRecordsetListModel::MAP_CODE] = 0;
    m_list.m_nFieldMap[CRecordsetListModel::MAP_CLOSE] = 1;
    m_list.m_nFieldMap[CRecordsetListModel::MAP_VOLUME] = 2;
    ASSERT_TRUE(m_list.MakeList_Dao());
    // The copy gets a bare pointer without a length, so the caller must supply enough rows.
    std::vector<CDownData> rows(5000);
    ASSERT_TRUE(m_list.CopyToDownData(rows.data(), "2024/02/01"));
    EXPECT_EQ(rows[0].m_code, "1000");
    EXPECT_EQ(rows[1].m_code, "1001"); // the second row of 1000 is skipped for kind 5
    EXPECT_EQ(rows[2].m_code, "1002");
    // Four records less one repeated code fill rows 0 to 2, and a false status marks the first
    // unused row.
    EXPECT_FALSE(rows[3].m_bStatus);
    EXPECT_EQ(rows[1].m_sell, -3);
    EXPECT_DOUBLE_EQ(rows[0].m_valend, 1234.5);
    EXPECT_EQ(rows[2].m_strDateTime, "2024/02/01");
}
