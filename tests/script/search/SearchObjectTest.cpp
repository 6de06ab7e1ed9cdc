// The search object's price, family and indicator functions and its error state, over the
// 30 bars of 1301 (SearchFixture.h) and a few stocks made for one failure each.
#include "tests/script/search/SearchFixture.h"

#include "platform/Text.h"
#include "platform/UserServices.h"
#include "series/HistBarStream.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace zbtest {
namespace {

TEST_F(SearchObjectTest, PricesCountBarsBackAndStopAtTheOldest)
{
    CheckTable("1301", {
        {"ZBClose(0)", 129, false, "OK"},
        {"ZBClose(3)", 126, false, "OK"},
        {"ZBClose(40)", 100, false, "OK"},   // fewer bars than asked: the oldest
        {"ZBOpen(0)", 132, false, "OK"},
        {"ZBHi(0)", 134, false, "OK"},
        {"ZBLow(0)", 125, false, "OK"},
        {"ZBVol(1)", 29000, false, "OK"},
        {"ZBHigeH(0)", 2, false, "OK"},       // open above close: high - open
        {"ZBHigeL(0)", 4, false, "OK"},
        {"ZBHigeM(0)", 3, false, "OK"},
        {"ZBHigeH(1)", 2, false, "OK"},       // close above open: high - close
        {"ZBHigeL(1)", 4, false, "OK"},
        {"ZBHigeM(1)", 3, false, "OK"},
        // A negative index keeps the text only: the flag stays clear.
        {"ZBClose(-1)", 0, false, "ZBClose: indexが負(-1)"},
    });
}

TEST_F(SearchObjectTest, FamiliesTakeTheBarsEndingAtTheIndex)
{
    CheckTable("1301", {
        {"ZBMAClose(0, 5)", 127, false, "OK"},
        {"ZBMAClose(10, 25)", 112, false, "OK"},   // only 30 bars: the oldest 25
        {"ZBMAVol(0, 2)", 29500, false, "OK"},
        {"ZBMAXClose(0, 5)", 129, false, "OK"},
        {"ZBMINClose(3, 5)", 122, false, "OK"},
        {"ZBMAXHi(0, 2)", 134, false, "OK"},
        {"ZBMINLow(0, 2)", 121, false, "OK"},
        {"ZBMAXCloseEx(0, 5, 127)", 126, false, "OK"},
        {"ZBMINCloseEx(0, 5, 127)", 128, false, "OK"},
        {"ZBSTDClose(0, 5)", std::sqrt(2.0), false, "OK"},
        {"ZBMAClose(0, 31)", 0, true, "ZBMAClose error"},
        {"ZBMAClose(0, 0)", 0, true, "ZBMAClose error"},
        {"ZBSTDHi(0, -3)", 0, true, "ZBSTDHi error"},
        {"ZBMAXCloseEx(0, 5, 100)", 0, true, "ZBMAXCloseEx data不足か0除算"},
        {"ZBMAClose(-2, 5)", 0, false, "CalMA: indexが負(-2)"},   // the reader names the helper
        {"ZBMINOpenEx(-1, 5, 0)", 0, false, "CalMaxMinEx: indexが負(-1)"},
    });
}

TEST_F(SearchObjectTest, IndicatorsAndTheirFailures)
{
    m_folder.AddBars("1111", 30, [](int) { return SFixtureBar{500, 500, 500, 500, 100}; });
    m_folder.AddBars("2222", 2, [](int i) { return SFixtureBar{10, 10, 10, i == 0 ? 0.0 : 10.0, 100}; });
    m_folder.AddBars("3333", 10, Bar1301);
    CheckTable("1301", {
        {"ZBTouraku(0)", 100.0 / 128, false, "OK"},
        {"ZBRSI(0, 14)", 100, false, "OK"},
        {"ZBPsy(0, 12)", 100, false, "OK"},
        {"ZBRCI(0, 9)", 100, false, "OK"},
        {"ZBMACD(30, 12, 26, 9, 0, 1)", 0, true, "ZBMACD error"},   // i = the bars held
        {"ZBMACD(-1, 12, 26, 9, 0, 1)", 0, true, "ZBMACD error"},
        {"ZBMACD(0, 12, 26, 9, 1, 1)", 0, true, "ZBMACD data不足か0除算"},   // no signal yet
        {"ZBSTC(0, 0, 3, 3, 2)", 0, true, "ZBSTC error"},
        {"ZBDMI(0, 14, 0, 0)", 0, true, "ZBDMI error"},
        {"ZBVR(0, 10, 1)", 0, true, "ZBVR data不足か0除算"},   // no falling bar to divide by
    });
    CheckTable("1111", {{"ZBBB(0, 20)", 0, true, "ZBBB data不足か0除算"}});
    CheckTable("2222", {{"ZBTouraku(0)", 0, true, "ZBTouraku data不足か0除算"}});
    CheckTable("3333", {{"ZBMACD(0, 12, 26, 9, 0, 1)", 0, true, "ZBMACD error"}});
}

// The lines the indicators read: the value of each equals the calculator's over the same bars.
TEST_F(SearchObjectTest, IndicatorsReadTheirCalculatorsLines)
{
    CHistBarStream stream;
    CHistQuotes2 all, ref;
    stream.Read(all, "1301", 0, CDateTime(0.0), CDateTime(0.0), false, 0);
    // The newest `count` bars ending `back` bars before the newest.
    auto bars = [&](int back, int count) {
        ref.m_dqQuote.clear();
        for (int k = 30 - back - count; k < 30 - back; ++k)
            ref.m_dqQuote.push_back(all.m_dqQuote[size_t(k)]);
    };
    struct SRef {
        const char* expr;
        double expected;
    };
    std::vector<SRef> refs;
    bars(0, 30);
    ASSERT_TRUE(ref.CalMACD(27, 27, 5, 10, 4, 0));
    refs.push_back({"ZBMACD(2, 5, 10, 4, 0, 0)", ref.m_work[2][27]});
    refs.push_back({"ZBMACD(2, 5, 10, 4, 1, 0)", ref.m_work[3][27]});
    refs.push_back({"ZBMACD(2, 5, 10, 4, 2, 0)", ref.m_work[4][27]});
    bars(1, 8 + 5);
    ASSERT_TRUE(ref.CalDMI(12, 12, 8, 5));
    refs.push_back({"ZBDMI(1, 8, 5, 0)", ref.m_work[6][12]});
    refs.push_back({"ZBDMI(1, 8, 5, 1)", ref.m_work[7][12]});
    refs.push_back({"ZBDMI(1, 8, 5, 7)", ref.m_work[9][12]});
    bars(0, 9 + 3 + 3 - 2);
    ASSERT_TRUE(ref.CalStochas(12, 12, 9, 3, 3));
    refs.push_back({"ZBSTC(0, 9, 3, 3, 2)", ref.m_work[4][12]});
    refs.push_back({"ZBSTC(0, 9, 3, 3, 1)", ref.m_work[5][12]});
    refs.push_back({"ZBSTC(0, 9, 3, 3, 0)", ref.m_work[6][12]});
    bars(0, 20);
    ASSERT_TRUE(ref.CalBB(19, 19, 20));
    refs.push_back({"ZBBB(0, 20)", ref.m_work[7][19]});
    std::deque<double> out;
    bars(2, 11);
    for (int type : {0, 2}) {
        out.clear();
        ASSERT_TRUE(type == 0 ? ref.CalVR0(out, 10, 10, 10, 0) : ref.CalVR2(out, 10, 10, 10, 0));
        refs.push_back({type == 0 ? "ZBVR(2, 10, 5)" : "ZBVR(2, 10, 2)", out[10]});
    }
    for (const SRef& r : refs) {
        ASSERT_TRUE(Init("1301"));
        EXPECT_DOUBLE_EQ(Eval(r.expr), r.expected) << r.expr;
        EXPECT_EQ(Obj().m_strError, "OK") << r.expr;
    }
}

TEST_F(SearchObjectTest, VolumeAboveTwoToThe31IsWhole)
{
    m_folder.AddBars("9984", 3, [](int) { return SFixtureBar{10, 10, 10, 10, 3000000000LL}; });
    CheckTable("9984", {{"ZBVol(0)", 3000000000.0, false, "OK"}, {"ZBMAVol(0, 3)", 3000000000.0, false, "OK"}});
}

TEST_F(SearchObjectTest, BetaValIsTheSlopeOfTheReturns)
{
    // 1400 moves twice as much as 1321 every bar: a beta of 2.
    std::vector<double> index(30), stock(30);
    index[0] = 200;
    stock[0] = 1000;
    for (int j = 1; j < 30; ++j) {
        const double r = 0.01 * ((j % 3) - 1) + 0.001 * j;
        index[size_t(j)] = index[size_t(j) - 1] * (1 + r);
        stock[size_t(j)] = stock[size_t(j) - 1] * (1 + 2 * r);
    }
    auto from = [](const std::vector<double>& closes) {
        return [closes](int i) {
            const double c = closes[size_t(i)];
            return SFixtureBar{c, c, c, c, 100};
        };
    };
    m_folder.AddBars("1321", 30, from(index));
    m_folder.AddBars("1400", 30, from(stock));
    m_folder.AddBars("1322", 15, from(index));
    m_folder.AddBars("1111", 30, [](int) { return SFixtureBar{500, 500, 500, 500, 100}; });
    m_folder.AddBars("1500", 10, from(stock));
    std::vector<double> zero = index;
    zero[25] = 0;
    m_folder.AddBars("1323", 30, from(zero));
    ASSERT_TRUE(Init("1400"));
    EXPECT_NEAR(Eval("ZBBetaVal(0, 20, \"1321\")"), 2.0, 1e-9);
    EXPECT_EQ(Obj().m_strError, "OK");
    CheckTable("1400", {
        {"ZBBetaVal(3, 20, \"1321\")", 2.0, false, "OK"},
        {"ZBBetaVal(0, 20, \"1322\")", 0, true, "ZBBetaVal データ不足(1322)"},
        {"ZBBetaVal(0, 20, \"1111\")", 0, true, "ZBBetaVal data不足か0除算"},   // no variance
        {"ZBBetaVal(0, 20, \"1323\")", 0, true, "ZBBetaVal data不足か0除算"},   // a zero close
        {"ZBBetaVal(0, 0, \"1321\")", 0, true, "ZBBetaVal data不足か0除算"},
        // A code that names no stock is refused before any file is picked.
        {"ZBBetaVal(0, 5, \"1321' OR '1'='1\")", 0, false, "データ無し:ZBBetaVal, code:1321' OR '1'='1"},
        {"ZBBetaVal(0, 5, \"../../x\")", 0, false, "データ無し:ZBBetaVal, code:../../x"},
    });
    CheckTable("1500", {{"ZBBetaVal(0, 20, \"1321\")", 0, true, "ZBBetaVal データ不足2(1321)"}});
}

TEST_F(SearchObjectTest, ErrorStateAcrossFunctionsExpressionsAndStocks)
{
    // Before any stock: every bar function fails at once.
    EXPECT_EQ(Eval("ZBClose(0)"), 0);
    EXPECT_TRUE(Obj().m_bError);
    EXPECT_EQ(Obj().m_strError, "未初期化");

    // A function error holds the stock's later functions without reading...
    ASSERT_TRUE(Init("1301"));
    EXPECT_EQ(Obj().m_strError, "");
    EXPECT_FALSE(Obj().m_bError);
    EXPECT_EQ(Eval("ZBMAClose(0, 31)"), 0);
    EXPECT_EQ(Eval("ZBClose(0)"), 0);
    EXPECT_EQ(Obj().m_strError, "ZBMAClose error");
    // ...until the next expression begins, or the next stock.
    Obj().BeginExpression();
    EXPECT_EQ(Eval("ZBClose(0)"), 129);
    EXPECT_EQ(Eval("ZBMAClose(0, 31)"), 0);
    ASSERT_TRUE(Init("1301"));
    EXPECT_EQ(Eval("ZBClose(1)"), 128);

    // A negative index leaves the flag clear: the next function runs and overwrites the text.
    EXPECT_EQ(Eval("ZBClose(-1) + ZBClose(0)"), 129);
    EXPECT_EQ(Obj().m_strError, "OK");

    // CAL values stay across stocks; GetErrInfo records the script's error.
    EXPECT_TRUE(m_host.m_script.RunScript0("CAL2 7\n"));
    ASSERT_TRUE(Init("1301"));
    EXPECT_EQ(Obj().m_dCal[1], 7);
    EXPECT_TRUE(m_host.m_script.RunScript0("On Error Resume Next\nCAL1 1/0\nGetErrInfo Err.Number, Err.Description, Err.Source\n"));
    EXPECT_EQ(Obj().m_lErrNumber, 11);
    EXPECT_FALSE(Obj().m_strErrDescription.empty());
    EXPECT_TRUE(m_host.m_script.RunScript0("GetErrInfo 0, \"\", Null\n"));
    EXPECT_EQ(Obj().m_lErrNumber, 0);
    EXPECT_EQ(Obj().m_strErrDescription, "");
    EXPECT_EQ(Obj().m_strErrSource, "");
    // A new expression forgets the recorded error.
    EXPECT_TRUE(m_host.m_script.RunScript0("GetErrInfo 5, \"x\", \"y\"\n"));
    Obj().BeginExpression();
    EXPECT_EQ(Obj().m_lErrNumber, 0);
    EXPECT_EQ(Obj().m_strErrDescription, "");
}

// A screening script written on Windows: blank checks on numbers, If Err <> 0, a sort by
// swapping array elements, a Dictionary of codes and FormatNumber of a RegExp match.
TEST_F(SearchObjectTest, WindowsStyleScreeningScript)
{
    const std::string script =
        "Option Explicit\n"
        "Dim closes(4), i, j, codes, re, ms, first\n"
        "Sub Swap(a, b)\n"
        "  Dim t : t = a : a = b : b = t\n"
        "End Sub\n"
        "On Error Resume Next\n"
        "For i = 0 To 4 : closes(i) = ZBClose(i * 2) : Next\n"
        "If Err <> 0 Then CAL4 Err\n"
        "For i = 0 To 3\n"
        "  For j = 0 To 3 - i\n"
        "    If closes(j) > closes(j + 1) Then Swap closes(j), closes(j + 1)\n"
        "  Next\n"
        "Next\n"
        "If first = \"\" Then first = closes(0)\n"
        "If closes(4) = \"\" Then CAL4 -1\n"
        "Set codes = CreateObject(\"Scripting.Dictionary\")\n"
        "codes.Add \"1301\", \"極洋\"\n"
        "Set re = New RegExp : re.Pattern = \"\\d{4}\"\n"
        "Set ms = re.Execute(\"銘柄 1301 東証\")\n"
        "If codes.Exists(ms(0).Value) Then CAL1 first + CDbl(ms(0)) / 10000\n"
        "CAL2 Len(FormatNumber(ms(0), 0))\n"
        "CAL3 closes(4) - closes(0)\n"
        "If Err <> 0 Then CAL4 Err\n";
    ASSERT_TRUE(Init("1301"));
    Obj().m_dCal[3] = 0;
    ASSERT_TRUE(m_host.m_script.RunScript0(script)) << m_host.m_script.m_strErrDesc;
    EXPECT_FALSE(m_host.m_script.m_bScriptError);
    EXPECT_NEAR(Obj().m_dCal[0], 121.1301, 1e-9);   // the smallest of 129, 127, .., 121
    EXPECT_EQ(Obj().m_dCal[1], 5);                    // "1,301"
    EXPECT_EQ(Obj().m_dCal[2], 8);
    EXPECT_EQ(Obj().m_dCal[3], 0);                    // no error, no blank
}

TEST_F(SearchObjectTest, ReaderFailures)
{
    // No bars of the stock: the text only, and InitDBOpen fails.
    EXPECT_FALSE(Init("4444"));
    EXPECT_FALSE(Obj().m_bError);
    EXPECT_EQ(Obj().m_strError, "データ無し:InitDBOpen, code:4444");
    EXPECT_EQ(Eval("ZBClose(0)"), 0);
    EXPECT_FALSE(Obj().m_bError);
    EXPECT_EQ(Obj().m_strError, "データ無し:ZBClose, code:4444");

    // A base date before every bar reads nothing either.
    EXPECT_FALSE(Init("1301", 0, CDateTime(2000, 1, 4)));
    // A base date a week back: the bars up to it.
    ASSERT_TRUE(Init("1301", 0, CDateTime(2026, 12, 4)));
    EXPECT_EQ(Eval("ZBClose(0)"), 124);

    // A history file that cannot be opened stops the script at its next statement (CAL2 never
    // runs); On Error sees it.
    m_folder.AddBars("8888", 3, Bar1301);
    ASSERT_TRUE(Init("8888"));
    ASSERT_TRUE(std::filesystem::remove(m_folder.m_hist->GetHistDBPath("8888")));
    Obj().EndSearch();
    const std::string trapped = "On Error Resume Next\nCAL1 %s(0)\nCAL2 5\nGetErrInfo Err.Number, Err.Description, Err.Source\n";
    Obj().m_dCal[1] = 0;
    EXPECT_TRUE(m_host.m_script.RunScript0(zb::Sprintf(trapped.c_str(), "ZBClose")));
    EXPECT_TRUE(Obj().m_bError);
    EXPECT_EQ(Obj().m_strError, "DB Open Err:ZBClose, code:8888");
    EXPECT_EQ(Obj().m_strErrDescription, "DB Open Err:ZBClose, code:8888");
    EXPECT_EQ(Obj().m_dCal[1], 0);
    // The next block of the same engine is stopped again.
    Obj().BeginExpression();
    EXPECT_TRUE(m_host.m_script.RunScript0(zb::Sprintf(trapped.c_str(), "ZBOpen")));
    EXPECT_EQ(Obj().m_strErrDescription, "DB Open Err:ZBOpen, code:8888");
    EXPECT_EQ(Obj().m_dCal[1], 0);
    // Outside a script the failure is only recorded: later blocks still run.
    EXPECT_FALSE(Init("8888"));
    EXPECT_TRUE(Obj().m_bError);
    EXPECT_EQ(Obj().m_strError, "DB Open Err:InitDBOpen, code:8888");
    EXPECT_EQ(Eval("1 + 1"), 2);
}

// A debug run: the failing function shows its text and the debugger stops at the next statement.
TEST_F(SearchObjectTest, DebugRunBreaksAfterAFailingFunction)
{
    struct SView : IScriptDebugView {
        void OnScriptBreak(const SScriptBreak& where) override
        {
            std::lock_guard lock(mutex);
            lines.push_back(where.nLine);
            cv.notify_all();
        }
        void OnScriptLeft() override {}
        bool Wait(size_t n)
        {
            std::unique_lock lock(mutex);
            return cv.wait_for(lock, std::chrono::minutes(3), [&] { return lines.size() >= n; });
        }
        std::mutex mutex;
        std::condition_variable cv;
        std::vector<int> lines;
    } view;
    struct SBoxes : IScriptMarshaller {
        void RedrawViews() override {}
        int ShowOutputModal(const std::string&) override { return 1; }
        void ShowOutput(const std::string&) override {}
        void SetStatusText(int, const std::string&) override {}
        int MessageBox(const std::string& text, const std::string& caption, int) override
        {
            boxes.push_back(caption + "|" + text);
            return IDOK;
        }
        std::vector<std::string> boxes;
    } marshaller;
    m_host.m_script.ReleaseScript();
    m_host.m_script.SetDebugView(&view);
    m_host.m_script.SetMarshaller(&marshaller);
    ASSERT_TRUE(Init("1301"));
    bool ok = false;
    std::thread worker([&] { ok = m_host.m_script.RunScript("CAL1 ZBMAClose(0, 31)\nCAL2 1\n", true, CVornScript::OBJ_SEARCH); });
    ASSERT_TRUE(view.Wait(1));
    m_host.m_script.ResumeDebug(CVornScript::EAction::Continue);
    const bool second = view.Wait(2);
    m_host.m_script.ResumeDebug(CVornScript::EAction::Continue);
    worker.join();
    ASSERT_TRUE(second);
    EXPECT_EQ(view.lines, (std::vector<int>{1, 2}));
    EXPECT_EQ(marshaller.boxes, (std::vector<std::string>{"BREAK:ZB関数エラー|ZBMAClose error"}));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(Obj().m_bError);
    EXPECT_EQ(Obj().m_dCal[1], 1);
    m_host.m_script.SetDebugView(nullptr);
}

} // namespace
} // namespace zbtest
