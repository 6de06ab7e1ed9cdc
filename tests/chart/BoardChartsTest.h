// A board on the screen whose tiles open charts as the user opens them, over a history of the
// test's own: the fixture of the tests that follow a chart from the board's double click.
#pragma once

#include "board/BordWindow.h"
#include "board/XDisplay.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartScreen.h"
#include "chart/SpareChartFrame.h"
#include "db/hist/HistDB.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace zbtest {

class BoardChartsTest : public ::testing::Test {
protected:
    // A board of nStocks stocks shown, with the bars fnAddBars puts in the history.
    BoardChartsTest(int nStocks, const std::function<void(CHistDB&)>& fnAddBars)
        : m_home(true), m_board(nStocks, [this, &fnAddBars](CZembraxAppCore& core) {
              std::filesystem::create_directories(core.m_strHistDir);
              m_pHist = std::make_unique<CHistDB>();
              m_pHist->MakeHistDBJ();
              core.m_pHistDB = m_pHist.get();
              fnAddBars(*m_pHist);
          })
    {
        m_board.ShowStocks();
    }
    ~BoardChartsTest() override
    {
        for (int n = 0; n < CChartSlots::kSlotCount; ++n)
            if (CChartDocData* pDoc = Slots().GetDoc(n))
                delete dynamic_cast<CChartFrame2*>(pDoc->m_pFrame);
        // The next test starts without a window made ahead, as the program does.
        CSpareChartFrame::Cancel();
        delete CSpareChartFrame::Take();
        m_board.m_pCore->m_pHistDB = nullptr;
    }

    CChartSlots& Slots() { return m_board.m_pView->ChartSlots(); }

    // The chart windows the program holds that are neither shown nor going: the one made ahead
    // for the next chart, or in the making.
    static std::vector<CChartFrame2*> HiddenChartWindows()
    {
        std::vector<CChartFrame2*> hidden;
        for (wxWindow* pWindow : wxTopLevelWindows)
            if (auto* pFrame = dynamic_cast<CChartFrame2*>(pWindow);
                pFrame && !pFrame->IsShown() && !pFrame->IsBeingDeleted() && !wxPendingDelete.Member(pFrame))
                hidden.push_back(pFrame);
        return hidden;
    }

    // The chart of a tile as a user opens it: a double click on the tile. Null when no chart
    // opened within nWaitMs.
    CChartFrame2* OpenByDoubleClick(int nTile = 0, int nWaitMs = kStateWaitMs)
    {
        const int nOpen = Slots().GetOpenCount();
        // The click goes to the board on the screen with the keys, however late a loaded machine
        // maps and activates it.
        WaitFor([&] { return IsMappedOnScreen(m_board.m_pFrame); });
        GiveXFocus(m_board.m_pFrame);
        WaitFor([&] { return HoldsXFocus(m_board.m_pFrame); });
        const SBordRect rc = CBordLayout::InnerRect(nTile);
        wxPoint ptClick = m_board.m_pView->GetCanvas()->ClientToScreen(
            wxPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
        // The toolkit takes a press near the last double click's second one, within twice the
        // double-click time, as a third click: a chart closed as fast as a quiet machine opens it
        // would leave the next double click on the same tile without its first click. A user's
        // hand never comes back to the same pixel; the click comes a few pixels beside it.
        if (ptClick == m_ptLastClick)
            ptClick.x += kBesideLastClick;
        m_ptLastClick = ptClick;
        PointerAt(ptClick);
        PumpEvents(60);
        XStep("click --repeat 2 --delay 80 1");
        if (!WaitFor([&] { return Slots().GetOpenCount() == nOpen + 1; }, nWaitMs))
            return nullptr;
        return dynamic_cast<CChartFrame2*>(Slots().GetDoc(nOpen)->m_pFrame);
    }

    // Further from the last click than the toolkit's double-click distance, inside a tile.
    static constexpr int kBesideLastClick = 12;

    CTempDir m_home;
    std::unique_ptr<CHistDB> m_pHist;
    wxPoint m_ptLastClick{-1, -1};
    CBordWindow m_board;
};

}  // namespace zbtest
