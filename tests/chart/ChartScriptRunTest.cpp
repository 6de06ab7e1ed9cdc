// Chart script runs without a display: the run dialog and the wait loops of the interface
// thread (played by the test thread), stops, result boxes, refusals while a run is on, debug
// runs, and closing the chart or ending the program during one.
#include "chart/draw/ChartViewData.h"
#include "chart/script/ChartDoc2.h"
#include "platform/canvas/RecordCanvas.h"
#include "script/vbs/HostClass.h"
#include "script/wizard/model/ScriptWzData.h"
#include "tests/chart/ChartFixture.h"
#include "tests/chart/FakeRunUi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

using namespace std::chrono_literals;
using zb::vbs::CVbsHostClass;
using zb::vbs::CVbsObject;

namespace {

// What a chart script object does that matters for the run: report a function error, call the
// windows, hold the script until the test lets it go.
class CRunProbe : public CVbsObject {
public:
    explicit CRunProbe(IChartScriptRun& run) : m_run(run) {}
    const zb::vbs::CVbsClassInfo* GetClassInfo() const override { return &Info(); }

    int32_t Fail()
    {
        if (!m_run.IsFuncError())
            m_run.ScriptFuncError("CMyScriptObject3::ZBTest", "err test");
        return 0;
    }
    bool Draw()
    {
        m_run.Marshaller().RedrawViews();
        return true;
    }
    int32_t Output(const std::string& text) { return m_run.Marshaller().ShowOutputModal(text); }
    void Count() { ++m_nCount; }
    void Hold()
    {
        m_bHeld = true;
        while (!m_bRelease)
            std::this_thread::sleep_for(1ms);
    }
    static const CVbsHostClass<CRunProbe>& Info()
    {
        static const CVbsHostClass<CRunProbe> info = [] {
            CVbsHostClass<CRunProbe> c("RunProbe");
            c.Method<&CRunProbe::Fail>("Fail");
            c.Method<&CRunProbe::Draw>("Draw");
            c.Method<&CRunProbe::Output>("Output");
            c.Method<&CRunProbe::Count>("Count");
            c.Method<&CRunProbe::Hold>("Hold");
            return c;
        }();
        return info;
    }

    IChartScriptRun& m_run;
    std::atomic<int> m_nCount{0};
    std::atomic<bool> m_bHeld{false}, m_bRelease{false};
};

class ChartScriptRun : public testing::Test {
protected:
    ChartScriptRun()
    {
        m_doc.SetRunUi(&m_ui);
        m_doc.m_script.SetScriptObject(CVornScript::OBJ_CHART, m_probe);
    }
    ~ChartScriptRun() override { m_probe->Release(); }

    bool Run(const std::string& text)
    {
        m_doc.m_strScriptText = text;
        return m_doc.VBSStart3();
    }
    std::string LastBox() const { return m_ui.m_boxes.empty() ? std::string() : m_ui.m_boxes.back().text; }
    static long long MsBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
    }

    zbtest::CChartFolder m_folder;
    zbtest::CFakeRunUi m_ui;
    CChartDoc2 m_doc;
    CRunProbe* m_probe = new CRunProbe(m_doc);
};

}  // namespace

TEST_F(ChartScriptRun, ResultBoxes)
{
    const struct {
        const char* text;
        const char* box;       // empty: none
        const char* caption;
        int counts;
    } cases[] = {
        {"a = 1\nCount\n", "", "", 1},
        {"Count\nb = 2\nc = 1 / 0\nCount\n", "Line 3:c = 1 / 0\n\n0 で除算しました。\n", "スクリプトエラー", 1},
        {"Count\nb = (2\n", "Line 2:b = (2\n\n')' がありません。\n", "スクリプトエラー", 0},
        // A function error stops the script in the statement that called it and closes the
        // dialog; the box names that statement.
        {"Count\nFail\nCount\nDo\nLoop\n", "Line 2:Fail\n\nZBTest\nerr test\n", "スクリプトエラー", 1},
    };
    for (const auto& c : cases) {
        m_ui.m_boxes.clear();
        const int before = m_probe->m_nCount;
        EXPECT_TRUE(Run(c.text)) << c.text;
        if (*c.box) {
            ASSERT_EQ(m_ui.m_boxes.size(), 1u) << c.text;
            EXPECT_EQ(m_ui.m_boxes[0].text, c.box);
            EXPECT_EQ(m_ui.m_boxes[0].caption, c.caption);
        } else {
            EXPECT_TRUE(m_ui.m_boxes.empty()) << LastBox();
        }
        EXPECT_EQ(m_probe->m_nCount - before, c.counts) << c.text;
        EXPECT_FALSE(m_doc.IsScriptRunning());
        EXPECT_TRUE(m_doc.m_bScriptOn);
    }
    EXPECT_EQ(m_ui.m_nDialogs, 4);
}

TEST_F(ChartScriptRun, EmptyTextAndFiles)
{
    EXPECT_FALSE(Run(""));
    EXPECT_EQ(m_ui.m_nDialogs, 0);
    ASSERT_FALSE(m_folder.m_ui.Messages().empty());
    EXPECT_NE(m_folder.m_ui.Messages().back().find("スクリプトが空です。"), std::string::npos);

    const std::string withEnd = m_folder.m_dir.File("a.zbc"), without = m_folder.m_dir.File("b.zbc"),
                      broken = m_folder.m_dir.File("c.zbc");
    std::ofstream(withEnd, std::ios::binary) << "Count\r\nx = \"\x82\xA0\"\r\n";
    std::ofstream(without, std::ios::binary) << "Count\r\nx = \"\x82\xA0\"";
    std::ofstream(broken, std::ios::binary) << "Count\r\nx = \"\x82\xFF\"\r\n";
    ASSERT_TRUE(m_doc.VBSStart(withEnd));
    const std::string text = m_doc.m_strScriptText;
    EXPECT_EQ(text, "Count\nx = \"あ\"\n");
    ASSERT_TRUE(m_doc.VBSStart(without));
    EXPECT_EQ(m_doc.m_strScriptText, text);
    EXPECT_EQ(m_probe->m_nCount, 2);

    EXPECT_FALSE(m_doc.VBSStart(broken));
    EXPECT_EQ(m_probe->m_nCount, 2);
    const std::string report = m_folder.m_ui.Messages().back();
    EXPECT_NE(report.find("File name :" + broken), std::string::npos) << report;
    EXPECT_NE(report.find("2行目"), std::string::npos) << report;
}

TEST_F(ChartScriptRun, ScriptCallsReachTheInterfaceThreadWhileItWaits)
{
    ASSERT_TRUE(Run("Draw\nr = Output(\"結果\")\nm = MsgBox(\"確認\", vbOKCancel)\nIf r = 1 And m = 1 Then Count\n"));
    EXPECT_EQ(m_ui.m_nRedraws, 1);
    EXPECT_EQ(m_ui.m_outputs, std::vector<std::string>{"結果"});
    ASSERT_EQ(m_ui.m_boxes.size(), 1u);
    EXPECT_EQ(m_ui.m_boxes[0].text, "確認");
    EXPECT_TRUE(m_ui.m_boxes[0].onUiThread);
    EXPECT_EQ(m_probe->m_nCount, 1);
}

TEST_F(ChartScriptRun, ForcedStopEndsALoopWithinASecond)
{
    m_ui.m_nPressStopAfterMs = 100;
    ASSERT_TRUE(Run("Do\nLoop\n"));
    const auto ended = std::chrono::steady_clock::now();
    EXPECT_LT(MsBetween(m_ui.m_stopPressedAt, ended), 1000);
    EXPECT_EQ(LastBox(), "Line 1:Do\n\n強制中断による終了\n");
}

TEST_F(ChartScriptRun, TrappedStopEndsWithinASecondOfNo)
{
    m_doc.m_nStopAskMs = 200;
    // Pressed once the script runs: a stop before its first statement ends it without asking.
    m_ui.m_fnPressStopWhen = [this] { return m_probe->m_nCount > 0; };
    m_ui.m_answers = {IDYES, IDNO};
    ASSERT_TRUE(Run("On Error Resume Next\nCount\nDo\nDo\nLoop\nLoop\n"));
    const auto ended = std::chrono::steady_clock::now();
    ASSERT_GE(m_ui.m_boxes.size(), 2u) << LastBox();
    const std::string question = m_ui.m_boxes[0].text;
    EXPECT_EQ(question, m_ui.m_boxes[1].text);   // asked again after "はい"
    EXPECT_NE(question.find("[はい/いいえ(強制終了)]"), std::string::npos);
    EXPECT_EQ(question.find("Windows"), std::string::npos);
    EXPECT_EQ(m_ui.m_boxes[0].style & 0xF, MB_YESNO);
    EXPECT_LT(MsBetween(m_ui.m_lastBoxAt, ended), 1000);
}

TEST_F(ChartScriptRun, SecondRunIsRefusedAndRerunKeptOnce)
{
    bool asked = false;
    m_ui.m_onPump = [&] {
        if (asked || !m_probe->m_bHeld)
            return;
        asked = true;
        EXPECT_TRUE(m_doc.IsScriptRunning());
        EXPECT_FALSE(m_doc.VBSStart3());
        m_doc.RerunScript();
        m_doc.RerunScript();
        m_probe->m_bRelease = true;
    };
    ASSERT_TRUE(Run("Hold\nCount\n"));
    EXPECT_NE(m_folder.m_ui.Messages().back().find("スクリプトを実行中"), std::string::npos);
    EXPECT_EQ(m_probe->m_nCount, 1);
    ASSERT_EQ(m_ui.m_posted.size(), 1u);
    m_ui.m_onPump = nullptr;
    auto rerun = m_ui.m_posted[0];
    m_ui.m_posted.clear();
    rerun();
    EXPECT_EQ(m_probe->m_nCount, 2);
    EXPECT_TRUE(m_ui.m_posted.empty());
}

TEST_F(ChartScriptRun, DebugRunStopsAndEnds)
{
    // The user closes the debugger while it holds the script: the script goes on and the forced
    // end interrupts it; or presses Abort.
    for (const bool close : {true, false}) {
        m_doc.m_bDebugMode = true;
        m_ui.m_enables.clear();
        const size_t breaksBefore = m_ui.m_debugView.Breaks();
        std::chrono::steady_clock::time_point stoppedAt;
        m_ui.m_onPump = [&] {
            if (m_ui.m_debugView.Breaks() == breaksBefore || stoppedAt.time_since_epoch().count())
                return;
            EXPECT_EQ(m_doc.m_script.m_nState, CVornScript::STATE_DEBUG_STOPPED);
            EXPECT_TRUE(m_doc.m_bDebugRunning);
            stoppedAt = std::chrono::steady_clock::now();
            if (close)
                m_doc.m_script.CloseDebugger();
            else
                m_doc.m_script.AbortScript("強制中断による終了");
        };
        ASSERT_TRUE(Run("x = 1\nDo\nLoop\n"));
        EXPECT_LT(MsBetween(stoppedAt, std::chrono::steady_clock::now()), 1000);
        EXPECT_EQ(m_ui.m_enables, (std::vector<bool>{false, true}));
        EXPECT_FALSE(m_ui.m_bDebuggerOpen);
        EXPECT_FALSE(m_doc.m_bDebugRunning);
        EXPECT_NE(LastBox().find("強制中断による終了"), std::string::npos);
    }
}

TEST_F(ChartScriptRun, ClosingTheChartDuringADebugRunJoinsFirst)
{
    m_doc.m_bDebugMode = true;
    m_ui.m_onPump = [&] {
        if (m_ui.m_debugView.Breaks() > 0 && !m_ui.m_bFrameClosed && m_ui.m_posted.empty()) {
            EXPECT_TRUE(m_doc.CloseDuringRun());
        }
    };
    ASSERT_TRUE(Run("Do\nLoop\n"));
    EXPECT_FALSE(m_doc.IsScriptRunning());
    EXPECT_TRUE(m_ui.m_debugView.m_bLeft);   // the worker has left the script
    EXPECT_FALSE(m_doc.CloseDuringRun());
    ASSERT_EQ(m_ui.m_posted.size(), 1u);
    EXPECT_FALSE(m_ui.m_bFrameClosed);
    m_ui.m_posted[0]();
    EXPECT_TRUE(m_ui.m_bFrameClosed);
    EXPECT_TRUE(m_ui.m_boxes.empty());
}

// The program's end during a run, plain or under the debugger: the script is stopped for good
// (also where it traps errors), the box tells how the run ended, and the program is told once
// the run is over, not before; the chart is left to the program's own close.
TEST_F(ChartScriptRun, TheProgramsEndStopsTheRunShowsItsBoxThenGoesOn)
{
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug run" : "plain run");
        m_doc.m_bDebugMode = debug;
        m_ui.m_boxes.clear();
        m_ui.m_posted.clear();
        int nEnded = 0;
        bool asked = false;
        m_ui.m_onPump = [&] {
            if (asked || (debug ? m_ui.m_debugView.Breaks() == 0 : m_probe->m_nCount == 0))
                return;
            asked = true;
            EXPECT_TRUE(m_doc.StopRunForExit([&] { ++nEnded; }));
        };
        ASSERT_TRUE(Run("On Error Resume Next\nDo\n  Count\nLoop\n"));
        m_ui.m_onPump = nullptr;
        EXPECT_TRUE(asked);
        EXPECT_FALSE(m_doc.IsScriptRunning());
        ASSERT_EQ(m_ui.m_boxes.size(), 1u);
        EXPECT_NE(LastBox().find("強制中断による終了"), std::string::npos) << LastBox();
        EXPECT_EQ(m_ui.m_boxes[0].caption, "スクリプトエラー");
        EXPECT_EQ(nEnded, 0);   // told after the run, by a call of its own
        ASSERT_EQ(m_ui.m_posted.size(), 1u);
        m_ui.m_posted[0]();
        EXPECT_EQ(nEnded, 1);
        EXPECT_FALSE(m_ui.m_bFrameClosed);
        EXPECT_FALSE(m_doc.StopRunForExit([&] { ++nEnded; }));
    }
}

TEST_F(ChartScriptRun, BroadcastDuringARunWaitsForItsEnd)
{
    m_folder.AddRising("7203", 30);
    m_folder.AddRising("6758", 30);
    m_doc.m_listCodes = {"7203", "6758"};
    m_doc.m_listNames = {"a", "b"};
    ASSERT_TRUE(m_doc.LoadListEntry(0));
    m_ui.m_onPump = [&] {
        if (!m_probe->m_bHeld || m_probe->m_bRelease)
            return;
        m_doc.DoChartAction(CChartDocData::ACTION_NEXT);
        EXPECT_FALSE(m_doc.LoadChart("6758", CChartDocData::READ_BOARD));
        EXPECT_EQ(m_doc.m_strCode, "7203");
        m_probe->m_bRelease = true;
    };
    ASSERT_TRUE(Run("Hold\n"));
    EXPECT_EQ(m_doc.m_strCode, "6758");
}

// The chart's own script object on the worker: pens, scales and the layout's pixel edges are
// written by the script while the interface thread keeps painting the chart, and every ZBDraw
// reaches it. What the last round wrote is what the chart draws.
TEST_F(ChartScriptRun, ChartObjectDrawsWhileTheInterfaceThreadPaints)
{
    m_folder.AddRising("7203", 300);
    ASSERT_TRUE(m_doc.LoadChart("7203", CChartDocData::READ_BOARD));
    m_doc.m_script.SetScriptObject(CVornScript::OBJ_CHART, &m_doc.m_objChart);
    CChartViewData view(m_doc);
    CRecordCanvas canvas;
    int paints = 0;
    std::vector<std::string> tip;   // hovering over the script's area meanwhile
    view.RecalcLayout(400, canvas);  // a chart is laid out before a script of it runs
    m_ui.m_onPump = [&] {
        canvas.m_prims.clear();
        view.RecalcLayout(400, canvas);
        view.OnDraw(canvas, {0, 1600, 400});
        ++paints;
        tip = view.MakeBarTip(int(view.m_rcPlot.left) + 40, (view.m_rcOpt[0].top + view.m_rcOpt[0].bottom) / 2, 0);
    };
    ASSERT_TRUE(Run("ZBCreateObjStdPen 1\n"
                    "ZBObjStdPen(0).SetCnd ZBAreaOpt1, ZBChartLine1, ZBStyleSolid, 1, ZBModeCopypen\n"
                    "For k = 1 To 20\n"
                    "  ZBSetYRange ZBAreaOpt1, 100 + k, 0, 10\n"
                    "  For i = 0 To ZBMaxCnt - 1\n"
                    "    ZBObjStdPen(0).SetData i, k, k, True, 255\n"
                    "  Next\n"
                    "  If ZBXPixelMax <= ZBXPixelMin Then ZBMsgBox \"no plot\"\n"
                    "  ZBDraw\n"
                    "Next\n"));
    EXPECT_TRUE(m_ui.m_boxes.empty()) << LastBox();
    EXPECT_TRUE(m_ui.m_outputs.empty());
    EXPECT_EQ(m_ui.m_nRedraws, 20);
    EXPECT_GT(paints, 0);
    EXPECT_EQ(m_doc.GetPaneKind(0), 2);
    EXPECT_EQ(m_doc.GetScaleMax(0), 120);
    ASSERT_GE(tip.size(), 2u);
    EXPECT_EQ(tip[1].rfind("VBScript1：", 0), 0u) << tip[1];
    ASSERT_NE(m_doc.m_pens.m_std[0], nullptr);
    EXPECT_EQ(m_doc.m_pens.m_std[0]->m_bars.back().m_dData1, 20);
}

// A chart script written on Windows runs through the chart document's host with the chart
// object: blank checks on numbers, If Err <> 0, a swap sort, a Dictionary, FormatNumber of a
// RegExp match.
TEST_F(ChartScriptRun, WindowsStyleChartScript)
{
    m_folder.AddRising("7203", 300);
    ASSERT_TRUE(m_doc.LoadChart("7203", CChartDocData::READ_BOARD));
    m_doc.m_script.SetScriptObject(CVornScript::OBJ_CHART, &m_doc.m_objChart);
    ASSERT_TRUE(Run("Dim c(4), i, j, names, re, ms, n\n"
                    "Sub Swap(a, b)\n"
                    "  Dim t : t = a : a = b : b = t\n"
                    "End Sub\n"
                    "On Error Resume Next\n"
                    "For i = 0 To 4 : c(i) = ZBGetClose(i) : Next\n"
                    "If Err <> 0 Then ZBMsgBox \"error \" & Err.Number\n"
                    "For i = 0 To 3 : For j = 0 To 3 - i\n"
                    "  If c(j) < c(j + 1) Then Swap c(j), c(j + 1)\n"
                    "Next : Next\n"
                    "n = 0\n"
                    "If n = \"\" Then ZBMsgBox \"blank\"\n"
                    "Set names = CreateObject(\"Scripting.Dictionary\")\n"
                    "names(\"7203\") = \"トヨタ\"\n"
                    "Set re = New RegExp : re.Pattern = \"\\d+\"\n"
                    "Set ms = re.Execute(\"出来高 1234567 株\")\n"
                    "ZBMsgBox ZBGetCurrentSymbol & \" \" & names(ZBGetCurrentSymbol) & \" \" & (c(0) - c(4)) & \" \" & "
                    "(c(0) > c(1)) & \" \" & FormatNumber(ms(0), 0)\n"));
    EXPECT_TRUE(m_ui.m_boxes.empty()) << LastBox();
    ASSERT_EQ(m_ui.m_outputs.size(), 1u);
    EXPECT_EQ(m_ui.m_outputs[0], "7203 トヨタ 4 True 1,234,567");
}

// The wizard's back-test over a chart where no signal ever fires: no trade, no mark, the log
// says so, and the chart (result area, empty pens) still paints.
TEST_F(ChartScriptRun, GeneratedBackTestWithNoTradesPaints)
{
    m_folder.AddRising("7203", 300);
    ASSERT_TRUE(m_doc.LoadChart("7203", CChartDocData::READ_BOARD));
    m_doc.m_script.SetScriptObject(CVornScript::OBJ_CHART, &m_doc.m_objChart);
    CScriptWzData wz;
    SScriptWzCnd& cnd = wz.m_cnd[0];
    cnd.strCalc = "ZBCalRSI hChart ,14, aData1";
    cnd.strData = "aData1";
    cnd.strBuyMark = ".IsSetDataConst aData1, \"<\", -1, aBuy, aBuy, True, colBuy";
    cnd.strSellMark = ".IsSetDataConst aData1, \">\", 101, aSell, aSell, True, colSell";
    wz.m_nSide = CScriptWzData::SIDE_BOTH;
    wz.m_bLogSummary = wz.m_bLogHistory = true;
    CChartViewData view(m_doc);
    CRecordCanvas canvas;
    m_ui.m_onPump = [&] {
        canvas.m_prims.clear();
        view.RecalcLayout(400, canvas);
        view.OnDraw(canvas, {0, 1600, 400});
    };
    ASSERT_TRUE(Run(wz.MakeScript()));
    EXPECT_TRUE(m_ui.m_boxes.empty()) << LastBox();
    ASSERT_EQ(m_ui.m_outputs.size(), 1u);
    EXPECT_EQ(m_ui.m_outputs[0].rfind("Total: 0\r\nGain: 0回, Loss: 0回, Draw: 0回", 0), 0u) << m_ui.m_outputs[0];
    EXPECT_GT(m_ui.m_nRedraws, 0);
    canvas.m_prims.clear();
    view.RecalcLayout(400, canvas);
    view.OnDraw(canvas, {0, 1600, 400});
    EXPECT_FALSE(canvas.m_prims.empty());
}
