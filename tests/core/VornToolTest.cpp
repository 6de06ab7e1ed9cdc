/*
 * Exercises CVornTool: stock codes written in the form each site expects, time measurement, and
 * version texts and user agents built from what the system has installed. Most tests pass in a
 * reporter and then look at its list, since a probe answers false both for a missing browser and
 * for an unreadable package list. CSystemFixture supplies the operating system and package files.
 * The user agent and the reports made once a run outlast a single tool, which is why second tools
 * are built to check them.
 */
#include "core/VornTool.h"

#include "core/ErrorReporter.h"
#include "core/SystemFixture.h"
#include "platform/ScriptedUserServices.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/utsname.h>

TEST(VornTool, ChangeSiteCode)
{
    // The site number selects the notation: "7203" with "名証" is "7203.N" on site 3, "7203&ba=3" on
    // 6 and "7203.NG" on 7. Numbers outside the range, -1 and 11, give the same as 0. The market
    // is found by a word within its name, so "東証プライム" counts as "東証". An index with a code of its
    // own on a site drops the market, as TOPIX does on 3; one without, as JPX400 on 0, is treated
    // like a stock.
    struct Case {
        const char* code;
        const char* market;
        int site;
        const char* expected;
    } cases[] = {
        {"7203", "東証プライム", 0, "7203.T"},        {"7203", "名証メイン", 0, "7203.N"},
        {"7203", "福証", 0, "7203.F"},                {"7203", "ヘラクレス", 0, "7203.J"},
        {"7203", "", 0, "7203"},                      {"7203", "札証", 0, "7203.S"},
        {"7203", "大証", 0, "7203.O"},                {"7203", "JASDAQ", 0, "7203.T"},
        {"7203", "グロース", 0, "7203.T"},            {"7203", "NYSE", 0, "7203"},
        {"NIKKEI_AVE", "", 0, "998407.O"},            {"TOPIX", "東証", 3, "998405.T"},
        {"JASDAQ", "", 9, "23337.T"},                 {"7203", "名証", 3, "7203.N"},
        {"7203", "福証", 9, "7203.F"},                {"7203", "東証", -1, "7203.T"},
        {"7203", "東証", 11, "7203.T"},               {"JPX400", "東証", 0, "JPX400.T"},
        {"1234", "東証マザーズ", 4, "1234/T"},        {"1234", "マザーズ", 4, "1234/T"},
        {"1234", "ＪＡＳＤＡＱ", 4, "1234/JQ"},       {"1234", "ヘラクレス", 4, "1234/NG"},
        {"NIKKEI_AVE", "", 4, "101"},                 {"JPX400", "", 4, "JPX400"},
        {"7203", "東証", 5, "7203"},                  {"JASDAQ", "", 5, "INDEX0000&FormatAs=Index"},
        {"NIKKEI_AVE", "", 5, "100000018"},           {"TOPIX", "", 6, ""},
        {"7203", "ＪＡＳＤＡＱ", 6, "7203&ba=9"},      {"7203", "名証", 6, "7203&ba=3"},
        {"TOPIX", "", 7, ".TOPX"},                    {"7203", "名証", 7, "7203.NG"},
        {"7203", "大証", 7, "7203"},                  {"7203", "大証", 2, "7203.OS"},
        {"JASDAQ", "", 2, "JSD"},                     {"7203", "ヘラクレス", 8, "7203.OJ"},
        {"JASDAQ", "", 8, "jds"},                     {"7203", "NEO", 8, "7203.T"},
        {"8301", "東証スタンダード", 10, "8301&market=1108"}, {"9285", "東証", 10, "9285&market=1193"},
        {"9283", "東証", 10, "9283&market=t"},        {"7203", "札証", 10, "7203&market=s"},
        {"TOPIX", "", 10, "TOPX"},                    {"JASDAQ", "名証", 10, "JASDAQ&market=m"},
        // A one-byte word never matches inside a double-byte character.
        {"7203", "ＨＪ", 0, "7203.T"},
    };
    CScriptedUserServices svc;
    CErrorReporter reporter;
    CVornTool tool(&reporter);
    for (const Case& c : cases)
        EXPECT_EQ(tool.ChangeSiteCode(c.code, c.market, c.site), c.expected) << c.code << " " << c.market << " " << c.site;
    // An unknown market such as "NYSE" on site 0 yields the bare code and is not reported.
    EXPECT_TRUE(reporter.m_arrReport.empty());
}

TEST(VornTool, UnplaceableMarketOnSite10IsReportedWithoutABox)
{
    CScriptedUserServices svc;
    CErrorReporter reporter;
    CVornTool tool(&reporter);
    // The result is still returned, with nothing after "market=".
    EXPECT_EQ(tool.ChangeSiteCode("7203", "大証", 10), "7203&market=");
    ASSERT_EQ(reporter.m_arrReport.size(), 1u);
    EXPECT_NE(reporter.m_arrReport[0].find("CVornTool::ChangeSiteCode"), std::string::npos);
    EXPECT_NE(reporter.m_arrReport[0].find("unknown 市場:大証 code:7203\n"), std::string::npos);
    EXPECT_TRUE(svc.Messages().empty());
}

TEST(VornTool, IndexCodes)
{
    CVornTool tool;
    // No reporter was passed in, and the tool records that in this flag.
    EXPECT_TRUE(tool.m_fOwnErr);
    for (const char* code : {"NIKKEI_AVE", "TOPIX", "JASDAQ", "JPX400"})
        EXPECT_TRUE(tool.IsIndex(code)) << code;
    // The comparison is exact: letter case and a trailing blank both count.
    for (const char* code : {"topix", "7203", "", "TOPIX "})
        EXPECT_FALSE(tool.IsIndex(code)) << code;
}

TEST(VornTool, TimeMeasureShowsHoursBeyondWholeDays)
{
    CScriptedUserServices svc;
    CErrorReporter reporter;
    CVornTool tool(&reporter);
    tool.TimeMeasureStart();
    // Set after TimeMeasureStart, which would overwrite it. The unit is a day, so 25.0 / 24.0 is
    // one day and one hour; whole days are dropped and "01:00:00" remains.
    tool.m_dtStart = CDateTime::Now() - 25.0 / 24.0;
    tool.TimeMeasureEnd("caller.cpp", 12, "CX::Run", true);
    ASSERT_EQ(reporter.m_arrReport.size(), 1u);
    const std::string& text = reporter.m_arrReport[0];
    EXPECT_NE(text.find("caller.cpp(12) : CX::Run\n開始時刻:"), std::string::npos) << text;
    EXPECT_NE(text.find("\n所要時間:01:00:00\n所要時間:"), std::string::npos) << text;
    EXPECT_NE(text.find("(ms)\n"), std::string::npos);
    EXPECT_EQ(svc.Messages().size(), 1u);
}

TEST(VornTool, BrowserProbesReadTheInstalledPackages)
{
    CSystemFixture system;
    CScriptedUserServices svc;
    CErrorReporter reporter;
    CVornTool tool(&reporter);
    // The text "keep" shows whether a failed probe touches its output.
    std::string edge = "keep", full, shortForm;

    // The version is cut at the hyphen, leaving "2.42.2", and the short form then loses its last
    // part: "2.42".
    system.Packages({{"libwebkit2gtk-4.0-37", "2.42.2-1~deb12u1"}});
    EXPECT_FALSE(tool.GetEdgeVersion(edge));
    EXPECT_EQ(edge, "keep");
    // A browser that is not installed is nothing to report.
    EXPECT_TRUE(reporter.m_arrReport.empty()) << reporter.m_arrReport[0];
    EXPECT_TRUE(svc.Messages().empty());
    EXPECT_TRUE(tool.GetIEVersion(full, shortForm));
    EXPECT_EQ(full, "2.42.2");
    EXPECT_EQ(shortForm, "MSIE 2.42");

    // The epoch "1:" is dropped as well, leaving "2.44". The package name differs from the one
    // above, and both are accepted.
    system.Packages({{"microsoft-edge-stable", "120.0.2210.91-1"}, {"libwebkit2gtk-4.1-0", "1:2.44-1"}});
    EXPECT_TRUE(tool.GetEdgeVersion(edge));
    EXPECT_EQ(edge, "Edg/120.0.2210.91");
    EXPECT_TRUE(tool.GetIEVersion(full, shortForm));
    EXPECT_EQ(full, "2.44");
    EXPECT_EQ(shortForm, "MSIE 2"); // the part after the last dot is never taken

    system.Packages({});
    // Emptied, as the last successful probe left its values here.
    full = "";
    shortForm = "";
    EXPECT_FALSE(tool.GetIEVersion(full, shortForm));
    EXPECT_EQ(full, ""); // start-up reads the full version whatever the result
    // The program's own browser engine missing: told once a run in the log, without a box.
    ASSERT_EQ(reporter.m_arrReport.size(), 1u);
    EXPECT_NE(reporter.m_arrReport[0].find("WebKitGTK"), std::string::npos) << reporter.m_arrReport[0];
    EXPECT_EQ(reporter.m_arrReport[0].find("Reg"), std::string::npos);
    // A new tool stays silent too, so the tool itself does not hold the record of what was told.
    CVornTool again(&reporter);
    EXPECT_FALSE(again.GetIEVersion(full, shortForm));
    EXPECT_FALSE(again.GetEdgeVersion(edge));
    EXPECT_EQ(reporter.m_arrReport.size(), 1u);
    EXPECT_TRUE(svc.Messages().empty());
}

// A package list that cannot be read is a failure of the probe, told once a run with the file;
// the probes then answer as for a browser that is not there.
TEST(VornTool, AnUnreadablePackageListIsToldOnce)
{
    CSystemFixture system;
    CScriptedUserServices svc;
    CErrorReporter reporter;
    CVornTool tool(&reporter);
    // Set after the fixture is built, whose constructor would replace it; its destructor restores
    // the real path.
    zb::SystemFilePaths().dpkgStatus = "/nonexistent/dpkg/status";
    std::string edge, full, shortForm;
    EXPECT_FALSE(tool.GetEdgeVersion(edge));
    EXPECT_FALSE(tool.GetEdgeVersion(edge));
    EXPECT_EQ(edge, "");
    ASSERT_EQ(reporter.m_arrReport.size(), 1u);
    EXPECT_NE(reporter.m_arrReport[0].find("/nonexistent/dpkg/status"), std::string::npos) << reporter.m_arrReport[0];
    // The report is about the file, not about the browser that was being looked for.
    EXPECT_EQ(reporter.m_arrReport[0].find("microsoft-edge"), std::string::npos) << reporter.m_arrReport[0];
    EXPECT_TRUE(svc.Messages().empty());
}

TEST(VornTool, DefaultAgentFollowsTheBrowsers)
{
    CSystemFixture system;
    CScriptedUserServices svc;
    CVornTool tool;
    // The machine name comes from the running system, so the expected text is built from the same
    // source.
    utsname u{};
    uname(&u);
    const std::string start = std::string("Mozilla/5.0 (X11; Linux ") + u.machine + ") ";

    // Edge's version is used twice: only its major number after "Chrome/", the full one after
    // "Edg/".
    system.Packages({{"microsoft-edge-stable", "120.0.2210.91-1"}});
    EXPECT_EQ(tool.MakeDefaultAgent(),
              start + "AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36 Edg/120.0.2210.91");
    // The WebKit numbers are fixed and do not follow the package version.
    system.Packages({{"libwebkit2gtk-4.0-37", "2.42.2-1"}});
    EXPECT_EQ(tool.MakeDefaultAgent(), start + "AppleWebKit/605.1.15 (KHTML, like Gecko) Safari/605.1.15");
    system.Packages({});
    EXPECT_EQ(tool.MakeDefaultAgent(), "");
}

TEST(VornTool, TheUserAgentSettingWins)
{
    CScriptedUserServices svc;
    CVornTool tool;
    CVornTool::SetUserAgentSetting("MyAgent/1.0");
    EXPECT_EQ(tool.MakeFakeAgent(), "MyAgent/1.0");
    // An empty setting brings back the worked-out agent. As the setting is static, this also keeps
    // it from reaching other tests.
    CVornTool::SetUserAgentSetting("");
    const std::string first = tool.MakeFakeAgent();
    EXPECT_EQ(first.rfind("Mozilla/5.0 (X11; Linux ", 0), 0u) << first; // never empty, even without a browser
    CVornTool other;
    // There is no fixture here, so the value depends on the machine; only its beginning and its
    // sameness between tools can be checked.
    EXPECT_EQ(other.MakeFakeAgent(), first); // worked out once
}

TEST(VornTool, OperatingSystemAndDataAccessVersions)
{
    CSystemFixture system;
    CVornTool tool;
    utsname u{};
    uname(&u);
    std::string nt, longText;
    ASSERT_TRUE(tool.GetOSVersion(nt, longText));
    EXPECT_EQ(longText, std::string("Linux ") + u.release);
    EXPECT_EQ(nt.rfind("Linux ", 0), 0u);
    // One dot means that only the first two parts of the release are kept.
    EXPECT_EQ(std::count(nt.begin(), nt.end(), '.'), 1);

    std::string name, version;
    ASSERT_TRUE(tool.GetOSVersion2(name, version));
    EXPECT_EQ(name, sizeof(void*) == 8 ? "Debian GNU/Linux 12 (bookworm) 64-bit" : "Debian GNU/Linux 12 (bookworm) 32-bit");
    EXPECT_EQ(version, u.release);

    std::string full, shortForm;
    EXPECT_TRUE(tool.GetMDACVersion(full, shortForm));
    EXPECT_EQ(full, sqlite3_libversion());
    // The inner find gives the first dot and the outer one the second, so "a.b.c" is cut to "a.b".
    EXPECT_EQ(shortForm, full.substr(0, full.find('.', full.find('.') + 1)));
}
