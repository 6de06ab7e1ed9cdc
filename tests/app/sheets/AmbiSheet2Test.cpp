// The chart defaults sheet "環境設定2" opened from its menu command: the six pages with their
// captions and unit labels, the date step, "全期間", the Ichimoku cloud switch of one period, the
// range check of a scale, and OK storing the settings and the profile while open charts keep
// what they loaded until they load again.
#include "app/sheets/ProPageChartSet.h"
#include "app/sheets/ProPageIndexSet.h"
#include "app/sheets/ProSheetAmbi2.h"
#include "board/BordWindow.h"
#include "chart/ChartFixture.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartView2.h"
#include "chart/model/ChartDocData.h"
#include "db/hist/HistDB.h"
#include "board/InModal.h"
#include "platform/ProfileStore.h"
#include "res/CommandIds.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <chrono>
#include <filesystem>

namespace {

// Gives null when the page has no window of that id or its class is not T. The tests use the
// result unchecked, so the id and the type asked for must both match the control.
template <class T>
T* Child(wxWindow* pPage, int nId)
{
    return dynamic_cast<T*>(pPage->FindWindow(nId));
}

class AmbiSheet2Test : public ::testing::Test {
protected:
    // Members are built in the order they are declared: the temporary home first, then the empty
    // m_pHist, then the board. The callback fills m_pHist, so that member has to stay declared
    // ahead of m_board.
    AmbiSheet2Test()
        : m_home(true), m_board(60, [this](CZembraxAppCore& core) {
              std::filesystem::create_directories(core.m_strHistDir);
              m_pHist = std::make_unique<CHistDB>();
              m_pHist->MakeHistDBJ();
              core.m_pHistDB = m_pHist.get();
              // Bar i is derived from 1000 + i: bar 5 holds 1005, 1015, 995, 1005 and 1000.
              zbtest::AddHistBars(*m_pHist, "1000", 100, [](int i) {
                  return zbtest::SFixtureBar{1000.0 + i, 1010.0 + i, 990.0 + i, 1000.0 + i, 1000};
              });
          })
    {
        m_board.ShowStocks();
    }
    ~AmbiSheet2Test() override
    {
        // The chart frames are deleted here, while the board's view and its slots still exist. A
        // frame of another class casts to null, and deleting null does nothing.
        CChartSlots& slots = m_board.m_pView->ChartSlots();
        for (int n = 0; n < CChartSlots::kSlotCount; ++n)
            if (CChartDocData* pDoc = slots.GetDoc(n))
                delete dynamic_cast<CChartFrame2*>(pDoc->m_pFrame);
        // The core only borrows the database that m_pHist owns. The pointer is cleared before the
        // members are destroyed, the board first and m_pHist after it.
        m_board.m_pCore->m_pHistDB = nullptr;
    }
    void OpenSheet() { m_board.Command(cmd::ID_CHART_PARA); }

    zbtest::CTempDir m_home;
    std::unique_ptr<CHistDB> m_pHist;
    zbtest::CBordWindow m_board;
};

TEST_F(AmbiSheet2Test, PagesShowTheirPeriodAndTheSteps)
{
    // The action is handed over before the command runs, because OpenSheet returns only once the
    // sheet has closed. The action must therefore end the sheet itself.
    InModal<CProSheetAmbi2>([](CProSheetAmbi2& sheet) {
        wxBookCtrlBase* pBook = sheet.GetBookCtrl();
        ASSERT_EQ(pBook->GetPageCount(), 6u);
        const char* const captions[] = {"チャート設定(日足)", "チャート設定(週足)", "チャート設定(月足)",
                                        "指標設定(日足)",     "指標設定(週足)",     "指標設定(月足)"};
        for (size_t p = 0; p < 6; ++p)
            EXPECT_EQ(pBook->GetPageText(p).utf8_string(), captions[p]);
        // Both page arrays are indexed 0 for day, 1 for week and 2 for month.
        CProPageChartSet* pWeek = sheet.m_pChart[1];
        EXPECT_EQ(Child<wxStaticText>(pWeek, CProPageChartSet::IDC_UNIT1)->GetLabel().utf8_string(), "週");
        EXPECT_EQ(Child<wxStaticText>(sheet.m_pIndex[2], CProPageIndexSet::IDC_UNIT1 + 17)->GetLabel().utf8_string(),
                  "月");
        EXPECT_EQ(Child<wxSpinCtrl>(pWeek, CProPageChartSet::IDC_STEP)->GetValue(), 3);
        EXPECT_TRUE(Child<wxSpinCtrl>(pWeek, CProPageChartSet::IDC_STEP)->IsEnabled());
        // The date step can be edited on the week page but is locked on the day page.
        EXPECT_FALSE(Child<wxSpinCtrl>(sheet.m_pChart[0], CProPageChartSet::IDC_STEP)->IsEnabled());
        sheet.EndModal(wxID_CANCEL);
    });
    OpenSheet();
}

TEST_F(AmbiSheet2Test, OkStoresThePagesAndOpenChartsKeepWhatTheyLoaded)
{
    CZembraxSettings& s = m_board.m_pCore->m_settings;
    const int nIchimoku = s.m_Ichimoku.m_nDisp;
    // The bit must be set at the start, or clearing it through the sheet would prove nothing.
    ASSERT_TRUE(nIchimoku & (1 << 23));
    // A chart window that loaded its settings before the sheet.
    const int nSlot = m_board.m_pView->OpenChart(0, 0, "1000", false);
    ASSERT_GE(nSlot, 0);
    CChartDocData& open = *m_board.m_pView->ChartSlots().GetDoc(nSlot);
    CChartView2* pView = dynamic_cast<CChartFrame2*>(open.m_pFrame)->GetView(0);
    const int nOpenScale = open.m_param.m_period[0].m_nScaleTerm;
    // About 200 ms of event handling (20 rounds of 10 ms) lets the first paints of the new window
    // finish, so that a later rise of the count comes from the sheet.
    for (int n = 0; n < 20; ++n) {
        wxYield();
        wxMilliSleep(10);
    }
    const int nPaints = pView->m_nPaints;
    InModal<CProSheetAmbi2>([](CProSheetAmbi2& sheet) {
        Child<wxRadioButton>(sheet.m_pChart[0], CProPageChartSet::IDC_ALL)->SetValue(true);
        Child<wxRadioButton>(sheet.m_pChart[1], CProPageChartSet::IDC_RECENT)->SetValue(true);
        Child<wxSpinCtrl>(sheet.m_pChart[1], CProPageChartSet::IDC_SCALE)->SetValue(120);
        Child<wxCheckBox>(sheet.m_pChart[2], 1804)->SetValue(false);   // "雲2" of the month
        // A scale outside its range keeps the sheet open on its page.
        Child<wxTextCtrl>(sheet.m_pIndex[0], 2112)->ChangeValue("150");
        // The first OK is refused because 150 is above 100. Page 3 is the first indicator page,
        // after the three chart pages 0 to 2.
        sheet.OnOK();
        EXPECT_TRUE(sheet.IsModal());
        EXPECT_EQ(sheet.GetBookCtrl()->GetSelection(), 3);
        Child<wxTextCtrl>(sheet.m_pIndex[0], 2112)->ChangeValue("90");
        // With 90 in the box this second OK passes and closes the sheet, so no EndModal follows.
        sheet.OnOK();
    });
    OpenSheet();
    EXPECT_EQ(m_board.m_ui.Messages().back(), "0 から 100 までの数値を入力してください。");
    // "全期間" is stored as a term of 0, while the week keeps the 120 typed beside its own radio
    // button.
    EXPECT_EQ(s.m_nScaleTerm[0], 0);
    EXPECT_EQ(s.m_nScaleTerm[1], 120);
    // The whole value is compared, so a change to another display bit would fail as well.
    EXPECT_EQ(s.m_Ichimoku.m_nDisp, nIchimoku & ~(1 << 23));
    EXPECT_EQ(s.m_Rsi.m_Scale.m_dMax[0], 90);
    // A store opened after OK reads what was really written. The default of -1 makes a missing
    // entry fail.
    const CProfileStore store;
    EXPECT_EQ(store.GetInt("ScaleTerm", "Week", -1), 120);
    EXPECT_EQ(store.GetInt("Ichimoku", "Disp", -1), nIchimoku & ~(1 << 23));
    EXPECT_EQ(store.GetString("Rsi", "MaxDay", ""), "90.000000");
    EXPECT_EQ(open.m_param.m_period[0].m_nScaleTerm, nOpenScale);
    // The open chart was redrawn.
    for (const auto tWait = std::chrono::steady_clock::now(); pView->m_nPaints == nPaints && zbtest::WithinStateWait(tWait);) {
        // Paints arrive only while events are handled. The loop ends at the first new paint or
        // when the wait runs out, and the check below tells which.
        wxYield();
        wxMilliSleep(10);
    }
    EXPECT_GT(pView->m_nPaints, nPaints);
    // A document made now loads the new settings, unlike the one opened before the sheet.
    CChartDocData later;
    EXPECT_EQ(later.m_param.m_period[0].m_nScaleTerm, 0);
    EXPECT_EQ(later.m_param.m_period[1].m_nScaleTerm, 120);
    EXPECT_FALSE(later.m_param.m_dwIchimoku & (1u << 23));
}

TEST_F(AmbiSheet2Test, CancelChangesNothing)
{
    const int nBefore = m_board.m_pCore->m_settings.m_Ichimoku.m_nDisp;
    InModal<CProSheetAmbi2>([](CProSheetAmbi2& sheet) {
        Child<wxCheckBox>(sheet.m_pChart[0], 1801)->SetValue(true);
        // Closing with the cancel code skips OnOK, so the ticked box must not reach the settings.
        sheet.EndModal(wxID_CANCEL);
    });
    OpenSheet();
    EXPECT_EQ(m_board.m_pCore->m_settings.m_Ichimoku.m_nDisp, nBefore);
}

} // namespace
