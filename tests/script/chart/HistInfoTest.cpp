// The bars object, the fundamentals rows object with its numbered functions, the indicator
// functions, and the conditions scripts hand to the readers.
#include "ScriptChartFixture.h"

#include <cmath>

namespace {

using zbtest::ScriptChartTest;

// Drives the history, fundamentals and indicator functions through scripts, over a chart of 300
// bars and three fundamentals rows inserted by the constructor. Data goes from the databases or
// the current chart into a history or info object, from a history object into the indicator
// functions, and out into arrays the script reads back. Two tests detach the engine from the fake
// run, so that a script goes on after a report. The last test sends conditions that must be
// refused, then reads the same tables again to see that they are unchanged.
class ScriptDataTest : public ScriptChartTest {
protected:
    ScriptDataTest()
    {
        struct SRow {
            const char* code;
            const char* name;
            const char* market;
            double close;
            long long volume;
            double per;
        };
        // Two rows share a market and the third stands alone, so a market filter yields 2 rows or
        // 1. The close goes into valend and the volume into sell, the columns GetClose and GetVol
        // are expected to read. The first volume exceeds the signed 32-bit range.
        for (const SRow& r : {SRow{"7203", "トヨタ自動車", "東証P", 2500, 3000000000LL, 9.5},
                              SRow{"6758", "ソニーG", "東証P", 13000, 5000000LL, 18.25},
                              SRow{"9999", "テスト", "東証G", 100, 10LL, 0}})
            m_folder.Execute("INSERT INTO code (code, name, field, market, valend, sell, per, unit, sss) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                             {std::string(r.code), std::string(r.name), std::string("輸送用機器"),
                              std::string(r.market), r.close, int64_t(r.volume), r.per, int64_t(100), 1234.0});
    }
};

TEST_F(ScriptDataTest, HistoryObjectTable)
{
    // h holds the chart's bars and e is empty, which separates the index error from the no-data
    // error. The 300 weekday bars make 60 weeks, and 9 of them fall on or after 2026/12/01. A
    // failed read keeps the bars h already had, hence False/300. Calls on a released object go on
    // reporting after the first error, unlike the guarded functions.
    CheckTable("Set h = ZBCreateObjHistData : Set e = ZBCreateObjHistData : h.SetCurrentChart", {
        {"r = h.GetCnt & \"/\" & h.GetClose(299) & \"/\" & h.GetOpen(0) & \"/\" & h.GetHi(1) & \"/\" & h.GetLow(1)",
         "300/1299/1000/1011/991", ""},
        {"d = h.GetDate(299) : r = Year(d) & Month(d) & Day(d) & \"/\" & h.GetSymbol(0) & h.GetSymbol(299)",
         "20261211/72037203", ""},
        {"r = h.GetClose(300)", "0", "COleHistQuote::GetClose\n[index:300]が異常です。(0～299)"},
        {"r = e.GetClose(0)", "0", "COleHistQuote::GetClose\nデータ数が0です"},
        {"h.Release : r = h.GetCnt", "-1", "COleHistQuote::GetCnt\nこのZBObjHistDataは既にReleaseされてます。"},
        {"h.Release : r = h.GetClose(0)", "0", "COleHistQuote::GetClose\nこのZBObjHistDataは既にReleaseされてます。"},
        {"h.Release : h.Release : r = h.GetSymbol(0)", "",
         "COleHistQuote::Release\nこのZBObjHistDataは既にReleaseされてます。 | "
         "COleHistQuote::GetSymbol\nこのZBObjHistDataは既にReleaseされてます。"},
        {"r = e.ReadHistData(\"7203\", \"WEEK\") & \"/\" & e.GetCnt & \"/\" & e.GetSymbol(0)", "True/60/7203", ""},
        {"r = e.ReadHistData(\"7203\", \"month\") & \"/\" & e.GetClose(e.GetCnt - 1)", "True/1299", ""},
        {"r = e.ReadHistData(\"7203\", \"weekly\")", "False",
         "COleHistQuote::ReadHistData\ndaymodeが不正です。(指定された種類:weekly)"},
        {"r = h.ReadHistData(\"1234\", \"day\") & \"/\" & h.GetCnt", "False/300",
         "COleHistQuote::ReadHistData\nZBObjHistData:時系列データの読込に失敗しました。"},
        {"r = e.SetHistData(\"code = \"\"7203\"\" AND date >= #2026/12/01#\") & \"/\" & e.GetCnt", "True/9", ""},
        {"r = h.SetHistData(\"date >= #2026/12/01#\") & \"/\" & h.GetCnt", "False/300",
         "COleHistQuote::SetHistData\nZBObjHistData:時系列データの読込に失敗しました。"},
    });
}

TEST_F(ScriptDataTest, InfoObjectTable)
{
    // No match is a success with count 0, and only the getter then complains. A condition that
    // cannot be read returns False and keeps the 2 rows loaded by the setup. After Release the
    // failure value depends on the getter: 4294967295 for GetSSS, -1 for GetCnt.
    CheckTable("Set f = ZBCreateObjInfoData : ok = f.SetData(\"market = '東証P'\")", {
        {"r = ok & \"/\" & f.GetCnt & \"/\" & f.GetSymbol(0) & \"/\" & f.GetName(1) & \"/\" & f.GetMarket(1)",
         "True/2/7203/ソニーG/東証P", ""},
        {"r = f.GetClose(0) & \"/\" & f.GetVol(0) & \"/\" & f.GetPer(1) & \"/\" & f.GetUnit(0) & \"/\" & f.GetSSS(0) & "
         "\"/\" & f.GetField(0)",
         "2500/3000000000/18.25/100/1234/輸送用機器", ""},
        {"r = f.GetSymbol(2)", "", "COleInfoData2::GetSymbol\n[index:2]が異常です。(0～1)"},
        {"r = f.SetData(\"per > 1000\") & \"/\" & f.GetCnt & \"/\" & f.GetClose(0)", "True/0/0",
         "COleInfoData2::GetClose\nデータ数が0です"},
        {"r = f.SetData(\"market = '東証G'\") & \"/\" & f.GetCnt & \"/\" & f.GetSymbol(0)", "True/1/9999", ""},
        {"f.Release : r = f.GetSSS(0)", "4294967295", "COleInfoData2::GetSSS\nこのZBObjInfoDataは既にReleaseされてます。"},
        {"f.Release : r = f.GetCnt", "-1", "COleInfoData2::GetCnt\nこのZBObjInfoDataは既にReleaseされてます。"},
        {"f.Release : f.Release : r = f.GetCnt", "-1",
         "COleInfoData2::Release\nこのZBObjInfoDataは既にReleaseされてます。 | "
         "COleInfoData2::GetCnt\nこのZBObjInfoDataは既にReleaseされてます。"},
        {"r = f.SetData(\"no_such_column = 1\") & \"/\" & f.GetCnt", "False/2",
         "COleInfoData2::SetData\nZBObjInfoData:データの読込に失敗しました。"},
    });
}

TEST_F(ScriptDataTest, NumberedInfoFunctionsTable)
{
    // Two of the four slots are made here, so number 3 is in range but has no object, while 4 is
    // out of range. In the last row f and g take the remaining two, and the next object is
    // refused. Slot 0 exists but was not filled, so its getter reports no data.
    CheckTable("ZBCreateInfoData 2", {
        {"r = ZBGetInfoData(1, \"market = '東証P'\") & \"/\" & ZBGetSymbolFromInfo(1, 0) & \"/\" & "
         "ZBGetVolFromInfo(1, 0) & \"/\" & ZBGetUnitFromInfo(1, 1) & \"/\" & ZBGetCloseFromInfo(1, 1)",
         "2/7203/3000000000/100/13000", ""},
        {"r = ZBGetInfoData(3, \"market = '東証P'\")", "-1",
         "CMyScriptObject3::ZBGetInfoData\nこのnum(3)のZBGetInfoDataは作成されていません。"},
        {"r = ZBGetInfoData(4, \"market = '東証P'\")", "-1", "CMyScriptObject3::ZBGetInfoData\nnum(4)が不正です。"},
        {"r = ZBGetInfoData(0, \"1 = 1; DELETE FROM code\")", "-1",
         "COleInfoData2::SetData\nZBObjInfoData:データの読込に失敗しました。"},
        {"r = ZBGetCloseFromInfo(0, 0)", "0", "COleInfoData2::GetClose\nデータ数が0です"},
        {"r = ZBGetNameFromInfo(-1, 0)", "", "CMyScriptObject3::ZBGetNameFromInfo\nnum(-1)が不正です。"},
        {"Set f = ZBCreateObjInfoData : Set g = ZBCreateObjInfoData : r = TypeName(ZBCreateObjInfoData)", "Nothing",
         "CMyScriptObject3::ZBCreateObjInfoData\nZBObjInfoDataは既に制限一杯(max:4)作成されています。"},
    });
    // A released numbered object is refused by number.
    CheckTable("ZBCreateObjInfoData.Release", {
        {"r = ZBGetInfoData(0, \"market = '東証P'\")", "-1",
         "CMyScriptObject3::ZBGetInfoData\nこのnum(0)のZBGetInfoDataは既にReleaseされてます。"},
    });
}

TEST_F(ScriptDataTest, IndicatorFunctionsTable)
{
    const char* setup = "Set h = ZBCreateObjHistData : h.SetCurrentChart : Set a = ZBCreateObjArrayData : "
                        "Set b = ZBCreateObjArrayData : Set c = ZBCreateObjArrayData : Set big = ZBCreateObjArrayData : "
                        "big.Init 350, 5";
    // A 25-bar average first exists at index 24: the mean of 1000 to 1024 is 1012. Index 299
    // averages 1275 to 1299, giving 1287. Output arrays are resized to the bar count, so big goes
    // from 350 to 300. Objects are checked before the resize, so a keeps its 5 elements when the
    // second array is Nothing; a bad ZBCalVR mode is refused only after a has 300.
    CheckTable(setup, {
        {"r = ZBCalMA(h, 25, a) & \"/\" & a.GetCnt & \"/\" & a.GetData(23) & \"/\" & a.GetData(24) & \"/\" & a.GetData(299)",
         "True/300/4294967295/1012/1287", ""},
        {"r = ZBCalMA(h, 25, big) & \"/\" & big.GetCnt", "True/300", ""},
        {"r = ZBCalVR(h, 10, a, 3) & \"/\" & a.GetCnt", "False/300",
         "CMyScriptObject3::ZBCalVR\nmodeの値が不正です(3)[0 ～ 2]"},
        {"r = ZBCalVR(h, 10, a, 0) & ZBCalRSI(h, 14, a) & ZBCalRCI(h, 9, a) & ZBCalPsy(h, 12, a) & ZBCalKairi(h, 25, a)",
         "TrueTrueTrueTrueTrue", ""},
        {"a.Init 5, 1 : r = ZBCalSTC(h, 9, 3, 3, a, Nothing, c) & \"/\" & a.GetCnt", "False/5",
         "CMyScriptObject3::ZBCalSTC(ObjArrayS)\npDisp == NULL"},
        {"r = ZBCalSTC(h, 9, 3, 3, a, b, c) & \"/\" & a.GetCnt & b.GetCnt & c.GetCnt", "True/300300300", ""},
        {"r = ZBCalDMI(h, 14, 9, a, b, h)", "False", "CMyScriptObject3::ZBCalDMI(ObjArrayADX)\nZBObjArrayDataではありません。"},
        {"r = ZBCalDMI(h, 14, 9, a, b, c) & \"/\" & c.GetCnt", "True/300", ""},
        {"r = ZBCalMACD(h, 9, 12, 26, a, Nothing, c, 1)", "False", "CMyScriptObject3::ZBCalMACD(ObjArrayO)\npDisp == NULL"},
        {"r = ZBCalMA(Nothing, 5, a)", "False", "CMyScriptObject3::ZBCalMA(ObjHist)\npDisp == NULL"},
        {"r = ZBCalMA(h, 5, h)", "False", "CMyScriptObject3::ZBCalMA(ObjArray)\nZBObjArrayDataではありません。"},
    });
}

// A term the calculator refuses is reported with the series' own text; the arrays of a
// three-line function are left untouched.
TEST_F(ScriptDataTest, CalculatorRefusalsCarryTheSeriesText)
{
    struct SCase {
        const char* code;
        const char* function;
        const char* text;
    };
    // The first text counts from zero: term 301 appears as 300, against 299 for the last of 300
    // bars. The second case passes b for two of the three lines, so its count shows whether either
    // was touched.
    for (const SCase& c : {SCase{"r = ZBCalMA(h, 301, a)", "ZBCalMA", "term(300) > sMax(299)"},
                           SCase{"r = ZBCalSTC(h, 9, 0, 3, a, b, b)", "ZBCalSTC", "sum_term == 0"}}) {
        NewRun();
        // With no engine to interrupt, the statement after the failing call still runs and n
        // receives the count of b.
        m_run.m_pEngine = nullptr;
        ASSERT_TRUE(Run("Set h = ZBCreateObjHistData : h.SetCurrentChart : Set a = ZBCreateObjArrayData : "
                        "Set b = ZBCreateObjArrayData\n" + std::string(c.code) + "\nn = b.GetCnt"));
        EXPECT_EQ(Global("r"), "False");
        EXPECT_EQ(Global("n"), "0");
        // Must stop the test on a mismatch, because m_reports[0] is read next.
        ASSERT_EQ(m_run.m_reports.size(), 1u) << c.code;
        const std::string& report = m_run.m_reports[0];
        // Searching backwards from position 0 can match only at the start, so the report has to
        // open with this function's name.
        EXPECT_EQ(report.rfind(std::string("CMyScriptObject3::") + c.function + "\n", 0), 0u) << report;
        EXPECT_NE(report.find(c.text), std::string::npos) << report;
    }
}

TEST_F(ScriptDataTest, MacdModesFollowTheTwoAverages)
{
    NewRun();
    m_run.m_pEngine = nullptr;
    // Rebuilds both modes from CalEMA over the same closes. Mode 1 is the 12-bar average minus the
    // 26-bar one; mode 0 is that difference as a percentage of the 26-bar average. The signal is
    // the plain mean of 9 MACD values, k from 291 to 299, and the oscillator is MACD minus signal.
    // Each d variable holds the distance from the expected value.
    ASSERT_TRUE(Run("Set h = ZBCreateObjHistData : h.SetCurrentChart\n"
                    "Set m1 = ZBCreateObjArrayData : Set o1 = ZBCreateObjArrayData : Set s1 = ZBCreateObjArrayData\n"
                    "Set m0 = ZBCreateObjArrayData : Set o0 = ZBCreateObjArrayData : Set s0 = ZBCreateObjArrayData\n"
                    "ok = ZBCalMACD(h, 9, 12, 26, m1, o1, s1, 1) And ZBCalMACD(h, 9, 12, 26, m0, o0, s0, 0)\n"
                    "Set src = ZBCreateObjArrayData : src.SetHistData h, \"close\"\n"
                    "Set e12 = ZBCreateObjArrayData : e12.CalEMA src, 12\n"
                    "Set e26 = ZBCreateObjArrayData : e26.CalEMA src, 26\n"
                    "i = 299\n"
                    "diff = e12.GetData(i) - e26.GetData(i)\n"
                    "d1 = m1.GetData(i) - diff\n"
                    "d0 = m0.GetData(i) - diff / e26.GetData(i) * 100\n"
                    "sig = 0 : For k = i - 8 To i : sig = sig + m1.GetData(k) : Next : sig = sig / 9\n"
                    "ds = s1.GetData(i) - sig\n"
                    "dosc = o1.GetData(i) - (m1.GetData(i) - s1.GetData(i))\n"));
    EXPECT_EQ(Global("ok"), "True");
    // Sums made along two routes may differ in the last bits, so the distances are held under 1e-9
    // and not compared with 0.
    for (const char* name : {"d1", "d0", "ds", "dosc"})
        EXPECT_LT(std::fabs(std::stod(Global(name))), 1e-9) << name << " " << Global(name);
    // A report would not stop this script, so the absence of reports needs its own check.
    EXPECT_EQ(m_run.Reports(), "");
}

// Conditions of scripts reach the databases only through the translator, on read-only
// connections to one table, with the row cap: what tries more is refused and changes nothing.
TEST_F(ScriptDataTest, ConditionsOfScriptsAreTranslatedAndConfined)
{
    // Stops inside the argument list; each row supplies the condition and the closing bracket.
    const std::string read = "ZBCreateHistData 1 : r = ZBGetHistData(0, ";
    // Five weekday bars fall on or after 2026/12/07. Closes above 1290 run from 1291 to 1299, so
    // count 9 joined with the first close 1299 reads 91299, which also shows that the descending
    // order is kept. ReadHistData takes a code, not a condition, so quotes or a path in it make
    // the read fail. The table after this one would reveal a dropped data table or a renamed row:
    // it expects 300 bars and no row named x.
    CheckTable("", {
        {(read + "\"code = \"\"7203\"\" AND date >= #2026/12/07#\")").c_str(), "5", ""},
        {(read + "\"code = \"\"7203\"\" AND valend > 1290 ORDER BY date DESC\") & ZBGetCloseFromHist(0, 0)").c_str(),
         "91299", ""},
        {(read + "\"code = \"\"7203\"\"; DROP TABLE data\")").c_str(), "-1",
         "CMyScriptObject3::ZBGetHistData\n時系列データの読込に失敗しました。"},
        {(read + "\"code = \"\"7203\"\" UNION SELECT * FROM data\")").c_str(), "-1",
         "CMyScriptObject3::ZBGetHistData\n時系列データの読込に失敗しました。"},
        {(read + "\"code = \"\"7203\"\" AND (SELECT count(*) FROM sqlite_master) > 0\")").c_str(), "-1",
         "CMyScriptObject3::ZBGetHistData\n時系列データの読込に失敗しました。"},
        {(read + "\"code = \"\"7203\"\" OR code = \"\"6758\"\"\")").c_str(), "-1",
         "CMyScriptObject3::ZBGetHistData\n時系列データの読込に失敗しました。"},
        {(read + "\"code = \"\"7203\"\" AND load_extension('x') = 1\")").c_str(), "-1",
         "CMyScriptObject3::ZBGetHistData\n時系列データの読込に失敗しました。"},
        {"Set f = ZBCreateObjInfoData : r = f.SetData(\"name = 'x' UNION SELECT * FROM drawdata\")", "False",
         "COleInfoData2::SetData\nZBObjInfoData:データの読込に失敗しました。"},
        {"Set f = ZBCreateObjInfoData : r = f.SetData(\"code IN (SELECT code FROM hist)\")", "False",
         "COleInfoData2::SetData\nZBObjInfoData:データの読込に失敗しました。"},
        {"Set f = ZBCreateObjInfoData : r = f.SetData(\"1 = 1) ; UPDATE code SET name = 'x' --\")", "False",
         "COleInfoData2::SetData\nZBObjInfoData:データの読込に失敗しました。"},
        {"Set h = ZBCreateObjHistData : r = h.ReadHistData(\"7203' OR '1'='1\", \"day\")", "False",
         "COleHistQuote::ReadHistData\nZBObjHistData:時系列データの読込に失敗しました。"},
        {"Set h = ZBCreateObjHistData : r = h.ReadHistData(\"../../etc/passwd\", \"day\")", "False",
         "COleHistQuote::ReadHistData\nZBObjHistData:時系列データの読込に失敗しました。"},
    });
    // Nothing was changed by the attempts.
    CheckTable("", {
        {(read + "\"code = \"\"7203\"\"\")").c_str(), "300", ""},
        {"Set f = ZBCreateObjInfoData : r = f.SetData(\"name = 'x'\") & f.GetCnt", "True0", ""},
    });
}

} // namespace
