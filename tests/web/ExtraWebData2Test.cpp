/*
 * Checks how the extraction object sends a page to its parser by kind, and how it runs, cancels
 * and refuses downloads from a fake web server. The fixture points the process-wide HTTP settings
 * at that server and puts them back at the end. Tests build requests with Req and hand them to
 * Download, which opens one operation, sends them in turn and waits. During the wait the user
 * services pump events and run a hook, through which a test can cancel or start a second operation
 * in the middle of the first.
 */
#include "web/ExtraWebData2.h"

#include "core/ErrorReporter.h"
#include "core/VornHttpSettings.h"
#include "platform/ScriptedUserServices.h"
#include "support/TempDir.h"
#include "tools/fakeweb/FakeWebServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// User services whose event pump also runs a hook: what a button or timer would do while a
// download waits.
class CHookedServices : public CScriptedUserServices {
public:
    // The hook runs after the scripted events, in the middle of a wait, so it may call back into
    // the very object that is waiting.
    void PumpEvents() override
    {
        CScriptedUserServices::PumpEvents();
        if (m_hook) m_hook();
    }
    std::function<void()> m_hook;
};

class ExtraWebData2Test : public ::testing::Test {
protected:
    ExtraWebData2Test() : m_saved(CVornHttpSettings::Current())
    {
        // Makes the fake server count as the portal. m_saved already holds the old settings, as
        // members are initialised before this body runs.
        CVornHttpSettings::Current().strPortalOrigin = m_web.Origin();
        for (const char* path : {"/p1", "/p2", "/p3"})
            m_web.AddPage(path, std::string("<html><body>") + path + "</body></html>", "text/html; charset=utf-8");
    }
    ~ExtraWebData2Test() override { CVornHttpSettings::Current() = m_saved; }

    // Kind 22 is answered with 0 without a look at the page, so a request with the default kind
    // tests the download and no parser.
    CParamHttp Req(const std::string& path, int workKind = 22)
    {
        CParamHttp param;
        param.m_strFile = m_temp.File("page");
        param.m_strUrl = m_web.Url(path);
        param.workKind = workKind;
        return param;
    }
    // One download operation over the given pages.
    bool Download(CExtraWebData2& extra, std::vector<CParamHttp> requests)
    {
        CExtraWebData2::CDownload download(extra, "ExtraWebData2Test::Download");
        if (!download.Ok()) return false;
        bool ok = true;
        for (CParamHttp& request : requests)
            if (!(ok = download.Request(request))) break;
        // Wait is called even after a failed request and is given that failure, so the operation
        // has one end and one result.
        return download.Wait(ok);
    }
    std::string Reports() const
    {
        std::string all;
        for (const std::string& report : m_reporter.m_arrReport) all += report;
        return all;
    }

    CVornHttpSettings m_saved;
    CHookedServices m_ui;
    CErrorReporter m_reporter;
    zbtest::CTempDir m_temp;
    CFakeWebServer m_web;
};

}  // namespace

TEST_F(ExtraWebData2Test, DispatchTable)
{
    CExtraWebData2 extra(1, nullptr, &m_reporter);
    // The range runs past the known kinds at both ends. Reports are cleared in each round so that
    // a size of 1 counts that kind's report alone, and the parser's name in it shows where the
    // kind was sent.
    for (int kind = -2; kind <= 40; ++kind) {
        m_reporter.m_arrReport.clear();
        CParamHttp param;
        param.workKind = kind;
        const bool answeredAtOnce = kind == 1 || kind == 22;
        // The page parsers: a request without a buffer stops the run.
        static const std::map<int, std::string> kParsers = {
            {2, "ExtraUnitYahoo"},        {3, "ExtraUnitYahoo2"},        {4, "ExtraRateYAHOO"},
            {6, "ExtraRateRAKUTEN"},      {9, "ExtraMarketAsahi"},       {12, "ExtraBunkatuYahoo"},
            {16, "ExtraStockYahooU"},     {17, "ExtraSymbolListYahooU"}, {18, "ExtraSinyouzanYahoo"},
            {19, "ExtraSinyouzanNikkei"}, {23, "ExtraStockYahooJDETAIL"}, {24, "ExtraStockYahooUSA"},
            {25, "ExtraStockYahooUSA2"},  {26, "ExtraStockGoogleUSA"},   {27, "ExtraStockRakuten"},
            {30, "ExtraStockKyodo"},      {33, "ExtraStockTseI"},        {35, "ExtraStockGoogleI"},
            {36, "ExtraStockNIKKEI"}};
        // Sources without a parser say so in a box, whatever the request holds.
        static const std::map<int, std::string> kPlaceholders = {
            {28, "ExtraStockQuick"}, {32, "ExtraStockTse"}, {34, "ExtraStockGoogle"}};
        if (const auto placeholder = kPlaceholders.find(kind); placeholder != kPlaceholders.end()) {
            m_ui.Clear();
            EXPECT_EQ(extra.OnBrowseSuccess(&param), -99) << kind;
            ASSERT_EQ(m_reporter.m_arrReport.size(), 1u) << kind;
            EXPECT_THAT(m_reporter.m_arrReport[0], HasSubstr("未実装"));
            EXPECT_THAT(m_reporter.m_arrReport[0], HasSubstr("CExtraWebData2::" + placeholder->second));
            EXPECT_EQ(m_ui.Messages().size(), 1u) << kind;
            // Removes the expected box, so the check after the loop can show that no other kind
            // opened one.
            m_ui.Clear();
            continue;
        }
        if (const auto parser = kParsers.find(kind); parser != kParsers.end()) {
            EXPECT_EQ(extra.OnBrowseSuccess(&param), -99) << kind;
            ASSERT_EQ(m_reporter.m_arrReport.size(), 1u) << kind;
            EXPECT_THAT(m_reporter.m_arrReport[0], HasSubstr("pParam->m_pDataBuf:null"));
            EXPECT_THAT(m_reporter.m_arrReport[0], HasSubstr("CExtraWebData2::" + parser->second));
            continue;
        }
        EXPECT_EQ(extra.OnBrowseSuccess(&param), answeredAtOnce ? 0 : -1) << kind;
        if (answeredAtOnce) {
            EXPECT_TRUE(m_reporter.m_arrReport.empty()) << kind;
        } else {
            ASSERT_EQ(m_reporter.m_arrReport.size(), 1u) << kind;
            EXPECT_THAT(m_reporter.m_arrReport[0], HasSubstr("CExtraWebData2::OnBrowseSuccess"));
            EXPECT_THAT(m_reporter.m_arrReport[0], HasSubstr("unknown workKind:" + std::to_string(kind)));
        }
    }
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(ExtraWebData2Test, AWholeRunOfThreePages)
{
    CExtraWebData2 extra(2, nullptr, &m_reporter);
    // Kind 5 answers -1, which does not end the run: /p3 is still fetched.
    EXPECT_TRUE(Download(extra, {Req("/p1"), Req("/p2", 5), Req("/p3")}));
    for (const char* path : {"/p1", "/p2", "/p3"}) EXPECT_EQ(m_web.CountOf(path), 1u) << path;
    // An unknown kind is reported and the run goes on.
    EXPECT_THAT(Reports(), HasSubstr("unknown workKind:5"));
    // A request without its own User-Agent carries a browser-like one.
    EXPECT_THAT(m_web.RequestsTo("/p1")[0].Header("User-Agent"), HasSubstr("Mozilla/5.0 ("));
}

TEST_F(ExtraWebData2Test, KindOneLeavesThePageToTheOperation)
{
    CExtraWebData2 extra(1, nullptr, &m_reporter);
    // Opened here and not through Download, because the page sits in the operation's slot and has
    // to be there still when ToCharSet reads it after Wait.
    CExtraWebData2::CDownload download(extra, "ExtraWebData2Test::KindOne");
    ASSERT_TRUE(download.Ok());
    CParamHttp request = Req("/p2", 1);
    ASSERT_TRUE(download.Wait(download.Request(request)));
    std::string text;
    ASSERT_TRUE(extra.ToCharSet(download.Slot(), text));
    EXPECT_EQ(text, "<html><body>/p2</body></html>");
    EXPECT_EQ(Reports(), "");
}

TEST_F(ExtraWebData2Test, ACancelDuringAWaitStopsBeforeTheNextRequest)
{
    CExtraWebData2 extra(1, nullptr, &m_reporter);
    m_ui.m_hook = [&] {
        // Holds back until the server has seen /p1, so the cancel falls between the first request
        // and the second.
        if (m_web.CountOf("/p1") == 1) extra.Abort();
    };
    EXPECT_FALSE(Download(extra, {Req("/p1"), Req("/p2"), Req("/p3")}));
    // The count of /p1 stays 1, so a hook left in place would cancel the later download of /p2 as
    // well.
    m_ui.m_hook = nullptr;
    EXPECT_EQ(m_web.CountOf("/p2"), 0u);
    EXPECT_EQ(m_web.CountOf("/p3"), 0u);
    // The cancel ended with its run: the next download runs to its end.
    EXPECT_FALSE(extra.IsAborted());
    EXPECT_TRUE(Download(extra, {Req("/p2")}));
}

TEST_F(ExtraWebData2Test, ACancelBetweenTwoDownloadsOfARunStopsTheRun)
{
    CExtraWebData2 extra(1, nullptr, &m_reporter);
    {
        // Ties several downloads together: the cancel holds until this object is gone, so /p3 is
        // refused as well as /p2.
        CExtraWebData2::CRun run(extra);
        EXPECT_TRUE(Download(extra, {Req("/p1")}));
        extra.Abort();
        EXPECT_FALSE(Download(extra, {Req("/p2")}));
        EXPECT_FALSE(Download(extra, {Req("/p3")}));
    }
    EXPECT_EQ(m_web.CountOf("/p2"), 0u);
    EXPECT_EQ(m_web.CountOf("/p3"), 0u);
    // A cancel outside a run changes nothing for the next one.
    extra.Abort();
    EXPECT_FALSE(extra.IsAborted());
    CExtraWebData2::CRun run(extra);
    EXPECT_TRUE(Download(extra, {Req("/p2"), Req("/p3")}));
}

TEST_F(ExtraWebData2Test, AnOperationStartedInsideAnothersWaitIsRefused)
{
    CExtraWebData2 extra(1, nullptr, &m_reporter);
    int inner = 0;
    // Starts as true, so a false afterwards can only come from the inner download.
    bool innerResult = true;
    m_ui.m_hook = [&] {
        // The counter goes up before the inner Download starts, so a pump inside it would not
        // start another one.
        if (inner++ == 0) innerResult = Download(extra, {Req("/p3")});
    };
    EXPECT_TRUE(Download(extra, {Req("/p1"), Req("/p2")}));
    m_ui.m_hook = nullptr;
    EXPECT_GT(inner, 0);
    EXPECT_FALSE(innerResult);
    EXPECT_EQ(m_web.CountOf("/p3"), 0u);
    EXPECT_THAT(Reports(), HasSubstr("ExtraWebData2Test::Download"));
    EXPECT_THAT(Reports(), HasSubstr("m_pBrowse != NULL"));
    // Its own engine is untouched: the object downloads again afterwards.
    EXPECT_TRUE(Download(extra, {Req("/p3")}));
}

TEST_F(ExtraWebData2Test, PortalRestrictionAndFinanceOverloadFollowTheConfiguredOrigins)
{
    m_web.AddStatus("/quote/7203", 999);
    m_web.AddStatus("/finance/quote", 503);
    CVornHttpSettings::Current().strGoogleFinanceUrl = m_web.Url("/finance");
    CExtraWebData2 extra(1, nullptr, &m_reporter);
    CParamHttp portal = Req("/quote/7203");
    // With status errors ignored, an ordinary 999 or 503 lets the run go on, so the stop below
    // must come from the configured origin.
    portal.m_fECodeIgnore = true;
    EXPECT_FALSE(Download(extra, {portal, Req("/p1")}));
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_THAT(m_ui.Messages()[0], HasSubstr("アクセス規制"));
    CParamHttp finance = Req("/finance/quote");
    finance.m_fECodeIgnore = true;
    EXPECT_FALSE(Download(extra, {finance}));

    // The same answers from origins that are not configured are ordinary HTTP errors.
    CVornHttpSettings::Current().strPortalOrigin = "https://portal.invalid";
    CVornHttpSettings::Current().strGoogleFinanceUrl = "https://finance.invalid/finance";
    // The URLs still lead to the fake server; only the configured origins have changed. Download
    // works on copies, so both requests can be used again.
    EXPECT_TRUE(Download(extra, {portal, finance}));
    EXPECT_EQ(m_ui.Messages().size(), 1u);
}
