// The help pages in the toolkit's help window: Japanese contents and index entries keep
// their labels, every page of the book is reachable from the contents, a search finds the
// page of a Japanese word or of a script function, and Japanese paragraphs wrap inside the
// window.
#include "app/HelpBook.h"
#include "app/HelpLineBreaks.h"
#include "app/MainFrame.h"
#include "board/XDisplay.h"
#include "res/CommandIds.h"
#include "support/TempDir.h"
#include "tests/app/HelpSource.h"
#include "support/StateWait.h"

#include <gtest/gtest.h>
#include <chrono>
#include <filesystem>
#include <set>
#include <wx/docview.h>
#include <wx/html/helpdata.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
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

wxHtmlHelpFrame* ShownHelpFrame()
{
    for (wxWindow* pWindow : wxTopLevelWindows) {
        if (auto* pFrame = dynamic_cast<wxHtmlHelpFrame*>(pWindow); pFrame && pFrame->IsShown())
            return pFrame;
    }
    return nullptr;
}

void Pump(int nMs)
{
    for (int n = 0; n < nMs / 10; ++n) {
        wxYield();
        wxMilliSleep(10);
    }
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

using zbtest::BookPages;
using zbtest::ReadPage;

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
    for (const std::string& page : BookPages())
        EXPECT_EQ(ReadPage(page).find("行をダブルクリック"), std::string::npos) << page;
    const std::string screening = ReadPage("screening.html");
    EXPECT_NE(screening.find("右クリック"), std::string::npos);
    EXPECT_NE(screening.find("「日足チャート」"), std::string::npos);
}

// The help opened by its command in a window 700 pixels wide: the start page's first paragraph,
// Japanese text without a space for some 70 characters, wraps inside the page. Nothing is drawn
// in the page's right margin, there is nothing to scroll to sideways, and the paragraph takes
// several lines.
TEST(HelpBook, JapaneseParagraphsWrapInsideTheWindow)
{
    zbtest::CTempDir home(true);
    std::filesystem::copy(ZB_SOURCE_DIR "/res/help", home.File("help"));
    wxDocManager manager;
    auto* pMain = new CMainFrame(&manager);
    pMain->Show();
    wxYield();
    wxCommandEvent command(wxEVT_MENU, cmd::ID_HELP);
    command.SetEventObject(pMain);
    pMain->GetEventHandler()->ProcessEvent(command);
    Pump(200);
    wxHtmlHelpFrame* pFrame = ShownHelpFrame();
    ASSERT_NE(pFrame, nullptr);
    ResizeThroughServer(pFrame, 700, 500);
    for (const auto tWait = std::chrono::steady_clock::now(); (pFrame->GetSize() != wxSize(700, 500)) && zbtest::WithinStateWait(tWait);)
        Pump(10);
    pFrame->Raise();
    Pump(500);
    wxHtmlWindow* pPage = pFrame->GetHelpWindow()->GetHtmlWindow();
    EXPECT_FALSE(pPage->HasScrollbar(wxHORIZONTAL));

    // The page as the screen shows it: its right margin (the last 6 of its 10 pixels of
    // border) is bare.
    const wxSize size = pPage->GetClientSize();
    const wxImage page = ServerImage(wxRect(pPage->ClientToScreen(wxPoint(0, 0)), size));
    ASSERT_TRUE(page.IsOk());
    const auto dark = [&page](int x, int y) {
        return page.GetRed(x, y) + page.GetGreen(x, y) + page.GetBlue(x, y) < 384;
    };
    int nInMargin = 0;
    for (int y = 0; y < size.y; ++y)
        for (int x = size.x - 6; x < size.x; ++x)
            nInMargin += dark(x, y) ? 1 : 0;
    EXPECT_EQ(nInMargin, 0) << "text drawn into the right margin of a page " << size.x << " pixels wide";

    // The paragraph's words as the page laid them out (its first word follows the heading's):
    // they stand on three lines and more, none reaches past the page, and no line starts with a
    // closing mark.
    std::vector<const wxHtmlCell*> starts;
    wxHtmlCell* pRoot = pPage->GetInternalRepresentation();
    ASSERT_NE(pRoot, nullptr);
    for (wxHtmlTerminalCellsInterator it(pRoot->GetFirstTerminal(), pRoot->GetLastTerminal()); it; ++it)
        if (it->ConvertToText(nullptr).StartsWith("Zembrax"))
            starts.push_back(*it);
    ASSERT_EQ(starts.size(), 2u);
    const wxHtmlCell* pLast = nullptr;
    std::set<int> lines;   // the rows the paragraph's words stand on
    for (const wxHtmlCell* pWord = starts[1]; pWord; pWord = pWord->GetNext()) {
        if (pWord->ConvertToText(nullptr).Trim().empty())
            continue;
        if (pLast && pWord->GetAbsPos().y != pLast->GetAbsPos().y) {
            EXPECT_EQ(wxString::FromUTF8("。、」）").Find(pWord->ConvertToText(nullptr)[0]), wxNOT_FOUND)
                << "a line starts with " << pWord->ConvertToText(nullptr).utf8_string();
        }
        pLast = pWord;
        lines.insert(pWord->GetAbsPos().y);
        EXPECT_LE(pWord->GetAbsPos().x + pWord->GetWidth(), size.x) << pWord->ConvertToText(nullptr).utf8_string();
    }
    EXPECT_TRUE(pLast->ConvertToText(nullptr).EndsWith(wxString::FromUTF8("す。"))) << pLast->ConvertToText(nullptr).utf8_string();
    EXPECT_GE(lines.size(), 3u) << "the paragraph does not take three lines";

    pFrame->Destroy();
    pMain->Destroy();
    Pump(100);
}

// Where a page's text gets its break marks: between the characters of Japanese text, never at
// the start of a closing mark nor after an opening one, nowhere inside Latin words, tags,
// character references, a title or preformatted text; an inline tag carries the text on.
TEST(HelpLineBreaks, MarksGoWhereAJapaneseLineMayBreak)
{
    const struct {
        const char* pszPage;
        const char* pszMarked;
    } cases[] = {
        {"<p>日本株</p>", "<p>日<wbr>本<wbr>株</p>"},
        {"「株価」を見る。", "「株<wbr>価」<wbr>を<wbr>見<wbr>る。"},
        {"（注）、ファイル", "（注）、<wbr>ファ<wbr>イ<wbr>ル"},
        {"CSVファイルを Zembrax で", "CSV<wbr>ファ<wbr>イ<wbr>ル<wbr>を Zembrax で"},
        {"ﾌｧｲﾙ(F)→印刷", "ﾌｧ<wbr>ｲ<wbr>ﾙ<wbr>(F)→<wbr>印<wbr>刷"},
        {"<a href=\"株価.html\">株価</a>です", "<a href=\"株価.html\">株<wbr>価</a><wbr>で<wbr>す"},
        {"<li>株</li><li>価</li>", "<li>株</li><li>価</li>"},
        {"株<br>価", "株<br>価"},
        {"株&amp;価&#12354;&nbsp;株", "株&amp;価&#12354;&nbsp;株"},
        {"A & B 株", "A & B 株"},
        {"<title>株価の見方</title><PRE>株価\n日付</PRE>株価", "<title>株価の見方</title><PRE>株価\n日付</PRE>株<wbr>価"},
        {"<!-- 株価 -->株", "<!-- 株価 -->株"},
        {"第1版", "第<wbr>1<wbr>版"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CHelpLineBreaks::Mark(wxString::FromUTF8(c.pszPage)).utf8_string(), c.pszMarked) << c.pszPage;
}
