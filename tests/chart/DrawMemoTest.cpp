/*
 * Checks the text form in which chart lines and chart texts are stored, by writing lists with
 * MakeMemo and reading them back with ReadMemo. A memo is a version line, a line holding 0 or, for
 * an empty list, -1, and then the records. Line records are comma-separated rows, while text
 * records carry a byte length so that their content may hold commas, line breaks and even the
 * record end itself. The remaining tests feed in damaged or shortened memos, which must be
 * refused, and check the limits that CP932 sets on face names and texts.
 */
#include "chart/model/DrawLineData.h"
#include "chart/model/DrawTextData.h"

#include <gtest/gtest.h>

namespace {

// Kind, width and colour stay at the defaults of CDrawLineData. The round-trip test relies on
// that: its first row expects kind 0, width 2 and colour 16711680 (0xFF0000).
CDrawLineData Line(int start, int end, double v0, double v1, int pane = 4)
{
    CDrawLineData line;
    line.m_nStartBar = start;
    line.m_nEndBar = end;
    line.m_dStartValue = v0;
    line.m_dEndValue = v1;
    line.m_nPane = pane;
    return line;
}

TEST(DrawMemoTest, LinesRoundTripInTheirStoredForm)
{
    std::list<CDrawLineData> lines{Line(10, 250, 1234.5, 999.25), Line(0, 3, -12.125, 40.0, 2)};
    lines.back().m_nKind = 8;
    lines.back().m_nWidth = 1;
    lines.back().m_crColour = 0x00FF00;
    const std::string memo = CDrawLineData::MakeMemo(lines);
    // Field order after the leading 0 is width, colour, start value, end value, start bar, end
    // bar, pane, kind. Colours are written in decimal, so 0x00FF00 becomes 65280, and values get
    // six decimals. The comma after the last field is part of the format.
    EXPECT_EQ(memo, "L1.0\r\n0\r\n"
                    "0,2,16711680,1234.500000,999.250000,10,250,4,0,\r\n"
                    "0,1,65280,-12.125000,40.000000,0,3,2,8,\r\n");
    std::list<CDrawLineData> read;
    ASSERT_TRUE(CDrawLineData::ReadMemo(memo, read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read.back().m_nKind, 8);
    // Exact comparison works because -12.125 has an exact binary form and fits in six decimals.
    EXPECT_EQ(read.back().m_dStartValue, -12.125);
    EXPECT_EQ(read.front().m_nEndBar, 250);
    // Writing the list again also covers the fields not compared one by one above.
    EXPECT_EQ(CDrawLineData::MakeMemo(read), memo);
}

TEST(DrawMemoTest, EmptyListsWriteMinusOne)
{
    EXPECT_EQ(CDrawLineData::MakeMemo({}), "L1.0\r\n-1\r\n");
    EXPECT_EQ(CDrawTextData::MakeMemo({}), "T1.0\r\n-1\r\n");
    std::list<CDrawLineData> lines;
    EXPECT_TRUE(CDrawLineData::ReadMemo("L1.0\r\n-1\r\n", lines));
    EXPECT_TRUE(lines.empty());
}

TEST(DrawMemoTest, TextsKeepCommasLineBreaksAndTheRecordEnd)
{
    CDrawTextData text;
    text.m_nBar = 42;
    text.m_dValue = 1500.5;
    text.m_nWidth = 80;
    text.m_nHeight = 30;
    text.m_crBack = 0x00FFFF;
    text.m_nBackMode = CDrawTextData::BACK_FILLED;
    // The second line ends in a tab and CR LF, the same bytes that end a record, so a reader
    // searching for the record end would stop too early. In CP932 the text is 37 bytes: 26 for the
    // 13 double-byte characters and 11 for the single-byte ones.
    text.m_strText = "上値抵抗線, 1,500円\r\n二行目\t\r\n三行目,";
    CDrawTextData plain;
    plain.m_strText = "abc";
    plain.m_font.lfHeight = -20;
    const std::list<CDrawTextData> texts{text, plain};
    const std::string memo = CDrawTextData::MakeMemo(texts);
    // The length counts the CP932 bytes of the text.
    EXPECT_NE(memo.find(",37,上値抵抗線"), std::string::npos) << memo;
    EXPECT_NE(memo.find("ＭＳ Ｐゴシック,3,abc\t\r\n"), std::string::npos);

    std::list<CDrawTextData> read;
    ASSERT_TRUE(CDrawTextData::ReadMemo(memo, read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read.front().m_strText, text.m_strText);
    EXPECT_EQ(read.front().m_crBack, 0x00FFFFu);
    EXPECT_EQ(read.front().m_nBackMode, 2);
    EXPECT_EQ(read.front().m_font.lfFaceName, "ＭＳ Ｐゴシック");
    EXPECT_EQ(read.back().m_strText, "abc");
    EXPECT_EQ(read.back().m_font.lfHeight, -20);
    EXPECT_EQ(read.back().m_crBack, CDrawTextData::kPaneBackground);
    EXPECT_EQ(CDrawTextData::MakeMemo(read), memo);
}

TEST(DrawMemoTest, DamagedMemosFailWithoutGuessing)
{
    const std::string lineHead = "L1.0\r\n0\r\n";
    // The intact row is read successfully after the loop, which shows that the head and this row's
    // layout are not what makes the cases fail.
    const std::string goodRow = "0,2,255,1.000000,2.000000,1,2,4,0,\r\n";
    const struct {
        const char* what;
        std::string memo;
    } lineCases[] = {
        {"version", "L1.1\r\n0\r\n" + goodRow},
        {"no version line", "L1.0"},
        {"missing field", lineHead + "0,2,255,1.0,2.0,1,2,4,\r\n"},
        {"truncated row", lineHead + goodRow + "0,2,255,1.0"},
        {"pen width 0", lineHead + "0,0,255,1.0,2.0,1,2,4,0,\r\n"},
        {"pen width 16", lineHead + "0,16,255,1.0,2.0,1,2,4,0,\r\n"},
        {"bar beyond int", lineHead + "0,2,255,1.0,2.0,2147483648,2,4,0,\r\n"},
        {"pane 6", lineHead + "0,2,255,1.0,2.0,1,2,6,0,\r\n"},
        {"value not a number", lineHead + "0,2,255,nan,2.0,1,2,4,0,\r\n"},
        {"text in a number", lineHead + "0,2,255,1.0,2.0,1x,2,4,0,\r\n"},
    };
    for (const auto& c : lineCases) {
        std::list<CDrawLineData> lines;
        EXPECT_FALSE(CDrawLineData::ReadMemo(c.memo, lines)) << c.what;
    }
    std::list<CDrawLineData> lines;
    EXPECT_TRUE(CDrawLineData::ReadMemo(lineHead + goodRow, lines));

    const std::string textHead = "T1.0\r\n0\r\n";
    // Thirteen numbers in LOGFONT order, height first; the face name follows them. The byte case
    // puts 300 in the ninth, above the 255 a byte can hold.
    const std::string font = "-13,0,0,0,400,0,0,0,128,3,2,1,50,";
    const std::string fields = "1,2.000000,10,10,0,-1,1,4,0,";
    const struct {
        const char* what;
        std::string memo;
    } textCases[] = {
        {"version", "T2.0\r\n0\r\n" + fields + font + "Face,3,abc\t\r\n"},
        {"length beyond the text", textHead + fields + font + "Face,10,abc\t\r\n"},
        {"length inside a character", textHead + fields + font + "Face,1,あ\t\r\n"},
        {"negative length", textHead + fields + font + "Face,-1,\t\r\n"},
        {"no record end", textHead + fields + font + "Face,3,abc"},
        {"font height", textHead + fields + "-1000000,0,0,0,400,0,0,0,128,3,2,1,50,Face,3,abc\t\r\n"},
        {"byte field", textHead + fields + "-13,0,0,0,400,0,0,0,300,3,2,1,50,Face,3,abc\t\r\n"},
        {"back mode", textHead + "1,2.0,10,10,0,-1,3,4,0," + font + "Face,3,abc\t\r\n"},
        {"missing face", textHead + fields + "-13,0,0,0,400,0,0,0,128,3,2,1,50"},
    };
    for (const auto& c : textCases) {
        std::list<CDrawTextData> texts;
        EXPECT_FALSE(CDrawTextData::ReadMemo(c.memo, texts)) << c.what;
    }
    std::list<CDrawTextData> texts;
    ASSERT_TRUE(CDrawTextData::ReadMemo(textHead + fields + font + "Face,3,abc\t\r\n", texts));
    EXPECT_EQ(texts.front().m_crBack, CDrawTextData::kPaneBackground);
}

TEST(DrawMemoTest, EveryCutOfAMemoIsRefusedOrWhole)
{
    CDrawTextData text;
    // The text holds a record end of its own, so a cut right after it must still fail: the stored
    // length of 14 CP932 bytes reaches four bytes further.
    text.m_strText = "注意,\r\n\t\r\nここ";
    const std::string texts = CDrawTextData::MakeMemo({text, text});
    const std::string lines = CDrawLineData::MakeMemo({Line(1, 2, 3, 4), Line(5, 6, 7, 8)});
    // A cut at a record end is a whole memo of fewer objects; any other cut fails.
    size_t wholeTexts = 0, wholeLines = 0;
    // The loop stops before the full size, so the complete memo is not counted. The shortest
    // accepted cut is the 9-byte head, which reads as an empty list although it says 0 and not -1.
    for (size_t n = 0; n < texts.size(); ++n) {
        std::list<CDrawTextData> read;
        wholeTexts += CDrawTextData::ReadMemo(std::string_view(texts).substr(0, n), read);
    }
    for (size_t n = 0; n < lines.size(); ++n) {
        std::list<CDrawLineData> read;
        wholeLines += CDrawLineData::ReadMemo(std::string_view(lines).substr(0, n), read);
    }
    EXPECT_EQ(wholeTexts, 2u);   // after the head, after the first record
    EXPECT_EQ(wholeLines, 2u);
}

// A LOGFONT face name has room for 31 bytes and a terminator. The sixteenth two-byte character
// would take bytes 31 and 32, so it is dropped whole, leaving 15 characters in 30 bytes.
TEST(DrawMemoTest, FaceNamesAreCutOnACharacter)
{
    const std::string longFace = "あいうえおかきくけこさしすせそた";   // 32 CP932 bytes
    std::list<CDrawTextData> texts;
    ASSERT_TRUE(CDrawTextData::ReadMemo("T1.0\r\n0\r\n1,2.0,10,10,0,-1,1,4,0,-13,0,0,0,400,0,0,0,128,3,2,1,50," +
                                            longFace + ",1,x\t\r\n",
                                        texts));
    EXPECT_EQ(texts.front().m_font.lfFaceName, "あいうえおかきくけこさしすせそ");
}

TEST(DrawMemoTest, OnlyTextsThatCp932HoldsAreStorable)
{
    // Half-width katakana and the circled digit are in CP932, as are line breaks; emoji and Hangul
    // have no code there.
    EXPECT_TRUE(CDrawTextData::IsStorableText("株価 ｱｲｳ ①\r\nabc"));
    EXPECT_FALSE(CDrawTextData::IsStorableText("emoji 😀"));
    EXPECT_FALSE(CDrawTextData::IsStorableText("한국어"));
}

} // namespace
