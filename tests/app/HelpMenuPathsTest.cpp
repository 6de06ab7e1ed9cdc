// The help pages name the program's menus as they are: every menu path a page gives
// ("ﾌｧｲﾙ(F)→時系列データのインポート(N)→csvファイル(1)") leads through the real menus of the main
// window or of a chart window to a command. The pages' text runs on across their source lines:
// a line break inside Japanese text would show as a space. Every menu of the program reaches
// each of its items by a key of its own.
#include "support/PumpUntil.h"
#include "board/BordWindow.h"
#include "board/ZembraxView.h"
#include "board/lists/ListMenu.h"
#include "chart/ChartView2.h"
#include "chart/ChartFixture.h"
#include "chart/ChartFrame2.h"
#include "db/hist/HistDB.h"
#include "support/StateWait.h"
#include "support/TempDir.h"
#include "tests/app/HelpSource.h"

#include <gtest/gtest.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

namespace {

using zbtest::BookPages;
using zbtest::ReadPage;

// Where a menu label a page names begins: after an opening bracket, a quote, a space or a tag.
bool EndsBefore(wxUniChar c)
{
    return wxString(wxString::FromUTF8("(（「 　>、\n")).Find(c) != wxNOT_FOUND;
}

// The menu paths of a page's text: labels with their access keys joined by "→".
std::vector<std::vector<wxString>> MenuPaths(const wxString& text)
{
    const wxUniChar arrow(0x2192);
    std::vector<std::vector<wxString>> paths;
    size_t pos = text.find(arrow);
    while (pos != wxString::npos) {
        // The first label ends with its access key, "(F)", just before the arrow.
        size_t start = pos >= 3 ? pos - 3 : 0;
        while (start > 0 && !EndsBefore(text[start - 1]))
            --start;
        std::vector<wxString> path{text.substr(start, pos - start)};
        while (pos < text.size() && text[pos] == arrow) {
            const size_t end = text.find(')', pos + 1);
            if (end == wxString::npos)
                break;
            path.push_back(text.substr(pos + 1, end - pos));
            pos = end + 1;
        }
        paths.push_back(path);
        pos = text.find(arrow, pos);
    }
    return paths;
}

// A menu's or an item's label as the menu shows it: its access key in brackets ("(F)"), with no
// "&", accelerator or trailing "...".
wxString Shown(const wxString& label)
{
    wxString text = label.BeforeFirst('\t');
    text.Replace("&&", wxString(wxUniChar(1)));
    text.Replace("&", "");
    text.Replace(wxString(wxUniChar(1)), "&");
    text.EndsWith("...", &text);
    return text;
}

// Whether `path` walks from the menu bar through submenus to a command.
bool Walks(wxMenuBar* pBar, const std::vector<wxString>& path)
{
    if (path.size() < 2)
        return false;
    wxMenu* pMenu = nullptr;
    for (size_t n = 0; n < pBar->GetMenuCount(); ++n)
        if (Shown(pBar->GetMenuLabel(n)) == path[0])
            pMenu = pBar->GetMenu(n);
    if (!pMenu)
        return false;
    for (size_t n = 1; n < path.size(); ++n) {
        wxMenuItem* pFound = nullptr;
        for (wxMenuItem* pItem : pMenu->GetMenuItems())
            if (!pItem->IsSeparator() && Shown(pItem->GetItemLabel()) == path[n])
                pFound = pItem;
        if (!pFound)
            return false;
        const bool last = n + 1 == path.size();
        if (last != !pFound->IsSubMenu())
            return false;
        pMenu = pFound->GetSubMenu();
    }
    return true;
}

// The access key of a menu label: the character after a single "&", in upper case; 0 when the
// label has none.
wxUniChar AccessKey(const wxString& label)
{
    const wxString text = label.BeforeFirst('\t');
    for (size_t n = 0; n + 1 < text.size(); ++n) {
        if (text[n] != '&')
            continue;
        if (text[n + 1] != '&')
            return wxString(text[n + 1]).Upper()[0];
        ++n;
    }
    return 0;
}

// The items of a menu, and of its submenus, whose access key an item above them in the same
// menu has already.
void SharedKeys(const wxString& where, wxMenu* pMenu, std::vector<std::string>& faults)
{
    std::map<wxUint32, wxString> seen;
    for (wxMenuItem* pItem : pMenu->GetMenuItems()) {
        if (pItem->IsSeparator())
            continue;
        const wxString label = pItem->GetItemLabel();
        if (const wxUniChar key = AccessKey(label); key != 0) {
            const auto [it, added] = seen.emplace(key.GetValue(), label);
            if (!added)
                faults.push_back((where + ": " + it->second + " / " + label).utf8_string());
        }
        if (pItem->IsSubMenu())
            SharedKeys(where + "→" + label, pItem->GetSubMenu(), faults);
    }
}

void SharedKeys(const wxString& where, wxMenuBar* pBar, std::vector<std::string>& faults)
{
    auto pTitles = std::make_unique<wxMenu>();
    for (size_t n = 0; n < pBar->GetMenuCount(); ++n) {
        pTitles->Append(wxID_ANY, pBar->GetMenuLabel(n));
        SharedKeys(where + "→" + pBar->GetMenuLabel(n), pBar->GetMenu(n), faults);
    }
    SharedKeys(where, pTitles.get(), faults);
}

// The records of the menu commands the frame is given, whoever then handles them.
class CCommandLog : public wxEventFilter {
public:
    CCommandLog() { wxEvtHandler::AddFilter(this); }
    ~CCommandLog() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_MENU)
            m_ids.push_back(event.GetId());
        return Event_Skip;
    }
    std::vector<int> m_ids;
};

using zbtest::PumpUntil;

// Closes the open menus one level at a time, each Escape once the level before has gone.
void CloseMenus()
{
    for (int nOpen = MappedPopupCount(); nOpen > 0; nOpen = MappedPopupCount()) {
        std::system("xdotool key Escape");
        if (!PumpUntil([nOpen] { return MappedPopupCount() < nOpen; }))
            return;
    }
}

class HelpMenuPathsTest : public ::testing::Test {
protected:
    HelpMenuPathsTest()
        : m_home(true), m_board(5, [this](CZembraxAppCore& core) {
              std::filesystem::create_directories(core.m_strHistDir);
              m_pHist = std::make_unique<CHistDB>();
              m_pHist->MakeHistDBJ();
              core.m_pHistDB = m_pHist.get();
              zbtest::AddHistBars(*m_pHist, "1000", 30, [](int i) {
                  const double c = 1000.0 + i;
                  return zbtest::SFixtureBar{c, c + 10, c - 10, c, 1000LL};
              });
          })
    {
        m_board.ShowStocks();
    }
    ~HelpMenuPathsTest() override { m_board.m_pCore->m_pHistDB = nullptr; }

    zbtest::CTempDir m_home;
    std::unique_ptr<CHistDB> m_pHist;
    zbtest::CBordWindow m_board;
};

} // namespace

TEST_F(HelpMenuPathsTest, EveryMenuPathOfThePagesLeadsToACommand)
{
    const int nSlot = m_board.m_pView->OpenChart(0, 0, "1000", false);
    ASSERT_GE(nSlot, 0);
    auto* pChart = dynamic_cast<CChartFrame2*>(m_board.m_pView->ChartSlots().GetDoc(nSlot)->m_pFrame);
    ASSERT_NE(pChart, nullptr);
    wxMenuBar* bars[] = {m_board.m_pFrame->GetMenuBar(), pChart->GetMenuBar()};
    size_t nPaths = 0;
    for (const std::string& page : BookPages()) {
        for (const std::vector<wxString>& path : MenuPaths(wxString::FromUTF8(ReadPage(page)))) {
            wxString shown;
            for (const wxString& label : path)
                shown += (shown.empty() ? "" : "→") + label;
            EXPECT_TRUE(Walks(bars[0], path) || Walks(bars[1], path)) << page << ": " << shown.utf8_string();
            ++nPaths;
        }
    }
    EXPECT_GE(nPaths, 15u);
}

// A source line that ends inside Japanese text and a next line that goes on with it: the
// viewer joins them with a space ("集め、 銘柄").
TEST(HelpPages, NoLineBreakInsideJapaneseText)
{
    const auto wide = [](wxUniChar c) { return c.GetValue() > 0x7F; };
    for (const std::string& page : BookPages()) {
        wxArrayString lines = wxSplit(wxString::FromUTF8(ReadPage(page)), '\n', 0);
        for (size_t n = 0; n + 1 < lines.size(); ++n) {
            const wxString end = lines[n];
            const wxString next = wxString(lines[n + 1]).Trim(false);
            if (!end.empty() && !next.empty() && wide(end.Last()) && wide(next[0]))
                ADD_FAILURE() << page << ":" << n + 1 << ": " << end.utf8_string() << " / " << next.utf8_string();
        }
    }
}

// The pages as the help window lays them out: a space it shows between two Japanese characters
// is a space the page's text has there; a line break of the page's source (before a link, say)
// shows as nothing.
TEST(HelpPages, ShowOnlyTheSpacesTheirTextHas)
{
    const auto wide = [](wxUniChar c) { return c.GetValue() > 0x7F; };
    for (const std::string& page : BookPages()) {
        const wxString text = wxString::FromUTF8(zbtest::PageText(page));
        for (const std::string& laidOut : zbtest::LaidOutLines(page)) {
            const wxString line = wxString::FromUTF8(laidOut);
            for (size_t n = 1; n + 1 < line.size(); ++n) {
                if (line[n] != ' ' || !wide(line[n - 1]) || !wide(line[n + 1]))
                    continue;
                // The words on either side of the space, as the line shows them.
                const size_t start = line.rfind(' ', n - 1);
                const size_t end = line.find(' ', n + 1);
                const size_t from = start == wxString::npos ? 0 : start + 1;
                const wxString words = line.substr(from, end == wxString::npos ? wxString::npos : end - from);
                EXPECT_NE(text.find(words), wxString::npos) << page << ": a space the page does not have: " << words.utf8_string();
            }
        }
    }
}

// The page of the menus lists every command and submenu of each main-window menu it gives a
// list for, under the menu's heading and by the label the menu shows.
TEST_F(HelpMenuPathsTest, TheMenuPageListsEveryItemOfItsMenus)
{
    const wxString page = wxString::FromUTF8(ReadPage("menus.html"));
    wxMenuBar* pBar = m_board.m_pFrame->GetMenuBar();
    size_t nLists = 0;
    for (size_t n = 0; n < pBar->GetMenuCount(); ++n) {
        const wxString heading = "<h3>" + Shown(pBar->GetMenuLabel(n)) + "</h3>\n<ul>";
        const size_t start = page.find(heading);
        if (start == wxString::npos)
            continue;
        ++nLists;
        const wxString list = page.substr(start, page.find("</ul>", start) - start);
        for (wxMenuItem* pItem : pBar->GetMenu(n)->GetMenuItems()) {
            if (!pItem->IsSeparator()) {
                EXPECT_NE(list.find(Shown(pItem->GetItemLabel())), wxString::npos)
                    << Shown(pBar->GetMenuLabel(n)).utf8_string() << " → " << Shown(pItem->GetItemLabel()).utf8_string();
            }
        }
    }
    EXPECT_GE(nLists, 4u);
}

// No two items of one menu share an access key: the key would reach only the first of them.
// The menu bars of the main window and of a chart, their submenus and the context menus, the
// ones built from stored names among them (group names with an "&" in them).
TEST_F(HelpMenuPathsTest, NoTwoItemsOfAMenuShareAnAccessKey)
{
    for (int g = 0; g < 20; ++g)
        m_board.m_pCore->m_strGroupLabel[g] = m_board.m_pCore->m_strGroupName[g] = "R&D " + std::to_string(g);
    const int nSlot = m_board.m_pView->OpenChart(0, 0, "1000", false);
    ASSERT_GE(nSlot, 0);
    auto* pChart = dynamic_cast<CChartFrame2*>(m_board.m_pView->ChartSlots().GetDoc(nSlot)->m_pFrame);
    ASSERT_NE(pChart, nullptr);
    CChartView2* pChartView = pChart->GetView(0);
    std::vector<std::string> faults;
    SharedKeys("main window", m_board.m_pFrame->GetMenuBar(), faults);
    SharedKeys("chart", pChart->GetMenuBar(), faults);
    // The stock menus belong to their popups; the others are the caller's.
    SharedKeys("board tile", m_board.m_pView->MakeStockMenu(0), faults);
    SharedKeys("chart stock", pChartView->MakeStockMenu(), faults);
    using Owned = std::unique_ptr<wxMenu>;
    SharedKeys("board selection", Owned(m_board.m_pView->MakeSelectionMenu(0)).get(), faults);
    SharedKeys("chart drawing", Owned(pChartView->MakeDrawMenu()).get(), faults);
    SharedKeys("chart boundary", Owned(pChartView->MakeBoundaryMenu()).get(), faults);
    SharedKeys("result list", Owned(MakeListMenu(true)).get(), faults);
    for (const std::string& fault : faults)
        ADD_FAILURE() << "shared access key: " << fault;
}

// A user reaches ボードの再作成 from the keyboard as the menu shows it: Alt+F opens ﾌｧｲﾙ, the
// letter in the item's brackets chooses it.
TEST_F(HelpMenuPathsTest, TheBoardRebuildIsReachedByItsAccessKey)
{
    const wxString label = m_board.m_pFrame->GetMenuBar()->FindItem(wxID_NEW)->GetItemLabel().BeforeFirst('\t');
    const int nAt = label.Find("(&");
    ASSERT_NE(nAt, wxNOT_FOUND) << label.utf8_string();
    const std::string key(1, char(wxTolower(label[nAt + 2])));
    GiveXFocus(m_board.m_pFrame);
    CCommandLog log;
    ASSERT_EQ(std::system("xdotool key alt+f"), 0);
    ASSERT_TRUE(PumpUntil([] { return MappedPopupCount() > 0; })) << "no menu";
    ASSERT_EQ(std::system(("xdotool key " + key).c_str()), 0);
    PumpUntil([&] { return !log.m_ids.empty(); });
    EXPECT_EQ(log.m_ids, std::vector<int>{wxID_NEW}) << "key " << key;
    // The chosen item closes its menu. A key that only moved through the menu left it open:
    // Escape closes it, so that the tests after this one find no menu.
    if (log.m_ids.empty())
        CloseMenus();
    EXPECT_TRUE(PumpUntil([] { return MappedPopupCount() == 0; })) << "the menu stays open";
}
