// Favourite site addresses, index codes and the browser stand-in.
#include "SettingsFixture.h"

#include "app/model/WebServices.h"
#include "app/model/ZembraxAppCore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace {

using zbtest::CSettingsFixture;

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
    AddFavourite(f, 0, "https://example.jp/q?c=\"code\"&x=\"code\"", "^N225", "998405", " ");
    AddFavourite(f, 1, "https://example.jp/static", "N", "T", "J");
    CZembraxAppCore core;
    ASSERT_EQ(core.m_strMdbPath, f.m_strMdb);
    CWebServices web(core);

    EXPECT_EQ(web.GetFavoriteURL(0, "7203"), "https://example.jp/q?c=7203&x=7203");
    EXPECT_EQ(web.GetFavoriteURL(0, "NIKKEI_AVE"), "https://example.jp/q?c=%5EN225&x=%5EN225");
    EXPECT_EQ(web.GetFavoriteURL(0, "TOPIX"), "https://example.jp/q?c=998405&x=998405");
    EXPECT_EQ(web.GetFavoriteURL(0, "JASDAQ"), "https://example.jp/q?c=%20&x=%20");
    EXPECT_EQ(web.GetFavoriteURL(0, "a&b=c"), "https://example.jp/q?c=a%26b%3Dc&x=a%26b%3Dc");
    EXPECT_EQ(web.GetFavoriteURL(1, "7203"), "https://example.jp/static");
    EXPECT_TRUE(f.m_user.Messages().empty());

    EXPECT_EQ(web.GetFavoriteURL(2, "7203"), "7203");
    ASSERT_EQ(f.m_user.Messages().size(), 1u);
    EXPECT_EQ(f.m_user.Messages()[0], "データが空です。\n");

    std::remove(f.m_strMdb.c_str());
    EXPECT_EQ(web.GetFavoriteURL(0, "7203"), "7203");
    ASSERT_EQ(f.m_user.Messages().size(), 2u);
    EXPECT_EQ(f.m_user.Messages()[1].rfind("File Open Error.\n", 0), 0u);
}

TEST(WebServices, IndexCodes)
{
    zbtest::CTempDir dir(true);
    CZembraxAppCore core;
    CWebServices web(core);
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
    chmod(prog.c_str(), 0755);
    const char* old = std::getenv("BROWSER");
    const std::string saved = old ? old : "";
    setenv("BROWSER", (prog + " %s:firefox").c_str(), 1);
    EXPECT_EQ(CWebServices::GetDefaultBrowser(), prog);
    setenv("BROWSER", "/no/such/browser", 1);
    const std::string fallback = CWebServices::GetDefaultBrowser();
    EXPECT_TRUE(fallback.empty() || fallback.find("xdg-open") != std::string::npos) << fallback;
    if (old)
        setenv("BROWSER", saved.c_str(), 1);
    else
        unsetenv("BROWSER");
}

} // namespace
