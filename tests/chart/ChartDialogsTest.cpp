// The chart dialogs reached through their commands under the virtual display: the board's
// "チャートの整列" tiling the open charts (a minimised one keeps its place), the board's chart of a
// quote file, the board's modeless
// slide show and the chart's modal one stepping with and without "Loop", the compare dialog with
// a known and an unknown code, and "現在の設定を保存" with its status dialog.
#include "app/ZembraxDoc.h"
#include "board/BordWindow.h"
#include "board/ChooserReader.h"
#include "board/InModal.h"
#include "chart/ChartFixture.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartView2.h"
#include "chart/DlgArrangeChart.h"
#include "chart/DlgAreaRatioStatus.h"
#include "chart/DlgAutoPage.h"
#include "chart/DlgCmpChart.h"
#include "db/hist/HistDB.h"
#include "platform/ui/EntryCombo.h"
#include "platform/ui/ScreenMetrics.h"
#include "platform/ui/WmFrame.h"
#include "res/ChartCommandIds.h"
#include "res/CommandIds.h"
#include "series/HistQuotes2.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

void Pump(int nMs = 60)
{
    for (int n = 0; n < nMs / 10; ++n) {
        wxYield();
        wxMilliSleep(10);
    }
}

class ChartDialogsTest : public ::testing::Test {
protected:
    ChartDialogsTest()
        : m_home(true), m_board(120, [this](CZembraxAppCore& core) {
              std::filesystem::create_directories(core.m_strHistDir);
              m_pHist = std::make_unique<CHistDB>();
              m_pHist->MakeHistDBJ();
              core.m_pHistDB = m_pHist.get();
              for (const char* code : {"1000", "1001", "1002"})
                  zbtest::AddHistBars(*m_pHist, code, 200, [](int i) {
                      const double c = 1000.0 + 3 * i;
                      return zbtest::SFixtureBar{c - 6, c + 12, c - 12, c, 1000LL * (i % 10 + 1)};
                  });
          })
    {
        m_board.ShowStocks();
    }
    ~ChartDialogsTest() override
    {
        for (int n = 0; n < CChartSlots::kSlotCount; ++n)
            delete Frame(n);
        m_board.m_pCore->m_pHistDB = nullptr;
    }
    CChartSlots& Slots() { return m_board.m_pView->ChartSlots(); }
    CChartFrame2* Frame(int nSlot)
    {
        CChartDocData* pDoc = Slots().GetDoc(nSlot);
        return pDoc ? dynamic_cast<CChartFrame2*>(pDoc->m_pFrame) : nullptr;
    }
    int Open(const std::string& code)
    {
        const int nSlot = m_board.m_pView->OpenChart(0, 0, code, false);
        if (nSlot >= 0)
            Frame(nSlot)->SetSize(0, 0, 320, 240);
        Pump(100);
        return nSlot;
    }
    static void FrameCommand(CChartFrame2* pFrame, int nId)
    {
        wxCommandEvent event(wxEVT_MENU, nId);
        pFrame->GetEventHandler()->ProcessEvent(event);
    }
    static bool IsEnabled(wxEvtHandler* pHandler, int nId)
    {
        wxUpdateUIEvent event(nId);
        pHandler->ProcessEvent(event);
        return event.GetEnabled();
    }

    zbtest::CTempDir m_home;
    std::unique_ptr<CHistDB> m_pHist;
    zbtest::CBordWindow m_board;
};

// Minimised charts are left where they are (the cell table of the arrangement shows it): a bare
// X server has no window manager to minimise a window.
TEST_F(ChartDialogsTest, ArrangeTilesTheOpenChartsRowByRow)
{
    const int n0 = Open("1000");
    EXPECT_FALSE(IsEnabled(m_board.m_pDoc, cmd::ID_ARRANGE_CHARTS));   // one chart: nothing to arrange
    const int n1 = Open("1001");
    const int n2 = Open("1002");
    ASSERT_TRUE(n0 >= 0 && n1 >= 0 && n2 >= 0);
    EXPECT_TRUE(IsEnabled(m_board.m_pDoc, cmd::ID_ARRANGE_CHARTS));
    InModal<CDlgArrangeChart>([](CDlgArrangeChart& dlg) {
        dynamic_cast<wxChoice*>(dlg.FindWindow(CDlgArrangeChart::IDC_HABA))->SetStringSelection("7");
        dlg.OnOK();
    });
    m_board.Command(cmd::ID_ARRANGE_CHARTS);
    Pump(300);
    const wxRect work = CScreenMetrics::WorkArea();
    const int w = (work.GetWidth() - 1) / 2, h = (work.GetHeight() - 1) / 2;
    const int lastW = work.GetWidth() - 1 - w, lastH = work.GetHeight() - 1 - h;
    EXPECT_EQ(Frame(n0)->GetRect(), wxRect(work.GetLeft(), work.GetTop(), w, h));
    EXPECT_EQ(Frame(n1)->GetRect(), wxRect(work.GetLeft() + w, work.GetTop(), lastW, h));
    EXPECT_EQ(Frame(n2)->GetRect(), wxRect(work.GetLeft(), work.GetTop() + h, w, lastH));
    for (int n : {n0, n1, n2})
        EXPECT_EQ(Slots().GetDoc(n)->m_param.m_nCandleWidth, 7);
}

TEST_F(ChartDialogsTest, CsvFileCommandOpensADailyChartOfThePickedFile)
{
    const std::string path = m_home.File("quotes.csv");
    {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("2026/12/10,1000,1010,990,1005,100\n2026/12/11,1005,1020,1000,1015,200\n", f);
        std::fclose(f);
    }
    std::string picked;   // cancelled first, then the file
    m_board.m_pDoc->m_fnChooseCsvFile = [&picked](wxWindow*) { return picked; };
    m_board.Command(cmd::ID_CSV_CHART);
    EXPECT_EQ(Slots().GetOpenCount(), 0);

    picked = path;
    m_board.Command(cmd::ID_CSV_CHART);
    Pump(100);
    ASSERT_NE(Frame(0), nullptr);
    EXPECT_TRUE(Frame(0)->IsShown());
    const CChartDocData& doc = *Slots().GetDoc(0);
    EXPECT_EQ(doc.m_nReadMode, CChartDocData::READ_FILE);
    EXPECT_EQ(doc.m_param.GetPeriod(), 0);   // daily
    EXPECT_EQ(doc.m_strCode, path);
    EXPECT_EQ(doc.GetTitle(), path);
    ASSERT_EQ(doc.m_quotes.m_dqQuote.size(), 2u);
    EXPECT_EQ(doc.m_quotes.m_dqQuote[1].close, 1015);

    // A file that cannot be read opens nothing, and says so.
    picked = m_home.File("none.csv");
    m_board.Command(cmd::ID_CSV_CHART);
    EXPECT_EQ(Slots().GetOpenCount(), 1);
    EXPECT_EQ(m_board.m_ui.Messages(), (std::vector<std::string>{"File Open Error."}));
}

// A file of the import's columns (date, code, open, ...) read as the chart's (date, open, high,
// ...) gives no line a bar: the user is told once, with the first line and the order the chart
// reads, and no chart of garbage opens. A file with some such lines opens with the others.
TEST_F(ChartDialogsTest, CsvFileOfOtherColumnsIsToldAndDrawsNoGarbage)
{
    const std::string order = "日付,始値,高値,安値,終値,出来高";
    CChooserReader chooser;
    m_board.Command(cmd::ID_CSV_CHART);
    EXPECT_NE(chooser.m_strTitle.find(order), std::string::npos) << chooser.m_strTitle;
    EXPECT_EQ(chooser.m_strFilter, "CSVファイル (*.csv)|*.csv");
    EXPECT_EQ(Slots().GetOpenCount(), 0);

    const struct {
        const char* name;
        const char* text;
        size_t bars;        // of the chart that opens; 0: none opens
        const char* told;   // what the message says of the skipped lines
    } cases[] = {
        {"import.csv", "2026/12/10,7203,1000,1010,990,1005,100\n2026/12/11,7203,1005,1020,1000,1015,200\n", 0,
         "を2行読み飛ばしました（最初は1行目）"},
        {"mixed.csv", "2026/12/10,1000,1010,990,1005,100\n2026/12/11,1005,990,1020,1015,200\n2026/12/14,1015,1030,1010,1020,300\n", 2,
         "を1行読み飛ばしました（最初は2行目）"},
    };
    for (const auto& c : cases) {
        const std::string path = m_home.File(c.name);
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(c.text, f);
        std::fclose(f);
        m_board.m_pDoc->m_fnChooseCsvFile = [path](wxWindow*) { return path; };
        m_board.m_ui.Clear();
        m_board.Command(cmd::ID_CSV_CHART);
        ASSERT_EQ(m_board.m_ui.Messages().size(), 1u) << c.name;
        const std::string told = m_board.m_ui.Messages()[0];
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        EXPECT_NE(told.find(order), std::string::npos) << told;
        EXPECT_EQ(Slots().GetOpenCount(), c.bars ? 1 : 0) << c.name;
        if (c.bars) {
            ASSERT_NE(Frame(0), nullptr);
            EXPECT_EQ(Slots().GetDoc(0)->m_quotes.m_dqQuote.size(), c.bars);
            for (const CQuoteRec& bar : Slots().GetDoc(0)->m_quotes.m_dqQuote)
                EXPECT_TRUE(bar.low <= bar.high) << bar.date.Format("%Y/%m/%d");
        }
    }
}

// An empty file is told, naming it, and opens no chart; a UTF-8 file, with a BOM or without one,
// opens with its Japanese header skipped.
TEST_F(ChartDialogsTest, CsvFileEmptyOrInUtf8)
{
    const std::string rows = "2026/12/10,1000,1010,990,1005,100\r\n2026/12/11,1005,1020,1000,1015,200\r\n";
    const std::string header = std::string(CHistQuotes2::kFileColumns) + "\r\n";
    const struct {
        const char* name;
        std::string bytes;
        int slot;   // of the chart that opens; -1: none opens
    } cases[] = {
        {"empty.csv", "", -1},
        {"bom.csv", "\xEF\xBB\xBF" + header + rows, 0},
        {"utf8.csv", header + rows, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_home.File(c.name);
        std::ofstream(path, std::ios::binary) << c.bytes;
        m_board.m_pDoc->m_fnChooseCsvFile = [path](wxWindow*) { return path; };
        m_board.m_ui.Clear();
        m_board.Command(cmd::ID_CSV_CHART);
        EXPECT_EQ(Slots().GetOpenCount(), c.slot + 1);
        if (c.slot < 0) {
            ASSERT_EQ(m_board.m_ui.Messages().size(), 1u);
            EXPECT_EQ(m_board.m_ui.Messages()[0].rfind(path + " にはデータがありません。", 0), 0u)
                << m_board.m_ui.Messages()[0];
            continue;
        }
        EXPECT_TRUE(m_board.m_ui.Messages().empty()) << m_board.m_ui.Messages()[0];
        ASSERT_NE(Frame(c.slot), nullptr);
        const CChartDocData& doc = *Slots().GetDoc(c.slot);
        EXPECT_EQ(doc.m_strCode, path);
        ASSERT_EQ(doc.m_quotes.m_dqQuote.size(), 2u);
        EXPECT_EQ(doc.m_quotes.m_dqQuote[1].close, 1015);
    }
}

TEST_F(ChartDialogsTest, CustomRectangleKeepsAQuarterOfTheWorkArea)
{
    InModal<CDlgArrangeChart>([](CDlgArrangeChart& dlg) {
        dynamic_cast<wxCheckBox*>(dlg.FindWindow(CDlgArrangeChart::IDC_CUSTOM))->SetValue(true);
        wxSpinCtrl* pLeft = dlg.m_pEdge[0];
        wxSpinCtrl* pRight = dlg.m_pEdge[2];
        pLeft->SetValue(100);
        dlg.OnEdgeLeft(0);
        pRight->SetValue(150);
        dlg.OnEdgeLeft(2);
        const wxRect work = CScreenMetrics::WorkArea();
        EXPECT_EQ(pRight->GetValue(), 100 + work.GetWidth() / 4);
        dlg.EndModal(wxID_CANCEL);
    });
    m_board.Command(cmd::ID_ARRANGE_CHARTS);
}

TEST_F(ChartDialogsTest, BoardSlideShowIsModelessAndStopsAtTheLastPageWithoutLoop)
{
    m_board.Command(cmd::ID_SLIDE_SHOW);
    CDlgAutoPage* pBar = m_board.m_pView->GetSlideShow();
    ASSERT_NE(pBar, nullptr);
    EXPECT_TRUE(pBar->IsShown());
    EXPECT_FALSE(pBar->IsModal());
    m_board.m_pView->SetPage(1);   // 120 stocks: pages 0 to 2
    dynamic_cast<wxCheckBox*>(pBar->FindWindow(CDlgAutoPage::IDC_LOOP))->SetValue(false);
    dynamic_cast<wxSpinCtrl*>(pBar->FindWindow(CDlgAutoPage::IDC_SPIN))->SetValue(7);
    Click(pBar->FindWindow(CDlgAutoPage::IDC_FORWARD));
    EXPECT_EQ(pBar->GetRunningTimer(), CDlgAutoPage::TIMER_FORWARD);
    EXPECT_FALSE(pBar->FindWindow(CDlgAutoPage::IDC_FORWARD)->IsEnabled());
    pBar->OnTick();
    EXPECT_EQ(m_board.m_pDoc->m_nPage, 2);
    EXPECT_EQ(pBar->GetRunningTimer(), 0);
    EXPECT_TRUE(pBar->FindWindow(CDlgAutoPage::IDC_FORWARD)->IsEnabled());
    // With Loop the show wraps to the first page and goes on.
    dynamic_cast<wxCheckBox*>(pBar->FindWindow(CDlgAutoPage::IDC_LOOP))->SetValue(true);
    Click(pBar->FindWindow(CDlgAutoPage::IDC_FORWARD));
    pBar->OnTick();
    EXPECT_EQ(m_board.m_pDoc->m_nPage, 0);
    EXPECT_EQ(pBar->GetRunningTimer(), CDlgAutoPage::TIMER_FORWARD);
    Click(pBar->FindWindow(CDlgAutoPage::IDC_STOP));
    pBar->Move(40, 50);
    // The window manager carries out the move and tells the program after.
    EXPECT_TRUE(WaitUntilFramedAt(pBar, wxPoint(40, 50)));
    Click(pBar->FindWindow(wxID_OK));
    // On a busy machine the window manager lets the closed bar go before the program has got
    // rid of it, and the program hears from it about the bar then.
    EXPECT_TRUE(WaitUntilWmReleases(pBar));
    Pump();
    EXPECT_EQ(m_board.m_pView->GetSlideShow(), nullptr);
    EXPECT_EQ(m_board.m_pDoc->m_nSlideSec, 7);
    EXPECT_FALSE(m_board.m_pDoc->m_bSlideDefaultPos);
    EXPECT_EQ(m_board.m_pDoc->m_rcSlide.left, 40);
    // Opened again, the bar comes back where it was with its seconds.
    m_board.Command(cmd::ID_SLIDE_SHOW);
    pBar = m_board.m_pView->GetSlideShow();
    ASSERT_NE(pBar, nullptr);
    wxRect rc;
    EXPECT_TRUE(WaitUntilFramedAt(pBar, wxPoint(40, 50)))
        << "framed at x " << (CWmFrame::Rect(pBar, rc) ? rc.x : -1) << ", the program has x " << pBar->GetPosition().x;
    EXPECT_EQ(dynamic_cast<wxSpinCtrl*>(pBar->FindWindow(CDlgAutoPage::IDC_SPIN))->GetValue(), 7);
    Click(pBar->FindWindow(wxID_OK));
    Pump();
}

TEST_F(ChartDialogsTest, ChartSlideShowIsModalAndStopsAtTheFirstChartWithoutLoop)
{
    const int nSlot = Open("1001");
    ASSERT_GE(nSlot, 0);
    CChartDocData* pDoc = Slots().GetDoc(nSlot);
    ASSERT_EQ(pDoc->m_listCodes[1], "1001");
    ASSERT_EQ(pDoc->m_nListIndex, 1);
    EXPECT_TRUE(IsEnabled(Frame(nSlot), cmd::ID_CHART_SLIDE_SHOW));
    InModal<CDlgAutoPage>([pDoc](CDlgAutoPage& dlg) {
        dynamic_cast<wxCheckBox*>(dlg.FindWindow(CDlgAutoPage::IDC_LOOP))->SetValue(false);
        Click(dlg.FindWindow(CDlgAutoPage::IDC_BACK));
        dlg.OnTick();
        EXPECT_EQ(pDoc->m_nListIndex, 0);
        EXPECT_EQ(pDoc->m_strCode, "1000");
        EXPECT_EQ(dlg.GetRunningTimer(), 0);
        // From the first chart the show stops at once.
        Click(dlg.FindWindow(CDlgAutoPage::IDC_BACK));
        dlg.OnTick();
        EXPECT_EQ(pDoc->m_nListIndex, 0);
        EXPECT_EQ(dlg.GetRunningTimer(), 0);
        dynamic_cast<wxSpinCtrl*>(dlg.FindWindow(CDlgAutoPage::IDC_SPIN))->SetValue(9);
        Click(dlg.FindWindow(wxID_OK));
    });
    FrameCommand(Frame(nSlot), cmd::ID_CHART_SLIDE_SHOW);
    EXPECT_EQ(pDoc->m_nSlideInterval, 9);
    EXPECT_FALSE(pDoc->m_bSlideFirst);
}

TEST_F(ChartDialogsTest, CompareDialogLooksUpCodesAndDrawsAndClears)
{
    const int nSlot = Open("1000");
    ASSERT_GE(nSlot, 0);
    CChartDocData* pDoc = Slots().GetDoc(nSlot);
    CChartView2* pView = Frame(nSlot)->GetView(0);
    // The stock menu was opened over bar 150.
    pView->m_nMenuScroll = pView->GetScrollPos();
    pView->m_ptMenu = wxPoint(static_cast<int>(pView->Data().BarCenterX(150) - pView->m_nMenuScroll), 100);
    EXPECT_TRUE(IsEnabled(Frame(nSlot), cmd::ID_COMPARE_CHART));
    FrameCommand(Frame(nSlot), cmd::ID_COMPARE_CHART);
    CDlgCmpChart* pDlg = pView->m_pCmpChart;
    ASSERT_NE(pDlg, nullptr);
    EXPECT_FALSE(IsEnabled(Frame(nSlot), cmd::ID_COMPARE_CHART));
    EXPECT_EQ(pDoc->m_nCmpBase, 49);
    EXPECT_EQ(pDlg->m_pCode[0]->GetCount(), static_cast<unsigned>(pDoc->GetListCount()));
    pDlg->m_pCode[0]->SetValue("1001");
    pDlg->OnCodeChanged(0);
    EXPECT_TRUE(pDlg->m_pCheck[0]->IsEnabled());
    EXPECT_EQ(pDlg->m_pName[0]->GetLabel().utf8_string(), zbtest::FixtureStock(1).name);
    pDlg->m_pCheck[1]->SetValue(true);
    pDlg->m_pCode[1]->SetValue("9999");
    pDlg->OnCodeChanged(1);
    EXPECT_FALSE(pDlg->m_pCheck[1]->IsEnabled());
    EXPECT_FALSE(pDlg->m_pCheck[1]->GetValue());
    EXPECT_EQ(pDlg->m_pName[1]->GetLabel().utf8_string(), "該当銘柄無し");
    pDlg->m_pCheck[0]->SetValue(true);
    Click(pDlg->FindWindow(CDlgCmpChart::IDC_DRAW));
    Pump(100);
    EXPECT_EQ(pDoc->m_bCmp[0], 1);
    EXPECT_EQ(pDoc->m_strCmpCode[0], "1001");
    EXPECT_NE(pDoc->m_pCmpQuotes[0], nullptr);
    Click(pDlg->FindWindow(wxID_CANCEL));
    Pump(100);
    EXPECT_EQ(pView->m_pCmpChart, nullptr);
    EXPECT_EQ(pDoc->m_bCmp[0], 0);
    EXPECT_EQ(pDoc->m_pCmpQuotes[0], nullptr);
}

TEST_F(ChartDialogsTest, SaveAreaSettingsShowsThePanesAndSavesOnOk)
{
    const int nSlot = Open("1000");
    ASSERT_GE(nSlot, 0);
    CChartDocData* pDoc = Slots().GetDoc(nSlot);
    pDoc->m_param.SetAreaRatio(12.5, 0);
    InModal<CDlgAreaRatioStatus>([](CDlgAreaRatioStatus& dlg) {
        const auto text = [&dlg](int nId) { return dlg.FindWindow(nId)->GetLabel().utf8_string(); };
        EXPECT_EQ(text(CDlgAreaRatioStatus::IDC_HEADING), "日足チャートを下記の様に設定します。");
        EXPECT_EQ(text(CDlgAreaRatioStatus::IDC_RATIO1), "12.50");
        EXPECT_EQ(text(CDlgAreaRatioStatus::IDC_STATE1 + 4), "表示");
        Click(dlg.FindWindow(wxID_OK));
    });
    FrameCommand(Frame(nSlot), cmd::ID_SAVE_AREA_SETTINGS);
    EXPECT_EQ(m_board.m_ui.Messages().back(), "設定を保存しました。");
    InModal<CDlgAreaRatioStatus>([](CDlgAreaRatioStatus& dlg) { dlg.EndModal(wxID_CANCEL); });
    FrameCommand(Frame(nSlot), cmd::ID_SAVE_AREA_SETTINGS);
    EXPECT_EQ(m_board.m_ui.Messages().back(), "キャンセルしました。");
}

} // namespace
