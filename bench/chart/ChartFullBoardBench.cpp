// Prints how long the windows that list every stock of the board take to open when the board
// holds 4,000 stocks, against the same windows opened from a board of one stock: a chart (its
// 300 daily bars read, the frame made, its dialog bar with the stock combo set up, shown, until
// the X server has carried out its first paint) and the company window "簡易企業情報" (made with
// its stock list, shown, until the server has carried out what it drew). Rounds alternate the
// two boards; medians and worst times in milliseconds, the full board's medians as ratios to the
// one stock's, with the machine's load average. count-full-board-instructions.sh counts the
// same opens under callgrind. Options: --rounds N (9 unless given); --board=full or --board=one
// (each round only the opens from that board, with their lines alone: the two sides of the
// ratio, each timed as a whole process by an outside timer).
// Needs an X display (run it under tests/support/own-display.sh).
#include "bench/LoadAverage.h"
#include "bench/chart/ChartBenchSetup.h"
#include "board/DlgCoInfo.h"
#include "board/StockFixture.h"
#include "board/XDisplay.h"
#include "board/model/ZembraxDocData.h"
#include "chart/ChartFrame2.h"
#include "chart/SpareChartFrame.h"
#include "chart/ChartView2.h"
#include "tests/chart/ChartFixture.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using zbbench::Clock;
using zbbench::DispatchUntil;
using zbbench::Ms;
using zbbench::PrintLine;
using zbbench::Settle;
using zbbench::SFigures;

constexpr int kFullBoard = 4000;
constexpr int kBars = 300;
constexpr int kColumn = 44;   // the width of the figures' names

// The board's entries: the first `count` stocks of the table, the rest of the board empty.
void ShowOnBoard(CZembraxDocData& board, int count)
{
    board.m_BordData.assign(CZembraxDocData::kMaxEntries, CDownData());
    for (int i = 0; i < count; ++i) {
        const zbtest::SFixtureStock s = zbtest::FixtureStock(i);
        board.m_BordData[size_t(i)].m_code = s.code;
        board.m_BordData[size_t(i)].m_name = s.name;
    }
}

// A chart of the board's first stock opened as the board opens it, until the server has its
// first paint, then closed outside the time. Negative when it did not open or paint.
double OpenChart(CChartSlots& slots, CZembraxDocData& board)
{
    const Clock::time_point t0 = Clock::now();
    const int slot = slots.CreatChartView2(board, CChartDocData::READ_BOARD, 0, board.m_BordData[0].m_code, false);
    if (slot < 0)
        return -1;
    auto* pFrame = dynamic_cast<CChartFrame2*>(slots.GetDoc(slot)->m_pFrame);
    pFrame->InitDialogBar(*slots.GetDoc(slot), CChartDocData::READ_BOARD, "");
    pFrame->Show();
    pFrame->UpdateViews(1);
    pFrame->Raise();
    pFrame->FocusView();
    CChartView2* pView = pFrame->GetView(0);
    const bool bPainted = DispatchUntil([pView] { return pView->m_nPaints > 0; }, t0);
    SyncServer();
    const double ms = Ms(Clock::now() - t0);
    pFrame->Close();
    for (int n = 0; n < 500 && slots.GetOpenCount() > 0; ++n)
        wxYield();
    // Each open finds a window made ahead waiting, as after the program was idle.
    for (int n = 0; n < 1000 && !CSpareChartFrame::IsReady(); ++n)
        wxYield();
    Settle();
    return bPainted ? ms : -1;
}

// The company window of the board's first stock opened as the board's command opens it, until
// the server has what it drew, then closed outside the time.
double OpenCoInfo(wxWindow* pOwner, CZembraxDocData& board)
{
    const Clock::time_point t0 = Clock::now();
    auto* pDlg = new CDlgCoInfo(pOwner);
    pDlg->m_nSourceKind = 0;
    pDlg->m_pBoardDoc = &board;
    pDlg->m_strCode = board.m_BordData[0].m_code;
    if (!pDlg->Create())
        return -1;
    const bool bShown = DispatchUntil([pDlg] { return IsMappedOnScreen(pDlg); }, t0);
    wxEventLoopBase::GetActive()->DispatchTimeout(0);
    while (wxEventLoopBase::GetActive()->Pending())
        wxEventLoopBase::GetActive()->Dispatch();
    SyncServer();
    const double ms = Ms(Clock::now() - t0);
    pDlg->Destroy();
    Settle();
    return bShown ? ms : -1;
}

// What callgrind counts, each on its own (noipa: not folded into its twin).
[[gnu::noipa]] double ChartFromFullBoard(CChartSlots& slots, CZembraxDocData& board) { return OpenChart(slots, board); }
[[gnu::noipa]] double ChartFromOneStock(CChartSlots& slots, CZembraxDocData& board) { return OpenChart(slots, board); }
[[gnu::noipa]] double CoInfoFromFullBoard(wxWindow* pOwner, CZembraxDocData& board) { return OpenCoInfo(pOwner, board); }
[[gnu::noipa]] double CoInfoFromOneStock(wxWindow* pOwner, CZembraxDocData& board) { return OpenCoInfo(pOwner, board); }

}  // namespace

int main(int argc, char** argv)
{
    const zbbench::CToolkit toolkit(argc, argv);
    if (!toolkit.Started())
        return 1;
    wxLog::SetLogLevel(wxLOG_Warning);
    const zbbench::CProgramLoop loop;
    int nRounds = 9;
    bool bFull = true, bOne = true;
    for (int n = 1; n < argc; ++n) {
        if (std::strcmp(argv[n], "--rounds") == 0 && n + 1 < argc)
            nRounds = std::max(1, std::atoi(argv[++n]));
        bFull = bFull && std::strcmp(argv[n], "--board=one") != 0;
        bOne = bOne && std::strcmp(argv[n], "--board=full") != 0;
    }
    zbtest::CChartFolder folder;
    zbtest::FillStocks(folder.m_core->m_strMdbPath, kFullBoard);
    folder.AddBars(zbtest::FixtureStock(0).code, kBars, zbbench::WaveBar);
    CZembraxDocData board(folder.m_core->m_strAppDir);
    CChartSlots slots(CChartFrame2::DocMaker());
    slots.m_fnMakeFrame = CChartFrame2::Maker(slots);
    // The board's own window: it keeps the program running and owns the company window.
    auto* pBoard = new wxFrame(nullptr, wxID_ANY, "board");
    pBoard->Show();
    zbbench::PointerOverTheBoard();
    CChartFrame2::WarmUp();
    // The first chart and company window of the process, outside the figures.
    ShowOnBoard(board, 1);
    if (OpenChart(slots, board) < 0 || OpenCoInfo(pBoard, board) < 0) {
        std::printf("the first chart or company window did not open\n");
        return 1;
    }

    SFigures chartFull, chartOne, infoFull, infoOne;
    for (int round = 0; round < nRounds; ++round) {
        if (bFull) {
            ShowOnBoard(board, kFullBoard);
            chartFull.times.push_back(ChartFromFullBoard(slots, board));
            infoFull.times.push_back(CoInfoFromFullBoard(pBoard, board));
        }
        if (bOne) {
            ShowOnBoard(board, 1);
            chartOne.times.push_back(ChartFromOneStock(slots, board));
            infoOne.times.push_back(CoInfoFromOneStock(pBoard, board));
        }
    }
    for (const SFigures* pFigures : {&chartFull, &chartOne, &infoFull, &infoOne})
        if (std::any_of(pFigures->times.begin(), pFigures->times.end(), [](double ms) { return ms < 0; })) {
            std::printf("a window did not open or paint\n");
            return 1;
        }
    std::printf("windows that list the board's stocks, open until drawn on the X server, %d rounds"
                " (load average %.2f)\n", nRounds, zbbench::LoadAverage());
    if (bFull) {
        PrintLine(kColumn, "chart from a board of 4,000 stocks", chartFull);
        PrintLine(kColumn, "company window, board of 4,000 stocks", infoFull);
    }
    if (bOne) {
        PrintLine(kColumn, "chart from a board of one stock", chartOne);
        PrintLine(kColumn, "company window, board of one stock", infoOne);
    }
    if (bFull && bOne) {
        std::printf("  %-44s %.2fx (goal 1.2x)\n", "chart: full board to one stock (medians)",
                    chartFull.Median() / chartOne.Median());
        std::printf("  %-44s %.2fx (goal 1.2x)\n", "company window: full board to one stock",
                    infoFull.Median() / infoOne.Median());
    }
    pBoard->Destroy();
    return 0;
}
