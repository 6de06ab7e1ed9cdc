// Favourite site addresses, index codes and the browser stand-in.
#include "SettingsFixture.h"

#include "app/model/EdinetLookup.h"
#include "app/model/WebServices.h"
#include "app/model/ZembraxAppCore.h"

#include <gtest/gtest.h>

#include "core/VornHttpSettings.h"
#include "support/EnvScope.h"
#include "support/StateWait.h"
#include "tools/fakeweb/FakeWebServer.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <cerrno>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

using zbtest::CSettingsFixture;

// Adds one favourite row on its own short-lived connection. MakeDb must have run first, because it
// creates UserFavorite. The name is fixed to 'site', which the later check on the names relies on.
void AddFavourite(CSettingsFixture& f, int no, const char* address, const char* nikkei, const char* topix,
                  const char* jasdaq)
{
    CDaoDatabase db;
    db.Open(f.m_strMdb);
    db.Execute("INSERT INTO UserFavorite (\"no\", name, address, nikkei, topix, jasdaq) VALUES (?, 'site', ?, ?, ?, ?)",
               {no, address, nikkei, topix, jasdaq});
}

TEST(WebServices, FavouriteAddressTemplates)
{
    CSettingsFixture f;
    f.MakeDb("1.98y");
    // The placeholder is the word code together with its double quotes, and it stands twice here
    // so that replacing just the first one would show. The jasdaq column holds a single space, not
    // an empty text.
    AddFavourite(f, 0, "https://example.jp/q?c=\"code\"&x=\"code\"", "^N225", "998405", " ");
    AddFavourite(f, 1, "https://example.jp/static", "N", "T", "J");
    CZembraxAppCore core;
    // The core works out its database path by itself. If it differed from the fixture's, the
    // lookups below would read another file, so the test stops here.
    ASSERT_EQ(core.m_strMdbPath, f.m_strMdb);
    CWebServices web(core);

    EXPECT_EQ(web.GetFavoriteURL(0, "7203"), "https://example.jp/q?c=7203&x=7203");
    // An index name is first swapped for the row's own column, then percent-encoded: NIKKEI_AVE
    // gives ^N225, which goes into the address as %5EN225.
    EXPECT_EQ(web.GetFavoriteURL(0, "NIKKEI_AVE"), "https://example.jp/q?c=%5EN225&x=%5EN225");
    EXPECT_EQ(web.GetFavoriteURL(0, "TOPIX"), "https://example.jp/q?c=998405&x=998405");
    EXPECT_EQ(web.GetFavoriteURL(0, "JASDAQ"), "https://example.jp/q?c=%20&x=%20");
    // The code is encoded as a query value, so & and = become %26 and %3D and cannot split the
    // query into further parameters.
    EXPECT_EQ(web.GetFavoriteURL(0, "a&b=c"), "https://example.jp/q?c=a%26b%3Dc&x=a%26b%3Dc");
    EXPECT_EQ(web.GetFavoriteURL(1, "7203"), "https://example.jp/static");
    EXPECT_TRUE(f.m_user.Messages().empty());

    // There is no row with number 2: the call hands back the code unchanged and leaves one
    // message.
    EXPECT_EQ(web.GetFavoriteURL(2, "7203"), "7203");
    ASSERT_EQ(f.m_user.Messages().size(), 1u);
    EXPECT_EQ(f.m_user.Messages()[0], "データが空です。\n");

    // The names are placed by row number and the missing third one stays empty, without adding a
    // message; the count of 3 further down depends on that.
    const std::array<std::string, 3> names = web.GetFavoriteNames();
    EXPECT_EQ(names, (std::array<std::string, 3>{"site", "site", ""}));
    bool bFound = false;
    EXPECT_EQ(web.GetFavoriteURL(1, "7203", &bFound), "https://example.jp/static");
    EXPECT_TRUE(bFound);
    EXPECT_EQ(web.GetFavoriteURL(2, "7203", &bFound), "7203");
    EXPECT_FALSE(bFound);

    // With the file gone, the next call fails to open it, which shows that the database is opened
    // by path again for this call. Row 2 was asked for twice before, so this failure is the third
    // message.
    std::remove(f.m_strMdb.c_str());
    EXPECT_EQ(web.GetFavoriteURL(0, "7203", &bFound), "7203");
    EXPECT_FALSE(bFound);
    ASSERT_EQ(f.m_user.Messages().size(), 3u);
    // rfind with position 0 is a prefix test; whatever follows the first line of the message is
    // left open.
    EXPECT_EQ(f.m_user.Messages()[2].rfind("File Open Error.\n", 0), 0u);
}

TEST(WebServices, IndexCodes)
{
    zbtest::CTempDir dir(true);
    CZembraxAppCore core;
    CWebServices web(core);
    // A leading ^ is enough by itself, while one at the end does not count. The names are
    // case-sensitive, so topix is no index, and of the .SS codes here 000004.SS is refused.
    struct { const char* code; bool index; } cases[] = {
        {"NIKKEI_AVE", true}, {"TOPIX", true}, {"JASDAQ", true}, {"^DJI", true}, {"^", true},
        {"000001.SS", true}, {"000010.SS", true}, {"000004.SS", false}, {"7203", false},
        {"topix", false}, {"", false}, {"N^", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(web.IsIndexCode(c.code), c.index) << c.code;
}

TEST(WebServices, ClientString)
{
    zbtest::CTempDir dir(true);
    CZembraxAppCore core;
    CWebServices web(core);
    const std::string text = web.GetClientString();
    EXPECT_EQ(text.rfind("ZembraxJ " + core.m_strVersion + " (", 0), 0u) << text;
    EXPECT_NE(text.find("; Linux "), std::string::npos) << text;
    EXPECT_EQ(text.back(), ')') << text;
}

TEST(WebServices, DefaultBrowserStandIn)
{
    zbtest::CTempDir dir;
    const std::string prog = dir.File("mybrowser");
    { std::ofstream(prog) << "#!/bin/sh\n"; }
    // The execute bit makes the script a program that can be started, not just a file that exists.
    chmod(prog.c_str(), 0755);
    const char* old = std::getenv("BROWSER");
    // The text is copied because setenv may invalidate the pointer from getenv. After that, old
    // serves just to tell an unset variable from a set one.
    const std::string saved = old ? old : "";
    // BROWSER holds a colon-separated list whose entries may carry %s for the address. The
    // expected result is the path of the first entry, without its %s argument.
    setenv("BROWSER", (prog + " %s:firefox").c_str(), 1);
    EXPECT_EQ(CWebServices::GetDefaultBrowser(), prog);
    setenv("BROWSER", "/no/such/browser", 1);
    const std::string fallback = CWebServices::GetDefaultBrowser();
    // What is found after a missing program depends on the machine: a path to xdg-open where that
    // is installed, otherwise nothing.
    EXPECT_TRUE(fallback.empty() || fallback.find("xdg-open") != std::string::npos) << fallback;
    if (old)
        setenv("BROWSER", saved.c_str(), 1);
    else
        unsetenv("BROWSER");
}

// A stand-in browser that writes the number of its arguments and each argument on a line.
std::string FakeBrowser(zbtest::CTempDir& dir, const std::string& strName)
{
    const std::string strProg = dir.File(strName);
    const std::string strLog = dir.File(strName + ".log");
    {
        // The script writes to a .tmp file and then renames it. WaitForLog takes the log as soon
        // as it can be opened, so without the rename it could read half of the lines.
        std::ofstream(strProg) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"" << strLog
                               << ".tmp\" && mv \"" << strLog << ".tmp\" \"" << strLog << "\"\n";
    }
    chmod(strProg.c_str(), 0755);
    return strProg;
}

// The lines the stand-in wrote; empty when it did not run within the state wait.
std::vector<std::string> WaitForLog(const std::string& strLog)
{
    for (const auto start = std::chrono::steady_clock::now(); zbtest::WithinStateWait(start);) {
        std::ifstream in(strLog);
        if (in) {
            std::vector<std::string> lines;
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            // The log is removed once read, so a later wait for the same name cannot take an old
            // launch for a new one.
            std::remove(strLog.c_str());
            return lines;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

// The programs the launcher starts become this process's children while it lives (the
// launcher's middle child ends before the launch returns, and the program is handed up to the
// nearest subreaper): a launch that started nothing leaves no child.
class CAdoptedPrograms {
public:
    // The subreaper setting belongs to the whole process, so the object must exist before the
    // first launch and the destructor switches it off again.
    CAdoptedPrograms() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~CAdoptedPrograms() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    // Waits until every program started so far has ended.
    static void WaitForAll()
    {
        // Without WNOHANG each call blocks until a child ends. The loop stops when waitpid fails
        // with ECHILD, meaning no child is left; an interrupted wait is repeated.
        while (::waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
        }
    }
    // Whether a program was started since the last WaitForAll (one that ended is reaped here).
    static bool AnyStarted() { return !(::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD); }
};

TEST(WebServices, OpenLinkStartsOneProgramWithTheAddressAsOneArgument)
{
    CAdoptedPrograms adopted;
    CSettingsFixture f;
    zbtest::CTempDir bin;
    const std::string strBrowser = FakeBrowser(bin, "mybrowser");
    FakeBrowser(bin, CWebServices::kSystemOpener);
    zbtest::CEnvScope path("PATH", (bin.Path() + ":/usr/bin:/bin").c_str());
    CZembraxAppCore core;
    core.m_strBrowser = strBrowser;
    CWebServices web(core);
    const std::string strTrap = f.m_dir.File("trap");
    // The address carries a semicolon, $( ) and both kinds of quotes. If a shell read it on the
    // way, touch would create the trap file, whose absence is checked below.
    const std::string strAddress = "https://example.jp/q?a=1;touch " + strTrap + "&b=$(touch " + strTrap + ")'\"";

    // Without the new-window option the desktop's opener takes the address.
    ASSERT_TRUE(web.OpenLink(strAddress));
    EXPECT_EQ(WaitForLog(bin.File(std::string(CWebServices::kSystemOpener) + ".log")),
              (std::vector<std::string>{"1", strAddress}));
    // With it (and no Edge installed) the user's browser program does.
    core.m_bOldIE = true;
    // The upper-case scheme is accepted, and the space neither splits the address nor is encoded:
    // the log shows one argument, unchanged.
    ASSERT_TRUE(web.OpenLink("HTTP://example.jp/a b"));
    EXPECT_EQ(WaitForLog(bin.File("mybrowser.log")), (std::vector<std::string>{"1", "HTTP://example.jp/a b"}));
    EXPECT_FALSE(std::filesystem::exists(strTrap));
    EXPECT_TRUE(f.m_user.Messages().empty());

    // The two programs started above must be reaped first, or AnyStarted would count them as
    // launched by the refused addresses.
    adopted.WaitForAll();
    // Nothing but http and https addresses with a host is started.
    for (const char* pszBad : {"file:///etc/passwd", "javascript:alert(1)", "7203", "https://", "http:///x",
                               "https://a\nb", "--help", ""}) {
        EXPECT_FALSE(web.OpenLink(pszBad)) << pszBad;
    }
    // Eight refused addresses give one message each.
    EXPECT_EQ(f.m_user.Messages().size(), 8u);
    EXPECT_EQ(f.m_user.Messages()[0], "ブラウザで開けるのは http または https のアドレスだけです。\nfile:///etc/passwd");
    EXPECT_FALSE(adopted.AnyStarted());
    // A browser program that is missing starts nothing.
    core.m_strBrowser = bin.File("gone");
    EXPECT_FALSE(web.OpenLink("https://example.jp/"));
    EXPECT_FALSE(adopted.AnyStarted());
}

// A lookup answering from a table, counting its calls.
class CFakeLookup : public IEdinetLookup {
public:
    bool Lookup(const std::string& strCode, std::string& strEdinetCode) override
    {
        ++m_nCalls;
        // The answer is filled in even when the lookup is set to fail, so the caller has to go by
        // the return value.
        strEdinetCode = m_strAnswer;
        return m_bOk;
    }
    bool m_bOk = true;
    std::string m_strAnswer;
    int m_nCalls = 0;
};

TEST(WebServices, OpenEdinetLooksUpTheCodeFirst)
{
    CSettingsFixture f;
    CZembraxAppCore core;
    CWebServices web(core);
    const short flags[3] = {0, 1, 0};
    std::vector<std::string> gone;
    // Stands in for opening the page: it records the code it is given and reports success.
    const auto go = [&](const std::string& strEdinet) {
        gone.push_back(strEdinet);
        return true;
    };
    CFakeLookup lookup;

    // Not three flags: reported in a box, nothing looked up.
    EXPECT_FALSE(web.OpenEdinet("7203", 2, flags, lookup, go));
    ASSERT_EQ(core.m_errReporter.m_arrReport.size(), 1u);
    EXPECT_NE(core.m_errReporter.m_arrReport[0].find("size:2, MAX_OPT:3"), std::string::npos);
    EXPECT_EQ(f.m_user.Messages().size(), 1u);
    EXPECT_EQ(lookup.m_nCalls, 0);
    // A failed lookup ends silently.
    lookup.m_bOk = false;
    EXPECT_FALSE(web.OpenEdinet("7203", 3, flags, lookup, go));
    // Both counts are unchanged from the step before, which is what makes the failure silent.
    EXPECT_EQ(f.m_user.Messages().size(), 1u);
    EXPECT_EQ(core.m_errReporter.m_arrReport.size(), 1u);
    // No code for the stock: told.
    lookup.m_bOk = true;
    EXPECT_FALSE(web.OpenEdinet("7203", 3, flags, lookup, go));
    ASSERT_EQ(f.m_user.Messages().size(), 2u);
    EXPECT_EQ(f.m_user.Messages()[1], "7203のEDINETコードは見つかりませんでした");
    EXPECT_TRUE(gone.empty());
    lookup.m_strAnswer = "E02144";
    EXPECT_TRUE(web.OpenEdinet("7203", 3, flags, lookup, go));
    // The opener ran once in the whole test, and with the code from the lookup, not the stock
    // code.
    EXPECT_EQ(gone, std::vector<std::string>{"E02144"});
}

TEST(WebServices, EdinetLookupOnTheDataService)
{
    CSettingsFixture f;
    CFakeWebServer server;
    CVornHttpSettings& http = CVornHttpSettings::Current();
    // Current() returns settings shared beyond this test, so the origin is saved here and put back
    // at the end.
    const std::string strSaved = http.strMakerOrigin;
    http.strMakerOrigin = server.Origin();
    CZembraxAppCore core;
    CEdinetLookup lookup(core);
    std::string strCode = "x";

    // The code is taken from the fifth line. The lines end in CR LF, and the CR must not remain in
    // the result.
    server.AddPage(CEdinetLookup::kPath, "OK\r\n7203\r\nトヨタ自動車\r\n-\r\nE02144\r\n", "text/plain; charset=utf-8");
    EXPECT_TRUE(lookup.Lookup("1301A", strCode));
    EXPECT_EQ(strCode, "E02144");
    const std::vector<CFakeRequest> requests = server.RequestsTo(CEdinetLookup::kPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].query.find("kind=ZBEDINET"), std::string::npos) << requests[0].query;
    // The five-character 1301A is cut to its first four characters and zzzzz is appended, giving
    // 1301zzzzz; four-character codes are sent as they are.
    EXPECT_NE(requests[0].query.find("key=1301zzzzz"), std::string::npos) << requests[0].query;
    EXPECT_NE(requests[0].query.find("ver=" + CWebServices::EncodeUrlValue(core.m_strVersion)), std::string::npos);
    EXPECT_NE(requests[0].query.find("client=ZembraxJ%20"), std::string::npos) << requests[0].query;

    // An answer of fewer lines names no code; an error page is a failed lookup.
    server.AddPage(CEdinetLookup::kPath, "OK\n7203\n", "text/plain");
    EXPECT_TRUE(lookup.Lookup("7203", strCode));
    // The earlier E02144 is overwritten with an empty text, so a code from a previous lookup does
    // not linger. The call still succeeds, which OpenEdinet reports differently from a failure.
    EXPECT_EQ(strCode, "");
    server.AddStatus(CEdinetLookup::kPath, 404);
    EXPECT_FALSE(lookup.Lookup("7203", strCode));

    EXPECT_EQ(CEdinetLookup::SearchKey("7203"), "7203");
    EXPECT_EQ(CEdinetLookup::SearchKey("130A"), "130A");
    EXPECT_EQ(CEdinetLookup::SearchKey("72030"), "7203zzzzz");
    http.strMakerOrigin = strSaved;
}

} // namespace
