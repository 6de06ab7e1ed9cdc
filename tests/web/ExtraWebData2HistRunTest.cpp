// The price history downloads against the local fake server: paging, the page bound, the
// older listing's hand-over, retries, the second source's paging and the file they leave.
#include "web/ExtraWebData2.h"

#include "HistPages.h"
#include "core/ErrorReporter.h"
#include "core/VornHttpSettings.h"
#include "platform/ScriptedUserServices.h"
#include "support/TempDir.h"
#include "tools/fakeweb/FakeWebServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace zbtest;

namespace {

std::string Param(const CFakeRequest& r, const std::string& key)
{
    // With "&" put in front, the first parameter is found like the others, and a key can't match
    // the tail of a longer one. For "from=20240101&page=2" and "page" the result is "2".
    const std::string q = "&" + r.query;
    const size_t at = q.find("&" + key + "=");
    // The route of the second source takes "" as row 0. The routes that pass the result to
    // std::stoi need the parameter to be there, since an empty text would throw.
    if (at == std::string::npos)
        return "";
    const size_t from = at + key.size() + 2;
    // When no "&" follows, find gives npos, and substr stops at the end of the text.
    return q.substr(from, q.find('&', from) - from);
}

// Downloads into a file in a temporary folder and checks that file, the requests that reached the
// servers and the reports. As with the detail pages, the shared settings are saved first and
// restored at the end.
class HistRunTest : public ::testing::Test {
protected:
    HistRunTest() : m_saved(CVornHttpSettings::Current())
    {
        CVornHttpSettings& s = CVornHttpSettings::Current();
        s.strPortalOrigin = m_web.Origin();
        s.strHistoryOrigin = m_web.Origin();
        s.strStocksOrigin = m_stocks.Origin();
        s.strGoogleFinanceUrl = m_web.Url("/finance");
    }
    ~HistRunTest() override { CVornHttpSettings::Current() = m_saved; }

    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        std::ifstream in(m_path);
        // Cuts the line at "\r" where there is one. A missing file gives an empty list.
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(0, line.find('\r')));
        return lines;
    }
    std::vector<std::string> Targets() const
    {
        std::vector<std::string> out;
        for (const CFakeRequest& r : m_web.Requests())
            out.push_back(r.target);
        return out;
    }
    std::string Reports() const { return AllReports(m_reporter); }
    // Asks for 1 January to 31 March 2024, with the later date passed first. The industry picks
    // the listing to start on, count receives the number of pages asked for, and pause is in
    // milliseconds.
    bool Yahoo(const std::string& industry, int* count = nullptr, uint32_t pause = 0)
    {
        return m_extra.BrowseHistYahoo(m_path, "1301", "東証P", industry, CDateTime(2024, 3, 31, 0, 0, 0),
                                       CDateTime(2024, 1, 1, 0, 0, 0), 5, 4096, pause, count);
    }

    CVornHttpSettings m_saved;
    CScriptedUserServices m_ui;
    CErrorReporter m_reporter;
    CFakeWebServer m_web;
    CFakeWebServer m_stocks;   // the stocks pages live on a host of their own
    CExtraWebData2 m_extra{1, nullptr, &m_reporter};
    CTempDir m_dir;
    // Uses m_dir, so it has to be declared after it.
    std::string m_path = m_dir.File("1301.csv");
};

} // namespace

TEST_F(HistRunTest, NewerListingIsFetchedPageByPageWithTheRangeInOrder)
{
    m_web.Route("/quote/1301.T/history", [](const CFakeRequest& r) {
        const int page = std::stoi(Param(r, "page"));
        // Days run backwards from the given one: page 1 has 29 and 28 March, page 2 has 27 and 26,
        // page 3 has 25 and 24. Page 3 shows no further page, which ends the listing.
        const auto days = HistDays(2024, 3, 29 - 2 * (page - 1), 2);
        return CFakeResponse{200, "text/html; charset=utf-8", NewerPage(days, page < 3 ? EPager::ButtonNext : EPager::ButtonLast)};
    });
    int count = 0;
    ASSERT_TRUE(Yahoo("水産・農林業", &count, 30));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(Targets().front(), "/quote/1301.T/history?from=20240101&to=20240331&timeFrame=d&page=1");
    // Rows keep the order of the pages, newest first, and the month and day are written without
    // leading zeros.
    EXPECT_THAT(Lines(), ElementsAre("2024/3/29,1000,1010,990,1000.5,1000000,", "2024/3/28,1001,1011,991,1001.5,1001000,",
                                     "2024/3/27,1000,1010,990,1000.5,1000000,", "2024/3/26,1001,1011,991,1001.5,1001000,",
                                     "2024/3/25,1000,1010,990,1000.5,1000000,", "2024/3/24,1001,1011,991,1001.5,1001000,"));
    const auto requests = m_web.Requests();
    // The pause is 30 ms. The check allows a little less, because the times are taken when
    // requests arrive and not when they are sent.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(requests[1].arrived - requests[0].arrived).count(), 25);
}

TEST_F(HistRunTest, AServerThatIgnoresThePageNumberEndsTheListingAfterOneRepeatedPage)
{
    // The same page answers whatever number is asked for, and it always offers another. The second
    // request brings days that are already there, so the listing ends and the file keeps two rows,
    // not four.
    m_web.AddPage("/quote/1301.T/history", NewerPage(HistDays(2024, 3, 29, 2), EPager::ButtonNext),
                  "text/html; charset=utf-8");
    ASSERT_TRUE(Yahoo(""));
    EXPECT_EQ(m_web.CountOf("/quote/1301.T/history"), 2u);
    EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(HistRunTest, PagesAreBoundedBySpan)
{
    // Every page brings older days and claims another follows: 90 days allow 90 / 20 + 2 pages.
    m_web.Route("/quote/1301.T/history", [](const CFakeRequest& r) {
        const int page = std::stoi(Param(r, "page"));
        // Page 1 has 28 March and page 6 has 23 March, one new day each, so neither a repeated
        // page nor a last page can end the listing before the limit does.
        return CFakeResponse{200, "text/html; charset=utf-8",
                             NewerPage(HistDays(2024, 3, 29 - page, 1), EPager::ButtonNext)};
    });
    ASSERT_TRUE(Yahoo(""));
    EXPECT_EQ(m_web.CountOf("/quote/1301.T/history"), size_t(CExtraWebData2::MaxHistoryPages(
                                                          CDateTime(2024, 1, 1, 0, 0, 0), CDateTime(2024, 3, 31, 0, 0, 0))));
    // 1 January to 31 March is 90 days, and 90 / 20 drops its remainder: 4 + 2 = 6. Reaching the
    // limit is reported, but the download still counts as done.
    EXPECT_EQ(CExtraWebData2::MaxHistoryPages(CDateTime(2024, 1, 1, 0, 0, 0), CDateTime(2024, 3, 31, 0, 0, 0)), 6);
    EXPECT_THAT(Reports(), HasSubstr("page limit 6"));
}

TEST_F(HistRunTest, AnEtfStartsOnTheOlderListingAndFollowsItToTheNewerOne)
{
    // The older address answers with a page in the newer layout. Its row is kept, and the download
    // goes on at the newer address with page 2; starting again at page 1 would ask for the same
    // days twice.
    m_web.AddPage("/history/", NewerPage(HistDays(2024, 3, 29, 1), EPager::ButtonNext, false, m_web.Origin()),
                  "text/html; charset=utf-8");
    m_web.AddPage("/quote/1301.T/history", NewerPage(HistDays(2024, 3, 28, 1), EPager::ButtonLast),
                  "text/html; charset=utf-8");
    ASSERT_TRUE(Yahoo("ETF"));
    // The older address splits each date into year, month and day, while the newer one takes it as
    // eight digits.
    EXPECT_THAT(Targets(), ElementsAre("/history/?code=1301.T&sy=2024&sm=1&sd=1&ey=2024&em=3&ed=31&tm=d&p=1",
                                       "/quote/1301.T/history?from=20240101&to=20240331&timeFrame=d&page=2"));
    EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(HistRunTest, NoSuchStockIsAskedForFiveTimesThenGivenUp)
{
    // The text says that there is no such stock. REIT starts on the older listing, as ETF does, so
    // this page is the one asked for.
    m_web.AddPage("/history/", "<html><body>該当する銘柄はありません。</body></html>", "text/html; charset=utf-8");
    int count = 0;
    EXPECT_FALSE(Yahoo("REIT", &count));
    EXPECT_EQ(count, 5);
    EXPECT_FALSE(std::filesystem::exists(m_path));
}

TEST_F(HistRunTest, FailuresLeaveTheFileAlone)
{
    // No data: true, and no file.
    m_web.AddPage("/quote/1301.T/history", "<html><body>該当する期間のデータはありません。</body></html>",
                  "text/html; charset=utf-8");
    // A period without data is a valid answer, unlike an unknown stock, so the result is true
    // although no file is made.
    EXPECT_TRUE(Yahoo(""));
    EXPECT_FALSE(std::filesystem::exists(m_path));
    // A file that cannot be written makes the download fail.
    m_web.AddPage("/quote/1301.T/history", NewerPage(HistDays(2024, 3, 29, 1), EPager::ButtonLast),
                  "text/html; charset=utf-8");
    // Yahoo writes to m_path, so changing it sends the next download to a folder that doesn't
    // exist.
    m_path = m_dir.File("no-such-folder/1301.csv");
    EXPECT_FALSE(Yahoo(""));
    // A code that could change the address is refused before any request.
    m_web.ClearRequests();
    // "../1301" would climb to another path, and "1301&q=x" below would add a parameter of its own
    // to the query.
    EXPECT_FALSE(m_extra.BrowseHistYahooJNearest(m_dir.File("x.csv"), "../1301", "東証P", "", 5, 4096));
    EXPECT_FALSE(m_extra.BrowseHistGoogle(m_dir.File("x.csv"), "1301&q=x", "", CDateTime(2024, 1, 1, 0, 0, 0),
                                          CDateTime(2024, 2, 1, 0, 0, 0), 5, 4096, 200, 0));
    EXPECT_TRUE(m_web.Requests().empty());
    EXPECT_THAT(Reports(), HasSubstr("err:ChangeSiteCode"));
}

TEST_F(HistRunTest, NearestFetchesOnePageAndReadsItByItsOgUrl)
{
    // The pager offers another page, but this call takes the newest one and stops, hence one
    // request.
    m_web.AddPage("/quote/1301.T/history", NewerPage(HistDays(2024, 3, 29, 20), EPager::ButtonNext, false, m_web.Origin()),
                  "text/html; charset=utf-8");
    ASSERT_TRUE(m_extra.BrowseHistYahooJNearest(m_path, "1301", "東証P", "水産・農林業", 5, 4096));
    EXPECT_EQ(Lines().size(), 20u);
    EXPECT_EQ(m_web.Requests().size(), 1u);

    // For an ETF the page comes from the stocks host, in the older layout. The file then has 3
    // rows and not 23, so it was replaced and not added to.
    m_stocks.AddPage("/stocks/history/", OlderPage(HistDays(2024, 3, 29, 3), true, m_stocks.Url("/stocks/history/")),
                     "text/html; charset=utf-8");
    ASSERT_TRUE(m_extra.BrowseHistYahooJNearest(m_path, "1301", "東証P", "ETF", 5, 4096));
    EXPECT_EQ(Lines().size(), 3u);

    // The layout is told by og:url, so a page without one can't be read and the call fails.
    m_web.AddPage("/quote/1301.T/history", "<html><body>no og</body></html>", "text/html; charset=utf-8");
    EXPECT_FALSE(m_extra.BrowseHistYahooJNearest(m_path, "1301", "東証P", "", 5, 4096));
    EXPECT_THAT(Reports(), HasSubstr("og:urlが見つかりませんでした"));
}

TEST_F(HistRunTest, SecondSourceStepsByItsPageSizeUntilAShortPage)
{
    // The 450 days make pages of 200, 200 and 50. The third is shorter than the page size, so no
    // fourth request follows.
    const auto days = HistDays(2024, 3, 29, 450);
    m_web.Route("/finance/historical", [&](const CFakeRequest& r) {
        const std::string start = Param(r, "start");
        // The first request has no start parameter. The later ones give the number of rows already
        // received, 200 and then 400.
        const size_t from = start.empty() ? 0 : std::stoul(start);
        // The end is held to the number of days: for start 400 it is 450, not 600.
        const std::vector<SHistDay> page(days.begin() + long(from), days.begin() + long(std::min(from + 200, days.size())));
        return CFakeResponse{200, "text/html; charset=utf-8", GooglePage(page)};
    });
    ASSERT_TRUE(m_extra.BrowseHistGoogle(m_path, "1301", "東証P", CDateTime(2024, 3, 31, 0, 0, 0),
                                         CDateTime(2022, 1, 1, 0, 0, 0), 5, 4096, 200, 0));
    const auto targets = Targets();
    ASSERT_EQ(targets.size(), 3u);
    // The colon, blanks and commas have to arrive percent-encoded. The older date comes first
    // here, although the call passes the later one first.
    EXPECT_EQ(targets[0], "/finance/historical?q=TYO%3A1301&startdate=Jan%2001%2C%202022&enddate=Mar%2031%2C%202024&num=200");
    EXPECT_EQ(targets[1], targets[0] + "&start=200");
    EXPECT_EQ(targets[2], targets[0] + "&start=400");
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 450u);
    // This source's rows have two-digit months and days, unlike the first source's "2024/3/29".
    EXPECT_EQ(lines[0], "2024/03/29,1000,1010,990,1000.5,1000000,");
}

// A download waits in the program's own folder for its import: a link planted at its name (the
// folder may be a group's) is replaced by the file, and the file it points at stays as it was.
TEST_F(HistRunTest, ADownloadReplacesALinkPlantedAtItsNameAndLeavesItsTargetAlone)
{
    m_web.AddPage("/quote/1301.T/history", NewerPage(HistDays(2024, 3, 29, 20), EPager::ButtonLast),
                  "text/html; charset=utf-8");
    m_web.AddPage("/finance/historical", GooglePage(HistDays(2024, 3, 29, 20)), "text/html; charset=utf-8");
    // Each way of writing the file gets its turn, because a single one that opened the name
    // directly would write through the link. The last argument of BrowseHistGoogle, 1 or 0,
    // chooses between the two ways of the second source.
    const struct {
        const char* name;
        std::function<bool()> download;
    } sources[] = {
        {"first source", [&] { return Yahoo(""); }},
        {"second source, its own rows", [&] {
             return m_extra.BrowseHistGoogle(m_path, "1301", "東証P", CDateTime(2024, 3, 31, 0, 0, 0),
                                             CDateTime(2024, 1, 1, 0, 0, 0), 5, 4096, 200, 1);
         }},
        {"second source, its table", [&] {
             return m_extra.BrowseHistGoogle(m_path, "1301", "東証P", CDateTime(2024, 3, 31, 0, 0, 0),
                                             CDateTime(2024, 1, 1, 0, 0, 0), 5, 4096, 200, 0);
         }},
    };
    CTempDir elsewhere;
    const std::string precious = elsewhere.Path() + ".bashrc";
    for (const auto& source : sources) {
        SCOPED_TRACE(source.name);
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the download starts.
        std::ofstream(precious, std::ios::binary) << "export PATH=$HOME/bin:$PATH\n";
        // Clears away the file that the previous source left, since create_symlink throws when the
        // name is taken. On the first round there is nothing to remove, which is no error.
        std::filesystem::remove(m_path);
        std::filesystem::create_symlink(precious, m_path);
        ASSERT_TRUE(source.download()) << Reports();
        // These checks belong together: the name now holds a plain file with the 20 rows, and the
        // text behind the old link is the same as before.
        EXPECT_FALSE(std::filesystem::is_symlink(m_path));
        EXPECT_EQ(Lines().size(), 20u);
        std::ifstream in(precious, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "export PATH=$HOME/bin:$PATH\n");
    }
}
