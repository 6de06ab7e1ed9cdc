/*
 * Checks how chart parameters are read from a profile, held per period and written back. The
 * fixture's tests put entries into a store in a temporary directory, load a CChartParam from it
 * and compare fields, accessors and the message boxes raised on the way. Accessors act on the
 * period chosen with SelectPeriod, whereas m_period[] is indexed directly, so several tests select
 * a period before they ask. Saving is run with a decimal point and again with a decimal comma. The
 * last test starts from whole profile files instead, damaged or without a version.
 */
#include "chart/model/ChartParam.h"

#include "app/model/settings/SettingsFixture.h"

#include "platform/ProfileStore.h"
#include "platform/ScriptedUserServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <random>

namespace {

// Each test gets a fresh store, so entries written by one test never reach another; loops inside a
// test do share it.
class ChartParamTest : public ::testing::Test {
protected:
    ChartParamTest() : m_dir(true) {}
    CProfileStore& Store() { return m_store; }

    zbtest::CTempDir m_dir;
    // Load is not handed this object, yet the boxes it raises are read back from Messages().
    CScriptedUserServices m_ui;
    // Must stay below m_dir: members are built in declaration order and this initialiser calls
    // m_dir.File(). It is also destroyed before the directory object.
    CProfileStore m_store{m_dir.File("Zembrax.ini")};
};

TEST_F(ChartParamTest, FreshProfileGivesTheDefaults)
{
    m_store.WriteString("Info", "Ver.", "1.56");
    CChartParam param;
    ASSERT_TRUE(param.Load(m_store));
    // The accessors below answer for the selected period only, so the same defaults are asked for
    // day, week and month in turn.
    for (int p = 0; p < 3; ++p) {
        ASSERT_TRUE(param.SelectPeriod(p));
        EXPECT_EQ(param.GetAreaKind(0), CChartParam::KIND_RCI);
        for (int a = 1; a < 4; ++a)
            EXPECT_EQ(param.GetAreaKind(a), CChartParam::KIND_NONE);
        EXPECT_TRUE(param.IsDispRosoku());
        EXPECT_TRUE(param.IsDispVol());
        EXPECT_FALSE(param.IsDispLine());
        EXPECT_FALSE(param.IsDispBolinger(30));
        EXPECT_FALSE(param.IsDispPivot(40));
        EXPECT_FALSE(param.IsDispIchimoku(50));
        EXPECT_TRUE(param.IsDispIchimoku(51));
        EXPECT_EQ(param.GetVolRatio(), 12.0);
        for (int a = 0; a < 4; ++a)
            EXPECT_EQ(param.GetAreaRatio(a), 12.0);
    }
    EXPECT_EQ(param.m_nCandleWidth, 5);
    EXPECT_EQ(param.m_period[1].m_nMonthStep, 3);
    EXPECT_EQ(param.m_period[2].m_nScaleTerm, 0);
    EXPECT_EQ(param.m_period[2].m_Kairi.m_dMax, 40.0);
    EXPECT_EQ(param.m_period[2].m_nStcKTerm, 13);
    EXPECT_FALSE(param.m_bBunkatu);
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(ChartParamTest, VersionTextIsJudgedByItsFirstFourCharacters)
{
    // The first four characters are weighed against 1.56: "1.5612" counts as 1.56 and loads, while
    // "1.5" is too short to reach it and is refused.
    const struct {
        const char* stored;
        bool loads;
    } cases[] = {{"1.5", false}, {"1.33", false}, {"1.56", true}, {"1.60", true}, {"1.5612", true}};
    for (const auto& c : cases) {
        m_store.WriteString("Info", "Ver.", c.stored);
        // A width other than the default 5 shows whether the profile was read: 9 after a load, 5
        // after a refusal.
        m_store.WriteInt("Rosoku", "Haba", 9);
        // The store and the message list outlive each case; without this the count of one box
        // would include those of earlier refusals.
        m_ui.Clear();
        CChartParam param;
        EXPECT_EQ(param.Load(m_store), c.loads) << c.stored;
        // A refused profile leaves every default in place.
        EXPECT_EQ(param.m_nCandleWidth, c.loads ? 9 : 5) << c.stored;
        EXPECT_EQ(param.GetAreaKind(0), CChartParam::KIND_RCI);
        if (!c.loads) {
            ASSERT_EQ(m_ui.Messages().size(), 1u);
            EXPECT_EQ(m_ui.Messages()[0],
                      std::string("ver 1.56より前のバージョンはサポートしていません。\n(") + c.stored + ")");
        }
    }
}

TEST_F(ChartParamTest, ProfileEntriesGoToTheirPeriod)
{
    m_store.WriteString("Info", "Ver.", "1.98");
    m_store.WriteInt("opt1", "DAY", 5);          // names compare without case
    m_store.WriteInt("Opt3", "Month", 8);
    m_store.WriteString("Kairi", "MaxWeek", "30.5");
    // Ratio entries carry the area index itself, so Opt2M is area 2 of the month. The sections for
    // kinds count from one: Opt3 above is also area 2.
    m_store.WriteString("AreaRatio", "Opt2M", "20");
    m_store.WriteInt("Config", "Bunkatu", 1);
    // One entry holds the switches of all periods. Id 51, on by default, is therefore off in the
    // month checked below.
    m_store.WriteInt("Ichimoku", "Disp", 0);
    CChartParam param;
    ASSERT_TRUE(param.Load(m_store));
    EXPECT_EQ(param.m_period[0].m_nAreaKind[0], 5);
    EXPECT_EQ(param.m_period[2].m_nAreaKind[2], 8);
    EXPECT_EQ(param.m_period[1].m_Kairi.m_dMax, 30.5);
    EXPECT_EQ(param.m_period[2].m_dAreaRatio[2], 20.0);
    EXPECT_TRUE(param.m_bBunkatu);
    param.SelectPeriod(CChartParam::PERIOD_MONTH);
    EXPECT_EQ(param.GetOptScaleMax(2), 40.0);    // MACD, monthly scale
    EXPECT_FALSE(param.IsDispIchimoku(51));
}

TEST_F(ChartParamTest, AccessorsClampAreasKindsAndIds)
{
    CChartParam param;
    EXPECT_FALSE(param.SelectPeriod(3));
    EXPECT_EQ(param.GetPeriod(), CChartParam::PERIOD_DAY);

    // An area outside 0..3 returns false but still stores the kind, in area 0. A kind out of
    // range, as in the next call, also returns false and leaves the area at KIND_NONE.
    EXPECT_FALSE(param.SetAreaKind(5, 2));
    EXPECT_EQ(param.GetAreaKind(0), CChartParam::KIND_RSI);
    EXPECT_FALSE(param.SetAreaKind(1, 9));
    EXPECT_EQ(param.GetAreaKind(1), CChartParam::KIND_NONE);
    EXPECT_TRUE(param.SetAreaKind(3, 8));
    EXPECT_EQ(param.GetAreaKind(7), CChartParam::KIND_RSI);   // outside 0..3 reads area 0
    EXPECT_EQ(CChartParam::GetKindName(3), "ｻｲｺﾛ");
    EXPECT_EQ(CChartParam::GetKindName(9), "");
    EXPECT_EQ(param.GetOptScaleMax(1), 100.0);                // area off
    EXPECT_EQ(param.GetOptScaleMax(4), 100.0);                // no such area
    EXPECT_EQ(param.GetOptScaleMin(3), -10.0);                // MACD
    EXPECT_EQ(param.GetOptScaleWidth(0), 20.0);               // RSI

    // Week: element 7 of the eight Ichimoku switches is bit 8 + 7; any unknown id reads it too.
    param.SelectPeriod(CChartParam::PERIOD_WEEK);
    param.m_dwIchimoku = 1u << 15;
    EXPECT_TRUE(param.IsDispIchimoku(57));
    EXPECT_TRUE(param.IsDispIchimoku(99));
    EXPECT_FALSE(param.IsDispIchimoku(56));
    // The unknown id clears the same bit it reads, bit 15, which was the only one set, so the
    // whole word becomes 0.
    param.SetDispIchimoku(false, 99);
    EXPECT_EQ(param.m_dwIchimoku, 0u);
    param.SetDispIdou(true, 21);
    EXPECT_EQ(param.m_dwIdou & (1u << 5), 1u << 5);
}

// Formats and reads ratios with a decimal comma in force.
class CommaLocale {
public:
    CommaLocale()
    {
        // Where the system lacks the locale, one is compiled into a temporary directory. LOCPATH
        // points setlocale there for that single call and is then removed, so later lookups use
        // the normal place.
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
            m_dir = std::make_unique<zbtest::CTempDir>();
            const std::string cmd = "localedef -i de_DE -f UTF-8 " + m_dir->File("de_DE.UTF-8") + " >/dev/null 2>&1";
            if (std::system(cmd.c_str()) == 0) {
                setenv("LOCPATH", m_dir->Path().c_str(), 1);
                m_ok = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
                unsetenv("LOCPATH");
            }
        } else {
            m_ok = true;
        }
    }
    // setlocale acts on the whole process, so a comma left in force would reach later tests. The
    // body runs before m_dir is destroyed.
    ~CommaLocale() { std::setlocale(LC_NUMERIC, "C"); }
    bool Ok() const { return m_ok; }

private:
    std::unique_ptr<zbtest::CTempDir> m_dir;
    bool m_ok = false;
};

TEST_F(ChartParamTest, SaveCurrentWritesThePeriodsEntriesInTheCLocale)
{
    for (bool comma : {false, true}) {
        // Lives for one pass: the C locale returns at the end of the iteration, and also when a
        // failed ASSERT or the skip leaves the test early.
        std::unique_ptr<CommaLocale> locale;
        if (comma) {
            locale = std::make_unique<CommaLocale>();
            if (!locale->Ok())
                GTEST_SKIP() << "no de_DE locale can be made here";
            // Proves that the comma is really in force; otherwise the second pass would merely
            // repeat the first.
            char buf[16];
            std::snprintf(buf, sizeof buf, "%.1f", 1.5);
            ASSERT_STREQ(buf, "1,5");
        }
        m_store.WriteString("Info", "Ver.", "1.98");
        // A parse following the comma locale would stop at the point and give 33, so 33.25 shows
        // that reading ignores the locale.
        m_store.WriteString("AreaRatio", "Opt1W", "+33.25");
        CChartParam param;
        ASSERT_TRUE(param.Load(m_store));
        EXPECT_EQ(param.m_period[1].m_dAreaRatio[1], 33.25);
        param.SelectPeriod(CChartParam::PERIOD_WEEK);
        param.SetAreaKind(2, 7);
        param.ResetAreaRatios();
        // The value comes first, then the area. It follows the reset, which would otherwise put
        // area 3 back to 12.
        param.SetAreaRatio(-3.5, 3);
        param.SaveCurrent(m_store);
        EXPECT_EQ(m_store.GetString("AreaRatio", "VolW", ""), "+12.00");
        EXPECT_EQ(m_store.GetString("AreaRatio", "Opt1W", ""), "+12.00");
        EXPECT_EQ(m_store.GetString("AreaRatio", "Opt3W", ""), "-3.50");
        // Only the selected period's ratios and kinds are written; the day's entries stay absent.
        EXPECT_FALSE(m_store.HasValue("AreaRatio", "VolD"));
        EXPECT_EQ(m_store.GetInt("Opt1", "Week", -1), 1);
        EXPECT_EQ(m_store.GetInt("Opt3", "Week", -1), 7);
        EXPECT_EQ(m_store.GetInt("Opt4", "Week", -1), 0);
        EXPECT_FALSE(m_store.HasValue("Opt1", "Day"));
        // These entries have no period in their name and are written whole even when only the week
        // is saved: 7 is bits 0 to 2, 4095 bits 0 to 11.
        EXPECT_EQ(m_store.GetInt("Vol", "Disp", -1), 7);
        EXPECT_EQ(m_store.GetInt("IdouVol", "Disp", -1), 4095);
        // Removes what this pass saved, so the next one cannot pass on leftover text.
        m_store.DeleteValue("AreaRatio", "VolW");
        m_store.DeleteValue("AreaRatio", "Opt1W");
        m_store.DeleteValue("AreaRatio", "Opt3W");
    }
}

// A profile that states no version (an unreadable file, a missing entry) is this version's:
// neither the start nor a chart asks about an older one.
TEST(ChartParamProfileVersion, AProfileThatStatesNoVersionBringsNoVersionBox)
{
    const struct {
        const char* what;
        bool randomBytes;
        size_t boxesAtStart;
    } cases[] = {{"5,000 random bytes", true, 1}, {"no Info / Ver. entry", false, 0}};
    for (const auto& c : cases) {
        zbtest::CSettingsFixture f;
        f.MakeDb(zbtest::CSettingsFixture::kVersion);
        if (c.randomBytes) {
            // The fixed seed gives the same bytes in every run.
            std::mt19937 gen(90);
            std::string bytes(5000, '\0');
            for (char& b : bytes)
                b = static_cast<char>(gen() & 0xff);
            bytes[0] = '\xff'; // never a byte order mark, never UTF-8 text
            std::ofstream(f.m_strProfile, std::ios::binary) << bytes;
        } else {
            std::ofstream(f.m_strProfile) << "[Config]\nBordBackCol=dword:00000000\n";
        }
        f.Load();
        if (!c.randomBytes) { // the start wrote it; a profile of a build that never did
            ASSERT_TRUE(f.Store().DeleteValue("Info", "Ver."));
        }
        ASSERT_EQ(f.m_user.Messages().size(), c.boxesAtStart) << c.what;
        if (c.boxesAtStart) {
            EXPECT_NE(f.m_user.Messages()[0].find("読み込めませんでした"), std::string::npos) << c.what;
        }
        // Each chart reads the profile through a store of its own; the second shows that the first
        // load left nothing behind that brings up a box.
        for (int chart = 0; chart < 2; ++chart) {
            CProfileStore store(f.m_strProfile);
            CChartParam param;
            EXPECT_TRUE(param.Load(store)) << c.what;
            EXPECT_EQ(param.m_nCandleWidth, 5) << c.what;
        }
        EXPECT_EQ(f.m_user.Messages().size(), c.boxesAtStart) << c.what;
        // The word searched for appears in the box that refuses an old profile, so the
        // unreadable-file box may remain but must not speak of versions.
        for (const std::string& box : f.m_user.Messages())
            EXPECT_EQ(box.find("バージョン"), std::string::npos) << c.what << ": " << box;
    }
}

} // namespace
