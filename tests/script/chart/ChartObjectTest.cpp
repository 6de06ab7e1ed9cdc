// The chart script object: its bars, history slots, axes, pixel positions, chart list, status
// bar and message boxes; the guard after the first error.
#include "ScriptChartFixture.h"

namespace {

using zbtest::ScriptChartTest;

// Runs short scripts against a chart and compares the script's r and the reports collected by the
// fake run with the expected ones. A table row holds script, r and reports, and does not inherit
// the slots made by the row before. The other tests call NewRun, run a script, then read its
// globals, the recorded window calls or the document. The doubled quotes here become single ones
// inside a script string, giving code = "7203".
constexpr const char* kCode7203 = "\"code = \"\"7203\"\"\"";

TEST_F(ScriptChartTest, ChartFunctionsTable)
{
    // Fixes the inputs of the pixel rows. The 27 expected for index 3 equals 10 + 3 * 5 + 2, so
    // changing the layout or the candle width means changing that row.
    m_doc.SetScriptLayout(10, 500);
    m_doc.m_param.m_nCandleWidth = 5;
    const std::string hist = std::string("ZBCreateHistData 3 : r = ZBGetHistData(1, ") + kCode7203 + ")";
    // Bar i closes at 1000 + i, so index 299 gives 1299. A history slot fails in three ways:
    // number outside 0 to 7, not created, or created but not loaded. The constant rows join values
    // as text: -1, 4, 0, 3, 5, 3, 2 read as -1403532, and 13, 9, 5, 3, 8, 1, 2 as 13953812.
    CheckTable("", {
        {"r = ZBGetClose(0) & \"/\" & ZBGetClose(299)", "1000/1299", ""},
        {"r = ZBGetClose(300)", "0", "CMyScriptObject3::ZBGetClose\n[index:300]が異常です。(0～299)"},
        {"r = ZBGetOpen(-1)", "0", "CMyScriptObject3::ZBGetOpen\n[index:-1]が異常です。(0～299)"},
        {"r = ZBGetHi(5) & \"/\" & ZBGetLow(5) & \"/\" & ZBGetVol(1)", "1015/995/2000", ""},
        {"d = ZBGetDate(299) : r = Year(d) & \"/\" & Month(d) & \"/\" & Day(d)", "2026/12/11", ""},
        {"r = ZBMaxCnt & \"/\" & ZBGetCurrentSymbol", "300/7203", ""},
        {"r = ZBGetHistData(8, \"x\")", "-1", "CMyScriptObject3::ZBGetHistData\n[num:8]が異常です。(0～7)"},
        {"r = ZBGetHistData(-1, \"x\")", "-1", "CMyScriptObject3::ZBGetHistData\n[num:-1]が異常です。(0～7)"},
        {"r = ZBGetCloseFromHist(2, 0)", "0", "CMyScriptObject3::ZBGetCloseFromHist\nZBCreateHistDataが作成されてません。"},
        {"ZBCreateHistData 3 : r = ZBGetCloseFromHist(2, 0)", "0", "CMyScriptObject3::ZBGetCloseFromHist\nDataが空です。"},
        {"ZBCreateHistData 3 : r = ZBGetHistData(5, \"x\")", "-1",
         "CMyScriptObject3::ZBGetHistData\nZBCreateHistDataが作成されてません。"},
        {(hist + " & \"/\" & ZBGetCloseFromHist(1, 299) & \"/\" & ZBGetVolFromHist(1, 0)").c_str(), "300/1299/1000", ""},
        {(hist + " : r = ZBGetOpenFromHist(1, 300)").c_str(), "0",
         "CMyScriptObject3::ZBGetOpenFromHist\n[index:300]が異常です。(0～299)"},
        {(hist + " : r = ZBGetHiFromHist(8, 0)").c_str(), "0",
         "CMyScriptObject3::ZBGetHiFromHist\n[num:8]が異常です。(0～7)"},
        {"ZBCreateHistData 3 : r = ZBGetHistData(0, \"date > #2026/01/01#\")", "-1",
         "CMyScriptObject3::ZBGetHistData\n時系列データの読込に失敗しました。"},
        {"r = ZBCreateHistData(9)", "False", "CMyScriptObject3::ZBCreateHistData\nnum:9 は制限(max:8)を超えています。"},
        {"r = ZBCreateHistData(0)", "True", ""},
        {"ZBCreateHistData 2 : r = ZBCreateHistData(1)", "False",
         "CMyScriptObject3::ZBCreateHistData\n既にZBHistDataは作成されてます。"},
        {"r = ZBSetYRange(4, 1, 0, 1)", "False", "CMyScriptObject3::ZBSetYRange\n[area_no:4]が異常です。"},
        {"r = ZBSetYRange(3, 0, 0, 0)", "True", ""},
        {"r = ZBXPixelMin & \"/\" & ZBXPixelMax & \"/\" & ZBRosokuWidth", "10/500/5", ""},
        {"r = ZBGetXPixelFromIndex(3)", "27", ""},
        {"r = ZBGetXPixelFromIndex(300)", "0", "CMyScriptObject3::ZBGetXPixelFromIndex\nindexが不正です(300)[0 ～ 299]"},
        {"r = ZBMaxSymbol & \"/\" & ZBGetSymbolFromList(1)", "3/6758", ""},
        {"r = ZBGetSymbolFromList(3)", "", "CMyScriptObject3::ZBGetSymbolFromList\nindexが不正です(3)[0 ～ 2]"},
        {"r = ZBSetStatusBar(1, \"abc\")", "True", ""},
        {"r = ZBSetStatusBar(2, \"abc\")", "False", "CMyScriptObject3::ZBSetStatusBar\nnoが不正です(2)[0 ～ 1]"},
        {"r = ZBMsgBox(\"q\") & \"/\" & ZBMsgBox2(\"text\")", "1/0", ""},
        {"r = ZBDraw", "True", ""},
        {"r = test", "0", "CMyScriptObject3::test\nerr test"},
        {"r = ZBAreaNone & ZBAreaStock & ZBAreaOpt1 & ZBAreaOpt4 & ZBAreaVol & ZBChartBar2 & ZBStyleDot", "-1403532", ""},
        {"r = ZBModeCopypen & ZBModeMaskpen & ZBModeMaskpenNot & ZBModeMaskNotpen & ZBModeNotMaskpen & ZBMsgOk & "
         "ZBMsgCancel",
         "13953812", ""},
    });
}

TEST_F(ScriptChartTest, WindowCallsGoThroughTheMarshaller)
{
    NewRun();
    ASSERT_TRUE(Run("ZBSetStatusBar 1, \"abc\"\nm = ZBMsgBox(\"question\")\nZBMsgBox2 \"out\"\nZBDraw"));
    // Comparing the whole vector pins the order of the calls as well as their text.
    EXPECT_EQ(m_run.m_ui.m_calls, (std::vector<std::string>{"status 1 abc", "modal question", "output out", "redraw"}));
    EXPECT_TRUE(m_doc.m_bScriptDrawn);

    // Without a run in progress the output dialog is not shown.
    NewRun();
    m_run.m_bActive = false;
    // With 2 as the dialog's answer, the 0 expected in m cannot have come from the dialog.
    m_run.m_ui.m_nModalAnswer = 2;
    ASSERT_TRUE(Run("m = ZBMsgBox(\"question\")"));
    EXPECT_EQ(Global("m"), "0");
    EXPECT_TRUE(m_run.m_ui.m_calls.empty());
}

TEST_F(ScriptChartTest, SetYRangeStoresTheValuesAsGiven)
{
    NewRun();
    // The arguments are area, maximum, minimum and width. All zeros leave maximum equal to
    // minimum, yet they must be stored and still mark the area as set by the script.
    ASSERT_TRUE(Run("ZBSetYRange 0, 100, 0, 20\nZBSetYRange 1, 0, 0, 0"));
    EXPECT_TRUE(m_doc.m_bAreaByScript[0] && m_doc.m_bAreaByScript[1]);
    EXPECT_EQ(m_doc.m_dScriptMax[0], 100);
    EXPECT_EQ(m_doc.m_dScriptWidth[0], 20);
    EXPECT_EQ(m_doc.m_dScriptMax[1], 0);
    EXPECT_EQ(m_doc.m_dScriptMin[1], 0);
}

TEST_F(ScriptChartTest, AfterTheFirstErrorGuardedFunctionsAreSilent)
{
    NewRun();
    // The report stops the script at the next statement.
    EXPECT_FALSE(Run("Dim a, b, c, d\na = ZBGetClose(300)\nb = 1"));
    EXPECT_EQ(m_engine.GetError().strDescription, "CMyScriptObject3::ZBGetClose\n[index:300]が異常です。(0～299)");
    EXPECT_EQ(Global("b"), "Empty");

    // Under On Error Resume Next the script goes on (the interrupt lands on the next statement,
    // which is skipped): guarded functions give their failure values without a report; the
    // numbered pen functions still act.
    NewRun();
    ASSERT_TRUE(Run("Dim a, b, c, d\nOn Error Resume Next\n"
                    "a = ZBGetClose(300)\n"
                    "skipped = 1\n"
                    "b = ZBGetClose(1) & \"/\" & ZBGetHistData(0, \"x\") & \"/\" & ZBMaxCnt & \"/\" & "
                    "ZBCreateObjStdPen(1) & \"/\" & TypeName(ZBCreateObjArrayData)\n"
                    "c = ZBSetStdPenData(40, 0, 1, 1, True, 0)\n"
                    "skipped = 2\n"
                    "d = \"end\""));
    // These are the guard's values, not the usual failures: ZBGetHistData gives 0 here but -1 when
    // it refuses a call itself, and ZBMaxCnt gives 0 although bars are loaded.
    EXPECT_EQ(Global("b"), "0/0/0/False/Nothing");
    EXPECT_EQ(Global("c"), "False");
    EXPECT_EQ(Global("d"), "end");
    // The guarded calls add no report. Pen number 40 adds the second one, and its interrupt costs
    // the statement skipped = 2, so d is still set.
    EXPECT_EQ(m_run.Reports(), "CMyScriptObject3::ZBGetClose\n[index:300]が異常です。(0～299) | "
                               "CMyScriptObject3::ZBSetStdPenData\npen_no(40)が不正です。");
}

TEST_F(ScriptChartTest, VolumesAbove2To31AreWhole)
{
    // 3000000000 is above 2147483647, the signed 32-bit maximum, and adding i makes the last digit
    // count, so narrowing to 32 signed bits or to single precision would show.
    m_folder.AddBars("1301", 3, [](int i) {
        return zbtest::SFixtureBar{100, 110, 90, 100, 3000000000LL + i};
    });
    // Replaces the chart, so ZBGetVol and SetCurrentChart read these three bars; the other row
    // loads them through a numbered slot.
    ASSERT_TRUE(m_doc.LoadChart("1301", CChartDocData::READ_BOARD));
    CheckTable("", {
        {"r = ZBGetVol(2)", "3000000002", ""},
        {"ZBCreateHistData 1 : n = ZBGetHistData(0, \"code = \"\"1301\"\"\") : r = ZBGetVolFromHist(0, 1)", "3000000001", ""},
        {"Set h = ZBCreateObjHistData : h.SetCurrentChart : r = h.GetVol(0)", "3000000000", ""},
        {"Set h = ZBCreateObjHistData : h.SetCurrentChart : Set a = ZBCreateObjArrayData : a.SetHistData h, \"Vol\" : "
         "r = a.GetData(2)",
         "3000000002", ""},
    });
}

} // namespace
