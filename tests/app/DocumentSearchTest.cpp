// The document search in its browser frame against a small local copy of the site: the form
// filled and sent, the result panel opened on the result page, a field that a page adds late,
// a site that cannot be reached, and a frame closed while a page is still loading.
#include "app/VornIE.h"
#include "app/model/WebLinkSettings.h"
#include "core/ErrorReporter.h"
#include "platform/ScriptedUserServices.h"
#include "tools/fakeweb/FakeWebServer.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/wx.h>

#include <functional>

namespace {

// The page's script keeps only the fourth of its five arguments and puts it into the address. The
// query of the request to /search therefore shows which menu entry the search asked for.
constexpr const char* kRoot =
    "<html><head><script>function doMenuAction(a, b, c, d, e) { location.href = '/search?menu=' + d; }"
    "</script></head><body>EDINET</body></html>";
// The send function reads the form at the moment it is called and writes the state of each box as
// true or false. The request to /result thus records what was filled in, with no need to look into
// the browser.
constexpr const char* kSearchScript =
    "<script>function v(id) { return document.getElementById(id).checked; }"
    "function EEW1E63010SendSearchAction() { location.href = '/result?code=' +"
    " encodeURIComponent(document.getElementById('mul_t').value) + '&fls=' + v('fls_c') + '&lpr=' + v('lpr_c')"
    " + '&oth=' + v('oth_c'); }</script>";
// The first box starts checked and the others clear, while the fixture's flags are 0, 1, 0. A
// correct search must therefore clear one box and set another; leaving the page as it came would
// show.
constexpr const char* kBoxes =
    "<input type='checkbox' id='fls_c' checked><input type='checkbox' id='lpr_c'><input type='checkbox' id='oth_c'>";
// Only the blue title has a click handler, so a request to /panel means that this element was
// clicked and not the plain title before it.
constexpr const char* kResult =
    "<html><body><div class='panel-title'>x</div>"
    "<div class='panel-title-blue' onclick=\"location.href='/panel'\">E02144</div></body></html>";

// The bound only ends a test whose condition never comes; a loaded machine may take its time.
bool WaitFor(const std::function<bool()>& done, int nMs = 180000)
{
    // Yielding lets the browser's events run on this same thread; sleeping alone would hold up the
    // very search being waited for. The bound counts rounds, not time: 200 ms gives 20 rounds of
    // 10 ms, plus whatever the events take.
    for (int n = 0; n < nMs / 10 && !done(); ++n) {
        wxYield();
        wxMilliSleep(10);
    }
    return done();
}

// Each test gets its own site and error log, but the link settings are shared by the whole
// process, so they are saved first and put back at the end. A test may therefore change them
// freely.
class DocumentSearchTest : public ::testing::Test {
protected:
    DocumentSearchTest()
    {
        CWebLinkSettings& s = CWebLinkSettings::Current();
        m_saved = s;
        s.strEdinet = m_site.Origin();
        s.nPageWaitSec = 120;   // no test here waits for the time limit
        m_site.AddPage("/", kRoot);
        m_site.AddPage("/search", std::string("<html><body><input type='text' id='mul_t'>") + kBoxes + kSearchScript +
                                      "</body></html>");
        m_site.AddPage("/result", kResult);
        m_site.AddPage("/panel", "<html><body>panel</body></html>");
    }
    ~DocumentSearchTest() override
    {
        // Destroy only schedules the deletion of a top-level window, so events must run until the
        // frame is gone. This comes before the members are destroyed, since a search holds a
        // pointer to m_err.
        if (wxFrame* pFrame = CVornIE::LastFrame())
            pFrame->Destroy();
        WaitFor([] { return CVornIE::LastFrame() == nullptr; });
        CWebLinkSettings::Current() = m_saved;
    }
    // The count is passed apart from the array of three flags, so that a test can give one that
    // does not match.
    bool Go(const std::string& strCode, int nCount = 3)
    {
        const short flags[3] = {0, 1, 0};
        return CVornIE::GoEdinet(strCode, nCount, flags, nullptr, &m_err);
    }
    std::vector<std::string> Reports(const std::string& strPart) const
    {
        std::vector<std::string> found;
        for (const std::string& r : m_err.m_arrReport)
            if (r.find(strPart) != std::string::npos)
                found.push_back(r);
        return found;
    }

    CFakeWebServer m_site;
    CErrorReporter m_err;
    CScriptedUserServices m_ui;
    CWebLinkSettings m_saved;
};

} // namespace

TEST_F(DocumentSearchTest, FillsTheFormSearchesAndOpensTheResultPanel)
{
    // False does not mean refused here: the call returns while the search goes on, and Running()
    // tells whether one was started.
    EXPECT_FALSE(Go("E02144"));
    ASSERT_NE(CVornIE::Running(), nullptr);
    EXPECT_FALSE(CVornIE::LastFrame()->IsShown());   // hidden while it works
    // One search at a time.
    EXPECT_FALSE(Go("E02144"));
    EXPECT_EQ(Reports("EDINETの検索を実行中です").size(), 1u);

    ASSERT_TRUE(WaitFor([] { return CVornIE::Running() == nullptr; }));
    // The search can be over before the page behind the clicked panel has been requested, so that
    // request has a wait of its own.
    ASSERT_TRUE(WaitFor([this] { return m_site.CountOf("/panel") == 1; }));
    const std::vector<CFakeRequest> search = m_site.RequestsTo("/search");
    ASSERT_EQ(search.size(), 1u);
    EXPECT_EQ(search[0].query, "menu=W1E63010");
    const std::vector<CFakeRequest> result = m_site.RequestsTo("/result");
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].query, "code=E02144&fls=false&lpr=true&oth=false");
    EXPECT_TRUE(CVornIE::LastFrame()->IsShown());
    EXPECT_TRUE(Reports("retry").empty());
    EXPECT_EQ(m_ui.Messages().size(), 1u);   // the refused second search only
}

TEST_F(DocumentSearchTest, AFieldAddedLateIsWaitedForTwice)
{
    // The field comes with the third look for it, however the looks are spread in time.
    m_site.AddPage("/search", std::string("<html><body>") + kBoxes + kSearchScript +
                                  "<script>var looks = 0, byId = document.getElementById.bind(document);"
                                  "document.getElementById = function(id) {"
                                  " if (id == 'mul_t' && ++looks == 3) { var i = document.createElement('input');"
                                  " i.id = 'mul_t'; document.body.appendChild(i); } return byId(id); };"
                                  "</script></body></html>");
    Go("E02144");
    ASSERT_TRUE(WaitFor([] { return CVornIE::Running() == nullptr; }));
    // Looks 1 and 2 find nothing and report a retry each; look 3 adds the field before the real
    // lookup runs, and so succeeds. The bracket keeps "retry over" out of the count.
    EXPECT_EQ(Reports("retry[").size(), 2u);
    EXPECT_EQ(Reports("retry[2]:getElementById(mul_t) == NUL").size(), 1u);
    EXPECT_TRUE(m_ui.Messages().empty());   // retries show no box
    ASSERT_TRUE(WaitFor([this] { return m_site.CountOf("/result") == 1; }));
}

TEST_F(DocumentSearchTest, MissingFieldOrBoxEndsTheSearchWithTheBrowserShown)
{
    // The field never comes here, so a short pause between the looks keeps the test quick.
    CWebLinkSettings::Current().nFieldRetryMs = 50;
    m_site.AddPage("/search", "<html><body>no form</body></html>");
    Go("E02144");
    ASSERT_TRUE(WaitFor([] { return CVornIE::Running() == nullptr; }));
    EXPECT_EQ(Reports("retry[").size(), 3u);
    EXPECT_EQ(Reports("retry over:getElementById(mul_t) == NULL").size(), 1u);
    EXPECT_TRUE(CVornIE::LastFrame()->IsShown());

    CVornIE::LastFrame()->Destroy();
    WaitFor([] { return CVornIE::LastFrame() == nullptr; });
    // The field and the first box are there but the second box is not, so the error must name
    // lpr_c.
    m_site.AddPage("/search", "<html><body><input id='mul_t'><input type='checkbox' id='fls_c'></body></html>");
    Go("E02144");
    ASSERT_TRUE(WaitFor([] { return CVornIE::Running() == nullptr; }));
    EXPECT_EQ(Reports("err:getElementById(lpr_c) == NULL").size(), 1u);
    EXPECT_EQ(m_site.CountOf("/result"), 0u);
}

TEST_F(DocumentSearchTest, UnreachableSiteStillShowsTheBrowser)
{
    {
        CFakeWebServer gone;   // a port where nothing listens any more
        CWebLinkSettings::Current().strEdinet = gone.Origin();
    }
    Go("E02144");
    ASSERT_TRUE(WaitFor([] { return CVornIE::Running() == nullptr; }));
    ASSERT_NE(CVornIE::LastFrame(), nullptr);
    EXPECT_TRUE(CVornIE::LastFrame()->IsShown());
    EXPECT_EQ(m_site.CountOf("/search"), 0u);
    // The limit of 120 seconds is shorter than WaitFor's bound, so a search ended by the limit
    // would pass the waits above; only this line tells the two endings apart.
    EXPECT_TRUE(Reports("秒以内").empty());   // ended by the error, not by the time limit
}

TEST_F(DocumentSearchTest, ClosingTheFrameDuringAWaitEndsTheSearch)
{
    m_site.AddStall("/", kRoot, "text/html", 20, 120000);   // until WakeStalls
    Go("E02144");
    ASSERT_TRUE(WaitFor([this] { return m_site.CountOf("/") == 1; }));
    // A condition that is never true makes this a plain pause in which events still run.
    WaitFor([] { return false; }, 200);
    ASSERT_NE(CVornIE::Running(), nullptr);
    CVornIE::LastFrame()->Close();
    ASSERT_TRUE(WaitFor([] { return CVornIE::Running() == nullptr && CVornIE::LastFrame() == nullptr; }));
    // Time for a step left over from the closed search to show itself as a request to /search.
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(m_site.CountOf("/search"), 0u);
    m_site.WakeStalls();
}

TEST_F(DocumentSearchTest, RefusedArguments)
{
    EXPECT_FALSE(Go("E02144", 2));
    EXPECT_EQ(Reports("size:2, MAX_OPT:3").size(), 1u);
    // In turn: a digit too few, a small letter, a valid code with script text behind it, and
    // nothing at all.
    for (const char* pszCode : {"E0214", "e02144", "E02144');alert(1);//", ""})
        EXPECT_FALSE(Go(pszCode)) << pszCode;
    EXPECT_EQ(CVornIE::Running(), nullptr);
    EXPECT_EQ(CVornIE::LastFrame(), nullptr);
    EXPECT_EQ(CVornIE::ScriptString("a\"b\\c</script>"), "\"a\\\"b\\\\c\\u003c/script\\u003e\"");
}
