// Change colours, composition texts, drop-down items, number reading and the clipboard helpers.
#include "app/model/AppTextHelpers.h"
#include "app/model/Clipboard.h"
#include "app/model/DecimalText.h"
#include "app/model/ZembraxAppCore.h"
#include "app/model/ZembraxSettings.h"
#include "platform/ScriptedUserServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Eight falling boundaries separate nine colours. A change above boundary i, and above none before
// it, gets colour 8 - i; a change above none gets colour 0.
CZembraxSettings DefaultBoardColours()
{
    CZembraxSettings s;
    const double sections[8] = {20.0, 10.0, 5.0, 1.0, -1.0, -5.0, -10.0, -20.0};
    for (int i = 0; i < 8; ++i)
        s.m_dSection[i] = sections[i];
    for (int i = 0; i < 9; ++i)
        s.m_crBordTextCol[i] = 0x100 + i;   // colour i is recognisable by its number
    return s;
}

TEST(ChangeColor, StrictBoundariesFromTheTopDown)
{
    const CZembraxSettings s = DefaultBoardColours();
    // The comparison is strict: 20.0 is not above 20 but is above 10, boundary 1, so it gets
    // colour 7. 1.0 first exceeds -1, boundary 4, and gets colour 4. NaN compares false with every
    // boundary and ends at colour 0.
    struct { double change; int cls; } cases[] = {
        {20.01, 8}, {20.0, 7}, {10.0, 6}, {5.5, 6}, {1.0, 4}, {0.0, 4}, {-1.0, 3},
        {-19.99, 1}, {-20.0, 0}, {-35.0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.GetChangeColor(c.change), 0x100u + c.cls) << c.change;
}

// Boundary 2 becomes 0.0, so the row no longer falls steadily. 3.0 stops there with colour 6 and
// never reaches boundary 3, which is 1.0. -0.5 passes both and stops at -1.0, boundary 4, with
// colour 4.
TEST(ChangeColor, BoundaryThatIsNoNumberSitsWhereZeroWould)
{
    CZembraxSettings s = DefaultBoardColours();
    s.m_dSection[2] = zb::AtofClassic("abc");   // Section2 stored as text that is no number
    EXPECT_EQ(s.GetChangeColor(3.0), 0x100u + 6);   // above 0.0 now
    EXPECT_EQ(s.GetChangeColor(0.5), 0x100u + 6);
    EXPECT_EQ(s.GetChangeColor(-0.5), 0x100u + 4);  // chain walked on downwards
}

// Leading blanks and a plus sign are accepted, reading stops at the first character that does not
// fit, and text without a number gives 0 instead of an error.
TEST(DecimalText, ReadsLikeAtofInAnyLocale)
{
    EXPECT_DOUBLE_EQ(zb::AtofClassic("+20.0"), 20.0);
    EXPECT_DOUBLE_EQ(zb::AtofClassic("-10"), -10.0);
    EXPECT_DOUBLE_EQ(zb::AtofClassic(" 1.52abc"), 1.52);
    EXPECT_DOUBLE_EQ(zb::AtofClassic(".5"), 0.5);
    EXPECT_DOUBLE_EQ(zb::AtofClassic("abc"), 0.0);
    EXPECT_DOUBLE_EQ(zb::AtofClassic(""), 0.0);
    EXPECT_EQ(zb::AtoiClassic("25"), 25);
    EXPECT_EQ(zb::AtoiClassic("12x"), 12);
    EXPECT_EQ(zb::AtoiClassic("-7"), -7);
    EXPECT_EQ(zb::AtoiClassic("x12"), 0);
}

TEST(Composition, ItemsSharesAndNotes)
{
    const std::string text = "自動車85、金融10、その他5";
    const std::pair<std::string, int> expected[] = {{"自動車", 85}, {"金融", 10}, {"その他", 5}};
    // The position is carried from call to call: each one reads up to the next separator and
    // leaves pos behind it, until nothing remains and the call returns false.
    int pos = 0;
    for (const auto& [name, share] : expected) {
        std::string gotName;
        int gotShare = -1;
        ASSERT_TRUE(CAppTextHelpers::GetNextComposition(text, gotName, gotShare, pos));
        EXPECT_EQ(gotName, name);
        EXPECT_EQ(gotShare, share);
    }
    std::string rest;
    int share = 0;
    EXPECT_FALSE(CAppTextHelpers::GetNextComposition(text, rest, share, pos));

    // Digits at the end become the share. A bracket ends the name, and the digits after it are not
    // read, so the share is 0 and not 40. Without a name the result is false, yet "100" still
    // delivers its share.
    struct { const char* text; const char* name; int share; bool ok; } cases[] = {
        {"電子部品（海外含む）40", "電子部品", 0, true},
        {"半導体(国内)100", "半導体", 0, true},
        {"鉄鋼【連結】55", "鉄鋼", 0, true},
        {"100", "", 100, false},
        {"部門A0", "部門A", 0, true},
        {"部門A", "部門A", 0, true},
        {"小売100", "小売", 100, true},
        {"化学7", "化学", 7, true},
        {"0", "", 0, false},
        {"", "", 0, false},
    };
    for (const auto& c : cases) {
        std::string name;
        int share = -1, pos = 0;
        EXPECT_EQ(CAppTextHelpers::GetNextComposition(c.text, name, share, pos), c.ok) << c.text;
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(share, c.share) << c.text;
        // After the last item pos is one past the byte length, so even an empty text moves it to 1
        // and the next call finds nothing.
        EXPECT_EQ(pos, static_cast<int>(std::string(c.text).size()) + 1) << c.text;
    }
}

// A start beyond the end returns false and leaves name, share and position as they were.
TEST(Composition, PositionsOutsideTheText)
{
    std::string name = "kept";
    int share = 42;
    int pos = 100;
    EXPECT_FALSE(CAppTextHelpers::GetNextComposition("鉄鋼50", name, share, pos));
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(share, 42);
    EXPECT_EQ(pos, 100);

    pos = -3;   // a negative position reads the whole text as one item
    EXPECT_TRUE(CAppTextHelpers::GetNextComposition("鉄鋼50、化学50", name, share, pos));
    // The separator stays inside the name, and just the digits at the very end are split off.
    EXPECT_EQ(name, "鉄鋼50、化学");
    EXPECT_EQ(share, 50);
}

TEST(DropDownItems, IndicatorsAndCandleWidths)
{
    const auto& ind = CAppTextHelpers::GetIndicatorItems();
    ASSERT_EQ(ind.size(), 9u);
    EXPECT_EQ(ind[0], "表示しない");
    EXPECT_EQ(ind[3], "ｻｲｺﾛｼﾞｶﾙ");
    EXPECT_EQ(ind[5], "平均乖離率");
    EXPECT_EQ(ind[8], "MACD");
    const auto& num = CAppTextHelpers::GetNumberItems();
    // 3 to 15 inclusive makes 13 entries.
    ASSERT_EQ(num.size(), 13u);
    EXPECT_EQ(num.front(), "3");
    EXPECT_EQ(num.back(), "15");
}

// Stands in for the system clipboard. The text changes on a successful write alone, while the
// counter also takes in failed attempts.
class CFakeClipboard : public IClipboard {
public:
    bool SetText(const std::string& text) override
    {
        ++m_nSets;
        if (m_bFail)
            return false;
        m_strText = text;
        return true;
    }
    bool GetText(std::string& text) override
    {
        if (!m_bHasText)
            return false;
        text = m_strText;
        return true;
    }
    std::string m_strText = "before";
    bool m_bFail = false;
    bool m_bHasText = true;
    int m_nSets = 0;
};

TEST(Clipboard, WritesReadsAndReportsFailures)
{
    zbtest::CTempDir dir(true);
    CScriptedUserServices user;
    CZembraxAppCore core;
    SetAppCore(&core);
    CFakeClipboard clip;
    SetClipboard(&clip);

    // An empty text counts as success but never reaches the clipboard, so what was there survives.
    EXPECT_TRUE(CAppClipboard::ToClip(""));
    EXPECT_EQ(clip.m_nSets, 0);
    EXPECT_EQ(clip.m_strText, "before");

    EXPECT_TRUE(CAppClipboard::ToClip("7203\n6758"));
    std::string text;
    EXPECT_TRUE(CAppClipboard::GetClipText(text));
    EXPECT_EQ(text, "7203\n6758");

    clip.m_bHasText = false;   // an image only
    EXPECT_FALSE(CAppClipboard::GetClipText(text));
    clip.m_bHasText = true;
    // An empty text is refused just like a clipboard that holds no text.
    clip.m_strText.clear();
    EXPECT_FALSE(CAppClipboard::GetClipText(text));

    clip.m_bFail = true;
    // Counted beforehand, so the check shows that one failed write adds exactly one report.
    const size_t nReports = core.m_errReporter.m_arrReport.size();
    EXPECT_FALSE(CAppClipboard::ToClip("x"));
    ASSERT_EQ(core.m_errReporter.m_arrReport.size(), nReports + 1);
    EXPECT_NE(core.m_errReporter.m_arrReport.back().find("CZembraxApp::ToClip"), std::string::npos);

    // Clipboard and core were installed as pointers to locals of this test, so both are taken out
    // before it ends.
    SetClipboard(nullptr);
    EXPECT_FALSE(CAppClipboard::ToClip("x"));
    SetAppCore(nullptr);
}

} // namespace
