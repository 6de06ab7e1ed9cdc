// The back-test script written from the wizard's settings: a golden text, the pieces each
// setting changes, and every variant parsed by the interpreter.
#include "script/vbs/Engine.h"
#include "script/wizard/model/ScriptWzData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// RSI 14 in area 2 with a buy below 30 and a sell above 70, as the signal dialog writes it.
void SetRsi(SScriptWzCnd& cnd)
{
    // The texts are filled in by hand, so MakeScript is tested apart from the code that makes them
    // out of a dialog's selections. The two mark texts begin with a dot because MakeScript puts a
    // pen in front of them, as in ZBObjStdPen(3).IsSetDataConst aData1.
    cnd.strCalc = "ZBCalRSI hChart ,14, aData1";
    cnd.strData = "aData1";
    cnd.strBuyMark = ".IsSetDataConst aData1, \"<\", 30, aBuy";
    cnd.strSellMark = ".IsSetDataConst aData1, \">\", 70, aSell";
    cnd.nTechnique = 0;
}

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps the line ends as they are on disk, so a golden file with CR LF would not
    // match. A file that cannot be opened gives an empty text, which then fails the comparison
    // with a script that is not empty.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The script parses: a run stops at the first chart call, never at a syntax error.
void ExpectParses(const std::string& script, const std::string& what)
{
    // What Run returns is ignored: this engine is given no chart functions, so a runtime error is
    // expected, and only bCompile tells a syntax error apart from it.
    zb::vbs::CVbsEngine engine;
    engine.Run(script);
    EXPECT_FALSE(engine.GetError().bCompile) << what << ": line " << engine.GetError().nLine << " "
                                             << engine.GetError().strDescription;
}

}  // namespace

TEST(ScriptWzGen, NoConditionWritesNothing)
{
    CScriptWzData wz;
    EXPECT_EQ(wz.MakeScript(), "");
    EXPECT_EQ(wz.m_nCndCount, 0);
}

// Area 2 with RSI, both sides, every exit and every log part: the whole text.
TEST(ScriptWzGen, GoldenScriptOfOneArea)
{
    CScriptWzData wz;
    // m_cnd counts from 0 and its areas from 2, so m_cnd[0] is area 2 and m_cnd[2] is area 4.
    SetRsi(wz.m_cnd[0]);
    wz.m_nSide = CScriptWzData::SIDE_BOTH;
    wz.m_bHoldOn = true;
    wz.m_nHoldDays = 10;
    wz.m_bTestDaysOn = true;
    wz.m_nTestDays = 250;
    wz.m_bLossOn = true;
    wz.m_dLossRate = 5.5;
    wz.m_bProfitOn = true;
    wz.m_nProfitKind = CScriptWzData::RULE_AMOUNT;
    wz.m_nProfitAmount = 500;
    wz.m_bLogSummary = wz.m_bLogUser = wz.m_bLogHistory = true;
    // The CR LF in this text must come out as a bare LF. The search for '\r' below checks that
    // even if the golden file held a CR too.
    wz.m_strUserLog = "    CreateUserLog = \"max: \" & m_User1\r\n";
    const std::string script = wz.MakeScript();
    EXPECT_EQ(script, ReadFile(ZB_WIZARD_GOLDEN "/rsi-area2.vbs"));
    EXPECT_EQ(script.find('\r'), std::string::npos);
    ExpectParses(script, "golden");
}

TEST(ScriptWzGen, EachSettingChangesItsPiece)
{
    // set changes a default-built object; the script must then hold each text of present and none
    // of absent.
    struct Case {
        const char* what;
        std::function<void(CScriptWzData&)> set;
        std::vector<std::string> present, absent;
    };
    // Pens are numbered by the areas in use, not by the area's own number: pens 0 and 1 come
    // first, then each used area takes two. Area 3 alone makes 2 + 2 = 4 pens and has pens 2 and
    // 3; areas 2 and 4 make 6, and area 4 has pens 4 and 5. The second pen of a pair carries the
    // marks.
    const Case cases[] = {
        {"area 3 only", [](CScriptWzData& w) { SetRsi(w.m_cnd[1]); },
         {"ZBCreateObjStdPen 4 '", "\n'Opt3\nZBObjStdPen(2).SetCnd ZBAreaOpt3, ZBChartLine1",
          "ZBObjStdPen(3).SetCnd ZBAreaOpt3, ZBChartBar2 ", "ZBSetYRange ZBAreaOpt3, 100, -100, 50'Opt3の縦軸設定\n",
          "ZBObjStdPen(2).SetAllData aData1, aData1, True, RGB(0, 191, 0) 'aDataをpenへ一括格納\n"},
         {"'Opt2"}},
        {"areas 2 and 4",
         [](CScriptWzData& w) {
             // m_cnd[1] stays empty, so area 3 must be left out. The figures after aSig count the
             // areas with a buy mark and, negated, those with a sell mark: 2, -2 here, and 1, 0
             // for one area with a buy only.
             SetRsi(w.m_cnd[0]);
             SetRsi(w.m_cnd[2]);
         },
         {"ZBCreateObjStdPen 6 '", "'Opt4\nZBObjStdPen(4).SetCnd ZBAreaOpt4", "ZBObjStdPen(5).SetCnd ZBAreaOpt4",
          "aData1.SetStdPenData1 ZBObjStdPen(5) 'Opt4マークのdata1値をaData1へ一括格納\n",
          ", aSig, 2, -2, aUserA, aUserB\n"},
         {"'Opt3"}},
        {"buy signal only",
         [](CScriptWzData& w) {
             SetRsi(w.m_cnd[0]);
             w.m_cnd[0].strSellMark.clear();
         },
         {"ZBObjStdPen(3).IsSetDataConst aData1, \"<\", 30, aBuy\n", ", aSig, 1, 0, aUserA, aUserB\n"},
         {"aSell\n"}},
        {"no mark texts",
         [](CScriptWzData& w) {
             // Without marks the steps that gather signals drop out, but the line ending in aSig,
             // 0, 0 is still written.
             SetRsi(w.m_cnd[0]);
             w.m_cnd[0].strBuyMark.clear();
             w.m_cnd[0].strSellMark.clear();
         },
         {", aSig, 0, 0, aUserA, aUserB\n"},
         {"SetStdPenData1", "aSig.CalArray"}},
        {"hold ticked with 0 days",
         [](CScriptWzData& w) {
             SetRsi(w.m_cnd[0]);
             // The number of days keeps its default, so the ticked box gives the same -1 as the
             // unticked test days.
             w.m_bHoldOn = true;
         },
         {"    m_CutT = -1 '保持期間の設定、-1の場合は設定なし\n", "    m_TestDays = -1 '"},
         {}},
        {"loss rule 0 with 0 %",
         [](CScriptWzData& w) {
             SetRsi(w.m_cnd[0]);
             // A rate of 0 writes no If line. A test for more than 0 % would be true at the
             // smallest loss.
             w.m_bLossOn = true;
         },
         {"    CutLoss = False\n  End Function\n"},
         {}},
        {"loss amount and user profit",
         [](CScriptWzData& w) {
             SetRsi(w.m_cnd[0]);
             w.m_bLossOn = w.m_bProfitOn = true;
             w.m_nLossKind = CScriptWzData::RULE_AMOUNT;
             w.m_nLossAmount = 300;
             w.m_nProfitKind = CScriptWzData::RULE_USER;
             // The last line has no line end, so the writer adds one to keep End Function on its
             // own line. CutProfit = False comes before the user's text, which therefore has to
             // set only True.
             w.m_strProfitUser = "    If i > 5 Then\r\n      CutProfit = True\r\n    End If";
         },
         {"    If buy-sell > 300 Then  CutLoss = True\n",
          "    CutProfit = False\n    If i > 5 Then\n      CutProfit = True\n    End If\n  End Function\n"},
         {"\r"}},
        {"sell side only",
         [](CScriptWzData& w) {
             SetRsi(w.m_cnd[0]);
             w.m_nSide = CScriptWzData::SIDE_SELL;
         },
         {"    m_fBuy = False '買からは入らない\n    m_fSell = True\n"},
         {}},
        {"all result boxes cleared", [](CScriptWzData& w) { SetRsi(w.m_cnd[0]); },
         {"    CreateLog = \"\"\n"},
         {"ZBMsgBox2"}},
        {"summary and history",
         [](CScriptWzData& w) {
             SetRsi(w.m_cnd[0]);
             w.m_bLogSummary = w.m_bLogHistory = true;
         },
         {"    CreateLog = CreateStdLog()& vbNewLine & CreateHistLog()\n",
          "ZBMsgBox2 btest.CreateLog '売買記録の表示\n"},
         {}},
        {"user-defined technique in area 3 without signals",
         [](CScriptWzData& w) {
             w.m_cnd[1].strCalc = "UserDef1 hChart";
             w.m_cnd[1].strData = "aData1";
             w.m_cnd[1].nTechnique = 8;
             w.m_cnd[1].bUserDef = true;
             // The writer adds its line end even when the text already has one, hence the blank
             // line before End Sub in the expected piece.
             w.m_cnd[1].strUserSub = "  aRet.Init hC.GetCnt, 1\r\n";
         },
         {"'////////////////////////////\n'// ユーザー定義関数\nSub UserDef1(hC, aRet)\n  aRet.Init hC.GetCnt, 1\n\nEnd "
          "Sub\n\n'////////////////////////////\n'// main\n",
          "\nUserDef1 hChart\n"},
         {"SetStdPenData1"}},
        {"axis and colours",
         [](CScriptWzData& w) {
             SetRsi(w.m_cnd[0]);
             // This is written as 1e+07, so the parse also covers a number with an exponent.
             w.m_dMax[0] = 1e7;
             w.m_dMin[0] = -0.25;
             w.m_dStep[0] = 0.05;
             w.m_crBuyMark = 0x00BF00;
         },
         {"ZBSetYRange ZBAreaOpt2, 1e+07, -0.25, 0.05'Opt2の縦軸設定\n", "colBuy = RGB(0, 191, 0)\n",
          "    m_colBuy = RGB(0, 191, 0) '買マークの色\n"},
         {}},
    };
    for (const Case& c : cases) {
        // A fresh object for each case keeps one case's settings out of the next.
        CScriptWzData wz;
        c.set(wz);
        const std::string script = wz.MakeScript();
        for (const std::string& piece : c.present)
            EXPECT_THAT(script, HasSubstr(piece)) << c.what;
        for (const std::string& piece : c.absent)
            EXPECT_THAT(script, Not(HasSubstr(piece))) << c.what;
        ExpectParses(script, c.what);
    }
}

// Numbers are written as the C locale writes them, whatever the user's locale.
TEST(ScriptWzGen, NumbersIgnoreTheUsersLocale)
{
    CScriptWzData wz;
    SetRsi(wz.m_cnd[0]);
    // The step and the loss rate have fractions because only the decimal point shows the locale: a
    // German 0,5 would read as two arguments in the ZBSetYRange line.
    wz.m_dStep[0] = 0.5;
    wz.m_bLossOn = true;
    wz.m_dLossRate = 2.5;
    const std::string plain = wz.MakeScript();
    // setlocale returns null and changes nothing when the locale is not installed. The C locale is
    // put back before the skip and the checks, so that neither can leave later tests running with
    // German numbers.
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const std::string localised = wz.MakeScript();
    std::setlocale(LC_NUMERIC, "C");
    if (!german)
        GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine";
    EXPECT_EQ(localised, plain);
    // Equal texts could still be wrong in the same way, so the figures themselves are checked too.
    EXPECT_THAT(localised, HasSubstr("100, -100, 0.5'Opt2"));
    EXPECT_THAT(localised, HasSubstr("    If (buy-sell)/buy*100 > 2.5 Then  CutLoss = True\n"));
}
