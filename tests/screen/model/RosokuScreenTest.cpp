// The script screening without its window: the script text of one expression, the messages and
// notes, the function file, and the walk over a small market with a search object whose
// functions the test controls.
#include "FakeSearchObject.h"
#include "ScreenFixture.h"

#include "platform/Text.h"
#include "screen/model/RosokuScreen.h"
#include "screen/model/RosokuScript.h"
#include "screen/model/RosokuWatch.h"

#include <fstream>

namespace {

using EText = CRosokuScript::EText;

CQuoteRec Bar(double close, int64_t volume = 1000)
{
    CQuoteRec r;
    r.date = CDateTime(2026, 12, 11);
    r.open = close - 1;
    r.high = close + 2;
    r.low = close - 2;
    r.close = close;
    r.volume = volume;
    return r;
}

// Bars a day apart, the last one on 2026/12/11.
std::vector<CQuoteRec> Bars(const std::vector<double>& closes, int64_t volume = 1000)
{
    std::vector<CQuoteRec> bars;
    for (size_t i = 0; i < closes.size(); ++i) {
        bars.push_back(Bar(closes[i], volume));
        bars.back().date = CDateTime(2026, 12, 11) - double(closes.size() - 1 - i);
    }
    return bars;
}

class RosokuScreenTest : public ScreenFixture {
protected:
    RosokuScreenTest()
    {
        m_obj.Attach(m_host);
        AddStocks({{"1001", "一", "食品", "東証P", 0, 0, 0, 0, 100, "", 0},
                   {"1002", "二", "食品", "東証P", 0, 0, 0, 0, 100, "", 0},
                   {"1003", "三", "食品", "東証P", 0, 0, 0, 0, 100, "", 0},
                   {"1004", "四", "食品", "東証P", 0, 0, 0, 0, 100, "", 0}});
        m_obj.m_bars["1001"] = Bars({100, 110});
        m_obj.m_bars["1002"] = Bars({200, 100});
        m_obj.m_bars["1003"] = Bars({50});
        // 1004 has no bars
        m_setting.bBoard = false;
        CDaoDatabase db;
        db.Open(m_core->m_strMdbPath);
        std::string sql = "CREATE TABLE rosoku2 (";
        for (const SInfoFields& f : CRosokuScreen::Columns())
            sql += "\"" + f.strField + "\" " + f.strType + ", ";
        db.Execute(sql + "selected BIT DEFAULT 0)");
    }

    void Tick(int n, const std::string& expr)
    {
        m_setting.calc[static_cast<size_t>(n - 1)].bCalc = true;
        m_setting.calc[static_cast<size_t>(n - 1)].strCalExpr = expr;
    }
    bool Walk(const std::string* pFuncText = nullptr, CRosokuWatch* pWatch = nullptr)
    {
        CDaoDatabase db;
        db.Open(m_core->m_strMdbPath);
        CRosokuScreen screen(m_host, m_obj);
        if (m_step)
            screen.SetDebugStep(m_step);
        screen.SetWatch(pWatch);
        std::string strError;
        const bool ok = screen.Pass(db, m_setting, pFuncText, nullptr, strError);
        EXPECT_EQ(strError, "");
        m_nCompiles = screen.Compiles();
        m_nBinds = screen.Binds();
        return ok;
    }
    // One column of the stock's row as text ("null" for Null).
    std::string Cell(const std::string& code, const std::string& column)
    {
        CDaoDatabase db;
        db.Open(m_core->m_strMdbPath);
        CJetStatement st = db.Prepare("SELECT \"" + column + "\" FROM rosoku2 WHERE symbol = ?");
        st.Bind(1, CJetValue(code));
        EXPECT_TRUE(st.Step()) << code;
        const CJetValue v = st.GetValue(0);
        if (v.IsNull())
            return "null";
        return v.IsText() ? v.AsString() : zb::Sprintf("%.15g", v.AsDouble());
    }

    CFakeSearchObject m_obj;
    CVornScript m_host;
    SRosokuSetting m_setting;
    CRosokuScreen::DebugStep m_step;
    size_t m_nCompiles = 0;
    size_t m_nBinds = 0;
};

} // namespace

TEST(RosokuScript, AssemblesTheTextOfEachKindOfRun)
{
    const std::string func = "Function Twice(x)\nTwice = x * 2\nEnd Function\n\n";
    struct SCase {
        EText kind;
        const std::string* pFunc;
        std::string want;
    } cases[] = {
        {EText::Normal, nullptr,
         "Option Explicit\nOn Error Resume Next\nCal2 1 + 1\nGetErrInfo Err.Number, Err.Description, Err.Source\n"},
        {EText::Debug, nullptr, "Option Explicit\nCal2 1 + 1\n"},
        {EText::Retry, &func, "Option Explicit\n" + func + "Cal2 1 + 1\n"},
        {EText::Normal, &func,
         "Option Explicit\nOn Error Resume Next\n" + func +
             "Cal2 1 + 1\nGetErrInfo Err.Number, Err.Description, Err.Source\n"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CRosokuScript::Assemble(c.kind, 2, "1 + 1", c.pFunc), c.want);
}

TEST(RosokuScript, ErrorTextAndNoteCut)
{
    EXPECT_EQ(CRosokuScript::ErrorText(1, "構文エラー", "", false, 7, "x"), "式1のエラー\n構文エラー");
    EXPECT_EQ(CRosokuScript::ErrorText(3, "d", "f", true, 7, "Cal3 y"), "式3のエラー\nd\nf\n007:Cal3 y");

    EXPECT_EQ(CRosokuScript::CutNote("1: 2: "), "1: 2: ");
    // 254 CP932 bytes fit exactly; one more half-width character is cut away.
    const std::string fits = "1:" + std::string(252, 'x');
    EXPECT_EQ(CRosokuScript::CutNote(fits), fits);
    EXPECT_EQ(CRosokuScript::CutNote(fits + "y"), fits);
    // An odd prefix leaves one byte free before a full-width character: it is not split.
    std::string wide = "1:x";
    for (int i = 0; i < 200; ++i)
        wide += "あ";
    const std::string cut = CRosokuScript::CutNote(wide);
    EXPECT_EQ(zb::Cp932Length(cut), 253u);
    EXPECT_EQ(cut, wide.substr(0, 3 + 125 * 3));
}

TEST(RosokuScript, ReadsTheFunctionFileAsCp932WithOneMoreLineFeed)
{
    zbtest::CTempDir dir(false);
    const std::string path = dir.File("f.zbf");
    {
        std::ofstream out(path, std::ios::binary);
        out << "' " << zb::Utf8ToCp932("関数") << "\r\nFunction A()\r\nA = 1\r\nEnd Function";
    }
    std::string text, message;
    ASSERT_TRUE(CRosokuScript::ReadFuncFile(path, text, message));
    EXPECT_EQ(text, "' 関数\nFunction A()\nA = 1\nEnd Function\n\n");

    std::ofstream(dir.File("empty.zbf")).close();
    ASSERT_TRUE(CRosokuScript::ReadFuncFile(dir.File("empty.zbf"), text, message));
    EXPECT_EQ(text, "\n");

    text = "kept";
    EXPECT_FALSE(CRosokuScript::ReadFuncFile(dir.File("missing.zbf"), text, message));
    EXPECT_EQ(message.rfind(dir.File("missing.zbf") + "の読込に失敗しました。", 0), 0u) << message;
    EXPECT_EQ(text, "kept");
}

TEST_F(RosokuScreenTest, GoodRowsGiveValuesBarsAndNotes)
{
    struct SCase {
        std::string expr1, expr2, memo, cal1, cal2;
    } cases[] = {
        {"1 + 1", "2 * 3", "1: 2: ", "2", "6"},
        {"ZBClose(0)", "ZBClose(1)", "1:OK 2:OK ", "110", "100"},
    };
    for (const SCase& c : cases) {
        Tick(1, c.expr1);
        Tick(2, c.expr2);
        ASSERT_TRUE(Walk());
        EXPECT_EQ(Cell("1001", "e_memo"), c.memo) << c.expr1;
        EXPECT_EQ(Cell("1001", "cal1"), c.cal1) << c.expr1;
        EXPECT_EQ(Cell("1001", "cal2"), c.cal2) << c.expr1;
        EXPECT_EQ(m_nCompiles, 2u);  // each row's text once, for three stocks with bars
    }
    EXPECT_EQ(m_obj.m_nMode, 0);
    EXPECT_EQ(Cell("1001", "diff"), "10");
    EXPECT_EQ(Cell("1002", "ratio"), "-50");
    EXPECT_EQ(Cell("1001", "v_close"), "110");
    EXPECT_EQ(Cell("1001", "hi"), "112");
    // One bar: no change, the rest filled and the rows run.
    EXPECT_EQ(Cell("1003", "diff"), "null");
    EXPECT_EQ(Cell("1003", "ratio"), "null");
    EXPECT_EQ(Cell("1003", "v_open"), "49");
    EXPECT_EQ(Cell("1003", "e_memo"), "1:OK 2: ");  // ZBClose(1) has no bar: no text
    // No bars: names only, no note, nothing run.
    EXPECT_EQ(Cell("1004", "name"), "四");
    EXPECT_EQ(Cell("1004", "v_close"), "null");
    EXPECT_EQ(Cell("1004", "e_memo"), "null");
    EXPECT_TRUE(m_ui.Messages().empty());
}

// The function file's procedures are bound to their names once per walk, whatever the number
// of rows and stocks; each row's own line is compiled once. The file itself is compiled by the
// first walk only: the next one, with the same text, takes its code from there.
TEST_F(RosokuScreenTest, TheFunctionFileIsCompiledOnceAndBoundOncePerWalk)
{
    const std::string func = "Function Twice(x)\nTwice = x * 2\nEnd Function\n"
                             "Function Half(x)\nHalf = x / 2\nEnd Function\n"
                             "Class CBox\nPublic v\nEnd Class\n\n";
    Tick(1, "Twice(ZBClose(0))");
    Tick(2, "Half(ZBClose(0))");
    for (int walk = 0; walk < 2; ++walk) {
        ASSERT_TRUE(Walk(&func));
        EXPECT_EQ(m_nBinds, 3u);     // Twice, Half and CBox, for three stocks with bars and two rows
        EXPECT_EQ(m_nCompiles, walk == 0 ? 3u : 2u);  // the function file (once), then each row's line
        EXPECT_EQ(Cell("1001", "cal1"), "220");
        EXPECT_EQ(Cell("1002", "cal2"), "50");
        EXPECT_EQ(Cell("1003", "cal1"), "100");
    }
    EXPECT_TRUE(m_ui.Messages().empty());
}

// Each search takes the function file as it is then: an edit between two searches (one
// character, the length unchanged) shows in the next one's values, and a file that does not
// compile is reported by every search that uses it.
TEST_F(RosokuScreenTest, EachWalkTakesTheFunctionFileAsItIsThen)
{
    const std::string twice = "Function Scale(x)\nScale = x * 2\nEnd Function\n\n";
    const std::string thrice = "Function Scale(x)\nScale = x * 3\nEnd Function\n\n";
    const std::string broken = "Function Scale(x)\nScale = x *  \nEnd Function\n\n";
    Tick(1, "Scale(ZBClose(0))");
    const struct SStep {
        const std::string& func;
        const char* cal1;  // of 1001
        bool bReported;
    } steps[] = {{twice, "220", false}, {thrice, "330", false}, {broken, "null", true},
                 {broken, "null", true}, {twice, "220", false}};
    for (const SStep& step : steps) {
        m_ui.Clear();
        ASSERT_TRUE(Walk(&step.func));
        EXPECT_EQ(Cell("1001", "cal1"), step.cal1) << step.func;
        const auto entries = m_ui.Entries();
        ASSERT_EQ(entries.size(), step.bReported ? 1u : 0u) << step.func;
        if (step.bReported) {
            EXPECT_EQ(entries[0].caption, "スクリプトエラー");
            EXPECT_NE(entries[0].text.find("\n004:Scale = x *  "), std::string::npos) << entries[0].text;
        }
    }
}

// Every row of every stock starts from the state the function file gives: its variables,
// arrays and constants as declared and set by its own statements, its procedures as written
// (even after code the script made replaced one); only globals that code made outside the
// file live on from row to row, never into the next search.
TEST_F(RosokuScreenTest, EachRowStartsFromTheStateTheFunctionFileGives)
{
    struct SCase {
        const char* what;
        std::string func, expr1, expr2;
        std::vector<std::string> cal1, cal2;  // of 1001, 1002, 1003
    } const cases[] = {
        {"a variable the row changed", "Dim counter\nFunction Bump()\ncounter = counter + 1\nBump = counter\nEnd Function\n\n",
         "Bump()", "Bump() + Bump()", {"1", "1", "1"}, {"3", "3", "3"}},
        {"a variable the file's statements set", "Dim base\nbase = 10\nFunction Grow()\nbase = base * 2\nGrow = base\nEnd Function\n\n",
         "Grow()", "Grow() + base", {"20", "20", "20"}, {"40", "40", "40"}},
        {"an array and a constant", "Const K = 5\nDim a(1)\nFunction Add()\na(0) = a(0) + K\nAdd = a(0)\nEnd Function\n\n",
         "Add()", "Add() + Add()", {"5", "5", "5"}, {"15", "15", "15"}},
        {"a procedure replaced while a row ran",
         "Function F()\nF = 1\nExecuteGlobal \"Function F() : F = 2 : End Function\"\nEnd Function\n\n", "F() + F()",
         "F()", {"3", "3", "3"}, {"1", "1", "1"}},
        {"a global made by code the script made",
         "Function Seen()\nExecuteGlobal \"made = made + 1\"\nSeen = Eval(\"made\")\nEnd Function\n\n", "Seen()",
         "Seen()", {"1", "3", "5"}, {"2", "4", "6"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        Tick(1, c.expr1);
        Tick(2, c.expr2);
        for (int search = 0; search < 2; ++search) {
            ASSERT_TRUE(Walk(&c.func));
            const char* const codes[] = {"1001", "1002", "1003"};
            for (size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(Cell(codes[i], "cal1"), c.cal1[i]) << codes[i] << " " << Cell(codes[i], "e_memo");
                EXPECT_EQ(Cell(codes[i], "cal2"), c.cal2[i]) << codes[i] << " " << Cell(codes[i], "e_memo");
            }
        }
        EXPECT_EQ(m_ui.Messages(), std::vector<std::string>{});
    }
}

TEST_F(RosokuScreenTest, VolumeAboveTwoToThe31IsKept)
{
    m_obj.m_bars["1001"] = Bars({100, 110}, 5000000000LL);
    Tick(1, "1");
    ASSERT_TRUE(Walk());
    EXPECT_EQ(Cell("1001", "vol"), "5000000000");
}

TEST_F(RosokuScreenTest, DivisionByZeroCostsOnlyThatStocksValue)
{
    m_obj.m_bars["1002"] = Bars({100, 100});
    Tick(1, "1 / (ZBClose(0) - 100)");
    ASSERT_TRUE(Walk());
    EXPECT_EQ(Cell("1001", "cal1"), "0.1");
    EXPECT_EQ(Cell("1002", "cal1"), "null");
    const std::string memo = Cell("1002", "e_memo");
    EXPECT_EQ(memo.rfind("1:", 0), 0u);
    EXPECT_GT(memo.size(), 3u);  // the engine's description of the division by zero
    EXPECT_EQ(memo.back(), ' ');
    EXPECT_EQ(Cell("1003", "e_memo"), "1:OK ");  // the walk went on
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(RosokuScreenTest, ScriptErrorStopsTheWalkAndKeepsTheRowsSoFar)
{
    struct SCase {
        std::string expr;
        bool bFile;
        std::string want;  // the message's start
        std::string caption;
    } cases[] = {
        {"1 +", false, "式1のエラー\n", "スクリプトエラー"},
        // A trapped error other than overflow and division by zero is run again untrapped; its
        // line counts in the assembled text: header, the function file's 4 lines, then row 1.
        {"Twice(y)", true, "式1のエラー\n", ""},
    };
    const std::string func = "Function Twice(x)\nTwice = x * 2\nEnd Function\n\n";
    for (const SCase& c : cases) {
        m_ui.Clear();
        Tick(1, c.expr);
        Tick(2, "7");
        ASSERT_TRUE(Walk(c.bFile ? &func : nullptr));
        const auto entries = m_ui.Entries();
        ASSERT_EQ(entries.size(), 1u) << c.expr;
        EXPECT_EQ(entries[0].text.rfind(c.want, 0), 0u) << entries[0].text;
        EXPECT_EQ(entries[0].caption, c.caption);
        if (c.bFile) {
            EXPECT_NE(entries[0].text.find("\n006:Cal1 Twice(y)"), std::string::npos) << entries[0].text;
        }
        // The first stock with data stopped the walk: nothing of it or after it is noted.
        EXPECT_EQ(Cell("1001", "e_memo"), "null");
        EXPECT_EQ(Cell("1001", "v_close"), "110");
        EXPECT_EQ(Cell("1002", "v_close"), "null");
        EXPECT_EQ(Cell("1004", "name"), "四");
    }
}

TEST_F(RosokuScreenTest, AFunctionErrorCostsOnlyItsOwnRow)
{
    Tick(1, "ZBFail(\"データ無し:ZBClose, code:1001\")");
    Tick(2, "ZBClose(0)");
    ASSERT_TRUE(Walk());
    EXPECT_EQ(Cell("1001", "cal1"), "null");
    EXPECT_EQ(Cell("1001", "cal2"), "110");
    EXPECT_EQ(Cell("1001", "e_memo"), "1:データ無し:ZBClose, code:1001 2:OK ");
}

TEST_F(RosokuScreenTest, ALongNoteIsCutOnACharacter)
{
    std::string text = "x";
    for (int i = 0; i < 200; ++i)
        text += "エ";
    Tick(1, "ZBFail(\"" + text + "\")");
    ASSERT_TRUE(Walk());
    const std::string memo = Cell("1001", "e_memo");
    EXPECT_EQ(zb::Cp932Length(memo), 253u);
    EXPECT_EQ(memo, ("1:" + text).substr(0, 3 + 125 * 3));
}

TEST_F(RosokuScreenTest, RangesOfTickedRowsFilter)
{
    Tick(1, "ZBClose(0)");
    m_setting.calc[0].bounds = {"100", ""};
    m_setting.calc[1].bCalc = true;  // ticked, no expression: its range finds only Null
    CScreenCondition cond;
    ASSERT_TRUE(CRosokuScreen::BuildCondition(m_setting, cond));
    EXPECT_EQ(cond.Text(), " WHERE (\"cal1\" >= ?)");
    m_setting.calc[1].bounds = {"", "5"};
    CScreenCondition both;
    ASSERT_TRUE(CRosokuScreen::BuildCondition(m_setting, both));
    ASSERT_TRUE(Walk());
    CDaoDatabase db;
    db.Open(m_core->m_strMdbPath);
    CJetStatement st = db.Prepare("SELECT count(*) FROM rosoku2" + cond.Text());
    st.Bind(1, cond.Params()[0]);
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.GetInt64(0), 2);  // 1001 (110) and 1002 (100)
    CJetStatement none = db.Prepare("SELECT count(*) FROM rosoku2" + both.Text());
    for (size_t i = 0; i < both.Params().size(); ++i)
        none.Bind(static_cast<int>(i + 1), both.Params()[i]);
    ASSERT_TRUE(none.Step());
    EXPECT_EQ(none.GetInt64(0), 0);

    m_setting.calc[2] = {"1", "式3", true, {"abc", ""}, 2};
    CScreenCondition bad;
    EXPECT_FALSE(CRosokuScreen::BuildCondition(m_setting, bad));
    EXPECT_NE(bad.Error().find("式3"), std::string::npos) << bad.Error();
}

TEST_F(RosokuScreenTest, DebugRunEvaluatesOneRowOfTheFirstStockWithData)
{
    std::vector<std::string> scripts;
    std::vector<SRosokuStock> stocks;
    m_step = [&](const std::string& strScript, int n, const SRosokuStock& stock, SRosokuOutcome& out) {
        EXPECT_EQ(n, 2);
        scripts.push_back(strScript);
        stocks.push_back(stock);
        out.dCal = 42;
        return 1;
    };
    m_setting.nBarKind = 1;
    Tick(2, "1 + 1");
    Tick(3, "2");
    ASSERT_TRUE(Walk());
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0], "Option Explicit\nCal2 1 + 1\n");
    EXPECT_EQ(stocks[0].strCode, "1001");
    EXPECT_EQ(stocks[0].nBarKind, 1);
    EXPECT_EQ(Cell("1001", "cal2"), "42");
    EXPECT_EQ(Cell("1001", "e_memo"), "null");
    EXPECT_EQ(Cell("1002", "v_close"), "null");

    // A function error of the debug run is told under its own caption and stops.
    m_step = [](const std::string&, int, const SRosokuStock&, SRosokuOutcome& out) {
        out.bFuncError = true;
        out.strFuncError = "ZBMAClose: 期間不足";
        return 1;
    };
    ASSERT_TRUE(Walk());
    ASSERT_EQ(m_ui.Entries().size(), 1u);
    EXPECT_EQ(m_ui.Entries()[0].text, "式2のエラー\nZBMAClose: 期間不足");
    EXPECT_EQ(m_ui.Entries()[0].caption, "ZB関数エラー");
    EXPECT_EQ(Cell("1001", "cal2"), "null");
}

namespace {

// The wait's windows: 中断 is pressed at the wait's first pump when asked for; the question
// after the interrupt is answered as given and counted.
class CFakeWaitUi : public IRosokuWaitUi {
public:
    void Pump() override { m_bStop = m_bStop || m_bPressAtPump; }
    bool StopRequested() const override { return m_bStop; }
    bool AskWaitMore() override
    {
        ++m_nAsked;
        return false;
    }
    bool m_bPressAtPump = false;
    bool m_bStop = false;
    int m_nAsked = 0;
};

} // namespace

// Expressions run on the watch's script thread: an ordinary one gives its values, an endless
// one is ended by the budget (told, naming the expression and the stock) or by 中断 (told, with
// the stocks done), which a script that traps it and loops on only outlives until the user,
// asked, lets it be aborted. The time a box of the script waits for the user's answer is not
// the script's: a box answered after 2 s does not overrun a budget of 1 s.
TEST_F(RosokuScreenTest, TheWatchRunsExpressionsAndStopsEndlessOnes)
{
    const std::string endless = "Function Endless()\nDo\nLoop\nEnd Function\n";
    // At the top, where On Error Resume Next holds: the trapped interrupt leaves the inner loop
    // only.
    const std::string trapped = "Do\nDo\nLoop\nLoop\n";
    const std::string stopped = "検索を中断しました。4銘柄中0銘柄を検索しました。";
    struct SCase {
        const char* what;
        std::string expr;
        const std::string* pFunc;
        int nBudgetMs;
        bool bPress;
        int nAnswerMs;
        std::vector<std::string> messages;
        int nAsked;
        std::string cal;   // cal1 of the first stock; "null": the walk stopped there
    } const cases[] = {
        {"ordinary", "ZBClose(0)", nullptr, 60000, false, 0, {}, 0, "110"},
        {"budget", "Endless()", &endless, 100, false, 0,
         {"式1の計算が制限時間(0.1秒)を超えたので検索を中止しました。\nコード:1001\n式1:Endless()"}, 0, "null"},
        {"中断", "Endless()", &endless, 60000, true, 0, {stopped}, 0, "null"},
        {"中断 trapped, then aborted", "1", &trapped, 60000, true, 0, {stopped}, 1, "null"},
        {"a box answered after 2 s", "MsgBox(\"確認\")", nullptr, 1000, false, 2000, {"確認", "確認", "確認"}, 0, "1"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_ui.Clear();
        m_ui.SetAnswerDelay(c.nAnswerMs);
        Tick(1, c.expr);
        CFakeWaitUi ui;
        ui.m_bPressAtPump = c.bPress;
        CRosokuWatch watch(ui, c.nBudgetMs);
        watch.m_nWaitMs = 100;
        ASSERT_TRUE(Walk(c.pFunc, &watch));
        m_ui.SetAnswerDelay(0);
        const bool bStopped = c.cal == "null";
        EXPECT_EQ(m_ui.Messages(), c.messages);
        EXPECT_EQ(ui.m_nAsked, c.nAsked);
        // A stop keeps the first stock's bars but no value or note; nothing after it is walked.
        EXPECT_EQ(Cell("1001", "cal1"), c.cal);
        EXPECT_EQ(Cell("1001", "v_close"), "110");
        EXPECT_EQ(Cell("1002", "v_close"), bStopped ? "null" : "100");
    }
}
