// Recordset classes over the main database, quote rows, the board table, groups, the
// fundamentals reader and the deletion of the databases.
#include "MainDbFixture.h"

#include "db/DaoCode.h"
#include "db/DaoCollectListFromBord.h"
#include "db/DaoDrawData.h"
#include "db/DaoRegist.h"
#include "db/DaoRegist2.h"
#include "db/DownData.h"
#include "db/InfoData.h"
#include "db/hist/HistDB.h"
#include "web/ExtraDataBuf.h"

#include <filesystem>
#include <fstream>

namespace {

// Starts the application before every test body, so m_app and Db() can be used from the first
// line. The tests mostly put rows in with plain SQL or a small cell buffer, run a recordset class
// or an application method over them, and compare fields, labels, messages or a second SQL query.
// Later steps in a test often depend on rows and object state left by earlier ones, so the order
// inside a test body matters.
class MainDbRows : public MainDbFixture {
protected:
    void SetUp() override { Start(); }
    // Inserts n consecutive codes in one transaction. Rows with an odd offset get sss 1.5 and
    // those with an even offset get Null: with from = 1000, code 1001 has 1.5 and 1002 has Null.
    // The fundamentals test relies on this alternation.
    void AddCodes(int n, int from = 1000)
    {
        CJetTransaction tr(Db());
        CJetStatement st = Db().Prepare("INSERT INTO code (code, name, sss) VALUES (?, ?, ?)");
        for (int i = 0; i < n; ++i) {
            st.Bind(1, std::to_string(from + i));
            st.Bind(2, "名" + std::to_string(i));
            // One statement serves all rows, so parameter 3 is bound in both branches and no value
            // can carry over from the row before.
            if (i % 2)
                st.Bind(3, 1.5);
            else
                st.BindNull(3);
            st.Execute();
        }
        tr.Commit();
    }
};

} // namespace

TEST_F(MainDbRows, Regist2IndexOperationsLeaveTheRecordsetReusable)
{
    // Group 2 has gaps in its order (0, 3, 7) so that renumbering has something to close; D sits
    // in group 3 to show that other groups keep their index.
    Db().Execute("INSERT INTO regist (code, notice, \"index\") VALUES ('A', 2, 0), ('B', 2, 3), ('C', 2, 7), "
                 "('D', 3, 5)");
    CDaoRegist2 rs(&Db());
    // A group without rows gives -1, so that maximum plus one is 0, the first position.
    EXPECT_EQ(rs.GetMaxIndex(1), -1);
    EXPECT_EQ(rs.GetMaxIndex(2), 7);
    EXPECT_TRUE(rs.RenumberIndex(2));
    // Renumbering a group that has no rows counts as success.
    EXPECT_TRUE(rs.RenumberIndex(9));
    // The inner query sorts first, so the concatenated text shows the order as well as the
    // numbers: 0, 3, 7 became 0, 1, 2.
    EXPECT_EQ(Db().QueryValue("SELECT group_concat(code || \"index\", ' ') FROM (SELECT * FROM regist WHERE notice = 2 "
                              "ORDER BY \"index\")").AsString(),
              "A0 B1 C2");
    // The index methods must leave no filter, sort or parameter behind, because the same object is
    // opened below with a filter of its own.
    EXPECT_TRUE(rs.m_strFilter.empty());
    EXPECT_TRUE(rs.m_strSort.empty());
    EXPECT_EQ(rs.m_noticeParam, -1);
    rs.m_strFilter = " code = codeParam and notice = noticeParam";
    rs.m_codeParam = "D";
    rs.m_noticeParam = 3;
    rs.Open();
    EXPECT_EQ(rs.m_index, 5);
}

TEST_F(MainDbRows, JoinedRegistrationsCarryTheirStockColumns)
{
    Db().Execute("INSERT INTO code (code, name, roe, pbr, sell) VALUES ('1301', '極洋', 12.5, 0.8, 3000000000)");
    Db().Execute("INSERT INTO regist (code, notice, \"index\") VALUES ('1301', 4, 0)");
    CDaoRegist rs(&Db());
    // The join condition is part of the filter, so a caller that replaces the filter has to repeat
    // it to pair each registration with its own stock row.
    rs.m_strFilter = "[code].[code] = [regist].[code] AND notice = 4";
    rs.m_strSort = "[regist].[index]";
    rs.Open();
    ASSERT_EQ(rs.GetRecordCount(), 1);
    EXPECT_EQ(rs.m_code, "1301");
    EXPECT_EQ(rs.m_code2, "1301");
    EXPECT_EQ(rs.m_roe, 12.5);
    EXPECT_EQ(rs.m_pbr, 0.8);
    // 3000000000 is above 2147483647, so this fails if the value passes through a signed 32-bit
    // integer anywhere on the way.
    EXPECT_EQ(rs.m_sell, 3000000000LL);
    // The insert gives no date, so this is the default: day 32874 is 1 January 1990.
    EXPECT_EQ(rs.m_date0.GetDate(), 32874.0);
}

TEST_F(MainDbRows, DrawingsKeepLongTextsAndQueryNameDefaults)
{
    CDaoDrawData rs(&Db());
    rs.m_strFilter = "symbol = SymbolParam and daymode = DayModeParam and type = TypeParam";
    rs.m_SymbolParam = "1301";
    // Only the symbol parameter is set. The row added below has daymode 0 and type 1, so Requery
    // finds it only if the other two parameters default to those values.
    rs.Open();
    EXPECT_TRUE(rs.IsEOF());
    rs.AddNew();
    rs.m_symbol = "1301";
    rs.m_daymode = 0;
    rs.m_type = 1;
    rs.m_data = std::string(5000, 'L');
    rs.Update();
    rs.Requery();
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.m_data.size(), 5000u);

    CDaoCollectListFromBord list(&Db());
    EXPECT_EQ(list.GetDefaultSQL(), "[CollectList_FromBord]");
    list.m_strQueryName = "CollectList_FromAll";
    EXPECT_EQ(list.GetDefaultSQL(), "[CollectList_FromAll]");
}

TEST_F(MainDbRows, QuoteRowsRoundTripThroughBufferAndStockTable)
{
    CErrorReporter reporter;
    CExtraDataBuf buf('J', &reporter);
    const char* cells[] = {"1301", "2020/03/05 15:00", "東証1部", "極洋", "水産", "3050", "3000", "3100", "2990",
                           "3000000000", "50", "1.67"};
    // Fills columns 0 to 11 of row 0; SetData takes the column first, then the row.
    for (uint32_t c = 0; c < 12; ++c)
        buf.SetData(c, 0, cells[c]);
    CDownData row;
    row.SetFromBufRow(buf, 0);
    EXPECT_TRUE(row.m_bStatus);
    EXPECT_EQ(row.m_strDateTime, "2020/03/05 15:00");
    EXPECT_EQ(row.m_date, CDateTime(2020, 3, 5, 15, 0));
    EXPECT_EQ(row.m_sell, 3000000000LL);
    // Writing back is not an exact mirror of reading: the date cell loses its time of day, and
    // prices come out with six decimals, so "3050" returns as "3050.000000".
    row.PutToBufRow(buf, 1);
    EXPECT_EQ(buf.GetData(1, 1), "2020/03/05");
    EXPECT_EQ(buf.GetData(9, 1), "3000000000");
    EXPECT_EQ(buf.GetData(5, 1), "3050.000000");
    EXPECT_EQ(buf.GetData(22, 1), "1");

    Db().Execute("INSERT INTO code (code, name, valend, sell) VALUES (?, ?, ?, ?)",
                 {row.m_code, row.m_name, row.m_valend, static_cast<long long>(row.m_sell)});
    CDaoCode code(&Db());
    code.m_strFilter = "code = codeParam";
    code.m_codeParam = "1301";
    code.Open();
    CDownData fromCode;
    fromCode.m_strDateTime = "kept";
    // Neither Clear nor SetFromCode touches m_strDateTime, so the text set before them must
    // survive both.
    fromCode.Clear();
    fromCode.SetFromCode(code);
    EXPECT_EQ(fromCode.m_sell, 3000000000LL);
    EXPECT_EQ(fromCode.m_name, "極洋");
    EXPECT_EQ(fromCode.m_strDateTime, "kept");
    CDownData byName;
    byName.SetFromRecordset(code);
    EXPECT_EQ(byName.m_sell, 3000000000LL);
    EXPECT_EQ(byName.m_valend, 3050.0);

    // An unreadable date keeps its text but gives an invalid m_date. Writing such a row must still
    // work, and the price cell that was never filled comes out as zero.
    buf.SetData(1, 2, "not a date");
    CDownData bad;
    bad.SetFromBufRow(buf, 2);
    EXPECT_FALSE(bad.m_date.IsValid());
    EXPECT_EQ(bad.m_strDateTime, "not a date");
    bad.PutToBufRow(buf, 3);
    EXPECT_EQ(buf.GetData(5, 3), "0.000000");
}

TEST_F(MainDbRows, BoardTableKeepsKnownCodesOnceAndStopsAtTheFirstEmptyRow)
{
    AddCodes(3);
    // ListupDaoBord gets a bare pointer and no length, so the array has to be as large as the
    // range the method may scan.
    std::vector<CDownData> board(5000);
    const char* codes[] = {"1000", "1001", "1000", "9999", "1002"};
    for (int i = 0; i < 5; ++i) {
        board[i].m_code = codes[i];
        board[i].m_bStatus = true;
    }
    board[4].m_bStatus = false; // ends the filled part: 1002 is not looked at
    // 1000 and 1001 are stored, the second 1000 is a duplicate and 9999 is not in the code table,
    // which leaves 2.
    EXPECT_EQ(m_app->ListupDaoBord(board.data()), 2);
    EXPECT_EQ(Db().QueryValue("SELECT group_concat(code) FROM (SELECT code FROM bord ORDER BY code)").AsString(),
              "1000,1001");
    // With the first row empty nothing is listed, and the rows stored by the previous call must be
    // gone too.
    board[0].m_bStatus = false;
    EXPECT_EQ(m_app->ListupDaoBord(board.data()), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM bord"), 0);
}

TEST_F(MainDbRows, GroupLabelsByCount)
{
    AddCodes(1000);
    Db().Execute("UPDATE \"group\" SET \"group\" = 'G' || notice WHERE notice < 6");
    Db().Execute("INSERT INTO \"group\" (notice) VALUES (25)"); // no slot: skipped
    const int counts[] = {9, 10, 99, 100, 999, 1000};
    {
        CJetTransaction tr(Db());
        CJetStatement st = Db().Prepare("INSERT INTO regist (code, notice) VALUES (?, ?)");
        for (int g = 0; g < 6; ++g) {
            for (int i = 0; i < counts[g]; ++i) {
                // Group g takes the first counts[g] codes, so the largest group uses exactly the
                // 1000 codes added above.
                st.Bind(1, std::to_string(1000 + i));
                st.Bind(2, g);
                st.Execute();
            }
        }
        // This code has no row in the code table, so group 7 must still count 0 even though it has
        // a registration.
        st.Bind(1, "unknown");
        st.Bind(2, 7);
        st.Execute();
        tr.Commit();
    }
    ASSERT_TRUE(m_app->GetGroupInfo());
    // Counts are padded to four places, and the sizes sit on both sides of each change in digits.
    // An empty group uses a shorter form, "[ 0件]", without that padding.
    const char* labels[] = {"G0\t[   9件] ", "G1\t[  10件] ", "G2\t[  99件] ", "G3\t[ 100件] ", "G4\t[ 999件] ",
                            "G5\t[1000件] "};
    for (int g = 0; g < 6; ++g)
        EXPECT_EQ(m_app->m_strGroupLabel[g], labels[g]);
    EXPECT_EQ(m_app->m_strGroupName[7], "(名称未登録)");
    EXPECT_EQ(m_app->m_strGroupLabel[7], "(名称未登録)\t[ 0件] ");
    EXPECT_EQ(m_app->m_nGroupCount[5], 1000);
}

TEST_F(MainDbRows, FundamentalsReaderLimitsAndRefuses)
{
    // Gives codes 1000 to 11000, one more than the reader accepts.
    AddCodes(10001);
    CInfoData info(&m_app->m_errReporter);
    ASSERT_TRUE(info.ReadAdo("code.code = \"1001\""));
    ASSERT_EQ(info.m_rows.size(), 1u);
    EXPECT_EQ(info.m_rows[0].m_sss, 1.5);
    // Codes are text, so Val is needed for a numeric range; compared as text, "10000" would sort
    // before "1004".
    ASSERT_TRUE(info.ReadAdo("Val(code) >= 1000 AND Val(code) < 1004"));
    ASSERT_EQ(info.m_rows.size(), 4u);
    EXPECT_EQ(info.m_rows[2].m_sss, CDownData2::kMissingValue); // Null after a row with a value
    // AddCodes never sets per, and it reads as 0 here, whereas a Null sss becomes kMissingValue.
    EXPECT_EQ(info.m_rows[2].m_per, 0.0);
    ASSERT_TRUE(info.ReadAdo("code = \"none\""));
    EXPECT_TRUE(info.m_rows.empty());
    // The limit is inclusive: 1000 to 10999 is exactly 10000 rows and passes. Adding 11000 makes
    // 10001, which returns false, empties m_rows and shows the message.
    ASSERT_TRUE(info.ReadAdo("Val(code) < 11000"));
    EXPECT_EQ(info.m_rows.size(), 10000u);
    EXPECT_FALSE(info.ReadAdo("Val(code) <= 11000"));
    EXPECT_TRUE(info.m_rows.empty());
    EXPECT_EQ(m_ui.Messages().back(), "抽出件数(10001)が10000件を超えました。(2)");

    const size_t reports = m_app->m_errReporter.m_arrReport.size();
    // A filter has to be one plain condition on known columns. A second statement, a subquery,
    // brackets that close the surrounding pair, a UNION, an ATTACH and an unknown column each
    // return false and add one report, and the code table keeps all its rows.
    for (const char* bad : {"1=1; DELETE FROM code", "code IN (SELECT code FROM regist)", "1=1) OR (1=1",
                            "code = \"1\" UNION SELECT * FROM regist", "ATTACH 'x' AS y", "nosuchcolumn = 1"}) {
        EXPECT_FALSE(info.ReadAdo(bad)) << bad;
    }
    EXPECT_EQ(m_app->m_errReporter.m_arrReport.size(), reports + 6);
    EXPECT_EQ(Count("SELECT count(*) FROM code"), 10001);
}

TEST_F(MainDbRows, DeletionNeverFollowsLinksNorLeavesTheProgramFolder)
{
    namespace fs = std::filesystem;
    const fs::path outside = fs::path(m_dir.Path()).parent_path().string() + "-outside";
    fs::create_directories(outside);
    std::ofstream(outside / "keep.txt") << "keep";
    fs::create_directories(m_dir.File("chart/1000"));
    std::ofstream(m_dir.File("chart/1000/a.png")) << "png";
    // The link sits inside a folder that gets deleted but points outside it. The link has to go
    // with chart while keep.txt behind it stays.
    fs::create_directory_symlink(outside, m_dir.File("chart/link"));
    fs::create_directories(m_app->m_strHistDir);
    std::ofstream(m_app->m_strHistDir + "/00.mdb") << "db";

    EXPECT_FALSE(m_app->DeleteFolder(outside.string()));
    // The answer is queued first because OnDbDell asks its question during the call.
    m_ui.QueueAnswer(IDYES);
    bool closed = false;
    m_app->m_fnCloseMainWindow = [&] { closed = true; };
    m_app->OnDbDell();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(fs::exists(m_dir.File("chart")));
    EXPECT_FALSE(fs::exists(m_app->m_strMdbPath));
    EXPECT_FALSE(fs::exists(m_app->m_strHistDir));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_EQ(m_ui.Messages().back(), "削除しました\n一旦終了します。Zembraxを再起動させてください。");
    // This folder is not under m_dir, so the test has to remove it itself.
    fs::remove_all(outside);

    // With a chart open nothing is touched; a No answer ends it too.
    Start();
    m_app->m_fnIsChartOpen = [] { return true; };
    m_app->OnDbDell();
    EXPECT_EQ(m_ui.Messages().back(), "チャートは閉じてください");
    // The hook is cleared so that the next call gets past the chart check and reaches the
    // question.
    m_app->m_fnIsChartOpen = nullptr;
    m_ui.QueueAnswer(IDNO);
    m_app->OnDbDell();
    EXPECT_EQ(m_ui.Messages().back(), "中止しました。");
    EXPECT_TRUE(fs::exists(m_app->m_strMdbPath));
    // The question's default answer (Enter) is いいえ.
    m_ui.Clear();
    // No answer is queued this time, so the question falls back to its default, and exactly two
    // messages appear: the question and the cancellation.
    m_app->OnDbDell();
    ASSERT_EQ(m_ui.Messages().size(), 2u);
    EXPECT_EQ(m_ui.Messages()[0], "データベースを削除しますか?");
    EXPECT_EQ(m_ui.Messages()[1], "中止しました。");
    EXPECT_TRUE(fs::exists(m_app->m_strMdbPath));
    fs::create_directories(m_dir.File("empty/"));
    // A path with a trailing separator and a folder with nothing in it are both accepted.
    EXPECT_TRUE(m_app->DeleteFolder(m_dir.File("empty/")));
}

TEST_F(MainDbRows, LatestDataDateComesFromTheSecondIndexHistory)
{
    EXPECT_EQ(m_app->GetLastAccessDay().GetDate(), 0.0); // no history object
    CHistDB hist;
    // The application holds a plain pointer to this local object, so it is set back to null at the
    // end, before hist goes out of scope.
    m_app->m_pHistDB = &hist;
    std::filesystem::create_directories(m_app->m_strHistDir); // start-up makes the folder first
    ASSERT_TRUE(hist.MakeHistDBJ());
    EXPECT_EQ(m_app->GetLastAccessDay().GetDate(), 0.0); // an empty history
    {
        // The inner block ends the life of this second connection before the application reads the
        // same file.
        CDaoDatabase file;
        file.Open(hist.GetHistDBPath(m_app->m_strIndexCode2));
        // The days are 3, 5 and 9 March 2020. The newest row belongs to NIKKEI_AVE and must be
        // ignored, so the expected result is 5 March, the later of the two TOPIX rows.
        file.Execute("INSERT INTO data (code, date, valend) VALUES ('TOPIX', ?, 1), ('TOPIX', ?, 2), ('NIKKEI_AVE', ?, 3)",
                     {CJetValue::Date(43893), CJetValue::Date(43895), CJetValue::Date(43899)});
    }
    EXPECT_EQ(m_app->GetLastAccessDay(), CDateTime(2020, 3, 5));
    hist.CloseDB();
    m_app->m_pHistDB = nullptr;
}
