// Chart scripts from the chart window's menu under the virtual display: "ファイルを指定して実行"
// runs the chosen .zbc file, whose area, pens and output window show on the screen (pixel
// probes at the positions the layout computes), a syntax error and a failing chart function in
// any statement show the script error box with its line, and a debug run stops in the debugger
// window at a breakpoint, steps and shows the locals.
#include "board/BordWindow.h"
#include "board/InModal.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartScriptUi.h"
#include "chart/DlgScriptDebug.h"
#include "chart/DlgScriptRun.h"
#include "chart/MyDialogBar.h"
#include "chart/script/ChartDoc2.h"
#include "chart/ChartFixture.h"
#include "chart/ChartScreen.h"
#include "chart/ChartView2.h"
#include "db/hist/HistDB.h"
#include "platform/ProfileStore.h"
#include "platform/Text.h"
#include "res/ChartCommandIds.h"
#include "script/ui/DlgVBSEditCut.h"
#include "script/ui/DlgVBSOutput2.h"
#include "script/wizard/DlgScriptSetCnd.h"
#include "script/wizard/DlgScriptWz.h"
#include "script/wizard/WizardControls.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace {

// Closes in flat steps, so that a close crosses its 5-bar average only on the first bar of a
// step: up at bars 20, 30 and 60, down at bars 40 and 50.
constexpr int kStepBars = 62;
double StepClose(int i)
{
    return i < 20 ? 1000 : i < 30 ? 1100 : i < 40 ? 1200 : i < 50 ? 1150 : i < 60 ? 1050 : 1100;
}

class ChartScriptWindow : public ::testing::Test {
protected:
    ChartScriptWindow()
        : m_home(true), m_board(20, [this](CZembraxAppCore& core) {
              std::filesystem::create_directories(core.m_strHistDir);
              m_pHist = std::make_unique<CHistDB>();
              m_pHist->MakeHistDBJ();
              core.m_pHistDB = m_pHist.get();
              zbtest::AddHistBars(*m_pHist, "1000", 120, [](int i) {
                  const double c = 1000.0 + i;
                  return zbtest::SFixtureBar{c - 5, c + 10, c - 10, c, 1000};
              });
              zbtest::AddHistBars(*m_pHist, "1001", kStepBars, [](int i) {
                  const double c = StepClose(i);
                  return zbtest::SFixtureBar{c, c + 10, c - 10, c, 1000};
              });
          })
    {
        m_board.ShowStocks();
        m_pFrame = OpenChart("1000");
        if (m_pFrame)
            m_pFrame->SetSize(0, 0, 500, 400);
    }
    ~ChartScriptWindow() override
    {
        for (int n = 0; n < CChartSlots::kSlotCount; ++n)
            if (CChartDocData* pDoc = m_board.m_pView->ChartSlots().GetDoc(n))
                delete dynamic_cast<CChartFrame2*>(pDoc->m_pFrame);
        m_board.m_pCore->m_pHistDB = nullptr;
    }

    // A chart of a board stock, wide enough to show every bar, choosing m_strChosen.
    CChartFrame2* OpenChart(const std::string& code)
    {
        const int nSlot = m_board.m_pView->OpenChart(0, 0, code, false);
        CChartDocData* pDoc = nSlot < 0 ? nullptr : m_board.m_pView->ChartSlots().GetDoc(nSlot);
        auto* pFrame = pDoc ? dynamic_cast<CChartFrame2*>(pDoc->m_pFrame) : nullptr;
        if (pFrame) {
            pFrame->SetSize(0, 0, 700, 500);
            pFrame->m_fnChooseScript = [this](wxWindow*) { return m_strChosen; };
        }
        return pFrame;
    }

    // Writes the script as the program's files are written (CP932, CR LF) and chooses it.
    void Choose(const std::string& cp932)
    {
        m_strChosen = m_home.File("test.zbc");
        std::ofstream(m_strChosen, std::ios::binary) << cp932;
    }
    void Command(int nId, CChartFrame2* pFrame = nullptr)
    {
        pFrame = pFrame ? pFrame : m_pFrame;
        wxCommandEvent event(wxEVT_MENU, nId);
        event.SetEventObject(pFrame);
        pFrame->ProcessWindowEvent(event);
    }
    bool Enabled(int nId)
    {
        wxUpdateUIEvent update(nId);
        m_pFrame->ProcessWindowEvent(update);
        return !update.GetSetEnabled() || update.GetEnabled();
    }
    static void PressButton(wxWindow* pDialog, int nId)
    {
        wxCommandEvent click(wxEVT_BUTTON, nId);
        pDialog->ProcessWindowEvent(click);
    }
    CChartDoc2& Doc(CChartFrame2* pFrame = nullptr) { return *(pFrame ? pFrame : m_pFrame)->ScriptDoc(); }
    std::vector<CScriptedUserServices::Entry> Boxes() const
    {
        std::vector<CScriptedUserServices::Entry> boxes;
        for (const auto& e : m_board.m_ui.Entries())
            if (e.kind == "message")
                boxes.push_back(e);
        return boxes;
    }

    zbtest::CTempDir m_home;
    std::unique_ptr<CHistDB> m_pHist;
    zbtest::CBordWindow m_board;
    CChartFrame2* m_pFrame = nullptr;
    std::string m_strChosen;
};

}  // namespace

TEST_F(ChartScriptWindow, FileCommandRunsTheChosenScript)
{
    ASSERT_NE(m_pFrame, nullptr);
    ASSERT_NE(m_pFrame->GetMenuBar()->FindItem(cmd::ID_SCRIPT_FILE), nullptr);
    EXPECT_TRUE(Enabled(cmd::ID_SCRIPT_FILE));
    Choose("x = 6 * 7\r\nMsgBox \"\x8E\xC0\x8D\x73\" & x, vbOKOnly, \"t\"");   // "実行" without a last line end
    Command(cmd::ID_SCRIPT_FILE);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "実行42");
    EXPECT_TRUE(Doc().m_bScriptOn);
    EXPECT_FALSE(Doc().IsScriptRunning());
    EXPECT_EQ(Doc().m_strScriptFile, m_strChosen);
    EXPECT_EQ(CProfileStore().GetString("VBS", "zbc File1", ""), m_strChosen);
    wxUpdateUIEvent onOff(cmd::ID_SCRIPT_ON);
    m_pFrame->ProcessWindowEvent(onOff);
    EXPECT_TRUE(onOff.GetChecked());

    // Script display off, and on again: the same file runs once more.
    Command(cmd::ID_SCRIPT_ON);
    EXPECT_FALSE(Doc().m_bScriptOn);
    Command(cmd::ID_SCRIPT_ON);
    EXPECT_EQ(Boxes().size(), 2u);
}

// A script with an area of its own (a line at 150 on a 0-200 scale), two masking marks on the
// price area and an output text: each reaches the screen where the layout puts it.
TEST_F(ChartScriptWindow, ScriptAreaPensAndOutputReachTheScreen)
{
    ASSERT_NE(m_pFrame, nullptr);
    m_pFrame->SetSize(0, 0, 700, 500);
    CChartView2* pView = m_pFrame->GetView(0);
    CChartDocData& doc = pView->Doc();
    doc.m_param.m_nCandleWidth = 5;
    doc.m_param.m_crYosen = 0x0000FF;   // up bodies red
    m_pFrame->UpdateViews(1);
    // "終値 " in CP932 before the close of the last bar.
    Choose("n = ZBMaxCnt\r\n"
           "ZBCreateObjStdPen 2\r\n"
           "ZBObjStdPen(0).SetCnd ZBAreaOpt1, ZBChartLine1, ZBStyleSolid, 3, ZBModeCopypen\r\n"
           "ZBSetYRange ZBAreaOpt1, 200, 0, 50\r\n"
           "For i = 0 To n - 1\r\n"
           "  ZBObjStdPen(0).SetData i, 150, 150, True, RGB(255, 0, 0)\r\n"
           "Next\r\n"
           "ZBObjStdPen(1).SetCnd ZBAreaStock, ZBChartBar2, ZBStyleSolid, 1, ZBModeMaskpen\r\n"
           "ZBObjStdPen(1).SetData n - 1, 0, 0, True, RGB(0, 255, 0)\r\n"
           "ZBObjStdPen(1).SetData n - 5, 0, 0, True, RGB(0, 255, 0)\r\n"
           "ZBDraw\r\n"
           "ZBMsgBox2 \"\x8F\x49\x92\x6C \" & ZBGetClose(n - 1)\r\n");
    Command(cmd::ID_SCRIPT_FILE);
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0].text;
    EXPECT_EQ(doc.GetPaneTitle(0), "VBScript1");

    CDlgVBSOutput2* pOutput = pView->GetScriptOutput();
    ASSERT_NE(pOutput, nullptr);
    EXPECT_TRUE(pOutput->IsShown());
    EXPECT_EQ(pOutput->GetTextBox()->GetValue().utf8_string(), "終値 1119");
    pOutput->Move(m_pFrame->GetScreenRect().GetRight() + 10, 0);   // off the chart

    const wxImage img = zbtest::ViewOnScreen(pView);
    CChartViewData& v = pView->Data();
    const long long scroll = pView->GetScrollPos();
    const int last = static_cast<int>(doc.m_quotes.m_dqQuote.size()) - 1;
    const long long xLast = v.BarCenterX(last) - scroll;
    const long long xBefore = v.BarCenterX(last - 4) - scroll;
    const long long xPlain = v.BarCenterX(last - 2) - scroll;
    using zbtest::At;
    using zbtest::FromColorRef;
    // The script's area: its line at 150, nothing at 50.
    const int yLine = v.ValueToY(0, 150);
    EXPECT_LT(v.m_rcOpt[0].top, yLine);
    EXPECT_LT(yLine, v.m_rcOpt[0].bottom);
    EXPECT_EQ(At(img, xPlain, yLine), FromColorRef(0x0000FF));
    EXPECT_NE(At(img, xPlain, v.ValueToY(0, 50)), FromColorRef(0x0000FF));
    // The marks mask what lies under them: green over the white plot, green & red over the
    // candle's body; the bar between them shows its plain candle.
    const unsigned back = doc.m_param.m_crBackVal;
    for (long long x : {xLast, xBefore})
        EXPECT_EQ(At(img, x, v.m_rcPrice.top + 3), FromColorRef(0x00FF00 & back)) << x;
    const CQuoteRec& bar = doc.m_quotes.m_dqQuote[size_t(last)];
    const int yBody = v.ValueToY(4, (bar.open + bar.close) / 2);
    EXPECT_EQ(At(img, xLast, yBody), FromColorRef(0x00FF00 & 0x0000FF));
    const CQuoteRec& plain = doc.m_quotes.m_dqQuote[size_t(last) - 2];
    EXPECT_EQ(At(img, xPlain, v.ValueToY(4, (plain.open + plain.close) / 2)), FromColorRef(0x0000FF));
    EXPECT_EQ(At(img, xPlain, v.m_rcPrice.top + 3), FromColorRef(back));
}

TEST_F(ChartScriptWindow, SyntaxErrorShowsTheLineAndItsText)
{
    ASSERT_NE(m_pFrame, nullptr);
    Choose("a = 1\r\nb = (2\r\n");
    Command(cmd::ID_SCRIPT_FILE);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "スクリプトエラー");
    EXPECT_EQ(boxes[0].text.rfind("Line 2:b = (2\n\n", 0), 0u) << boxes[0].text;
    // The host's own report of it reaches the application's reports.
    const std::vector<std::string>& reports = m_board.m_pCore->m_errReporter.m_arrReport;
    EXPECT_TRUE(std::any_of(reports.begin(), reports.end(),
                            [](const std::string& r) { return r.find("err:ParseScriptText") != std::string::npos; }));
}

// A chart function that fails stops its script in the statement that called it, the last
// statement too, and the box names that statement's line: a call alone, after another line,
// before another line, and in an If's condition (whose next statement is inside the If).
TEST_F(ChartScriptWindow, FunctionErrorInAnyStatementShowsItsBoxWithItsLine)
{
    ASSERT_NE(m_pFrame, nullptr);
    const struct {
        const char* script;
        const char* shown;   // the box's text begins so
    } cases[] = {
        {"test", "Line 1:test\n\ntest\nerr test\n"},
        {"test\r\n", "Line 1:test\n\ntest\nerr test\n"},
        {"x = 1\r\nZBSetStatusBar 2,\"x\"\r\n", "Line 2:ZBSetStatusBar 2,\"x\"\n\nZBSetStatusBar\n"},
        {"ZBSetStatusBar 2,\"x\"\r\nx = 1\r\n", "Line 1:ZBSetStatusBar 2,\"x\"\n\nZBSetStatusBar\n"},
        {"If ZBGetXPixelFromIndex(-1) > 0 Then\r\n  x = 1\r\nEnd If\r\n",
         "Line 1:If ZBGetXPixelFromIndex(-1) > 0 Then\n\nZBGetXPixelFromIndex\n"},
    };
    for (const auto& c : cases) {
        m_board.m_ui.Clear();
        Choose(c.script);
        Command(cmd::ID_SCRIPT_FILE);
        const auto boxes = Boxes();
        EXPECT_EQ(boxes.size(), 1u) << c.script;
        if (boxes.empty())
            continue;
        EXPECT_EQ(boxes[0].caption, "スクリプトエラー") << c.script;
        EXPECT_EQ(boxes[0].text.rfind(c.shown, 0), 0u) << boxes[0].text;
        EXPECT_FALSE(Doc().IsScriptRunning());
    }
}

// Host data objects are held to the interpreter's limits: an array larger than the
// interpreter's own is refused with the range message, and arrays that together pass the
// memory budget end the run with error 7. Either way the chart runs its next script.
TEST_F(ChartScriptWindow, HostArraysBeyondTheLimitsEndTheRunAndTheChartGoesOn)
{
    ASSERT_NE(m_pFrame, nullptr);
    const struct {
        const char* script;
        const char* shown;
    } cases[] = {
        {"Set a = ZBCreateObjArrayData\r\na.Init 2000000000, 0\r\nx = 1\r\n", "[maxcnt:2000000000]が異常です。"},
        {"For i = 1 To 32\r\n  Set a = ZBCreateObjArrayData\r\n  a.Init 16000000, 1\r\nNext\r\n",
         "メモリが不足しています。"},
    };
    for (const auto& c : cases) {
        m_board.m_ui.Clear();
        Choose(c.script);
        Command(cmd::ID_SCRIPT_FILE);
        ASSERT_EQ(Boxes().size(), 1u) << c.script;
        EXPECT_NE(Boxes()[0].text.find(c.shown), std::string::npos) << Boxes()[0].text;
        EXPECT_FALSE(Doc().IsScriptRunning());

        m_board.m_ui.Clear();
        Choose("MsgBox ZBMaxCnt, vbOKOnly, \"t\"\r\n");
        Command(cmd::ID_SCRIPT_FILE);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, "120");
    }
}

TEST_F(ChartScriptWindow, DebuggerStopsAtABreakpointStepsAndShowsLocals)
{
    ASSERT_NE(m_pFrame, nullptr);
    Command(cmd::ID_SCRIPT_DEBUG);
    EXPECT_NE(std::string(m_pFrame->GetTitle().utf8_str()).find("[デバッグモード]"), std::string::npos);
    Choose("Sub Work(n)\r\n  Dim k\r\n  k = n * 2\r\n  total = k\r\nEnd Sub\r\ntotal = 0\r\nWork 21\r\n"
           "MsgBox total\r\n");
    int step = 0;
    std::vector<int> stops;
    std::map<std::string, std::string> locals;
    bool controlsDisabled = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CDlgScriptDebug* pDlg = m_pFrame->GetScriptUi()->GetDebugger();
        if (!pDlg)
            return;
        const auto press = [pDlg](int nId) { PressButton(pDlg, nId); };
        if (step < 3 && !pDlg->IsStopped())
            return;
        switch (step++) {
        case 0:   // stopped before the first statement
            stops.push_back(pDlg->GetCurrentLine());
            controlsDisabled = !m_pFrame->GetDialogBar()->IsEnabled();
            pDlg->ToggleBreakpoint(2);   // a declaration: takes no breakpoint
            pDlg->ToggleBreakpoint(4);
            press(CDlgScriptDebug::ID_CONTINUE);
            break;
        case 1:   // at the breakpoint inside Work
            stops.push_back(pDlg->GetCurrentLine());
            for (long row = 0; row < pDlg->GetLocals()->GetItemCount(); ++row)
                locals[std::string(pDlg->GetLocals()->GetItemText(row, 0).utf8_str())] =
                    std::string(pDlg->GetLocals()->GetItemText(row, 2).utf8_str());
            press(CDlgScriptDebug::ID_STEP);
            break;
        case 2:   // stepped out of Work to the next statement
            stops.push_back(pDlg->GetCurrentLine());
            press(CDlgScriptDebug::ID_CONTINUE);
            break;
        case 3:   // the script has ended; the window stays until it is closed
            if (Doc().IsScriptRunning() && !Boxes().empty())
                pDlg->Close();
            else
                --step;
            break;
        default:
            break;
        }
    });
    timer.Start(20);
    Command(cmd::ID_SCRIPT_FILE);
    timer.Stop();
    EXPECT_EQ(stops, (std::vector<int>{6, 4, 8}));
    EXPECT_EQ(locals["n"], "21");
    EXPECT_EQ(locals["k"], "42");
    EXPECT_TRUE(controlsDisabled);
    EXPECT_TRUE(m_pFrame->GetDialogBar()->IsEnabled());
    EXPECT_EQ(m_pFrame->GetScriptUi()->GetDebugger(), nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "42");
    EXPECT_FALSE(Doc().IsScriptRunning());
}

// A debug run goes on while the user moves the mouse over the chart, across the area the script
// keeps rescaling, and drags: a drag begun before the run goes on and ends during it, a price
// range between the price pane and the script's area, or the area's top edge. The cross, the
// hover, the tooltips, the drag's feedback and the layout after it read the areas and scales
// the script sets meanwhile (under ThreadSanitizer: no report).
TEST_F(ChartScriptWindow, DebugRunGoesOnWhileTheMouseMovesAndDragsOverTheChart)
{
    ASSERT_NE(m_pFrame, nullptr);
    m_pFrame->SetSize(0, 0, 700, 500);
    CChartView2* pView = m_pFrame->GetView(0);
    CChartDocData& doc = pView->Doc();
    const CChartViewData& v = pView->Data();
    zbtest::PumpEvents(200);
    Command(cmd::ID_SCRIPT_DEBUG);
    Choose("ZBCreateObjStdPen 1\r\n"
           "ZBObjStdPen(0).SetCnd ZBAreaOpt1, ZBChartLine1, ZBStyleSolid, 1, ZBModeCopypen\r\n"
           "k = 0\r\n"
           "Do\r\n"
           "  k = k + 1\r\n"
           "  ZBSetYRange ZBAreaOpt1, 100 + k Mod 50, 0, 10\r\n"
           "  top = ZBStockMax\r\n"
           "  If k Mod 5000 = 1 Then\r\n"
           "    ZBObjStdPen(0).SetData ZBMaxCnt - 1, k Mod 50, k Mod 50, True, 255\r\n"
           "    ZBDraw\r\n"
           "  End If\r\n"
           "Loop\r\n");
    // Client points taken from the layout when they are reached: in a pane's visible part by
    // fractions of its width and height, or above area 0's top edge by some pixels.
    using Where = std::function<wxPoint()>;
    const auto in = [&v, pView](int pane, double fx, double fy) -> Where {
        return [&v, pView, pane, fx, fy] {
            const SViewRect rc = v.GetPaneRect(pane);
            const long long left = std::max<long long>(rc.left - pView->GetScrollPos(), 0);
            const long long right = std::min<long long>(rc.right - pView->GetScrollPos(), pView->GetClientSize().x);
            return wxPoint(int(left + (right - left) * fx), int(rc.top + rc.Height() * fy));
        };
    };
    const auto aboveEdge = [&v, pView](int dy) -> Where {
        return [&v, pView, dy] { return wxPoint(pView->GetClientSize().x / 2, v.m_rcOpt[0].top - dy); };
    };
    constexpr int kPrice = CChartViewData::PANE_PRICE;
    // To and fro between the price pane and the script's area.
    std::vector<Where> toAndFro;
    for (int n = 0; n < 30; ++n)
        toAndFro.push_back(in(n % 3 == 2 ? 0 : kPrice, 0.3 + 0.4 * n / 30, 0.2 + 0.05 * (n % 7)));
    const double areaRatio = doc.m_param.GetAreaRatio(0);
    struct Case {
        const char* name;
        Where press, first;          // where the drag begins before the run, and its first move
        std::vector<Where> moves;    // during the run, before the release
        std::function<bool()> done;  // what the drag did
    };
    std::vector<Case> cases = {
        {"price range", in(kPrice, 0.3, 0.3), in(kPrice, 0.4, 0.4), toAndFro, [&] { return doc.m_bManualScale; }},
        {"area edge", aboveEdge(0), aboveEdge(4), {aboveEdge(8), aboveEdge(12), aboveEdge(6), aboveEdge(10)},
         [&] { return doc.m_param.GetAreaRatio(0) > areaRatio; }},
    };
    cases[0].moves.push_back(in(kPrice, 0.8, 0.6));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pressed where the cross stands, moved a little.
        ASSERT_TRUE(zbtest::PointerTo(pView, c.press()));
        zbtest::PumpEvents(100);
        ASSERT_TRUE(zbtest::XDo("mousedown 1"));
        ASSERT_TRUE(zbtest::PointerTo(pView, c.first()));
        zbtest::PumpEvents(100);
        EXPECT_TRUE(doc.m_bMouseDown);
        // The drag's moves, the release (an empty place), the hover, then the run is stopped.
        std::vector<Where> steps = c.moves;
        steps.push_back(nullptr);
        steps.insert(steps.end(), toAndFro.begin(), toAndFro.end());
        const size_t nBoxes = Boxes().size();

        // One step a tick, each once the view has seen the one before, while the script runs.
        size_t step = 0;
        bool continued = false, aborted = false;
        wxPoint target;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            CDlgScriptDebug* pDlg = m_pFrame->GetScriptUi()->GetDebugger();
            if (!pDlg)
                return;
            if (!continued) {   // stopped before the first statement, its window beside the chart
                if (!pDlg->IsStopped())
                    return;
                pDlg->Move(m_pFrame->GetScreenRect().GetRight() + 10, 0);
                continued = true;
                PressButton(pDlg, CDlgScriptDebug::ID_CONTINUE);
                return;
            }
            if (aborted) {
                if (Boxes().size() > nBoxes)
                    pDlg->Close();
                return;
            }
            const bool seen = step == 0 || (steps[step - 1] ? pView->Mouse().m_ptMouse == CChartMouse::SPoint{target.x, target.y}
                                                            : !doc.m_bMouseDown);
            if (!seen || !doc.IsScriptRunning() || v.m_rcOpt[0].IsEmpty())
                return;
            if (step == steps.size()) {
                aborted = true;
                PressButton(pDlg, CDlgScriptDebug::ID_ABORT);
            } else if (const Where& where = steps[step++]) {
                target = where();
                zbtest::PointerTo(pView, target);
            } else {
                zbtest::XDo("mouseup 1");
            }
        });
        timer.Start(20);
        Command(cmd::ID_SCRIPT_FILE);
        timer.Stop();
        zbtest::XDo("mouseup 1");   // whatever happened, the button goes up
        EXPECT_EQ(step, steps.size());
        EXPECT_FALSE(doc.IsScriptRunning());
        EXPECT_FALSE(doc.m_bMouseDown);
        EXPECT_TRUE(c.done());   // the drag ended during the run
        ASSERT_GT(Boxes().size(), nBoxes);
        EXPECT_NE(Boxes().back().text.find("強制中断による終了"), std::string::npos) << Boxes().back().text;
    }
}

// The back-test wizard on the stepped stock: the 5-bar deviation from the average buys above 0
// and sells below it, both sides. The first up step buys at the next open (1100) and the first
// down step sells it (1150); that sale opens a short sale, which the next up step closes
// (1150 -> 1100). The log, the marks of the signals and the running result reach the screen;
// the exported file is the golden one and gives the same log when run as a file.
TEST_F(ChartScriptWindow, WizardBackTestRunsOnTheChartAndItsExportRunsTheSame)
{
    CChartFrame2* pFrame = OpenChart("1001");
    ASSERT_NE(pFrame, nullptr);
    CChartView2* pView = pFrame->GetView(0);
    CChartDoc2& doc = Doc(pFrame);
    ASSERT_EQ(doc.m_quotes.m_dqQuote.size(), size_t(kStepBars));
    Command(cmd::ID_SCRIPT_WIZARD, pFrame);
    CDlgScriptWz* pWz = pView->GetScriptWizard();
    ASSERT_NE(pWz, nullptr);
    InModal<CDlgScriptSetCnd>([](CDlgScriptSetCnd& d) {
        ::Choose(&d, CDlgScriptSetCnd::IDC_TECHNIQUE, 3);  // 移動平均乖離率
        SetText(&d, CDlgScriptSetCnd::IDC_PARAM1, "5");
        Tick(&d, CDlgScriptSetCnd::IDC_BUY, true);
        SetText(&d, CDlgScriptSetCnd::IDC_BUY_VALUE, "0");
        ::Choose(&d, CDlgScriptSetCnd::IDC_BUY_OP, 0);  // より大きい
        Tick(&d, CDlgScriptSetCnd::IDC_SELL, true);
        SetText(&d, CDlgScriptSetCnd::IDC_SELL_VALUE, "0");
        ::Choose(&d, CDlgScriptSetCnd::IDC_SELL_OP, 4);  // より小さい
        Click(d.FindWindow(wxID_OK));
    });
    Click(pWz->FindWindow(CDlgScriptWz::IDC_SET2));
    static_cast<wxRadioButton*>(pWz->FindWindow(CDlgScriptWz::IDC_SIDE_BOTH))->SetValue(true);

    Click(pWz->FindWindow(wxID_OK));
    for (const auto tWait = std::chrono::steady_clock::now(); !pView->GetScriptOutput() && zbtest::WithinStateWait(tWait);)
        zbtest::PumpEvents(10);
    ASSERT_NE(pView->GetScriptOutput(), nullptr);
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0].text;
    const std::string log = "Total: 100\r\n"
                            "Gain: 2回, Loss: 0回, Draw: 0回\r\n"
                            "売→買, 50, 1150, 2026/11/16, 1100, 2026/12/11, \r\n"
                            "買→売, 50, 1100, 2026/10/16, 1150, 2026/11/13, \r\n";
    EXPECT_EQ(pView->GetScriptOutput()->m_strText, log);
    pView->GetScriptOutput()->Move(pFrame->GetScreenRect().GetRight() + 10, 0);
    // The run put the wizard out of sight and left its chart on the screen, as the window
    // manager has them.
    zbtest::PumpEvents(300);
    EXPECT_TRUE(IsMappedOnScreen(pFrame)) << "the chart went with the wizard";
    EXPECT_FALSE(IsMappedOnScreen(pWz));
    const wxImage img = zbtest::ViewOnScreen(pView);
    CChartViewData& v = pView->Data();
    const long long scroll = pView->GetScrollPos();
    const auto x = [&](int bar) { return v.BarCenterX(bar) - scroll; };
    using zbtest::At;
    using zbtest::FromColorRef;
    // Marks over the whole price area on the bars that signalled: buy at 20, sell at 40 (the
    // exit) and 41 (the short sale), buy at 60; none between.
    const unsigned back = doc.m_param.m_crBackVal;
    const int yTop = v.m_rcPrice.top + 3;
    const struct {
        int bar;
        unsigned colour;
    } marks[] = {{20, pWz->m_crBuyMark}, {40, pWz->m_crSellMark}, {41, pWz->m_crSellMark},
                 {60, pWz->m_crBuyMark}, {10, 0xFFFFFF},          {30, 0xFFFFFF}};
    for (const auto& m : marks)
        EXPECT_EQ(At(img, x(m.bar), yTop), FromColorRef(m.colour & back)) << "bar " << m.bar;
    // Each trade's line from its opening to its closing open: gains are green.
    EXPECT_EQ(At(img, (x(21) + x(41)) / 2, v.ValueToY(4, 1125)), FromColorRef(0x00C400));
    EXPECT_EQ(At(img, (x(42) + x(61)) / 2, v.ValueToY(4, 1125)), FromColorRef(0x00C400));
    // The result line in area 1: red at 150 while the short sale gains, blue at 50 between the
    // trades.
    EXPECT_EQ(doc.GetPaneTitle(0), "VBScript1");
    EXPECT_EQ(At(img, x(55), v.ValueToY(0, 150)), FromColorRef(0x0000FF));
    EXPECT_EQ(At(img, (x(40) + x(41)) / 2, v.ValueToY(0, 50)), FromColorRef(0xFF0000));

    // The wizard's command brings the same window back, its settings as the run left them.
    Command(cmd::ID_SCRIPT_WIZARD, pFrame);
    EXPECT_EQ(pView->GetScriptWizard(), pWz);
    for (const auto tWait = std::chrono::steady_clock::now(); !IsMappedOnScreen(pWz) && zbtest::WithinStateWait(tWait);)
        zbtest::PumpEvents(10);
    EXPECT_TRUE(IsMappedOnScreen(pWz));
    EXPECT_TRUE(static_cast<wxRadioButton*>(pWz->FindWindow(CDlgScriptWz::IDC_SIDE_BOTH))->GetValue());

    // The export: CP932 with CR LF, the golden file byte for byte.
    const std::string path = m_home.File("sim.zbc");
    ASSERT_TRUE(pWz->SaveFile(path));
    const std::string exported = ReadAll(path);
    EXPECT_EQ(exported, ReadAll(ZB_WIZARD_GOLDEN "/sim.zbc"));
    EXPECT_EQ(exported.find("\n"), exported.find("\r\n") + 1);
    EXPECT_EQ(zb::Cp932ToUtf8(exported).find("'//スクリプト開始\r\n"), 0u);

    // The exported file run from the chart's menu writes the same log.
    pView->OnScriptOutputClosed(1);
    m_strChosen = path;
    Command(cmd::ID_SCRIPT_FILE, pFrame);
    ASSERT_NE(pView->GetScriptOutput(), nullptr);
    EXPECT_EQ(pView->GetScriptOutput()->m_strText, log);
    EXPECT_TRUE(Boxes().empty());
}

// A user technique accepted in the signal dialog stays whole when the dialog is opened again, switched
// to another technique and cancelled: the run defines the routine it calls and succeeds, and the
// settings saved then load again.
TEST_F(ChartScriptWindow, WizardUserTechniqueSurvivesACancelledSwitch)
{
    CChartFrame2* pFrame = OpenChart("1001");
    ASSERT_NE(pFrame, nullptr);
    CChartView2* pView = pFrame->GetView(0);
    Command(cmd::ID_SCRIPT_WIZARD, pFrame);
    CDlgScriptWz* pWz = pView->GetScriptWizard();
    ASSERT_NE(pWz, nullptr);
    // Choosing ユーザ定義 opens the routine's editor at once: its body copies the closes.
    const auto editBody = [](const char* body, int button) {
        InModal<CDlgVBSEditCut>([body, button](CDlgVBSEditCut& e) {
            if (body)
                SetText(&e, CDlgVBSEditCut::IDC_BODY, body);
            Click(e.FindWindow(button));
        });
    };
    InModal<CDlgScriptSetCnd>([&](CDlgScriptSetCnd& d) {
        editBody("  aRet.SetHistData hC, \"close\"", wxID_OK);
        ::Choose(&d, CDlgScriptSetCnd::IDC_TECHNIQUE, 8);
        Click(d.FindWindow(wxID_OK));
    });
    Click(pWz->FindWindow(CDlgScriptWz::IDC_SET2));
    ASSERT_TRUE(pWz->m_cnd[0].bUserDef);

    // Opened again (the editor comes first, left as it is), switched to RSI, cancelled.
    editBody(nullptr, wxID_CANCEL);
    InModalWhenShown<CDlgScriptSetCnd>([](CDlgScriptSetCnd& d) {
        ::Choose(&d, CDlgScriptSetCnd::IDC_TECHNIQUE, 2);
        Click(d.FindWindow(wxID_CANCEL));
    });
    Click(pWz->FindWindow(CDlgScriptWz::IDC_SET2));
    EXPECT_EQ(pWz->m_cnd[0].nTechnique, 8);
    EXPECT_TRUE(pWz->m_cnd[0].bUserDef);

    m_board.m_ui.Clear();
    Click(pWz->FindWindow(wxID_OK));
    for (const auto tWait = std::chrono::steady_clock::now(); !pView->GetScriptOutput() && zbtest::WithinStateWait(tWait);)
        zbtest::PumpEvents(10);
    ASSERT_NE(pView->GetScriptOutput(), nullptr);
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0].text;

    const std::string path = m_home.File("user.swz");
    ASSERT_TRUE(pWz->WriteSettings(path));
    Click(pWz->FindWindow(CDlgScriptWz::IDC_CLEAR2));
    ASSERT_TRUE(pWz->ReadSettings(path));
    EXPECT_EQ(pWz->m_cnd[0].nTechnique, 8);
    EXPECT_TRUE(pWz->m_cnd[0].bUserDef);
    EXPECT_NE(pWz->m_cnd[0].strUserSub.find("aRet.SetHistData hC"), std::string::npos);
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0].text;
}

// User code a settings file brought in is shown and asked for before it first runs, also when
// the wizard was closed and opened again in between.
TEST_F(ChartScriptWindow, WizardAsksForLoadedCodeAfterReopening)
{
    CChartView2* pView = m_pFrame->GetView(0);
    Command(cmd::ID_SCRIPT_WIZARD);
    CDlgScriptWz* pWz = pView->GetScriptWizard();
    ASSERT_NE(pWz, nullptr);
    // RSI buying below 30 with the user's own loss cut.
    const auto setUp = [pWz] {
        InModal<CDlgScriptSetCnd>([](CDlgScriptSetCnd& d) {
            ::Choose(&d, CDlgScriptSetCnd::IDC_TECHNIQUE, 2);
            Tick(&d, CDlgScriptSetCnd::IDC_BUY, true);
            SetText(&d, CDlgScriptSetCnd::IDC_BUY_VALUE, "30");
            Click(d.FindWindow(wxID_OK));
        });
        Click(pWz->FindWindow(CDlgScriptWz::IDC_SET2));
        Tick(pWz, CDlgScriptWz::IDC_LOSS_ON, true);
        static_cast<wxRadioButton*>(pWz->FindWindow(CDlgScriptWz::IDC_LOSS_USER_KIND))->SetValue(true);
    };
    setUp();
    pWz->m_strLossUser = "    CutLoss = (i Mod 7 = 0)";
    const std::string path = m_home.File("loss.swz");
    ASSERT_TRUE(pWz->WriteSettings(path));
    ASSERT_TRUE(pWz->ReadSettings(path));

    Click(pWz->FindWindow(wxID_CANCEL));
    EXPECT_FALSE(pWz->IsShown());
    Command(cmd::ID_SCRIPT_WIZARD);
    ASSERT_TRUE(pWz->IsShown());
    setUp();

    m_board.m_ui.Clear();
    m_board.m_ui.QueueAnswer(IDNO);
    Click(pWz->FindWindow(wxID_OK));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].text.find("    CutLoss = (i Mod 7 = 0)"), std::string::npos) << Boxes()[0].text;
    zbtest::PumpEvents(50);
    EXPECT_EQ(pView->GetScriptOutput(), nullptr) << "refused: nothing ran";
}

// A wizard run asked for while the chart's own script still runs is refused with a message; the
// running script keeps the chart.
TEST_F(ChartScriptWindow, WizardRunDuringAChartScriptIsRefused)
{
    ASSERT_NE(m_pFrame, nullptr);
    CChartView2* pView = m_pFrame->GetView(0);
    Command(cmd::ID_SCRIPT_WIZARD);
    CDlgScriptWz* pWz = pView->GetScriptWizard();
    ASSERT_NE(pWz, nullptr);
    InModal<CDlgScriptSetCnd>([](CDlgScriptSetCnd& d) {
        ::Choose(&d, CDlgScriptSetCnd::IDC_TECHNIQUE, 2);  // RSI
        Tick(&d, CDlgScriptSetCnd::IDC_BUY, true);
        SetText(&d, CDlgScriptSetCnd::IDC_BUY_VALUE, "30");
        Click(d.FindWindow(wxID_OK));
    });
    Click(pWz->FindWindow(CDlgScriptWz::IDC_SET2));
    const std::string loop = "Do : Loop\n";
    Choose("Do : Loop\r\n");
    int step = 0;
    size_t boxesWhileRunning = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!Doc().IsScriptRunning())
            return;
        if (step == 0) {
            ++step;
            Click(pWz->FindWindow(wxID_OK));
            return;
        }
        if (step == 1 && !Boxes().empty()) {
            ++step;
            boxesWhileRunning = Boxes().size();
            for (wxWindow* pWindow : wxTopLevelWindows)
                if (auto* pRun = dynamic_cast<CDlgScriptRun*>(pWindow); pRun && pRun->IsModal())
                    pRun->EndModal(wxID_CANCEL);
        }
    });
    timer.Start(20);
    Command(cmd::ID_SCRIPT_FILE);
    timer.Stop();
    EXPECT_EQ(step, 2);
    EXPECT_EQ(boxesWhileRunning, 1u);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_NE(Boxes()[0].text.find("このチャートではスクリプトを実行中です。終了してから実行してください。"), std::string::npos)
        << Boxes()[0].text;
    EXPECT_EQ(Doc().m_strScriptText, loop);
    EXPECT_EQ(Doc().m_strScriptFile, m_strChosen);
    EXPECT_FALSE(Doc().IsScriptRunning());
}
