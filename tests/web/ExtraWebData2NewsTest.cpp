// The news list fetchers and the newspaper's stock search against the local fake server:
// the items each site's rules cut out of a written page, the merge with the caller's list
// and the failures that leave that list as it was.
#include "web/ExtraWebData2.h"

#include "core/ErrorReporter.h"
#include "core/VornHttpSettings.h"
#include "platform/ScriptedUserServices.h"
#include "tools/fakeweb/FakeWebServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

namespace {

// Points the news and newspaper origins at one local server, so a fetcher runs its whole path from
// request to merged list without leaving the machine.
class NewsTest : public ::testing::Test {
protected:
    // The settings are copied before the body below changes them; the destructor depends on this
    // copy.
    NewsTest() : m_saved(CVornHttpSettings::Current())
    {
        // Has to be a reference: the fetchers read the shared settings, and a local copy would
        // leave them aimed at the real sites.
        CVornHttpSettings& settings = CVornHttpSettings::Current();
        for (std::string* origin : {&settings.strNewsAsahiOrigin, &settings.strNewsMainichiOrigin,
                                    &settings.strNewsNikkeiOrigin, &settings.strNewsSankeiOrigin,
                                    &settings.strNewsYahooOrigin, &settings.strNewsYomiuriOrigin,
                                    &settings.strNewspaperOrigin})
            *origin = m_web.Origin();
        // A fixed clock keeps results that depend on the current time the same on every run.
        m_extra.SetNow([] { return CDateTime(2025, 1, 2, 10, 0, 0); });
    }
    // The settings outlive the test, so without this the next one would inherit the origin of a
    // server that is gone.
    ~NewsTest() override { CVornHttpSettings::Current() = m_saved; }

    // Tests call this again with the same path to swap the page between two fetches. The charset
    // is given in both the header and the markup, as the bodies hold Japanese text.
    void Serve(const std::string& path, const std::string& body)
    {
        m_web.AddPage(path, "<html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>",
                      "text/html; charset=utf-8");
    }
    // The list as "time,url,headline,mark" lines (the origin as "O").
    std::string Lines()
    {
        std::string out;
        for (int r = 0; r < m_list.GetNowSize(); ++r) {
            std::string line;
            for (uint32_t c = 0; c < 4; ++c) line += (c ? "," : "") + m_list.GetData(c, uint32_t(r));
            // Only the first occurrence in a row is replaced, which is enough because the origin
            // appears in the url column alone. Expected texts then do not depend on the server's
            // address.
            const size_t origin = line.find(m_web.Origin());
            if (origin != std::string::npos) line.replace(origin, m_web.Origin().size(), "O");
            out += line + "\n";
        }
        return out;
    }
    // Fills the headline column only. That is what the merge compares, so time, url and mark can
    // stay empty.
    void SetList(const std::vector<std::string>& headlines)
    {
        m_list.RemoveAll();
        for (size_t i = 0; i < headlines.size(); ++i) m_list.SetData(2, uint32_t(i), headlines[i]);
    }
    std::string Reports() const
    {
        std::string all;
        for (const std::string& report : m_reporter.m_arrReport) all += report;
        return all;
    }

    CVornHttpSettings m_saved;
    CScriptedUserServices m_ui;
    CErrorReporter m_reporter;
    CFakeWebServer m_web;
    CExtraWebData2 m_extra{1, nullptr, &m_reporter};
    // Four columns are the minimum the fetchers accept: time, url, headline and mark.
    CExtraDataBuf m_list{4, 10, 10, &m_reporter};
};

// An empty link leaves out the opening tag but keeps the closing one, giving an item whose
// headline is there but whose link cannot be found.
std::string AsahiItem(const std::string& link, const std::string& headline, const std::string& time)
{
    return "<li>" + (link.empty() ? "" : "<a href=\"" + link + "\">") + headline + "<span class=\"Time\">(" + time +
           ")</span></a></li>";
}

}  // namespace

TEST_F(NewsTest, AThreeColumnListIsRefusedWithoutADownload)
{
    // One column short: there is no room for the mark.
    CExtraDataBuf three(3, 8, 10, &m_reporter);
    using Fetch = bool (CExtraWebData2::*)(CExtraDataBuf*, int, int);
    for (const Fetch fetch : {&CExtraWebData2::BrowseNEWSAsahi, &CExtraWebData2::BrowseNEWSMainichi,
                              &CExtraWebData2::BrowseNEWSNikkei, &CExtraWebData2::BrowseNEWSSankei,
                              &CExtraWebData2::BrowseNEWSYahoo, &CExtraWebData2::BrowseNEWSYomiuri})
        EXPECT_FALSE((m_extra.*fetch)(&three, 5, 2048));
    // An empty request log proves that the width is checked before the download, not after it.
    EXPECT_TRUE(m_web.Requests().empty());
}

TEST_F(NewsTest, AsahiItemsAndTheMerge)
{
    Serve("/news/", "<ul class=\"List\">" + AsahiItem("/a1.html", "円高進む", "12:00") +
                        AsahiItem("", "リンクなし", "11:50") + AsahiItem("/a3.html", "株価\n上昇", "11:40") +
                        AsahiItem("/a4.html", "決算", "11:30") + "</ul>");
    // Two of these headlines are on the new page and get the mark 1; "古い見出し" is not and
    // disappears. The order here has no influence, as the result follows the page.
    SetList({"決算", "古い見出し", "円高進む"});
    EXPECT_TRUE(m_extra.BrowseNEWSAsahi(&m_list, 5, 2048)) << Reports();
    // The item without a link leaves an empty row in its place instead of shifting the later ones
    // up. The line break inside "株価\n上昇" is removed.
    EXPECT_EQ(Lines(), "12:00,O/a1.html,円高進む,1\n,,,\n11:40,O/a3.html,株価上昇,\n11:30,O/a4.html,決算,1\n");

    // The block is found but holds no item, which is a different failure from the missing block
    // served next.
    Serve("/news/", "<ul class=\"List\"><p>工事中</p></ul>");
    EXPECT_FALSE(m_extra.BrowseNEWSAsahi(&m_list, 5, 2048));
    EXPECT_THAT(Reports(), HasSubstr("not found strLink"));
    EXPECT_EQ(m_list.GetNowSize(), 4);   // the caller's list stays
    Serve("/news/", "<p>x</p>");
    EXPECT_FALSE(m_extra.BrowseNEWSAsahi(&m_list, 5, 2048));
    EXPECT_THAT(Reports(), HasSubstr("not found List Guest"));
}

TEST_F(NewsTest, NikkeiCollapsesRepeatsAndKeepsEight)
{
    std::vector<std::string> blocks;
    // Item i carries the time 1i:00 for the first ten, so the time in a row tells which item
    // landed there.
    for (int i = 0; i < 12; ++i)
        blocks.push_back("<h3 class=\"m-miM09_title\"><a href=\"/n" + std::to_string(i) + "\"><span class=\"t\">見出し" +
                         std::to_string(i) + "</span></a><span class=\"m-miM09_date\">1" + std::to_string(i % 10) +
                         ":00</span></div>");
    // The first title block is listed twice.
    std::string page = blocks[0];
    // The page now has 13 blocks, n0 twice at the front. Collapsing the repeat and keeping eight
    // leaves n0 to n7, so row 1 holds "見出し1" and row 7 the time 17:00. Without the collapse row 1
    // would repeat n0.
    for (const std::string& block : blocks) page += block;
    Serve("/news/category/", page);
    EXPECT_TRUE(m_extra.BrowseNEWSNikkei(&m_list, 5, 2048)) << Reports();
    ASSERT_EQ(m_list.GetNowSize(), 8);
    EXPECT_EQ(m_list.GetData(1, 0), m_web.Origin() + "/n0");
    EXPECT_EQ(m_list.GetData(2, 1), "見出し1");
    EXPECT_EQ(m_list.GetData(0, 7), "17:00");

    Serve("/news/category/", "<h3 class=\"m-miM09_title\"><span>x</span></div>");
    EXPECT_FALSE(m_extra.BrowseNEWSNikkei(&m_list, 5, 2048));
    EXPECT_THAT(Reports(), HasSubstr("not found <a href"));
    Serve("/news/category/", "<p>x</p>");
    EXPECT_FALSE(m_extra.BrowseNEWSNikkei(&m_list, 5, 2048));
    EXPECT_THAT(Reports(), HasSubstr("not found m-miM09_title"));
    // Both failed fetches came after a good one, and its eight rows are still there.
    EXPECT_EQ(m_list.GetNowSize(), 8);
}

TEST_F(NewsTest, SankeiLinksAndTimes)
{
    const std::string head = "<section class=\"indexText clearfix\"><ul>";
    const std::string tail = "</ul><div class=\"pagenator\">";
    Serve("/flash/newslist/flash-n1.html",
          head + "<li><a href=\"../../news/1.html\">地震速報\n</a><time>12:30 更新</time></li>"
                 "<li><a href=\"../../../x/2.html\">経済</a><time>12:20 更新</time></li>" + tail);
    EXPECT_TRUE(m_extra.BrowseNEWSSankei(&m_list, 5, 2048)) << Reports();
    // Only the first "../.." of a link gives way to the origin: "../../news/1.html" becomes
    // O/news/1.html, while "../../../x/2.html" keeps one "/.." behind it. The time is cut before "
    // 更新".
    EXPECT_EQ(Lines(), "12:30,O/news/1.html,地震速報,\n12:20,O/../x/2.html,経済,\n");
    // Reaching the end of the items files this report even though the fetch succeeds, so a report
    // alone does not mean failure here.
    EXPECT_THAT(Reports(), HasSubstr("not found next li"));

    // Without " 更新" after it the end of the time cannot be found, and the whole fetch fails.
    Serve("/flash/newslist/flash-n1.html", head + "<li><a href=\"/1.html\">x</a><time>12:30</time></li>" + tail);
    EXPECT_FALSE(m_extra.BrowseNEWSSankei(&m_list, 5, 2048));
    EXPECT_THAT(Reports(), HasSubstr("not found strTime2"));
    EXPECT_EQ(m_list.GetNowSize(), 2);
    Serve("/flash/newslist/flash-n1.html", "<ul></ul>");
    EXPECT_FALSE(m_extra.BrowseNEWSSankei(&m_list, 5, 2048));
    EXPECT_THAT(Reports(), HasSubstr("indexText clearfix"));
}

TEST_F(NewsTest, MainichiYahooAndYomiuri)
{
    // The second item has a date but no link and is dropped without a report. The inner span and
    // the brackets around the time are cut off.
    Serve("/flash/1", "<ul class=\"list-typeA typeA-date\"><li><span class=\"date\">(10:05)</span><a href=\"/m1\">"
                      "<span>x</span>首相会見</a></li><li><span class=\"date\">10:00</span></li></ul>");
    EXPECT_TRUE(m_extra.BrowseNEWSMainichi(&m_list, 5, 2048));
    EXPECT_EQ(Lines(), "10:05,O/m1,首相会見,\n");
    // A page without the list block empties the list.
    Serve("/flash/1", "<p>maintenance</p>");
    // Unlike the other fetchers, this one answers true for a page without its block, so a caller
    // cannot tell an outage from a day without news.
    EXPECT_TRUE(m_extra.BrowseNEWSMainichi(&m_list, 5, 2048));
    EXPECT_EQ(m_list.GetNowSize(), 0);

    Serve("/flash", "<ul class=\"listFeed\"><li><a href=\"https://news.test/y1\"><dl><dt class=\"titl\">台風\n接近</dt>"
                    "<dd><span class=\"separate\">国内</span><span>1/2 9:58</span></dd></dl></a></li>"
                    "<li><a href=\"https://news.test/y2\">no title</a></li></ul>");
    // The item without a title is skipped and the fetch still succeeds. Links on this page are
    // absolute and are taken over as they stand.
    EXPECT_TRUE(m_extra.BrowseNEWSYahoo(&m_list, 5, 2048)) << Reports();
    EXPECT_EQ(Lines(), "1/2 9:58,https://news.test/y1,台風接近,\n");
    Serve("/flash", "<ul></ul>");
    EXPECT_FALSE(m_extra.BrowseNEWSYahoo(&m_list, 5, 2048));
    EXPECT_THAT(Reports(), HasSubstr("not found flashList"));

    Serve("/latestnews/", "<ul class=\"list-common list-common-latest\"><li><a href=\"https://y.test/1\">"
                          "<span class=\"h\">円相場</span>（9:40）</a></li><li><a href=\"https://y.test/2\">x</a></li>"
                          "</ul>");
    // Here one incomplete item fails the fetch, although the first item was good. Nothing of it
    // may reach the list, which still shows the row from the previous site.
    EXPECT_FALSE(m_extra.BrowseNEWSYomiuri(&m_list, 5, 2048));
    EXPECT_THAT(Reports(), HasSubstr("not found strHeadlin"));
    EXPECT_EQ(Lines(), "1/2 9:58,https://news.test/y1,台風接近,\n");
    Serve("/latestnews/", "<ul class=\"list-common list-common-latest\"><li><a href=\"https://y.test/1\">"
                          "<span class=\"h\">円相場</span>（9:40）</a></li></ul>");
    EXPECT_TRUE(m_extra.BrowseNEWSYomiuri(&m_list, 5, 2048));
    EXPECT_EQ(Lines(), "9:40,https://y.test/1,円相場,\n");
}

TEST_F(NewsTest, TheMergeMarksRepeatedHeadlines)
{
    // The new list sets the order and the content: "b" and "d" were known and get the mark, "a"
    // and "c" are new, and "x", "y" and "z" vanish.
    CExtraDataBuf fresh(4, 8, 10, &m_reporter);
    for (const char* headline : {"a", "b", "c", "d"}) fresh.AddData(2, headline);
    SetList({"x", "b", "y", "d", "z"});
    CExtraWebData2::MergeNews(&fresh, &m_list);
    EXPECT_EQ(Lines(), ",,a,\n,,b,1\n,,c,\n,,d,1\n");
    // Merging an empty result clears the list, so a fetcher must not merge when it has failed.
    CExtraDataBuf none(4, 8, 10, &m_reporter);
    CExtraWebData2::MergeNews(&none, &m_list);
    EXPECT_EQ(m_list.GetNowSize(), 0);
}

TEST_F(NewsTest, ProfileMarketFromTheNewspaperSearch)
{
    // The two rows differ in market, in showing a date or a time of day, and in the last figure.
    // The answer has to come from the 09:10 row, although the dated one has 500 against 10.
    m_web.AddPage("/keizai/market/result.html",
                  "<html><body>コード･企業名検索<table><tr><th>x</th></tr><tr><td>1</td><td>大証</td><td>n</td>"
                  "<td>12/30</td><td>1</td><td>2</td><td>3</td><td>500</td></tr><tr><td>1</td><td>名証</td><td>n</td>"
                  "<td>09:10</td><td>1</td><td>2</td><td>3</td><td>10</td></tr></table></body></html>",
                  "text/html; charset=utf-8");
    CExtraDataBuf buf(MAX_ARRAY_J, 2, 2, &m_reporter);
    // The extra characters show that the code is escaped in the query: "&" must arrive as %26 and
    // "=" as %3D, or the server would see a second parameter.
    buf.SetData(CODE_J, 0, "7203&a=1");
    CParamHttp param;
    param.workKind = 3;
    param.m_pDataBuf = &buf;
    param.m_downBuff = "<!--企業情報--><tr><th>特色</th><td>x</td></tr><tr><th>事業</th><td>y</td></tr><tr><th>市場名"
                       "</th><td>東証1部,名証1部</td></tr><tr><th>単元株数</th><td>100株</td></tr><!--/企業情報-->";
    param.m_loadedSize = static_cast<uint32_t>(param.m_downBuff.size());
    param.m_strConType = "text/html; charset=utf-8";
    // Several markets the list cannot settle: the newspaper search decides.
    param.m_downBuff.replace(param.m_downBuff.find("東証1部,名証1部"), std::string("東証1部,名証1部").size(), "福証,札証");
    // The replacement is shorter, 13 bytes instead of 21 in UTF-8, so the size has to be taken
    // again or it would reach past the end of the text.
    param.m_loadedSize = static_cast<uint32_t>(param.m_downBuff.size());
    EXPECT_EQ(m_extra.OnBrowseSuccess(&param), 0) << Reports();
    EXPECT_EQ(buf.GetData(MARKET_J, 0), "名");
    const auto requests = m_web.RequestsTo("/keizai/market/result.html");
    // Exactly one request: the search runs once for the row.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].query, "kd_func=stocks_search&kd_response_charset=&query=7203%26a%3D1");

    // A search that cannot be had leaves the market unknown.
    m_web.AddStatus("/keizai/market/result.html", 404);
    buf.SetData(CODE_J, 0, "7203");
    // The failed search does not fail the run: the answer stays 0, and the row gets "unknown"
    // along with a report.
    EXPECT_EQ(m_extra.OnBrowseSuccess(&param), 0);
    EXPECT_EQ(buf.GetData(MARKET_J, 0), "unknown");
    EXPECT_THAT(Reports(), HasSubstr("不明market:複 code:7203"));
}
