/*
 * Writes the text of a VBScript back-test from the wizard's settings. MakeScript counts the areas
 * that have a calculation, then joins a class CBackTest, which holds the trading rules, and a main
 * part, which computes the indicators, adds their signals up in aSig and calls the class. The two
 * parts must agree on the parameter order of Init, the numbering of the pens and the signal
 * counts. The Add functions append to one string in the order of the finished script, and their
 * lines end in a bare line feed.
 */
#include "script/wizard/model/ScriptWzData.h"

#include <charconv>
#include <cmath>
#include <initializer_list>

namespace {

// Puts red in the lowest byte, so Rgb(255, 128, 128) is 0x8080FF. RgbText and the colour buttons
// take the value apart in the same order. Each part must lie in 0 to 255 or it would spill into
// its neighbour.
constexpr CScriptWzData::Colour Rgb(int r, int g, int b)
{
    return static_cast<CScriptWzData::Colour>(r | (g << 8) | (b << 16));
}

// Each call ends its line, so callers pass the text without a line feed. VBScript ends a statement
// at the line end, which makes this more than layout.
void Line(std::string& t, std::string_view line)
{
    t.append(line);
    t.push_back('\n');
}

void Lines(std::string& t, std::initializer_list<std::string_view> lines)
{
    for (std::string_view line : lines)
        Line(t, line);
}

// Short names for the two number formats of the script. G goes through NumberText and so writes a
// decimal point whatever the locale, as VBScript source requires.
std::string G(double value) { return CScriptWzData::NumberText(value); }

std::string D(int value) { return std::to_string(value); }

// A user's body as one block of lines: carriage returns dropped, one line feed after it.
void UserBlock(std::string& t, const std::string& body)
{
    // Dropping the carriage returns leaves bare line feeds as in the rest of the script. The line
    // feed added at the end keeps the following End Sub or End Function on a line of its own, even
    // if the body lacks a final line break.
    for (char c : body)
        if (c != '\r')
            t.push_back(c);
    t.push_back('\n');
}

// Indexed by the area index k and appended to "ZBArea", so k = 0 draws in ZBAreaOpt2. ZBAreaOpt1
// is left to the result graph.
const char* const kAreaNames[CScriptWzData::kAreas] = {"Opt2", "Opt3", "Opt4"};

// Opens the class that AddSpace closes with End Class; whatever is appended between the two
// becomes a member. As the script runs under Option Explicit, each member variable the other parts
// use has to be declared here.
void AddDeclarations(std::string& t)
{
    Lines(t, {"'-------------------", "'バックテスト", "'-------------------", "Class CBackTest",
              "  Private m_histData, m_penMark, m_penResult, m_aSig", "  Private m_indexStart, m_TestDays",
              "  Private m_MAXCNT, m_STARTLINE", "  Private m_cntTrade, m_sum, m_cntGain, m_cntDraw, m_cntLoss",
              "  Private m_fBuy, m_fSell", "  Private m_CutT", "  Private m_colBuy, m_colSell",
              "  Private m_colCutT, m_colCutLoss, m_colCutProfit", "  Private m_result()",
              "  Private m_lenDiff, m_lenStart, m_lenEnd", "  Private m_cntCndBuy, m_cntCndSell",
              "  '以下の変数はウィザードでは使用しません、ユーザが自由に利用できます",
              "  Private m_User1, m_User2, m_User3, m_User4, m_User5",
              "  Private m_aUserA, m_aUserB 'グローバルなZBObjArrayDataである aUserA,aUserB を参照しています", ""});
}

// One exit of an open position: its test, the mark and the trade that closes it.
void AddExit(std::string& t, const char* test, const char* colour, const char* trade)
{
    // The test is an If or ElseIf line, so the first call for a position must pass the If and the
    // caller writes the End If. The mark goes on bar i-1, where the reason was seen, while Trade
    // closes at the open of bar i.
    Line(t, test);
    Line(t, std::string("            m_penMark.SetData i-1, 100, 0, True, ") + colour);
    Line(t, trade);
    Line(t, "            nowStatus = STATUS_IDLE");
}

// Writes the loop over the bars, a small state machine of idle, bought and sold. A signal is read
// from the finished bar i-1 and acted on at the open of bar i, so no trade uses a price from
// before its signal was known. That is why the loop never starts below 1.
void AddDoTest(std::string& t)
{
    // With a limit of 100 days and 300 bars, indexend is 299 and the test starts at 199. A limit
    // longer than the data falls back to bar 1, and the -1 written for "no limit" starts there as
    // well.
    Lines(t, {"  'バックテストの実行", "  Public Sub DoTest()", "    Dim i, nowStatus, indexstart, indexend",
              "    Dim resultMax, resultMin, resultSub, nowTotal, tmp", "    Const STATUS_SELL = -1",
              "    Const STATUS_BUY = 1", "    Const STATUS_IDLE = 0", "", "    nowStatus = STATUS_IDLE",
              "    indexend = m_histData.GetCnt-1", "    If m_TestDays < 2 Then", "      indexstart = 1", "    Else ",
              "      indexstart = indexend - m_TestDays", "      If indexstart < 2 Then indexstart = 1", "    End if",
              "    For i = indexstart To indexend", "      Select Case nowStatus",
              "        Case STATUS_IDLE '現在売買してない場合",
              "          If m_fBuy = True And CheckBuy(i-1) = True Then",
              "            m_penMark.SetData i-1, 100, 0, True, m_colBuy", "            m_indexStart = i",
              "            nowStatus = STATUS_BUY", "          ElseIf m_fSell = True And CheckSell(i-1) = True Then",
              "            m_penMark.SetData i-1, 100, 0, True, m_colSell", "            m_indexStart = i",
              "            nowStatus = STATUS_SELL", "          End If", "        Case STATUS_BUY '現在買っている場合"});
    // The ElseIf chain sets the priority: opposite signal, holding limit, loss, profit. One exit
    // at most is taken per bar, and the position goes to idle, so a new one can open on the next
    // bar at the earliest. In Trade the second argument is 0 for a position that began with a buy,
    // the third the reason.
    AddExit(t, "          If CheckSell(i-1) = True Then", "m_colSell", "            Trade i, 0, 0");
    AddExit(t, "          ElseIf CutTerm(i-1) = True Then", "m_colCutT", "            Trade i, 0, 1");
    AddExit(t, "          ElseIf CutLoss(i-1, 0) = True Then", "m_colCutLoss", "            Trade i, 0, 2");
    AddExit(t, "          ElseIf CutProfit(i-1, 0) = True Then", "m_colCutProfit", "            Trade i, 0, 3");
    Lines(t, {"          End If", "        Case STATUS_SELL '現在売っている場合"});
    // The mirror of the block above: a buy signal closes the position, and mode 1 tells the rules
    // and Trade that it began with a sell.
    AddExit(t, "          If CheckBuy(i-1) = True Then", "m_colBuy", "            Trade i, 1, 0");
    AddExit(t, "          ElseIf CutTerm(i-1) = True Then", "m_colCutT", "            Trade i, 1, 1");
    AddExit(t, "          ElseIf CutLoss(i-1, 1) = True Then", "m_colCutLoss", "            Trade i, 1, 2");
    AddExit(t, "          ElseIf CutProfit(i-1, 1) = True Then", "m_colCutProfit", "            Trade i, 1, 3");
    // The total includes the open position at its current close. The loop stops at m_MAXCNT-3
    // trades because up to three more line pens are needed for the guide lines: with 500 pens it
    // stops at 497, leaving 497 to 499. For the scale, a best total of 200 and a worst of -50 give
    // a margin of 25, so the axis runs from 225 to -75 and the guides are set at 112.5; the lower
    // one is left out since 75 is not beyond it.
    Lines(t, {"          End If", "      End Select", "", "      'トレード履歴の積算", "      Select Case nowStatus",
              "        Case STATUS_IDLE", "          nowTotal = m_sum",
              "          m_penResult.SetData i, nowTotal, nowTotal, True, RGB(0,0,255)", "        Case STATUS_BUY",
              "          nowTotal = m_sum + m_histData.GetClose(i) - m_histData.GetOpen(m_indexStart)",
              "          m_penResult.SetData i, nowTotal, nowTotal, True, RGB(255,0,0)", "        Case STATUS_SELL",
              "          nowTotal = m_sum + m_histData.GetOpen(m_indexStart) - m_histData.GetClose(i) ",
              "          m_penResult.SetData i, nowTotal, nowTotal, True, RGB(255,0,0)", "      End Select",
              "      If nowTotal > resultMax Then resultMax = nowTotal",
              "      If nowTotal < resultMin Then resultMin = nowTotal", "      If m_cntTrade >= m_MAXCNT-3 Then ",
              "        ZBMsgBox \"トレード数が設定値(\" & m_MAXCNT & \")になりました。\"", "        Exit For",
              "      End If", "    Next", "", "    '指標1領域(成績用グラフ)のY軸設定",
              "    tmp = (Abs(resultMax) + Abs(resultMin))*0.1", "    resultMax = resultMax + tmp",
              "    resultMin = resultMin - tmp", "    resultSub = Abs(resultMax)/2",
              "    If resultSub < Abs(resultMin)/2 Then resultSub = Abs(resultMin)/2",
              "    ZBSetYRange ZBAreaOpt1, resultMax, resultMin, resultMax-resultMin+1",
              "    ZBObjLinePen(m_STARTLINE + m_cntTrade).SetCnd ZBAreaOpt1, ZBStyleSolid, 1, ZBModeCopypen",
              "    ZBObjLinePen(m_STARTLINE + m_cntTrade).SetData ZBXPixelMin, 0, ZBXPixelMax, 0, True, RGB(128,128,128)",
              "    If Abs(resultMin) > resultSub Then",
              "      ZBObjLinePen(m_STARTLINE + m_cntTrade + 1).SetCnd ZBAreaOpt1, ZBStyleDot, 1, ZBModeCopypen",
              "      ZBObjLinePen(m_STARTLINE + m_cntTrade + 1).SetData ZBXPixelMin, -resultSub, ZBXPixelMax, "
              "-resultSub, True, RGB(128,128,128)",
              "    End If", "    If resultMax > resultSub Then",
              "      ZBObjLinePen(m_STARTLINE + m_cntTrade + 2).SetCnd ZBAreaOpt1, ZBStyleDot, 1, ZBModeCopypen",
              "      ZBObjLinePen(m_STARTLINE + m_cntTrade + 2).SetData ZBXPixelMin, resultSub, ZBXPixelMax, "
              "resultSub, True, RGB(128,128,128)",
              "    End If", "  End Sub", ""});
}

// A bar is a signal when its sum in aSig equals the number of conditions on that side, so with two
// buy conditions the sum must be 2. The sell count is negative. The tests for > 0 and < 0 matter:
// without a condition the count is 0, and each bar with a sum of 0 would count as a signal.
void AddSignals(std::string& t)
{
    Lines(t, {"  '買の判定", "  Public Function CheckBuy(i)", "    CheckBuy = False",
              "    If m_cntCndBuy > 0 And m_aSig.GetData(i) = m_cntCndBuy Then CheckBuy = True", "  End Function", "",
              "  '売の判定", "  Public Function CheckSell(i)", "    CheckSell = False",
              "    If m_cntCndSell < 0 And m_aSig.GetData(i) = m_cntCndSell Then CheckSell = True", "  End Function",
              ""});
}

// The entry and the current price of the position, for the loss and profit rules.
void AddPriceBlock(std::string& t)
{
    // Sets buy and sell so that sell-buy is the gain for either direction: the entry is the open
    // of m_indexStart, the other price the close of bar i. It expects to stand in a function with
    // the parameters i and mode, and at most once there, because it declares its variables.
    Lines(t, {"    Dim buy, sell", "    If mode = 1 Then", "      sell = m_histData.GetOpen(m_indexStart)",
              "      buy = m_histData.GetClose(i)", "    Else ", "      buy = m_histData.GetOpen(m_indexStart)",
              "      sell = m_histData.GetClose(i)", "    End If"});
}

// CutTerm compares bar numbers. With a limit of 3 and an entry at bar 10, CutTerm(13) is the first
// to be true; it is asked in pass 14, and the trade closes at the open of bar 14. Trade books the
// result: a sell at 1000 closed at 940 gives a diff of 60. It also stores a row of seven values
// for CreateHistLog, keeps the widest text lengths for its columns, and draws the trade with the
// line pen of the same number.
void AddCutTermAndTrade(std::string& t)
{
    Lines(t, {"  '保持期限の判定", "  Private Function CutTerm(i)", "    CutTerm = False",
              "    If m_CutT < 1 Then Exit Function", "    If i - m_indexStart >= m_CutT Then  CutTerm = True",
              "  End Function", "", "  '積算・売買取引のライン引き", "  Private Sub Trade(i, mode, kind)",
              "    Dim diff, x0, x1, y0, y1", "    Dim col", "    x0 = ZBGetXPixelFromIndex(m_indexStart)",
              "    y0 = m_histData.GetOpen(m_indexStart)", "    x1 = ZBGetXPixelFromIndex(i)",
              "    y1 = m_histData.GetOpen(i)", "", "    If mode = 1 Then", "      diff = Round(y0 - y1, 3)", "    Else",
              "      diff = Round(y1 - y0, 3)", "    End If", "", "    If diff > 0 Then", "      col = RGB(0,196,0)",
              "      m_cntGain = m_cntGain + 1", "    ElseIf diff < 0 Then", "      col = RGB(255,0,0)",
              "      m_cntLoss = m_cntLoss + 1", "    Else", "      col = RGB(0,0,255)", "      m_cntDraw = m_cntDraw + 1",
              "    End if", "    m_sum = m_sum + diff", "    ",
              "    If Len(diff) > m_lenDiff Then m_lenDiff = Len(diff)",
              "    If Len(y0) > m_lenStart Then m_lenStart = Len(y0)", "    If Len(y1) > m_lenEnd Then m_lenEnd = Len(y1)",
              "    m_result(m_cntTrade, 0) = mode '売買どちらから開始したのかの判定値",
              "    m_result(m_cntTrade, 1) = diff '損益", "    m_result(m_cntTrade, 2) = m_indexStart '取引開始時のindex",
              "    m_result(m_cntTrade, 3) = y0 '開始の取引価格", "    m_result(m_cntTrade, 4) = i '反対売買時のindex",
              "    m_result(m_cntTrade, 5) = y1 '反対売買の取引価格", "    m_result(m_cntTrade, 6) = kind '反対売買の理由", "",
              "    '取引のライン引き",
              "    ZBObjLinePen(m_STARTLINE + m_cntTrade).SetCnd ZBAreaStock, ZBStyleSolid, 2, ZBModeCopypen",
              "    ZBObjLinePen(m_STARTLINE + m_cntTrade).SetData x0, y0, x1, y1, True, col", " ",
              "    m_cntTrade = m_cntTrade + 1", "  End Sub", ""});
}

// Each trade is put in front of the text so far, so the newest comes first. The columns of
// m_result are read by number and must match the order in which Trade fills them: 0 mode, 1
// difference, 2 and 3 the start, 4 and 5 the end, 6 the reason. The reasons 0 to 3 are the third
// argument of the Trade calls in DoTest.
void AddHistLog(std::string& t)
{
    Lines(t, {"  '表示用売買履歴の作成", "  Public Function CreateHistLog()", "    Dim strDiff, strStart, strEnd, str1, str2",
              "    Dim i", "", "    CreateHistLog = \"\"", "    For i=0 To m_cntTrade-1", "      If m_result(i,0) = 1 Then",
              "        str1 = \"売→買, \"", "      Else", "        str1 = \"買→売, \"", "      End If",
              "      Select Case m_result(i,6)", "        Case 0:str2 = \"\"",
              "        Case 1:str2 = \"保持日数を超えた為手仕舞い\"", "        Case 2:str2 = \"ロスカット\"",
              "        Case 3:str2 = \"利食い\"", "      End Select", "",
              "      strDiff = AddSp(m_lenDiff, m_result(i,1))", "      strStart = AddSp(m_lenStart, m_result(i,3))",
              "      strEnd = AddSp(m_lenEnd, m_result(i,5))", "      CreateHistLog = str1 & strDiff & \", \" & _",
              "               strStart & \", \" & m_histData.GetDate(m_result(i,2)) & \", \" & _",
              "               strEnd & \", \" & m_histData.GetDate(m_result(i,4)) & \", \" & _",
              "               str2 & vbNewLine & CreateHistLog", "    Next", "  End Function", "",
              "  '売買記録概要の作成", "  Public Function CreateStdLog()",
              "    CreateStdLog = \"Total: \" & m_sum & vbNewLine & _", "                   \"Gain: \" & m_cntGain & \"回\" & _",
              "                   \", Loss: \" & m_cntLoss & \"回\" & _", "                   \", Draw: \" & m_cntDraw & \"回\"",
              "  End Function", ""});
}

// Pads on the left so that numbers line up on the right: AddSp(5, 12) gives three spaces and 12.
// If the text is already as long as maxlen, the loop does not run. This must be the last part of
// the class, as it writes End Class.
void AddSpace(std::string& t)
{
    Lines(t, {"  '位置合わせのためのスペース付加", "  Private Function AddSp(maxlen, data)", "    Dim i", "    Dim strSp",
              "    strSp = \"\"", "    For i=0 To maxlen - Len(data) - 1", "      strSp = strSp & \" \"", "    Next",
              "    AddSp = strSp & data", "  End Function", "End Class"});
}

}  // namespace

// The colours here are the ones a new window starts with, and the ones Reset goes back to.
CScriptWzData::CScriptWzData()
    : m_crBuyMark(Rgb(255, 128, 128)), m_crSellMark(Rgb(128, 128, 255)), m_crCutTerm(Rgb(128, 128, 0)),
      m_crCutLoss(Rgb(255, 0, 255)), m_crCutProfit(Rgb(0, 255, 128)),
      m_crArea{Rgb(255, 0, 0), Rgb(0, 191, 0), Rgb(0, 0, 255)}
{
    // MakeMainText names a user routine by the index k, and the question about loaded user code
    // names it by nArea, so the two have to agree.
    for (int k = 0; k < kAreas; ++k)
        m_cnd[static_cast<size_t>(k)].nArea = k;
}

// Formats with six significant digits, no trailing zeros and a point as decimal sign in any
// locale: 0.1 becomes "0.1" and 1000 becomes "1000". It serves both the input fields and the
// script.
std::string CScriptWzData::NumberText(double value)
{
    char buf[64];
    // With six digits the longest result, sign and exponent included, is far shorter than 64
    // characters, so the conversion cannot run out of room.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    return std::string(buf, res.ptr);
}

// The whole text must be one finite number with a point as decimal sign: "1.5" and "-3" pass, "",
// "1,5", "1.5x" and "inf" do not. value may be changed even when the result is false, as with
// "1.5x", so callers should pass a variable they can discard.
bool CScriptWzData::ParseNumber(const std::string& text, double& value)
{
    const char* end = text.data() + text.size();
    const auto res = std::from_chars(text.data(), end, value);
    return !text.empty() && res.ec == std::errc() && res.ptr == end && std::isfinite(value);
}

// Writes the colour as a VBScript RGB call, so 0x8080FF becomes "RGB(255, 128, 128)".
std::string CScriptWzData::RgbText(Colour colour)
{
    return "RGB(" + D(int(colour & 0xFF)) + ", " + D(int((colour >> 8) & 0xFF)) + ", " + D(int((colour >> 16) & 0xFF)) +
           ")";
}

// A condition is set when its calculation line is not empty. MakeMainText skips areas by the same
// test, which keeps the number of pens it requests equal to the number it uses.
int CScriptWzData::CountSetConditions() const
{
    int n = 0;
    for (const SScriptWzCnd& cnd : m_cnd)
        n += cnd.IsSet() ? 1 : 0;
    return n;
}

// Returns an empty string when no area is set, and callers treat that as "nothing to run". Besides
// returning the script it refreshes m_nCndCount and the two text members, which is why it is not
// const.
std::string CScriptWzData::MakeScript()
{
    // Must come before MakeMainText, which works out the number of pens from it.
    m_nCndCount = CountSetConditions();
    if (m_nCndCount == 0)
        return "";
    MakeClassText();
    MakeMainText();
    std::string t;
    // Option Explicit has to stand before the other statements of a VBScript. It covers the user
    // routines as well, so a variable they do not declare is an error when the script runs.
    Lines(t, {"'//スクリプト開始", "Option Explicit '変数の明示的な宣言を強制", ""});
    t += m_strClassText;
    Line(t, "");
    t += m_strMainText;
    return t;
}

// Cleared first, so that a second run does not append to the text of the one before.
// AddDeclarations has to be first and AddSpace last, as they open and close the class; the
// procedures between them could stand in any order.
void CScriptWzData::MakeClassText()
{
    std::string& t = m_strClassText;
    t.clear();
    AddDeclarations(t);
    AddInit(t);
    AddDoTest(t);
    AddSignals(t);
    AddCutLoss(t);
    AddCutProfit(t);
    AddCutTermAndTrade(t);
    AddLogs(t);
    AddSpace(t);
}

// Writes the settings that stay fixed during a run into the start values of the class. The
// parameter list must match the btest.Init line that MakeMainText writes, since VBScript matches
// arguments by position. m_result gets maxTrade rows, numbered from 0, with columns 0 to 6.
void CScriptWzData::AddInit(std::string& t) const
{
    Lines(t, {"  '初期化",
              "  Public Sub Init(hData, pMark, pResult, startLine, maxTrade, aSig, cntBuy, cntSell, aUA, aUB)",
              "    Set m_aUserA = aUA", "    Set m_aUserB = aUB", "    Set m_histData = hData", "    Set m_penMark = pMark",
              "    Set m_penResult = pResult", "    Set m_aSig = aSig",
              "    m_penMark.SetCnd ZBAreaStock, ZBChartBar2, ZBStyleSolid, 1, ZBModeMaskpen",
              "    m_penResult.SetCnd ZBAreaOpt1, ZBChartLine1, ZBStyleSolid, 2, ZBModeCopypen",
              "    m_STARTLINE = startLine", "    m_MAXCNT = maxTrade", "    ReDim m_result(maxTrade - 1, 6) '売買実績保管用",
              "    m_cntCndBuy = cntBuy '買判定値", "    m_cntCndSell = cntSell '売の判定値"});
    Line(t, "    m_colBuy = " + RgbText(m_crBuyMark) + " '買マークの色");
    Line(t, "    m_colSell = " + RgbText(m_crSellMark) + " '売マークの色");
    Line(t, "    m_colCutT = " + RgbText(m_crCutTerm) + " '保持期間切れの反対売買マーク色");
    Line(t, "    m_colCutLoss = " + RgbText(m_crCutLoss) + " 'ﾛｽｶｯﾄ時の反対売買マーク色");
    Line(t, "    m_colCutProfit = " + RgbText(m_crCutProfit) + " '利食い時の反対売買マーク色");
    // A limit that is switched off or 0 becomes -1, which CutTerm takes as "no limit" since it
    // leaves at any value below 1.
    const std::string hold = m_bHoldOn && m_nHoldDays > 0 ? D(m_nHoldDays) : "-1";
    Line(t, "    m_CutT = " + hold + " '保持期間の設定、-1の場合は設定なし");
    // The same convention for the test period: -1 makes DoTest start at bar 1.
    const std::string days = m_bTestDaysOn && m_nTestDays > 0 ? D(m_nTestDays) : "-1";
    Line(t, "    m_TestDays = " + days + " '検証日数を直近からの日数で設定、-1の場合は全期間");
    // The side restricts entries alone. A sell signal still closes a bought position when m_fSell
    // is False, because the exits in DoTest do not look at it. An unknown side is treated as
    // buying only.
    if (m_nSide == SIDE_SELL)
        Lines(t, {"    m_fBuy = False '買からは入らない", "    m_fSell = True"});
    else if (m_nSide == SIDE_BOTH)
        Lines(t, {"    m_fBuy = True", "    m_fSell = True"});
    else
        Lines(t, {"    m_fBuy = True", "    m_fSell = False '売からは入らない"});
    Lines(t, {"", "    m_cntTrade = 0 '総トレード数", "    m_sum = 0 '総収益", "    m_cntGain = 0 '利益が出たトレード回数",
              "    m_cntDraw = 0 '買値と売値が同じトレードの回数", "    m_cntLoss = 0 '損失が出たトレード回数", "  End Sub", ""});
}

// The function is written even when the rule is off, because DoTest calls it in any case; it then
// just returns False. The same goes for a rate or amount of 0 and an empty user text, so a rule
// without a value does not close each position at once.
void CScriptWzData::AddCutLoss(std::string& t) const
{
    Lines(t, {"  'ロスカットの判定", "  Private Function CutLoss(i, mode)", "    CutLoss = False"});
    if (m_bLossOn) {
        if (m_nLossKind == RULE_RATE && m_dLossRate > 0) {
            AddPriceBlock(t);
            // Leaves before the division below when the price is 0. The result has already been
            // set to False at the top of the function.
            Line(t, "    If buy = 0 Then Exit Function");
            // For shares bought at 1000 with the price at 940, (1000-940)/1000*100 is 6, so a
            // limit of 5 closes the position. The comparison is strict: a loss of exactly 5
            // percent does not.
            Line(t, "    If (buy-sell)/buy*100 > " + G(m_dLossRate) + " Then  CutLoss = True");
        } else if (m_nLossKind == RULE_AMOUNT && m_nLossAmount > 0) {
            AddPriceBlock(t);
            // Compares the plain price difference: bought at 1000 and now at 940 is 60, which
            // exceeds an amount of 50.
            Line(t, "    If buy-sell > " + D(m_nLossAmount) + " Then  CutLoss = True");
        } else if (m_nLossKind == RULE_USER && !m_strLossUser.empty()) {
            // The user's lines follow "CutLoss = False", so they need to assign the result only
            // when the position is to be closed. They get i and mode but not the buy and sell
            // variables of the price block.
            UserBlock(t, m_strLossUser);
        }
    }
    Lines(t, {"  End Function", ""});
}

// The counterpart of AddCutLoss, with sell-buy in place of buy-sell, so a gain counts as positive.
// It too is written in any case, for DoTest calls it for both kinds of position.
void CScriptWzData::AddCutProfit(std::string& t) const
{
    Lines(t, {"  '利食いの判定", "  Private Function CutProfit(i, mode)", "    CutProfit = False"});
    if (m_bProfitOn) {
        if (m_nProfitKind == RULE_RATE && m_dProfitRate > 0) {
            AddPriceBlock(t);
            Line(t, "    If buy = 0 Then Exit Function");
            // Bought at 1000 and now at 1080 gives 8 percent, which passes a limit of 5. As with
            // the loss, reaching the limit exactly is not enough.
            Line(t, "    If (sell-buy)/buy*100 > " + G(m_dProfitRate) + " Then  CutProfit = True");
        } else if (m_nProfitKind == RULE_AMOUNT && m_nProfitAmount > 0) {
            AddPriceBlock(t);
            Line(t, "    If sell-buy > " + D(m_nProfitAmount) + " Then CutProfit = True");
        } else if (m_nProfitKind == RULE_USER && !m_strProfitUser.empty()) {
            UserBlock(t, m_strProfitUser);
        }
    }
    Lines(t, {"  End Function", ""});
}

// The history and user log functions are written whether or not they are shown; the choice is made
// in CreateLog, which joins those switched on.
void CScriptWzData::AddLogs(std::string& t) const
{
    AddHistLog(t);
    Lines(t, {"  'ユーザ定義の売買記録の作成", "  Public Function CreateUserLog()", "    CreateUserLog = \"\""});
    // With the log switched off, the text stays in the settings and the function returns an empty
    // string.
    if (m_bLogUser)
        UserBlock(t, m_strUserLog);
    Lines(t, {"  End Function", "", "  '売買記録の表示", "  Public Function CreateLog()"});
    std::string calls;
    // Puts the chosen parts in a fixed order with a line break between them. Summary and history
    // together give "CreateStdLog()& vbNewLine & CreateHistLog()". With none chosen the expression
    // is an empty VBScript string, so that the assignment remains valid.
    for (const auto& [on, call] : {std::pair{m_bLogSummary, "CreateStdLog()"}, std::pair{m_bLogUser, "CreateUserLog()"},
                                   std::pair{m_bLogHistory, "CreateHistLog()"}}) {
        if (!on)
            continue;
        if (!calls.empty())
            calls += "& vbNewLine & ";
        calls += call;
    }
    Line(t, "    CreateLog = " + (calls.empty() ? std::string("\"\"") : calls));
    Lines(t, {"  End Function", ""});
}

// Writes the part that runs outside the class. Its order counts: pens and arrays are created
// before the areas use them, all areas add their signals to aSig before DoTest reads it, and
// ZBDraw follows once the pens are filled.
void CScriptWzData::MakeMainText()
{
    std::string& t = m_strMainText;
    t.clear();
    bool anyUserDef = false;
    // Decides whether the heading for user routines is written at all. The routines themselves
    // depend on bUserDef alone, not on the calculation line.
    for (const SScriptWzCnd& cnd : m_cnd)
        anyUserDef = anyUserDef || cnd.bUserDef;
    if (anyUserDef) {
        Lines(t, {"'////////////////////////////", "'// ユーザー定義関数"});
        for (int k = 0; k < kAreas; ++k) {
            const SScriptWzCnd& cnd = m_cnd[static_cast<size_t>(k)];
            if (!cnd.bUserDef)
                continue;
            // The name carries the area index, so areas 2, 3 and 4 give UserDef0, UserDef1 and
            // UserDef2 and cannot collide.
            Line(t, "Sub UserDef" + D(k) + "(hC, aRet)");
            UserBlock(t, cnd.strUserSub);
            Lines(t, {"End Sub", ""});
        }
    }
    // TRADE_MAX is both the number of line pens and the maxTrade passed to Init, so trade number n
    // can use line pen n. The limit in DoTest relies on the two being the same.
    Lines(t, {"'////////////////////////////", "'// main", "'//", "'売買ライン用", "Const TRADE_MAX = 500 'トレードの最大回数",
              "ZBCreateObjLinePen TRADE_MAX '「ZBCreateLinePen」はスクリプト内で一回しか設定できません。", ""});
    // Two pens for the class, the trade marks and the result graph, plus two for each area set.
    // With two areas that is 6: pens 0 and 1 for the class, 2 to 5 for the areas.
    Line(t, "ZBCreateObjStdPen " + D(2 * m_nCndCount + 2) + " '「ZBCreateObjStdPen」はスクリプト内で一回しか設定できません。");
    Lines(t, {"", "'時系列データオブジェクトZBObjHistDataを作成", "Dim hChart", "Set hChart = ZBCreateObjHistData",
              "hChart.SetCurrentChart '現在開いているチャートの時系列データを取得", "'バックテスト実行オブジェクト", "Dim btest",
              "Set btest = New CBackTest", "", "Dim colBuy, colSell"});
    Line(t, "colBuy = " + RgbText(m_crBuyMark));
    Line(t, "colSell = " + RgbText(m_crSellMark));
    Lines(t, {"", "Dim aData1, aData2, aData3", "Dim aSig, aSell, aBuy", "Dim aUserA, aUserB",
              "Set aData1 = ZBCreateObjArrayData", "Set aData2 = ZBCreateObjArrayData", "Set aData3 = ZBCreateObjArrayData",
              "Set aSell = ZBCreateObjArrayData", "Set aBuy = ZBCreateObjArrayData", "Set aSig = ZBCreateObjArrayData",
              "Set aUserA = ZBCreateObjArrayData 'ウィザードでは使用しません、ユーザが自由に利用できます",
              "Set aUserB = ZBCreateObjArrayData 'ウィザードでは使用しません、ユーザが自由に利用できます", "",
              "'///////////////////////////", "'// テクニカル計算、チャート作成", "aSell.Init hChart.GetCnt, -1 '売用：-1で初期化",
              "aBuy.Init hChart.GetCnt, 1 '買用：1で初期化", "aSig.Init hChart.GetCnt, 0 'aSigを0で初期化"});
    // Pens 0 and 1 belong to btest, so the areas start at 2. The counter moves on only for areas
    // that are set: with areas 2 and 4 in use they get pens 2, 3 and 4, 5, which leaves no gap and
    // stays within the number created above.
    int pen = 2, buyCount = 0, sellCount = 0;
    for (int k = 0; k < kAreas; ++k) {
        if (!m_cnd[static_cast<size_t>(k)].IsSet())
            continue;
        AddArea(t, k, pen, buyCount, sellCount);
        pen += 2;
    }
    Line(t, "");
    // The counts are known only after all areas have been written, so this line has to follow the
    // loop. sellCount is zero or negative, the form CheckSell expects.
    Line(t, "btest.Init hChart, ZBObjStdPen(0), ZBObjStdPen(1), 0, TRADE_MAX, aSig, " + D(buyCount) + ", " +
                D(sellCount) + ", aUserA, aUserB");
    Lines(t, {"btest.DoTest '売買検証", "", "ZBDraw 'セットしたPenを画面に出力"});
    // With all three logs off, the message is left out rather than shown empty.
    if (m_bLogSummary || m_bLogUser || m_bLogHistory)
        Line(t, "ZBMsgBox2 btest.CreateLog '売買記録の表示");
    Lines(t, {"", "'// スクリプト終わり"});
}

// Writes one area: its line with pen number pen, its signal marks with pen + 1. The counts are
// passed by reference and grow over the areas, up by one for a buy signal and down by one for a
// sell signal.
void CScriptWzData::AddArea(std::string& t, int k, int pen, int& buyCount, int& sellCount) const
{
    const SScriptWzCnd& cnd = m_cnd[static_cast<size_t>(k)];
    const std::string name = kAreaNames[k];
    const size_t a = static_cast<size_t>(k);
    Lines(t, {"", "'" + name});
    Line(t, "ZBObjStdPen(" + D(pen) + ").SetCnd ZBArea" + name +
                ", ZBChartLine1, ZBStyleSolid, 1 , ZBModeCopypen 'pen設定");
    Line(t, "ZBSetYRange ZBArea" + name + ", " + G(m_dMax[a]) + ", " + G(m_dMin[a]) + ", " + G(m_dStep[a]) + "'" + name +
                "の縦軸設定");
    // The calculation has to stand before the next line, which hands the array named in strData to
    // the pen.
    Line(t, cnd.strCalc);
    Line(t, "ZBObjStdPen(" + D(pen) + ").SetAllData " + cnd.strData + ", " + cnd.strData + ", True, " +
                RgbText(m_crArea[a]) + " 'aDataをpenへ一括格納");
    Line(t, "");
    const std::string mark = "ZBObjStdPen(" + D(pen + 1) + ")";
    Line(t, mark + ".SetCnd ZBArea" + name + ", ZBChartBar2 , ZBStyleSolid, ZBRosokuWidth , ZBModeMaskpen 'マーク設定");
    // An empty mark text means that the area has no signal on that side, so neither a line nor a
    // count is added. Counting it anyway would demand a sum in aSig that no bar could reach.
    if (!cnd.strSellMark.empty()) {
        Line(t, mark + cnd.strSellMark);
        --sellCount;
    }
    if (!cnd.strBuyMark.empty()) {
        Line(t, mark + cnd.strBuyMark);
        ++buyCount;
    }
    // An area that only draws its line has no marks to add, so aSig is left alone.
    if (!cnd.strSellMark.empty() || !cnd.strBuyMark.empty()) {
        // aData1 is reused here to carry the marks, which overwrites what the calculation may have
        // put there. This must therefore come after the area's line and marks have been set, and
        // the next area has to compute its own data afresh.
        Line(t, "aData1.SetStdPenData1 " + mark + " '" + name + "マークのdata1値をaData1へ一括格納");
        // Adds to what earlier areas left, so the conditions are combined with "and". With one buy
        // and one sell condition the counts are 1 and -1; a bar on which a 1 and a -1 meet has the
        // sum 0 and is no signal for either side.
        Line(t, "aSig.CalArray aSig, \"+\", aData1, 0 'aSigにaData1を加算");
    }
}
