// The quote detail page parsers, fed with written pages of the stock, fund and index layouts.
#include "web/ExtraWebData2.h"

#include "DetailPages.h"
#include "core/ErrorReporter.h"
#include "core/VornHttpSettings.h"
#include "platform/ScriptedUserServices.h"
#include "platform/Text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using ::testing::HasSubstr;
using ::testing::Not;
using zbtest::IndexPage;
using zbtest::SPage;
using zbtest::StockPage;

namespace {

// Equals the default origin of StockPage and IndexPage, so pages built without an origin pass the
// parser's check of og:url.
const char* const kOrigin = "https://portal.test";

// Hands written pages straight to OnBrowseSuccess, with no server, and looks at row 0 of the
// buffer. The row starts with a marker in each column, "L12" in column 12 for instance, so a test
// can tell what the parser wrote from what it left.
class DetailParserTest : public ::testing::Test {
protected:
    DetailParserTest() : m_saved(CVornHttpSettings::Current())
    {
        CVornHttpSettings::Current().strPortalOrigin = kOrigin;
        // The lambda reads m_now on each call, so a test can move the date later just by assigning
        // to it.
        m_extra.SetNow([this] { return m_now; });
        // The row as the code-check list left it.
        for (uint32_t col = 0; col < MAX_ARRAY_J; ++col) m_buf.SetData(col, 0, "L" + std::to_string(col));
        m_buf.SetData(CODE_J, 0, "7203");
        // The name is emptied because the parser fills it only when nothing is there; a name
        // already in the row is kept.
        m_buf.SetData(3, 0, "");
        m_buf.SetData(FIELD_J, 0, "");
    }
    ~DetailParserTest() override { CVornHttpSettings::Current() = m_saved; }

    // Returns the parser's result: 0 when the row was filled, -110 when the title's code is
    // missing or another one, -99 when the page can't be used. Reports are cleared first, so a
    // test sees those of the latest page alone.
    int Parse(const std::string& page)
    {
        m_reporter.m_arrReport.clear();
        CParamHttp param;
        param.workKind = 23;
        // The row of m_pDataBuf that the page belongs to. Its code is compared with the page and
        // named in the reports.
        param.workNum = 0;
        param.m_downBuff = page;
        param.m_loadedSize = static_cast<uint32_t>(page.size());
        param.m_strConType = "text/html; charset=utf-8";
        param.m_strUrl = std::string(kOrigin) + "/quote/7203.T";
        param.m_pDataBuf = &m_buf;
        return m_extra.OnBrowseSuccess(&param);
    }
    // A bar follows each value, the last one too, so an empty cell shows as "||" and can't be
    // missed.
    std::string Cols(std::initializer_list<uint32_t> cols)
    {
        std::string out;
        for (const uint32_t col : cols) out += m_buf.GetData(col, 0) + "|";
        return out;
    }
    std::string Reports() const
    {
        std::string all;
        for (const std::string& report : m_reporter.m_arrReport) all += report + "\n";
        return all;
    }

    CVornHttpSettings m_saved;
    CScriptedUserServices m_ui;
    CErrorReporter m_reporter;
    CExtraWebData2 m_extra{1, nullptr, &m_reporter};
    CExtraDataBuf m_buf{MAX_ARRAY_J, 4, 4, &m_reporter};
    CDateTime m_now{2024, 12, 16, 10, 30};
};

}  // namespace

TEST_F(DetailParserTest, StockPageFillsTheQuoteColumnsOnly)
{
    // The page's "15:00" is a time, so column 1 takes today's date. Figures lose their commas, the
    // change keeps its sign and the rate its percent sign. The name ends before "(株)", and column
    // 22 marks the row as read.
    ASSERT_EQ(Parse(StockPage({})), 0) << Reports();
    EXPECT_EQ(Cols({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
              "2024/12/16|東証PRM|トヨタ自動車|輸送用機器|2500|2495|2510|2480|1234567|+10|+0.40%|");
    EXPECT_EQ(Cols({14, 15, 16, 17, 18, 19, 21, 22, 23}), "100|1.10|12.5|60.00|200.1|2300.5|0|1|40000000|");
    // What the page does not give survives from the list.
    EXPECT_EQ(Cols({0, 12, 13, 20, 24, 25, 26, 27}), "7203|L12|L13|L20|L24|L25|L26|L27|");
    EXPECT_EQ(Reports(), "");
}

TEST_F(DetailParserTest, StockPageValueRules)
{
    struct Case {
        const char* what;
        std::function<void(SPage&)> change;
        const char* cols;   // columns 1, 5 and 16
        const char* report; // "" none
    };
    // Each page differs from the default one in a few values, and the cases share one row. Without
    // a trade the previous close of 2490 stands in for the price. "12/13" lies before the clock's
    // 16 December and so belongs to this year. A missing PER is stored as 0 and reported. An
    // unknown market or main class is reported too, but the page is still read.
    const Case cases[] = {
        {"no trade: the previous close", [](SPage& p) { p.price = "---"; p.change = "---"; }, "2024/12/16|2490|12.5|", ""},
        {"month and day: this year", [](SPage& p) { p.date = "12/13"; }, "2024/12/13|2500|12.5|", ""},
        {"no PER value is reported", [](SPage& p) { p.items = {{"PER", "-"}}; }, "2024/12/16|2500|0|",
         "not found PER1 workNum:0, code:7203"},
        {"unknown market keeps the list's", [](SPage& p) { p.market = "東証プライム"; }, "2024/12/16|2500|12.5|",
         "unknown market:東証プライム"},
        {"another main class", [](SPage& p) { p.layout = "NewContents"; }, "2024/12/16|2500|12.5|", "未知のclass(code:7203)"},
    };
    for (const Case& c : cases) {
        SPage page;
        c.change(page);
        ASSERT_EQ(Parse(StockPage(page)), 0) << c.what << Reports();
        EXPECT_EQ(Cols({1, 5, 16}), c.cols) << c.what;
        // Looks at the first character: an empty text means that the page must cause no report at
        // all.
        if (*c.report)
            EXPECT_THAT(Reports(), HasSubstr(c.report)) << c.what;
        else
            EXPECT_EQ(Reports(), "") << c.what;
    }
    EXPECT_EQ(m_buf.GetData(MARKET_J, 0), "東証PRM");   // from the earlier pages; the unknown label left it
}

TEST_F(DetailParserTest, JanuaryReadsDecemberAsLastYear)
{
    // On 5 January "12/30" would lie ahead in 2025, so it goes to 2024, while "1/4" is already
    // past and stays in 2025. The month and day are stored as the page writes them, without added
    // zeros.
    m_now = CDateTime(2025, 1, 5, 9, 0);
    SPage page;
    page.date = "12/30";
    ASSERT_EQ(Parse(StockPage(page)), 0);
    EXPECT_EQ(m_buf.GetData(1, 0), "2024/12/30");
    page.date = "1/4";
    ASSERT_EQ(Parse(StockPage(page)), 0);
    EXPECT_EQ(m_buf.GetData(1, 0), "2025/1/4");
}

TEST_F(DetailParserTest, FundPageAndNames)
{
    m_buf.SetData(3, 0, "既にある名前");
    SPage page;
    page.layout = "EtfContents__10F1";
    page.industry = "ETF";
    // Net assets go to column 23, where a stock has its market value. A unit of "---" becomes 1,
    // and a dividend label without a value becomes 0.
    page.items = {{"純資産", "12,345"}, {"売買単位", "---"}, {"1株配当", "-"}};
    ASSERT_EQ(Parse(StockPage(page)), 0);
    EXPECT_EQ(Cols({3, 4, 14, 17, 23}), "既にある名前|ETF|1|0|12345|");
    EXPECT_EQ(Reports(), "");   // a fund without a dividend is normal

    // A long industry is reported and cut to 31 CP932 bytes.
    page.industry = "電気機器電気機器電気機器電気機器電気機器";
    ASSERT_EQ(Parse(StockPage(page)), 0);
    // The name is 20 characters, or 40 bytes. Fifteen characters take 30 bytes, and a sixteenth
    // would need bytes 31 and 32, so the cut falls before it and no character is split.
    EXPECT_EQ(m_buf.GetData(FIELD_J, 0), "電気機器電気機器電気機器電気機");
    EXPECT_THAT(Reports(), HasSubstr(" -> 電気機器電気機器電気機器電気機"));
}

TEST_F(DetailParserTest, PagesThatLeaveTheRowAlone)
{
    struct Case {
        const char* what;
        std::function<void(SPage&)> change;
        int result;
        const char* report;
    };
    // The first two pages have good prices, so it is the title alone that turns them away with
    // -110. The last two have the right code and fail later, with -99.
    const Case cases[] = {
        {"another code's page", [](SPage& p) { p.title = "ソニー【6758】"; }, -110, "yahoo code:6758"},
        {"no code in the title", [](SPage& p) { p.title = "トヨタ自動車"; }, -110, "該当ｺｰﾄﾞ無し workNum:0"},
        {"no price", [](SPage& p) { p.price = p.change = p.rate = ""; }, -99, "not found 取引値 workNum:0"},
        {"no change rate", [](SPage& p) { p.rate = ""; p.industry = ""; }, -99, "not found 前日比(ratio) "},
    };
    // Taken before any page is parsed. A page that fails halfway must not leave some of its values
    // behind, so the row is compared after each case.
    const std::string before = Cols({1, 2, 3, 4, 5, 9, 22});
    for (const Case& c : cases) {
        SPage page;
        c.change(page);
        EXPECT_EQ(Parse(StockPage(page)), c.result) << c.what;
        EXPECT_THAT(Reports(), HasSubstr(c.report)) << c.what;
        EXPECT_EQ(Cols({1, 2, 3, 4, 5, 9, 22}), before) << c.what;
    }
    EXPECT_EQ(Parse("<html><title>x</title></html>"), -99);
    EXPECT_THAT(Reports(), HasSubstr("og:urlが見つかりませんでした(code:7203)"));
    std::string foreign = StockPage({});
    // The origin stands in the page once, in og:url, so this replacement changes nothing else.
    foreign.replace(foreign.find(kOrigin), std::string(kOrigin).size(), "https://other.test");
    EXPECT_EQ(Parse(foreign), -99);
    EXPECT_THAT(Reports(), HasSubstr("不明なYahooページ仕様(code:7203)"));
}

TEST_F(DetailParserTest, IndexPages)
{
    // For an index row the code is a name. It isn't in the page's title in 【】, and yet the page is
    // accepted, where a stock's page would give -110.
    m_buf.SetData(CODE_J, 0, "TOPIX");
    m_buf.SetData(MARKET_J, 0, "国内指数");
    ASSERT_EQ(Parse(IndexPage("15:00")), 0) << Reports();
    // An index has no volume, unit or market value, so columns 9, 14 and 23 become 0 and don't
    // keep their markers.
    EXPECT_EQ(Cols({1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 14, 22, 23}),
              "2024/12/16|国内指数|TOPIX|2750.12|2741.00|2760.00|2738.00|0|+10.50|+0.38%|0|1|0|");
    m_now = CDateTime(2025, 1, 6, 8, 0);
    ASSERT_EQ(Parse(IndexPage("12/30")), 0);
    EXPECT_EQ(m_buf.GetData(1, 0), "2024/12/30");
    // Before the market opens the index has no time yet: the run stops.
    m_buf.SetData(1, 0, "kept");
    EXPECT_EQ(Parse(IndexPage("--:--")), -99);
    EXPECT_THAT(Reports(), HasSubstr("開場前? workNum:0, code:TOPIX"));
    EXPECT_EQ(m_buf.GetData(1, 0), "kept");
    // An index row read through the stock layout takes the defaults and is flagged.
    SPage page;
    page.title = "TOPIX：指数";
    page.date = "--:--";   // only TOPIX on its own layout stops
    m_buf.SetData(CODE_J, 0, "NIKKEI_AVE");
    // The page has a volume, a unit and ratios, but for an index row they are dropped in favour of
    // 0. The date without a time becomes the clock's day, 2025/01/06, and the run goes on.
    ASSERT_EQ(Parse(StockPage(page)), 0);
    EXPECT_THAT(Reports(), HasSubstr("指数？？ workNum:0, code:NIKKEI_AVE"));
    EXPECT_EQ(Cols({1, 9, 14, 15, 16, 17, 18, 19, 21, 22, 23}), "2025/01/06|0|0|0|0|0|0|0|0|1|0|");
}
