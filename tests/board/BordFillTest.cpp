// Filling the board without windows: searches, groups, pasted lists, insertion, splits, and
// the board's bound of 5000 entries.
#include "board/BoardModelFixture.h"
#include "board/model/BordFill.h"
#include "platform/jet/DaoRecordset.h"

using zbtest::BoardModelTest;

namespace {

// Ends the last code with pszEnd too, so the text closes with a line end just as a copied list
// does.
std::string Lines(const std::vector<std::string>& codes, const char* pszEnd = "\r\n")
{
    std::string s;
    for (const auto& c : codes)
        s += c + pszEnd;
    return s;
}

class BordFillTest : public BoardModelTest {
protected:
    // Checks and pastes on one CBordFill, since PasteToBord takes no text and works on what
    // CheckPasteText accepted. A refused text gives false before the board is touched.
    bool Paste(const std::vector<std::string>& codes, bool bAppend)
    {
        CBordFill fill(m_doc);
        return fill.CheckPasteText(Lines(codes)) && fill.PasteToBord(bAppend, false);
    }
    // Same two steps as Paste, but the codes go in at nIndex instead of replacing or extending the
    // board.
    bool Insert(const std::vector<std::string>& codes, int nIndex)
    {
        CBordFill fill(m_doc);
        return fill.CheckPasteText(Lines(codes)) && fill.InsertToBord(nIndex, false);
    }
    // Builds the expected duplicate lines of the message box, one "code(name)" per line;
    // DuplicateList(4, 1) gives the line for 1004 alone.
    std::string DuplicateList(int first, int n)
    {
        std::string s;
        for (int i = first; i < first + n; ++i)
            s += std::to_string(1000 + i) + "(" + zbtest::FixtureStock(i).name + ")\n";
        return s;
    }
};

} // namespace

TEST_F(BordFillTest, AppendListsTenDuplicatesWithTheTotalOrAllOfExactlyTen)
{
    ASSERT_TRUE(Paste(Codes(0, 12), false));
    // Drops whatever the first paste reported, so the box counted below can only come from the
    // append.
    m_ui.Clear();
    ASSERT_TRUE(Paste(Codes(0, 14), true)); // 12 shown, 2 new
    EXPECT_EQ(BoardCodes(), Codes(0, 14));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "コード検索");
    // Of the 12 duplicates only 1000 to 1009 are listed, and the total names all 12, not the two
    // left out.
    EXPECT_EQ(Boxes()[0].text, DuplicateList(0, 10) + "他、計12件は既にボード上に表示されています。");
    EXPECT_EQ(m_doc.m_strBordTitle, "2件追加しました");

    m_ui.Clear();
    // Ten codes on the board and eleven pasted make exactly ten duplicates. The list is then
    // complete and its closing line carries no total.
    ShowCodes(Codes(0, 10));
    ASSERT_TRUE(Paste(Codes(0, 11), true));
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_EQ(m_ui.Messages()[0], DuplicateList(0, 10) + "は既にボード上に表示されています。");
    EXPECT_EQ(m_doc.m_NameCount, 11);
}

TEST_F(BordFillTest, PasteKeepsTheListsOrderAndGivesEntriesTheirStock)
{
    // Five codes leave three entries: 9999 is not among the fixture's stocks and the second 1001
    // repeats one already taken.
    ASSERT_TRUE(Paste({"1005", "1001", "9999", "1003", "1001"}, false));
    EXPECT_EQ(BoardCodes(), (std::vector<std::string>{"1005", "1001", "1003"}));
    const CDownData& e = m_doc.m_BordData[0];
    EXPECT_EQ(e.m_name, zbtest::FixtureStock(5).name);
    EXPECT_DOUBLE_EQ(e.m_valend, zbtest::FixtureStock(5).close);
    EXPECT_TRUE(e.m_bStatus);
    EXPECT_FALSE(e.m_bSelected);
    EXPECT_EQ(m_doc.m_strBordTitle, "3件追加しました");
    EXPECT_FALSE(m_doc.m_bGroupBord);
}

TEST_F(BordFillTest, PastedTextSplitsAtLineFeedsWithoutTrimming)
{
    CBordFill fill(m_doc);
    // The blank line yields no entry, and "1006 " keeps its trailing space, so it does not match
    // stock 1006.
    ASSERT_TRUE(fill.CheckPasteText("1002\r\n\r\n1004\r\n1006 \r\n"));
    // The second argument marks the paste as a move: the entries arrive selected and the title
    // says moved instead of added.
    ASSERT_TRUE(fill.PasteToBord(false, true));
    EXPECT_EQ(BoardCodes(), (std::vector<std::string>{"1002", "1004"}));
    EXPECT_TRUE(m_doc.m_BordData[0].m_bSelected);
    EXPECT_EQ(m_doc.m_strBordTitle, "2件移動しました");
}

TEST_F(BordFillTest, UnpasteableTextsAreRefusedWithAnExcerptCutAtACharacter)
{
    ShowCodes(Codes(0, 3));
    CBordFill fill(m_doc);
    // Nothing but line ends leaves no text to quote, so this refusal has the short message ending
    // in (1).
    EXPECT_FALSE(fill.CheckPasteText("\r\n\n"));
    const std::string strLine = "----------------------------------";
    const std::string strFifty(50, 'x');
    EXPECT_FALSE(fill.CheckPasteText(strFifty));
    // 49 double-byte characters and "ab" make 100 bytes, then "あ" would pass the limit.
    std::string strLong;
    for (int i = 0; i < 49; ++i)
        strLong += "あ";
    strLong += "aあいうえおかきくけこさしすせそたちつてと";
    EXPECT_FALSE(fill.CheckPasteText(strLong));
    const auto msgs = m_ui.Messages();
    ASSERT_EQ(msgs.size(), 3u);
    EXPECT_EQ(msgs[0], "貼付可能な銘柄データがありません。(1)");
    EXPECT_EQ(msgs[1], "貼付可能な銘柄データがありません。\n\n" + strLine + "\n" + strFifty + "\n" + strLine);
    std::string strCut;
    for (int i = 0; i < 49; ++i)
        strCut += "あ";
    // The 49 two-byte characters and "a" take 99 bytes. The next character would make 101, so the
    // excerpt stops before it instead of splitting it.
    EXPECT_EQ(msgs[2], "貼付可能な銘柄データがありません。\n\n" + strLine + "\n" + strCut + "a...(以下略)\n" + strLine);
    EXPECT_EQ(BoardCodes(), Codes(0, 3));
}

TEST_F(BordFillTest, InsertPutsNewCodesAtTheIndexAndRefusesCodesAnywhereOnTheBoard)
{
    ShowCodes(Codes(0, 5));
    ASSERT_TRUE(Insert({"1020", "1021"}, 0));
    EXPECT_EQ(BoardCodes(), (std::vector<std::string>{"1020", "1021", "1000", "1001", "1002", "1003", "1004"}));

    ASSERT_TRUE(Insert({"1022"}, 7)); // beyond the last entry: at the end
    EXPECT_EQ(BoardCodes().back(), "1022");

    m_ui.Clear();
    // 1004 stands after the insertion point: it is refused, not put on twice.
    ASSERT_TRUE(Insert({"1004", "1023"}, 1));
    // Only 1023 goes in, at index 1 between 1020 and 1021. Everything behind it moves up by one,
    // 1004 from index 6 to 7.
    EXPECT_EQ(BoardCodes(),
              (std::vector<std::string>{"1020", "1023", "1021", "1000", "1001", "1002", "1003", "1004", "1022"}));
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_EQ(m_ui.Messages()[0], DuplicateList(4, 1) + "は既にボード上に表示されています。");
    EXPECT_EQ(m_doc.m_strBordTitle, "1件追加しました");
}

TEST_F(BordFillTest, FillersNeverPassTheBoardsSizeAndSayHowManyWereDropped)
{
    ShowCodes({});
    // Writes the entries straight into the document. Their "X" codes match none of the pasted
    // ones, so no duplicate message mixes with the one about the size.
    for (int n = 0; n < 4990; ++n) {
        m_doc.m_BordData[n].m_code = "X" + std::to_string(n);
        m_doc.m_BordData[n].m_bStatus = true;
    }
    m_doc.m_NameCount = 4990;
    // Ten places are free: 1000 to 1009 land at 4990 to 4999 and the other 15 are dropped.
    ASSERT_TRUE(Paste(Codes(0, 25), true));
    EXPECT_EQ(m_doc.m_NameCount, 5000);
    EXPECT_EQ(m_doc.m_BordData[4999].m_code, "1009");
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_EQ(m_ui.Messages()[0], "ボードに表示できるのは5000件までです。\n15件は表示しませんでした。");

    m_ui.Clear();
    m_doc.m_NameCount = 4995; // the insert keeps every entry and takes what fits
    // Blanks the slots behind the lowered count so that no old entry is left beyond m_NameCount.
    for (int n = 4995; n < 5000; ++n)
        m_doc.m_BordData[n] = CDownData();
    // Five of the ten codes fit. 1020 to 1024 take indexes 2 to 6, and X2 moves from 2 to 7.
    ASSERT_TRUE(Insert(Codes(20, 10), 2));
    EXPECT_EQ(m_doc.m_NameCount, 5000);
    EXPECT_EQ(m_doc.m_BordData[2].m_code, "1020");
    EXPECT_EQ(m_doc.m_BordData[6].m_code, "1024");
    EXPECT_EQ(m_doc.m_BordData[7].m_code, "X2");
    EXPECT_EQ(m_ui.Messages().back(), "ボードに表示できるのは5000件までです。\n5件は表示しませんでした。");
}

TEST_F(BordFillTest, SearchesBindTheirTextsAndTakeThemLiterally)
{
    CBordFill fill(m_doc);
    EXPECT_EQ(fill.SearchCode("", false), CBordFill::EResult::kNoHit);
    // As a bound value the whole text is compared with the codes. Pasted into the SQL, its OR
    // would match every stock.
    EXPECT_EQ(fill.SearchCode("1000' OR '1'='1", false), CBordFill::EResult::kNoHit);
    EXPECT_EQ(m_doc.m_NameCount, 0);
    EXPECT_EQ(fill.SearchCode("1007", false), CBordFill::EResult::kShown);
    EXPECT_EQ(BoardCodes(), (std::vector<std::string>{"1007"}));
    EXPECT_EQ(m_doc.m_strBordTitle, "1件:検索しました");

    Execute("UPDATE code SET name = '100%株' WHERE code = '1010'");
    Execute("UPDATE code SET name = 'A_B' WHERE code = '1011'");
    // Only the name containing a percent sign is found; as a wildcard it would bring all 30
    // stocks.
    EXPECT_EQ(fill.SearchName("%", false), CBordFill::EResult::kShown);
    EXPECT_EQ(BoardCodes(), (std::vector<std::string>{"1010"}));
    // Appending keeps 1010 on the board, and the title counts just the one stock added.
    EXPECT_EQ(fill.SearchName("_", true), CBordFill::EResult::kShown);
    EXPECT_EQ(BoardCodes(), (std::vector<std::string>{"1010", "1011"}));
    EXPECT_EQ(m_doc.m_strBordTitle, "1件追加しました");
    EXPECT_EQ(fill.SearchName("*", false), CBordFill::EResult::kNoHit);
    EXPECT_EQ(fill.SearchName("株2", false), CBordFill::EResult::kShown);
    EXPECT_EQ(BoardCodes(), (std::vector<std::string>{"1002", "1020", "1022", "1023", "1025", "1026", "1028", "1029"}));
    // An empty name matches every stock, whereas the empty code above finds none.
    EXPECT_EQ(fill.SearchName("", false), CBordFill::EResult::kShown);
    EXPECT_EQ(m_doc.m_NameCount, 30);
}

TEST_F(BordFillTest, GroupFillsInTheGroupsOrderOrByCode)
{
    m_core->GetGroupInfo();
    Register(3, {"1005", "1002", "1009"});
    // Cleared so that the title checked below must come from GroupExtra.
    m_doc.m_strBordTitle.clear();
    CBordFill fill(m_doc);
    ASSERT_TRUE(fill.GroupExtra(3));
    EXPECT_EQ(BoardCodes(), (std::vector<std::string>{"1005", "1002", "1009"}));
    EXPECT_TRUE(m_doc.m_bGroupBord);
    EXPECT_TRUE(m_doc.m_bGroupOrder);
    EXPECT_EQ(m_doc.m_nBordGroup, 3);
    EXPECT_EQ(m_doc.m_strBordTitle, "[ｸﾞﾙｰﾌﾟ:3] " + m_core->m_strGroupName[3]);
    EXPECT_EQ(m_doc.m_BordData[1].m_name, zbtest::FixtureStock(2).name);

    // Takes effect on the next GroupExtra, even with the same CBordFill.
    m_core->m_settings.m_nCodeSortFromGroup = 1;
    ASSERT_TRUE(fill.GroupExtra(3));
    EXPECT_EQ(BoardCodes(), (std::vector<std::string>{"1002", "1005", "1009"}));

    // A group without stocks returns false but still empties the board, unlike a split search
    // without a hit, which leaves it alone.
    EXPECT_FALSE(fill.GroupExtra(4));
    EXPECT_EQ(m_doc.m_NameCount, 0);
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_EQ(m_ui.Messages()[0], "ｸﾞﾙｰﾌﾟNo.4\n" + m_core->m_strGroupName[4] + "\nには登録銘柄は在りません");
}

TEST_F(BordFillTest, SplitSearchSinceADateTakesEachStockOnce)
{
    Execute("INSERT INTO bunkatu (code, date, ratio1, ratio2) VALUES ('1003', 45000, 1, 2), ('1003', 45100, 1, 3), "
            "('1001', 44000, 1, 2)");
    ShowCodes(Codes(20, 2));
    CBordFill fill(m_doc);
    EXPECT_EQ(fill.SearchBunkatu(CDateTime(2030, 1, 1)), CBordFill::EResult::kNoHit);
    EXPECT_EQ(BoardCodes(), Codes(20, 2));

    // 44500 lies after the split of 1001 (44000) and before both splits of 1003, which still gets
    // a single entry.
    EXPECT_EQ(fill.SearchBunkatu(CDateTime(44500.0)), CBordFill::EResult::kShown);
    EXPECT_EQ(BoardCodes(), (std::vector<std::string>{"1003"}));
    EXPECT_EQ(m_doc.m_strBordTitle, "分割銘柄を1件検索しました。");
    // Entries from the split search carry no market.
    EXPECT_TRUE(m_doc.m_BordData[0].m_market.empty());

    // An invalid date sets no lower limit, so 1001 with its older split is found as well.
    EXPECT_EQ(fill.SearchBunkatu(CDateTime::Invalid()), CBordFill::EResult::kShown);
    EXPECT_EQ(BoardCodes(), (std::vector<std::string>{"1001", "1003"}));
    EXPECT_DOUBLE_EQ(m_doc.m_BordData[1].m_valend, zbtest::FixtureStock(3).close);
}

TEST_F(BordFillTest, RecordsetRowsOfAnotherFillerFollowTheSameRules)
{
    ShowCodes(Codes(0, 2));
    // Declared before the recordset, which holds a pointer to it, so that it is destroyed after
    // it.
    CDaoDatabase db;
    db.Open(m_core->m_strMdbPath);
    CDaoRecordset rs(&db);
    rs.Open(CDaoRecordset::dbOpenSnapshot, "SELECT * FROM code WHERE code < '1004' ORDER BY code DESC");
    CBordFill fill(m_doc);
    // The rows come as 1003, 1002, 1001, 1000. The last two are already shown, so the result
    // counts two, appended in row order and selected.
    EXPECT_EQ(fill.RecordsetToBord(rs, true, true), 2);
    EXPECT_EQ(BoardCodes(), (std::vector<std::string>{"1000", "1001", "1003", "1002"}));
    EXPECT_TRUE(m_doc.m_BordData[2].m_bSelected);
}
