// The paced detail page download and the latest trading date, against the local fake server.
#include "web/ExtraWebData2.h"

#include "DetailPages.h"
#include "core/ErrorReporter.h"
#include "core/VornHttpSettings.h"
#include "platform/ScriptedUserServices.h"
#include "tools/fakeweb/FakeWebServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using ::testing::HasSubstr;
using ::testing::Not;
using zbtest::IndexPage;
using zbtest::SPage;
using zbtest::StockPage;

namespace {

// User services whose event pump also runs a hook, as a cancel button would.
class CHookedServices : public CScriptedUserServices {
public:
    void PumpEvents() override
    {
        CScriptedUserServices::PumpEvents();
        // An empty std::function throws when called, and most tests here set no hook.
        if (m_hook) m_hook();
    }
    std::function<void()> m_hook;
};

// Runs the real download code against a local server. The server addresses live in settings shared
// by the whole process, so they are saved before the constructor changes them and put back
// afterwards; otherwise later tests would ask a server that is gone.
class DetailRunTest : public ::testing::Test {
protected:
    DetailRunTest() : m_saved(CVornHttpSettings::Current())
    {
        CVornHttpSettings::Current().strPortalOrigin = m_web.Origin();
        CVornHttpSettings::Current().strExchangeOrigin = m_web.Origin();
        // A fixed clock in early January, so a page date of "12/30" has to be read as the year
        // before.
        m_extra.SetNow([] { return CDateTime(2025, 1, 5, 10, 0); });
    }
    ~DetailRunTest() override { CVornHttpSettings::Current() = m_saved; }

    // Serves a good stock page at the code's address.
    void ServeStock(const std::string& code)
    {
        SPage page;
        page.code = code;
        // The parser compares the code in 【】 with the row's code, so the title has to change along
        // with the address.
        page.title = "銘柄" + code + "【" + code + "】";
        // The page's og:url has to carry the server's origin, because the parser turns down a page
        // from another one.
        m_web.AddPage("/quote/" + code + ".T", StockPage(page, m_web.Origin()), "text/html; charset=utf-8");
    }
    void AddRows(std::initializer_list<const char*> codes)
    {
        for (const char* code : codes) {
            // The row is read once before writing: the first SetData raises the count, and asking
            // again would put the market one row lower. An empty code still makes a row.
            const uint32_t row = static_cast<uint32_t>(m_buf.GetNowSize());
            m_buf.SetData(CODE_J, row, code);
            m_buf.SetData(MARKET_J, row, "東証PRM");
        }
    }
    std::string Reports() const
    {
        std::string all;
        for (const std::string& report : m_reporter.m_arrReport) all += report + "\n";
        return all;
    }
    // Milliseconds between the arrivals of the server's requests i and i + 1.
    long long Gap(size_t i) const
    {
        // Works on one copy of the request list. at() throws when request i + 1 never came,
        // instead of reading past the end.
        const auto requests = m_web.Requests();
        return std::chrono::duration_cast<std::chrono::milliseconds>(requests.at(i + 1).arrived - requests.at(i).arrived)
            .count();
    }

    CVornHttpSettings m_saved;
    CHookedServices m_ui;
    CErrorReporter m_reporter;
    CFakeWebServer m_web;
    // m_extra and m_buf hold the address of m_reporter, so it is declared before them and
    // destroyed after them.
    CExtraWebData2 m_extra{1, nullptr, &m_reporter};
    CExtraDataBuf m_buf{MAX_ARRAY_J, 10, 10, &m_reporter};
};

}  // namespace

TEST_F(DetailRunTest, PacedRunSkipsRowsWithoutAnAddress)
{
    for (const char* code : {"7203", "6758", "9984"}) ServeStock(code);
    // Five rows but three requests: row 1 has no code, and row 2 has a slash that would alter the
    // address. Both are reported and passed over.
    AddRows({"7203", "", "72/3", "6758", "9984"});
    ASSERT_TRUE(m_extra.BrowseStockyahooJDetail(false, true, &m_buf)) << Reports();
    ASSERT_EQ(m_web.Requests().size(), 3u);
    // The second request belongs to row 3, as nothing was sent for rows 1 and 2.
    EXPECT_EQ(m_web.Requests()[1].path, "/quote/6758.T");
    // More than 1,100 ms between starts; the two skipped rows add no pause of their own.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_GE(Gap(i), 1101) << i;
        EXPECT_LT(Gap(i), 2150) << i;   // a pause of a skipped row would add 1,100 more
    }
    EXPECT_EQ(m_web.Requests()[0].Header("Referer"), m_web.Url("/quote/7203.T"));
    // Column 22 is "1" on rows whose page was read. The skipped rows keep it empty but still count
    // in the list.
    for (const uint32_t row : {0u, 3u, 4u}) EXPECT_EQ(m_buf.GetData(22, row), "1") << row;
    EXPECT_EQ(m_buf.GetData(22, 1), "");
    EXPECT_EQ(m_buf.GetNowSize(), 5);
    EXPECT_THAT(Reports(), HasSubstr("workNum:1 code = \"\""));
    EXPECT_THAT(Reports(), HasSubstr("err:ChangeSiteCode workNum:2, code:72/3, market:東証PRM"));
    EXPECT_THAT(Reports(), HasSubstr("tSleep:1100, tDifMax:"));
}

// The counter in the reports runs one behind the pages: page 8 is reported with 7, which the limit
// of 7 still allows, and page 9 with 8, which ends the run. The tenth address is never asked for.
TEST_F(DetailRunTest, TheNinthErrorPageEndsTheRun)
{
    AddRows({"1001", "1002", "1003", "1004", "1005", "1006", "1007", "1008", "1009", "1010"});
    for (int i = 1; i <= 10; ++i) m_web.AddStatus("/quote/" + std::to_string(1000 + i) + ".T", 404);
    EXPECT_FALSE(m_extra.BrowseStockyahooJDetail(false, true, &m_buf));
    EXPECT_EQ(m_web.Requests().size(), 9u);
    EXPECT_THAT(Reports(), HasSubstr("contunue(cntERR(7) =< cntERRMax(7):YahooERR(404) code:1008"));
    EXPECT_THAT(Reports(), HasSubstr("ERR: cntERR(8) > cntERRMax(7):YahooERR(404) code:1009"));
    // No page was read in this run, and the timing figures show 0 as the largest and 60000 as the
    // smallest.
    EXPECT_THAT(Reports(), HasSubstr("tDifMax:0, tDifMin:60000"));
    // A failed run doesn't shorten the list.
    EXPECT_EQ(m_buf.GetNowSize(), 10);
}

TEST_F(DetailRunTest, AParserStopFailsTheRun)
{
    ServeStock("7203");
    SPage broken;
    broken.code = "6758";
    // The title matches the row's code, so the page passes that check and fails at the missing
    // price. Unlike an error page, which is counted and passed over up to the limit, this stops
    // the run at once.
    broken.title = "ソニー【6758】";
    broken.price = broken.change = broken.rate = "";
    m_web.AddPage("/quote/6758.T", StockPage(broken, m_web.Origin()), "text/html; charset=utf-8");
    ServeStock("9984");
    AddRows({"7203", "6758", "9984"});
    EXPECT_FALSE(m_extra.BrowseStockyahooJDetail(false, true, &m_buf));
    EXPECT_EQ(m_web.CountOf("/quote/9984.T"), 0u);
    EXPECT_THAT(Reports(), HasSubstr("not found 取引値 workNum:1, code:6758"));
}

TEST_F(DetailRunTest, ACancelInThePauseKeepsTheRowsDone)
{
    for (const char* code : {"7203", "6758", "9984"}) ServeStock(code);
    AddRows({"7203", "6758", "9984"});
    // The event pump runs this hook over and over. It cancels as soon as row 0 is marked as read,
    // which falls in the pause before the second request.
    m_ui.m_hook = [this] {
        if (m_buf.GetData(22, 0) == "1") m_extra.Abort();
    };
    // A cancel counts as success: the list is cut from three rows to the one that was read, and no
    // further page is asked for.
    EXPECT_TRUE(m_extra.BrowseStockyahooJDetail(false, true, &m_buf));
    EXPECT_EQ(m_web.Requests().size(), 1u);
    EXPECT_EQ(m_buf.GetNowSize(), 1);
}

TEST_F(DetailRunTest, SkipPermission)
{
    // The first three rows of a list of five or more must not be skipped.
    EXPECT_FALSE(CExtraWebData2::DetailSkipPermitted(0, 5, true));
    EXPECT_FALSE(CExtraWebData2::DetailSkipPermitted(2, 5, true));
    EXPECT_TRUE(CExtraWebData2::DetailSkipPermitted(3, 5, true));
    EXPECT_TRUE(CExtraWebData2::DetailSkipPermitted(0, 4, true));
    // With four rows the guard on the first three doesn't apply, so here it is the last argument
    // that refuses.
    EXPECT_FALSE(CExtraWebData2::DetailSkipPermitted(3, 4, false));
}

TEST_F(DetailRunTest, LatestTradingDate)
{
    const std::string portal = "/stocks/detail/";
    const std::string exchange = "/jpx/template/quote.cgi";
    // The blanks around the date are there on purpose: the result has to come out as "2024/12/27"
    // without them.
    m_web.AddPage(exchange, "<html><table><tr><th>取引日</th><td class=\"d\"> 2024/12/27 </td></tr></table></html>",
                  "text/html; charset=utf-8");
    struct Case {
        std::string portalPage;
        bool exchangeGood;
        bool result;
        const char* date;
        const char* report;
    };
    // The portal is asked first, and the exchange's date is used when the portal's page can't be
    // read. A page time such as "15:00" stands for today, here 2025/01/05. The last case must stay
    // last, because it replaces the exchange page for good.
    const Case cases[] = {
        {IndexPage("15:00", m_web.Origin()), true, true, "2025/01/05", ""},
        // Read on 5 January, "12/30" is last year's, once.
        {IndexPage("12/30", m_web.Origin()), true, true, "2024/12/30", ""},
        {"<html>broken</html>", true, true, "2024/12/27", "GetMarketDateYahoo:false, GetMarketDateTSE:OK \n"},
        {"<html>broken</html>", false, false, "1899/12/30", "GetMarketDateYahoo:false, GetMarketDateTSE:false \n"},
    };
    for (const Case& c : cases) {
        m_reporter.m_arrReport.clear();
        m_web.AddPage(portal, c.portalPage, "text/html; charset=utf-8");
        if (!c.exchangeGood) m_web.AddPage(exchange, "<html><table></table></html>", "text/html");
        // Set anew for each case, so no date carries over. When both sources fail, the date prints
        // as 1899/12/30.
        CDateTime date = CDateTime::Invalid();
        EXPECT_EQ(m_extra.GetMarketDate0(false, date, 15, 2048), c.result) << c.portalPage;
        EXPECT_EQ(date.Format("%Y/%m/%d"), c.date) << c.portalPage;
        EXPECT_THAT(Reports(), HasSubstr(c.report)) << c.portalPage;
    }
    // 998405.T is also the code in the address that IndexPage writes.
    EXPECT_EQ(m_web.RequestsTo(portal)[0].query, "code=998405.T");
    EXPECT_EQ(m_web.RequestsTo(exchange)[0].query, "F=tmp/real_index&QCODE=151");
}
