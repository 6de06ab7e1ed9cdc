// The script pieces of one wizard area made from the signal selections.
#include "script/wizard/model/ScriptWzSignal.h"

#include <gtest/gtest.h>

namespace {

SScriptWzCnd Record(int technique, std::array<std::string, 3> params, int area = 0)
{
    // The signals stay unset until a caller switches them on. A "-" fills the place of a parameter
    // the technique does not take.
    SScriptWzCnd c;
    c.nArea = area;
    c.nTechnique = technique;
    c.strParam = std::move(params);
    return c;
}

}  // namespace

TEST(ScriptWzSignal, PiecesOfTheTechniques)
{
    SScriptWzCnd rsi = Record(2, {"14", "-", "-"});
    rsi.bBuy = rsi.bSell = true;
    // Operator 4 is written as "<" and 0 as ">"; the MACD record below shows 1 as ">=".
    rsi.nBuyOp = 4;
    rsi.dBuy = 30;
    rsi.nSellOp = 0;
    rsi.dSell = 70;
    ASSERT_EQ(CScriptWzSignal::MakeFragments(rsi), "");
    EXPECT_EQ(rsi.strCalc, "ZBCalRSI hChart ,14, aData1");
    EXPECT_EQ(rsi.strData, "aData1");
    EXPECT_EQ(rsi.strTitle, "RSI\n日数:14\n買:30より小さい, 売:70より大きい");
    EXPECT_EQ(rsi.strBuyMark, ".IsSetDataConst aData1, \"<\" ,30, aBuy, aBuy,True, colBuy '買マーク設定");
    EXPECT_EQ(rsi.strSellMark, ".IsSetDataConst aData1, \">\" ,70, aSell, aSell, True, colSell '売マーク設定");

    SScriptWzCnd macd = Record(5, {"5", "5", "20"});
    // The kind picks the output series: 2 gives aData3, and the sell mark then tests that series.
    // nCalcMode is passed on as the last argument of the calculation and adds a word to the title.
    macd.nKind = 2;       // SIGNAL
    macd.nCalcMode = 1;   // 絶対値
    macd.bSell = true;
    macd.nSellOp = 1;
    macd.dSell = 0.5;
    ASSERT_EQ(CScriptWzSignal::MakeFragments(macd), "");
    EXPECT_EQ(macd.strCalc, "ZBCalMACD hChart ,5 ,5 ,20, aData1, aData2, aData3, 1");
    EXPECT_EQ(macd.strData, "aData3");
    EXPECT_EQ(macd.strTitle, "MACD(SIGNAL) 絶対値\nMACD:5, EMA1:5, EMA2:20\n売:0.5以上");
    EXPECT_EQ(macd.strBuyMark, "");
    EXPECT_EQ(macd.strSellMark, ".IsSetDataConst aData3, \">=\" ,0.5, aSell, aSell, True, colSell '売マーク設定");

    // Two lengths are used, and the third "-" must not reach the script.
    SScriptWzCnd dmi = Record(6, {"14", "14", "-"});
    dmi.bBuy = true;
    ASSERT_EQ(CScriptWzSignal::MakeFragments(dmi), "");
    EXPECT_EQ(dmi.strCalc, "ZBCalDMI hChart ,14 ,14, aData1, aData2, aData3");

    // The area index becomes part of the name, so 2 gives UserDef2 and each area can have a body
    // of its own.
    SScriptWzCnd user = Record(8, {"-", "-", "-"}, 2);
    user.bUserDef = true;
    user.strUserSub = "  aRet.Init hC.GetCnt, 0";
    ASSERT_EQ(CScriptWzSignal::MakeFragments(user), "");   // no signal needed for a user-defined one
    EXPECT_EQ(user.strCalc, "UserDef2 hChart, aData1");
    EXPECT_EQ(user.strBuyMark, "");
    EXPECT_EQ(user.strSellMark, "");
}

TEST(ScriptWzSignal, RefusedSelectionsChangeNothing)
{
    struct Case {
        const char* what;
        SScriptWzCnd cnd;
        std::string refusal;
    };
    // Starts from an RSI buy record and changes one thing in it, so that each refusal has a single
    // cause.
    const auto rsi = [](auto change) {
        SScriptWzCnd c = Record(2, {"14", "-", "-"});
        c.bBuy = true;
        change(c);
        return c;
    };
    // Parameters go into the script line as text. "14: CreateObject("x")" would add a second
    // statement after the colon, so a text that is not a plain number is refused, as are 0, -1 and
    // 32768 for their size. 1.0 / 0.0 is infinity, which has no number literal in a script.
    const Case cases[] = {
        {"no signal", rsi([](SScriptWzCnd& c) { c.bBuy = false; }), CScriptWzSignal::kNoSignal},
        {"parameter 0", rsi([](SScriptWzCnd& c) { c.strParam[0] = "0"; }), CScriptWzSignal::kBadParameter},
        {"parameter 32768", rsi([](SScriptWzCnd& c) { c.strParam[0] = "32768"; }), CScriptWzSignal::kBadParameter},
        {"parameter with code", rsi([](SScriptWzCnd& c) { c.strParam[0] = "14: CreateObject(\"x\")"; }),
         CScriptWzSignal::kBadParameter},
        {"parameter -1", rsi([](SScriptWzCnd& c) { c.strParam[0] = "-1"; }), CScriptWzSignal::kBadParameter},
        {"operator 7", rsi([](SScriptWzCnd& c) { c.nBuyOp = 7; }), CScriptWzSignal::kBadRecord},
        {"kind 1 of RSI", rsi([](SScriptWzCnd& c) { c.nKind = 1; }), CScriptWzSignal::kBadRecord},
        {"technique 9", rsi([](SScriptWzCnd& c) { c.nTechnique = 9; }), CScriptWzSignal::kBadRecord},
        {"infinite threshold", rsi([](SScriptWzCnd& c) { c.dBuy = 1.0 / 0.0; }), CScriptWzSignal::kBadRecord},
        {"user-defined without a body", Record(8, {"-", "-", "-"}), CScriptWzSignal::kNoUserBody},
    };
    for (const Case& c : cases) {
        // MakeFragments writes into the record it is given, so it gets a copy of the const table
        // entry. An empty strCalc afterwards shows that the refusal left this piece unwritten.
        SScriptWzCnd cnd = c.cnd;
        EXPECT_EQ(CScriptWzSignal::MakeFragments(cnd), c.refusal) << c.what;
        EXPECT_EQ(cnd.strCalc, "") << c.what;
    }
}
