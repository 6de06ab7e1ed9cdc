/*
 * Checks how CExtraWebData2 turns the market labels and stock names found on web pages into the
 * names the program uses. Each site has its own mapping, which rewrites a string in place and
 * files a report when it has to fall back, so the tests look at both the text and the growth of
 * the reporter's list. The fixed names are checked as a table first, then through ShortName, which
 * prefers them to the name it is given and cuts others to a byte limit. No page is downloaded
 * here.
 */
#include "web/ExtraWebData2.h"

#include "core/ErrorReporter.h"
#include "platform/Text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

using ::testing::HasSubstr;

namespace {

// These serve twice: as the names IsDomesticMarket must accept, and as input that all three site
// mappings must return unchanged and unreported. A new program name belongs here so that both
// checks cover it.
const char* const kMarkets[] = {
    "東証PRM", "東証STD", "東証GRT", "東証", "東証PRM外国", "東証STD外国", "東証GRT外国", "名証PRM",
    "名証MN",  "名証NXT", "名証",    "福証", "福岡Q",       "札証",       "札幌ア",      "国内指数",
};

// The reporter is shared by all Map calls of one test, so its list keeps growing from case to
// case.
class NamesTest : public ::testing::Test {
protected:
    // The mapped label and whether it was reported.
    std::pair<std::string, bool> Map(void (CExtraWebData2::*mapping)(std::string&), const std::string& label)
    {
        // The size is compared before and after because earlier cases of the same test may have
        // left reports; testing for an empty list would blame this call for them.
        const size_t before = m_reporter.m_arrReport.size();
        std::string market = label;
        (m_extra.*mapping)(market);
        const bool reported = m_reporter.m_arrReport.size() > before;
        if (reported) {
            // The report has to quote the label as it came from the site, not the fallback that
            // has replaced it in market by now.
            EXPECT_THAT(m_reporter.m_arrReport.back(), HasSubstr("unknown market:" + label));
        }
        return {market, reported};
    }

    // Must stay above m_extra: members are built in declaration order and destroyed in reverse, so
    // the reporter outlives the object holding its address.
    CErrorReporter m_reporter;
    CExtraWebData2 m_extra{1, nullptr, &m_reporter};
};

}  // namespace

TEST_F(NamesTest, ProgramMarketNames)
{
    for (const char* name : kMarkets) EXPECT_TRUE(CExtraWebData2::IsDomesticMarket(name)) << name;
    // Near misses: the match is on the whole name, so a trailing space or an older section name is
    // enough to fail.
    for (const char* other : {"", "東証1部", "東証 ", "ジャスダック", "NASDAQ"})
        EXPECT_FALSE(CExtraWebData2::IsDomesticMarket(other)) << other;
    // The second argument alone decides, and it must match exactly: "ETF" as the first argument
    // does not rescue "ETFs" as the second.
    EXPECT_TRUE(CExtraWebData2::IsFundOrOther("ignored", "ETF"));
    EXPECT_TRUE(CExtraWebData2::IsFundOrOther("", "REIT"));
    EXPECT_TRUE(CExtraWebData2::IsFundOrOther("", "その他"));
    EXPECT_FALSE(CExtraWebData2::IsFundOrOther("ETF", "ETFs"));
}

TEST_F(NamesTest, SiteLabelsMapToProgramMarketNames)
{
    using M = void (CExtraWebData2::*)(std::string&);
    const M kyodo = &CExtraWebData2::CorrectMarketNameKyodo;
    const M nikkei = &CExtraWebData2::CorrectMarketNameNikkei;
    const M rakuten = &CExtraWebData2::CorrectMarketNameRakuten;
    // A fallback can still give the expected market: nikkei turns "名証(その他)" into "名証" but reports
    // it, so text and report are separate expectations.
    const struct {
        M mapping;
        const char* label;
        const char* market;
        bool reported;
    } cases[] = {
        {kyodo, "東証プライム", "東証PRM", false},
        {kyodo, "東証プライム(外国株)", "東証PRM外国", false},
        {kyodo, "東証スタンダード(外国株)", "東証STD外国", false},
        {kyodo, "東証グロース", "東証GRT", false},
        {kyodo, "東証その他", "東証", false},
        {kyodo, "名証プレミア", "名証PRM", false},
        {kyodo, "名古屋MN", "名証MN", false},
        {kyodo, "名証ネクスト", "名証NXT", false},
        {kyodo, "名古屋", "名証", false},
        {kyodo, "札幌アンビシャス", "札幌ア", false},
        {kyodo, "札幌", "札証", false},
        {kyodo, "福岡Q-Board", "福岡Q", false},
        {kyodo, "福岡", "福証", false},
        {kyodo, "NYSE", "東証", true},
        {nikkei, "東証プライム", "東証PRM", false},
        {nikkei, "東証プライム外国", "東証PRM外国", false},
        {nikkei, "東証スタンダード外国", "東証STD外国", false},
        {nikkei, "東証スタンダード", "東証STD", false},
        {nikkei, "東証グロース外国", "東証GRT外国", false},
        {nikkei, "東証グロース", "東証GRT", false},
        {nikkei, "名証プレミア", "名証PRM", false},
        {nikkei, "名証メイン", "名証MN", false},
        {nikkei, "名証ネクスト", "名証NXT", false},
        {nikkei, "名証(その他)", "名証", true},
        {nikkei, "福証Ｑ－Ｂｏａｒｄ", "福岡Q", false},
        {nikkei, "福証(その他)", "福証", true},
        {nikkei, "札証アンビシャス", "札幌ア", false},
        {nikkei, "札証(その他)", "札証", true},
        {nikkei, "その他", "東証", true},
        {rakuten, "東証P)", "東証PRM", false},
        {rakuten, "東証Pro", "東証PRM外国", false},
        {rakuten, "東証S", "東証STD", false},
        {rakuten, "JQ G", "東証GRT外国", false},
        {rakuten, "JQ", "東証STD外国", false},
        {rakuten, "東証G", "東証GRT", false},
        {rakuten, "東証ETF", "東証", false},
        {rakuten, "東証REIT", "東証", false},
        {rakuten, "名証P", "名証PRM", false},
        {rakuten, "名証M", "名証MN", false},
        {rakuten, "名証N", "名証NXT", false},
        {rakuten, "名古屋", "名証", true},
        {rakuten, "福証", "福証", false},   // already a program name
        {rakuten, "札幌", "東証", true},
    };
    for (const auto& c : cases) {
        const auto [market, reported] = Map(c.mapping, c.label);
        EXPECT_EQ(market, c.market) << c.label;
        EXPECT_EQ(reported, c.reported) << c.label;
    }
    // Mapping a name that is already a program name must change nothing, so a label can pass
    // through a mapping twice without harm.
    for (const M mapping : {kyodo, nikkei, rakuten})
        for (const char* name : kMarkets) EXPECT_EQ(Map(mapping, name), std::make_pair(std::string(name), false));
}

TEST_F(NamesTest, FixedNamesOfFundsAndNotes)
{
    const int numeric[] = {1309, 1322, 1357, 1466, 1472, 1490, 1497, 1545, 1546, 1555, 1560, 1570, 1571, 1591,
                           1618, 1622, 1626, 1632, 1653, 1654, 1677, 1678, 1680, 1699, 2040, 2043, 2044, 2045,
                           2048, 2050, 2065, 2066, 2067, 2245, 2246, 2251, 2252, 2510, 2511, 2512, 2513, 2514,
                           2515, 2518, 2519, 2520, 2552, 2554, 2568, 2569, 2629, 2633, 2634, 2636, 2643, 2647,
                           2648, 2649, 2845, 2846, 2849, 2850, 2853, 2858, 2859, 2860, 2863};
    std::vector<std::string> keys;
    for (const int code : numeric) keys.push_back(std::to_string(code));
    keys.insert(keys.end(), {"238A", "234A"});
    // 67 numeric codes and the two with a letter make 69; the count guards the list itself against
    // a lost or added entry.
    ASSERT_EQ(keys.size(), 69u);
    std::set<std::string> names;
    for (const std::string& key : keys) {
        const char* name = CExtraWebData2::FixedName(key);
        ASSERT_NE(name, nullptr) << key;
        EXPECT_GT(zb::Cp932Length(name), 0u) << key;
        // The length is measured in CP932 bytes, where a kanji takes two, so 56 bytes hold at most
        // 28 such characters.
        EXPECT_LE(zb::Cp932Length(name), 56u) << key << " " << name;
        EXPECT_EQ(zb::Cp932ToUtf8(zb::Utf8ToCp932(name)), name) << key;   // every character exists in CP932
        names.insert(name);
    }
    // A set drops duplicates, so 69 entries mean that no two codes share a name.
    EXPECT_EQ(names.size(), 69u);
    const struct {
        const char* code;
        const char* name;
    } given[] = {
        {"1309", "NEXT FUNDS ChinaAMC・中国株式・上証50"},
        {"1357", "NEXT FUNDS 日経ダブルインバース上場投信"},
        {"1570", "NEXT FUNDS 日経平均レバレッジ上場投信"},
        {"1571", "NEXT FUNDS 日経平均インバース上場投信"},
        {"1654", "iFreeETF FTSE BlossomJapanIndex"},
        {"2040", "NEXTNOTES ＮＹダウ・ダブルブル・ドルヘッジ　ETN"},
        {"2510", "NEXT FUNDS 国内債券・NOMURA-BPI総合"},
        {"2863", "NEXT FUNDS S&P米国株式・債券バランス保守型 H有"},
        {"238A", "iシェアーズ 米国債25年超 ロングデュレーション(H有)"},
        {"234A", "グローバルＸ　ＭＳＣＩ　キャッシュフローキング－日本株式"},
    };
    for (const auto& g : given) EXPECT_STREQ(CExtraWebData2::FixedName(g.code), g.name);
    // Lookup needs the complete code: "238" is only the start of "238A", and "A1570" merely ends
    // in a known code.
    for (const char* none : {"7203", "238", "1", "", "A1570", "130A"})
        EXPECT_EQ(CExtraWebData2::FixedName(none), nullptr) << none;
}

TEST_F(NamesTest, ShortNameReplacesFixedNamesAndCutsLongOnes)
{
    const std::string fixed1570 = CExtraWebData2::FixedName("1570");
    // The limit is 63 bytes, and a two-byte character is never split. After 61 letters "日" still
    // fits (61 + 2 = 63) and "本" goes; after 62 letters "日" would reach 64, so both go and 62
    // bytes remain. "1570A" shows that a letter after a known code still finds the fixed name.
    const struct {
        const char* code;
        std::string name;
        std::string result;
        bool reported;
    } cases[] = {
        {"1570", "日経レバ", fixed1570, false},
        {"1570A", "anything", fixed1570, false},
        {"238A", "x", "iシェアーズ 米国債25年超 ロングデュレーション(H有)", false},
        {"7203", "トヨタ自動車", "トヨタ自動車", false},
        {"7203", std::string(63, 'a'), std::string(63, 'a'), false},
        {"7203", std::string(70, 'a'), std::string(63, 'a'), true},
        {"7203", std::string(61, 'a') + "日本", std::string(61, 'a') + "日", true},   // 65 bytes
        {"7203", std::string(62, 'a') + "日本", std::string(62, 'a'), true},          // 66 bytes
    };
    for (const auto& c : cases) {
        // A fresh reporter for each case lets the size be compared with exactly 0 or 1.
        CErrorReporter reporter;
        CExtraWebData2 extra(1, nullptr, &reporter);
        std::string name = c.name;
        extra.ShortName(c.code, name, "quote.cpp", 42, "CExtraWebData2::ExtraTest");
        EXPECT_EQ(name, c.result) << c.code;
        ASSERT_EQ(reporter.m_arrReport.size(), c.reported ? 1u : 0u) << c.code;
        if (c.reported) {
            EXPECT_THAT(reporter.m_arrReport[0], HasSubstr("CExtraWebData2::ShortName"));
            // The code can be written out as 7203 because the cases that expect a report all use
            // it. The caller's file, line and function must reappear in the text.
            EXPECT_THAT(reporter.m_arrReport[0],
                        HasSubstr("呼出元: quote.cpp(42) : CExtraWebData2::ExtraTest\ncode:7203, " + c.name + " -> " +
                                  c.result));
        }
    }
}
