// The price history parsers, fed with written pages of the portal's newer and older listings
// and of the second source's table.
#include "web/ExtraWebData2.h"

#include "HistPages.h"
#include "core/ErrorReporter.h"
#include "core/VornHttpSettings.h"
#include "platform/ScriptedUserServices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using namespace zbtest;

namespace {

const char* const kOrigin = "https://portal.test";

// The portal origin lives in settings shared by the whole process, so the fixture changes it for
// one test and puts it back afterwards. Each test gets a new fixture, but within a test m_buf
// keeps its rows from one parse to the next, and the row numbers in the checks count on that.
class HistParserTest : public ::testing::Test {
protected:
    // The copy is taken in the initializer list, before the body overwrites the origin. Taken
    // later, it would hold the test value and the destructor would restore the wrong settings.
    HistParserTest() : m_saved(CVornHttpSettings::Current())
    {
        CVornHttpSettings::Current().strPortalOrigin = kOrigin;
    }
    ~HistParserTest() override { CVornHttpSettings::Current() = m_saved; }

    CParamHttp Page(const std::string& page)
    {
        // Clearing here makes Reports() speak only of what was reported since the latest page was
        // built, so build each page just before it is parsed.
        m_reporter.m_arrReport.clear();
        CParamHttp param;
        param.m_downBuff = page;
        param.m_loadedSize = static_cast<uint32_t>(page.size());
        param.m_strConType = "text/html; charset=utf-8";
        param.m_strUrl = std::string(kOrigin) + "/quote/1301.T/history";
        return param;
    }
    // Parses into the shared m_buf without emptying it, so a second call adds to the rows of the
    // first.
    int Newer(const std::string& page, bool index = false)
    {
        CParamHttp param = Page(page);
        return m_extra.ExtraHistYahooJ2(&param, &m_buf, index);
    }
    std::string Row(int r) const
    {
        std::string out;
        for (uint32_t c = 0; c < 6; ++c)
            out += m_buf.GetData(c, uint32_t(r)) + (c < 5 ? "," : "");
        return out;
    }
    std::string Reports() const { return AllReports(m_reporter); }

    CVornHttpSettings m_saved;
    CScriptedUserServices m_ui;
    CErrorReporter m_reporter;
    CExtraWebData2 m_extra{1, nullptr, &m_reporter};
    CExtraDataBuf m_buf{6, 1000, 200, &m_reporter};
};

} // namespace

TEST_F(HistParserTest, NewerPagerVariantsDecideWhetherAnotherPageFollows)
{
    // A result of 1 asks for another page, 0 ends the listing and -99 is a failure. An empty
    // report text matches any output, so those cases do not prove that nothing was reported.
    struct SCase {
        const char* what;
        EPager pager;
        int result;
        const char* report;
    } const cases[] = {
        {"button without disabled", EPager::ButtonNext, 1, ""},
        {"button with disabled", EPager::ButtonLast, 0, ""},
        {"paragraph pager", EPager::ParaNext, 1, ""},
        {"paragraph pager, disabled class", EPager::ParaLast, 0, ""},
        {"unknown pager", EPager::Unknown, 0, "未知のタグのため、[次へ]が見つかりませんでした"},
        {"no pager", EPager::None, -99, "[前へ]が見つかりませんでした"},
    };
    for (const SCase& c : cases) {
        // A buffer of its own lets each case count just its two rows. The failing case leaves the
        // row count unchecked.
        CExtraDataBuf buf(6, 10, 10, &m_reporter);
        CParamHttp param = Page(NewerPage(HistDays(2024, 1, 5, 2), c.pager));
        EXPECT_EQ(m_extra.ExtraHistYahooJ2(&param, &buf, false), c.result) << c.what;
        EXPECT_THAT(Reports(), HasSubstr(c.report)) << c.what;
        if (c.result >= 0) {
            EXPECT_EQ(buf.GetNowSize(), 2) << c.what;
        }
    }
}

TEST_F(HistParserTest, NewerRowsAreCleanedAndSplitNoticesPassedOverSilently)
{
    std::vector<SHistDay> days = HistDays(2024, 1, 5, 3);
    // The notice is an extra table row for the middle day. With three days on the page, a count of
    // three below shows that it took no row and did not stop the parse.
    const std::string notice = NewerRow(days[1], false, "分割: 1株 -> 2株");
    EXPECT_EQ(Newer(NewerPage(days, EPager::ButtonLast, false, kOrigin, notice)), 0);
    EXPECT_EQ(Reports(), "");
    ASSERT_EQ(m_buf.GetNowSize(), 3);
    EXPECT_EQ(Row(0), "2024/1/5,1000,1010,990,1000.5,1000000");
    // The days run backwards from January 5 while prices rise by 1 and volume by 1000 per row, so
    // the third row is January 3 with 1002 and 1002000.
    EXPECT_EQ(Row(2), "2024/1/3,1002,1012,992,1002.5,1002000");
    // A second page appends after the rows already there.
    EXPECT_EQ(Newer(NewerPage(HistDays(2024, 1, 2, 1), EPager::ButtonLast)), 0);
    EXPECT_EQ(Row(3), "2024/1/2,1000,1010,990,1000.5,1000000");
}

TEST_F(HistParserTest, AnIndexIsFoundByItsClosingHeaderAndHasNoVolume)
{
    EXPECT_EQ(Newer(NewerPage(HistDays(2023, 12, 29, 2), EPager::ButtonLast, true), true), 0);
    EXPECT_EQ(Row(0), "2023/12/29,1000,1010,990,1000.5,0");
    // A stock's page without the adjusted close heading has no rows to offer.
    CExtraDataBuf buf(6, 10, 10, &m_reporter);
    CParamHttp param = Page(NewerPage(HistDays(2023, 12, 29, 2), EPager::ButtonNext, true));
    // The pager offers a next page, yet the result is 0: a page without rows ends the listing
    // whatever its pager says.
    EXPECT_EQ(m_extra.ExtraHistYahooJ2(&param, &buf, false), 0);
    EXPECT_THAT(Reports(), HasSubstr("データ数0"));
}

TEST_F(HistParserTest, NoDataMessagesEndTheListing)
{
    for (const char* message : {"該当する期間のデータはありません。", "時系列情報がありません"}) {
        EXPECT_EQ(Newer(std::string("<html><body><p>") + message + "</p></body></html>"), 0) << message;
        // The first 15 bytes are five whole characters at three UTF-8 bytes each, so the cut does
        // not split a character.
        EXPECT_THAT(Reports(), HasSubstr(std::string(message).substr(0, 15))) << message;
    }
    EXPECT_EQ(m_buf.GetNowSize(), 0);
}

TEST_F(HistParserTest, OlderListingReadsItsOwnLayoutOrHandsANewerPageOver)
{
    // The flag goes in as 1 and comes back telling which layout was read: it stays 1 for the older
    // one and drops to 0 once a newer page is handed over.
    uint8_t older = 1;
    CParamHttp own = Page(OlderPage(HistDays(2010, 3, 5, 2), true));
    EXPECT_EQ(m_extra.ExtraHistYahooJ(&own, &m_buf, false, &older), 1);
    EXPECT_EQ(older, 1);
    EXPECT_EQ(Row(1), "2010/3/4,1001,1011,991,1001.5,1001000");

    CParamHttp last = Page(OlderPage(HistDays(2010, 3, 3, 1), false));
    EXPECT_EQ(m_extra.ExtraHistYahooJ(&last, &m_buf, false, &older), 0);

    CParamHttp newer = Page(NewerPage(HistDays(2010, 3, 2, 1), EPager::ButtonNext));
    EXPECT_EQ(m_extra.ExtraHistYahooJ(&newer, &m_buf, false, &older), 1);
    EXPECT_EQ(older, 0);
    EXPECT_EQ(Row(3), "2010/3/2,1000,1010,990,1000.5,1000000");

    CParamHttp missing = Page("<html><body>該当する銘柄はありません。</body></html>");
    EXPECT_EQ(m_extra.ExtraHistYahooJ(&missing, &m_buf, false, &older), -100);
    CParamHttp foreign = Page(OlderPage(HistDays(2010, 3, 1, 1), false, "https://elsewhere.test/x"));
    // The unknown layout is reported, but its row is still taken: 2 + 1 + 1 rows from the pages
    // before plus this one give the 5 checked below.
    EXPECT_EQ(m_extra.ExtraHistYahooJ(&foreign, &m_buf, false, &older), 0);
    EXPECT_THAT(Reports(), HasSubstr("不明なYahooHistページ仕様"));
    EXPECT_EQ(m_buf.GetNowSize(), 5);
}

TEST_F(HistParserTest, SecondSourcePagesOfExactlyTheirSizeAskForMore)
{
    // The last argument is the page size. 200 rows out of 200 may have more behind them, so the
    // result is 1, while the 50 rows of the next page end the listing.
    CParamHttp full = Page(GooglePage(HistDays(2024, 2, 29, 200)));
    EXPECT_EQ(m_extra.ExtraHistGoogle(&full, &m_buf, 0, 200), 1);
    EXPECT_EQ(Row(0), "2024/02/29,1000,1010,990,1000.5,1000000");
    CParamHttp rest = Page(GooglePage(HistDays(2023, 8, 1, 50), true));
    EXPECT_EQ(m_extra.ExtraHistGoogle(&rest, &m_buf, 1, 200), 0);
    // Row 200 is the first row of the second page, appended after rows 0 to 199. Its volume is
    // expected as 0, unlike the first page's.
    EXPECT_EQ(Row(200), "2023/08/01,1000,1010,990,1000.5,0");
    EXPECT_EQ(m_buf.GetNowSize(), 250);
    CParamHttp none = Page("<html><body><h3>Daily prices</h3><p>none</p></body></html>");
    EXPECT_EQ(m_extra.ExtraHistGoogle(&none, &m_buf, 0, 200), 0);
}

TEST_F(HistParserTest, SecondSourceDateCellsAreReadInTheirFixedFormOnly)
{
    std::string page = GooglePage(HistDays(2024, 1, 9, 3));
    // The 11 is the length of "Jan 8, 2024", so the middle row's date is swapped whole. January 9
    // is stored before the failure and January 7 is never reached, which leaves one row.
    page.replace(page.find("Jan 8, 2024"), 11, "8 janv. 2024");
    CParamHttp param = Page(page);
    EXPECT_EQ(m_extra.ExtraHistGoogle(&param, &m_buf, 0, 200), -99);
    EXPECT_THAT(Reports(), HasSubstr("err ParseDateTime:8 janv. 2024"));
    EXPECT_EQ(m_buf.GetNowSize(), 1);   // the row before it stays
    // The row stops after three cells, too few for a price row, so the parse fails instead of
    // storing a partial one.
    CParamHttp cut = Page("<html><body><h3>Daily prices</h3><table class=\"gf-table historical_price\">"
                          "<tr><td>Jan 5, 2024<td>1<td>2</table></body></html>");
    EXPECT_EQ(m_extra.ExtraHistGoogle(&cut, &m_buf, 0, 200), -99);
    EXPECT_THAT(Reports(), HasSubstr("no data low"));
}
