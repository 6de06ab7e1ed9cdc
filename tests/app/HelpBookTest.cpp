// The help pages in the toolkit's help window: Japanese contents and index entries keep
// their labels, every page of the book is reachable from the contents, and a search finds the
// page of a Japanese word or of a script function.
#include "app/HelpBook.h"

#include <gtest/gtest.h>
#include <fstream>
#include <sstream>
#include <wx/html/helpdata.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/wx.h>

namespace {

wxHtmlHelpData* ShownHelpData()
{
    for (wxWindow* pWindow : wxTopLevelWindows) {
        if (auto* pFrame = dynamic_cast<wxHtmlHelpFrame*>(pWindow); pFrame && pFrame->IsShown())
            return pFrame->GetHelpWindow()->GetData();
    }
    return nullptr;
}

bool HasEntry(const wxHtmlHelpDataItems& items, const char* pszName)
{
    for (size_t n = 0; n < items.size(); ++n) {
        if (items[n].name.utf8_string() == pszName)
            return true;
    }
    return false;
}

// The names of the pages a search for `word` finds.
std::vector<std::string> Search(wxHtmlHelpData* pData, const char* pszWord)
{
    wxHtmlSearchStatus search(pData, wxString::FromUTF8(pszWord), false, false);
    std::vector<std::string> hits;
    while (search.IsActive()) {
        if (search.Search())
            hits.push_back(search.GetName().utf8_string());
    }
    return hits;
}

bool Holds(const std::vector<std::string>& hits, const char* pszName)
{
    return std::find(hits.begin(), hits.end(), pszName) != hits.end();
}

// The pages of the book's file list.
std::vector<std::string> BookPages()
{
    std::ifstream in(ZB_SOURCE_DIR "/res/help/zembrax.hhp");
    std::vector<std::string> pages;
    bool bFiles = false;
    for (std::string line; std::getline(in, line);) {
        if (bFiles && !line.empty())
            pages.push_back(line);
        bFiles = bFiles || line == "[FILES]";
    }
    return pages;
}

} // namespace

TEST(HelpBook, JapaneseContentsIndexAndSearch)
{
    CHelpBook help(ZB_SOURCE_DIR "/res/help");
    ASSERT_TRUE(help.Open(false));
    wxYield();
    EXPECT_TRUE(help.IsShown());
    wxHtmlHelpData* pData = ShownHelpData();
    ASSERT_NE(pData, nullptr);
    ASSERT_FALSE(pData->GetContentsArray().empty());
    EXPECT_EQ(pData->GetContentsArray()[0].name.utf8_string(), "Zembrax ヘルプ");  // the book's title
    EXPECT_TRUE(HasEntry(pData->GetContentsArray(), "ボード"));
    EXPECT_TRUE(HasEntry(pData->GetContentsArray(), "はじめての起動"));
    EXPECT_TRUE(HasEntry(pData->GetIndexArray(), "騰落基準"));
    for (size_t n = 0; n < pData->GetContentsArray().size(); ++n)
        EXPECT_FALSE(pData->GetContentsArray()[n].name.empty()) << n;

    EXPECT_TRUE(Holds(Search(pData, "ボード"), "ボード"));

    // Every window's page is in the contents: data collection, charts, screenings, scripts with
    // their function reference, the back-test wizard, trade management, settings, maintenance.
    const std::vector<std::string> pages = BookPages();
    EXPECT_GE(pages.size(), 15u);
    for (const std::string& page : pages) {
        bool bListed = false;
        for (size_t n = 0; n < pData->GetContentsArray().size(); ++n)
            bListed = bListed || pData->GetContentsArray()[n].page == wxString::FromUTF8(page);
        EXPECT_TRUE(bListed) << page;
    }
    for (const char* pszTitle : {"データ収集とインポート", "チャート", "スクリーニング", "スクリプト", "スクリプト検索の関数",
                                 "チャートスクリプトの関数", "バックテストウィザード", "売買管理", "環境設定", "データの保守"})
        EXPECT_TRUE(HasEntry(pData->GetContentsArray(), pszTitle)) << pszTitle;

    // The index lists the function reference and each function; a search finds a function's
    // page, and Japanese words find theirs.
    EXPECT_TRUE(HasEntry(pData->GetIndexArray(), "関数リファレンス"));
    EXPECT_TRUE(HasEntry(pData->GetIndexArray(), "ZBMAClose"));
    EXPECT_TRUE(Holds(Search(pData, "ZBMAClose"), "スクリプト検索の関数"));
    EXPECT_TRUE(Holds(Search(pData, "ZBCalMACD"), "チャートスクリプトの関数"));
    EXPECT_TRUE(Holds(Search(pData, "移動平均"), "スクリプト検索の関数"));
    EXPECT_TRUE(Holds(Search(pData, "売買履歴の編集"), "売買管理"));
    // The first start tells the program folder as the program chooses it.
    EXPECT_TRUE(Holds(Search(pData, ".local/share/zembrax"), "はじめての起動"));
    EXPECT_FALSE(Holds(Search(pData, "実行ファイルのあるフォルダ"), "はじめての起動"));
    for (wxWindow* pWindow : wxTopLevelWindows) {
        if (auto* pFrame = dynamic_cast<wxHtmlHelpFrame*>(pWindow))
            pFrame->Destroy();
    }
    wxYield();
}

// The help tells what the program does: a result list opens a chart through its right-click menu,
// not by a double click on a row.
TEST(HelpBook, ResultListsOpenChartsAsThePagesSay)
{
    for (const std::string& page : BookPages()) {
        std::ifstream in(ZB_SOURCE_DIR "/res/help/" + page);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str().find("行をダブルクリック"), std::string::npos) << page;
    }
    std::ifstream in(ZB_SOURCE_DIR "/res/help/screening.html");
    std::stringstream screening;
    screening << in.rdbuf();
    EXPECT_NE(screening.str().find("右クリック"), std::string::npos);
    EXPECT_NE(screening.str().find("「日足チャート」"), std::string::npos);
}
