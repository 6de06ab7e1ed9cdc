// A back-test script as the back-test wizard writes it (class CBackTest, ReDim of a class
// field, the history log built back to front, Select Case with "Case 0:str2 = """, calls
// without parentheses on host objects) runs against mock chart objects and gives the log
// that the same trading rule computed here gives.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "script/vbs/Convert.h"
#include "script/vbs/Engine.h"
#include "script/vbs/HostClass.h"

namespace zb::vbs::test {
namespace {

// Runs one fixed script through the engine and recomputes its trades in C++ from the same price
// formulas. The script sees the mocks as globals: the history mock supplies bars, the array and
// pen mocks turn candle bodies into 1, 0 or -1 signals, and the chart mock catches the log and the
// message boxes. The array data must be correct, because the trades depend on it; the drawing
// calls are mostly just counted. Open, Close, DateOf and this bar count feed both sides, so
// changing them moves the script and the expected log together.
constexpr int kBars = 60;
// Repeats every 11 bars and stays between 1000 and 1100 in steps of 10: bar 1 gives 7 % 11 = 7, so
// 1070, and bar 5 gives 35 % 11 = 2, so 1020. Whole prices keep the script's rounding to 3 places
// from changing a result.
double Open(int i) { return 1000 + 10 * ((i * 7) % 11); }
// The body repeats every 7 bars and takes one of the values -12, -8, -4, 0, 4, 8 and 12. Bar 0
// gives -12, bar 1 gives 8 and bar 4 gives 12. As the script's limits are strict and set at 8,
// just the two outermost values make a signal: a sell on bars 0, 7, 14 and a buy on bars 4, 11,
// 18.
double Close(int i) { return Open(i) + ((i * 5) % 7 - 3) * 4; }
// A script date is a count of days held in a double, so adding i moves i days on from the first of
// January 2024.
double DateOf(int i) {
  double d;
  VbsDateFromParts(2024, 1, 1, d);
  return d + i;
}

// Stands in for the script's number arrays. It does real work, since the trading signals pass
// through it: the script fills one with candle bodies, overwrites it with a pen's marks and adds
// it to the signal array.
class CMockArray : public CVbsObject {
public:
  const CVbsClassInfo* GetClassInfo() const override { return &Info(); }
  // Sets the length as well as the values, so it has to come before GetData or SetData; an array
  // that was never given a length is empty.
  bool Init(int32_t count, double v) {
    m_data.assign(static_cast<size_t>(count), v);
    return true;
  }
  // The checked at() throws for an index past the end, and for a negative one too, which becomes a
  // huge size_t in the cast. A script index that goes astray therefore cannot read a stray number
  // as a signal.
  double GetData(int32_t i) { return m_data.at(static_cast<size_t>(i)); }
  bool SetData(int32_t i, double v) {
    m_data.at(static_cast<size_t>(i)) = v;
    return true;
  }
  int32_t GetCnt() { return static_cast<int32_t>(m_data.size()); }
  // The script uses just the "+" without a shift, and the two expectations report a call that asks
  // for anything else. a2 must hold at least as many values as a1.
  bool CalArray(CMockArray* a1, const std::string& op, CMockArray* a2, int32_t shift) {
    EXPECT_EQ(op, "+");
    EXPECT_EQ(shift, 0);
    // The sum is built apart from m_data because the script adds into its own operand (aSig = aSig
    // + aData1), so a1 is this same object. The length of the result is that of a1.
    std::vector<double> r(a1->m_data.size());
    for (size_t i = 0; i < r.size(); ++i) r[i] = a1->m_data[i] + a2->m_data[i];
    m_data = r;
    return true;
  }
  // Takes the base type because the pen mock is declared further down; the body follows that
  // class, where the cast to it can compile.
  bool SetStdPenData1(CVbsObject* pen);
  // The table of script names is built by the lambda on the first call and shared by all
  // instances. A method the script calls must be listed here as well as written above, or the
  // script cannot find it by name.
  static const CVbsHostClass<CMockArray>& Info() {
    static const CVbsHostClass<CMockArray> info = [] {
      CVbsHostClass<CMockArray> c("ZBObjArrayData");
      c.Method<&CMockArray::Init>("Init");
      c.Method<&CMockArray::GetData>("GetData");
      c.Method<&CMockArray::SetData>("SetData");
      c.Method<&CMockArray::GetCnt>("GetCnt");
      c.Method<&CMockArray::CalArray>("CalArray");
      c.Method<&CMockArray::SetStdPenData1>("SetStdPenData1");
      return c;
    }();
    return info;
  }
  std::vector<double> m_data;
};

// Counts what is drawn and, for the pen of the marks, keeps the first data column, which the
// script later reads back as its signals.
class CMockStdPen : public CVbsObject {
public:
  const CVbsClassInfo* GetClassInfo() const override { return &Info(); }
  // Clears the column to one zero per bar, so a bar that meets neither condition later reads as no
  // signal. It must run before IsSetDataConst, which writes by index into this column. The style
  // arguments have no effect here.
  bool SetCnd(int16_t area, int16_t chart, int32_t style, int32_t width, int32_t mode) {
    ++m_nSetCnd;
    m_data1.assign(kBars, 0);
    return true;
  }
  // Keeps the first array alone; the script passes the same array twice.
  bool SetAllData(CMockArray* a1, CMockArray* a2, bool show, int32_t color) {
    m_data1 = a1->m_data;
    return true;
  }
  // Writes the mark where the condition holds and leaves the other bars as they were, which lets
  // two calls build up one column. With limits -8 and 8, a body of -12 becomes -1 in the first
  // call, 12 becomes 1 in the second, and 8 stays 0. An operator other than ">" is taken as "<".
  bool IsSetDataConst(CMockArray* arr, const std::string& op, double v, CMockArray* mark) {
    for (size_t i = 0; i < arr->m_data.size(); ++i) {
      bool hit = op == ">" ? arr->m_data[i] > v : arr->m_data[i] < v;
      if (hit) m_data1[i] = mark->m_data[i];
    }
    return true;
  }
  // Just the number of calls matters to the tests; the values are dropped and m_data1 is left
  // alone.
  bool SetData(int32_t i, double v1, double v2, bool show, int32_t color) {
    ++m_nSetData;
    return true;
  }
  static const CVbsHostClass<CMockStdPen>& Info() {
    static const CVbsHostClass<CMockStdPen> info = [] {
      CVbsHostClass<CMockStdPen> c("ZBObjStdPen");
      c.Method<&CMockStdPen::SetCnd>("SetCnd");
      c.Method<&CMockStdPen::SetAllData>("SetAllData");
      c.Method<&CMockStdPen::IsSetDataConst>("IsSetDataConst");
      c.Method<&CMockStdPen::SetData>("SetData");
      return c;
    }();
    return info;
  }
  // One value per bar once SetCnd has run. CMockArray::SetStdPenData1 copies it out.
  std::vector<double> m_data1;
  int m_nSetCnd = 0;
  int m_nSetData = 0;

protected:
  void OnFinalRelease() override {}  // owned by the chart
};

bool CMockArray::SetStdPenData1(CVbsObject* pen) {
  auto* p = dynamic_cast<CMockStdPen*>(pen);
  // The cast gives null for a null pointer or an object of another class; the script then gets a
  // type mismatch error before the pointer is used.
  if (!p) VbsThrow(VBSERR_TYPE_MISMATCH);
  m_data = p->m_data1;
  return true;
}

// The script draws a line per trade and the guide lines of the result graph with these; the mock
// counts the SetData calls and ignores the coordinates.
class CMockLinePen : public CVbsObject {
public:
  const CVbsClassInfo* GetClassInfo() const override { return &Info(); }
  bool SetCnd(int16_t area, int32_t style, int32_t width, int32_t mode) { return true; }
  bool SetData(int32_t x0, double y0, int32_t x1, double y1, bool show, int32_t color) {
    ++m_nSetData;
    return true;
  }
  static const CVbsHostClass<CMockLinePen>& Info() {
    static const CVbsHostClass<CMockLinePen> info = [] {
      CVbsHostClass<CMockLinePen> c("ZBObjLinePen");
      c.Method<&CMockLinePen::SetCnd>("SetCnd");
      c.Method<&CMockLinePen::SetData>("SetData");
      return c;
    }();
    return info;
  }
  int m_nSetData = 0;

protected:
  // The chart's unique_ptr deletes the pen, so losing the last script reference must not.
  void OnFinalRelease() override {}
};

// Serves the generated bars. Unlike the pens it is created with new for the script and kept by
// nobody else, so it leaves the final release to the base class.
class CMockHist : public CVbsObject {
public:
  const CVbsClassInfo* GetClassInfo() const override { return &Info(); }
  bool SetCurrentChart() { return true; }
  int32_t GetCnt() { return kBars; }
  double GetOpen(int32_t i) { return Open(i); }
  double GetClose(int32_t i) { return Close(i); }
  // The SVbsDate wrapper makes the value a date for the script. The log joins it to text with &,
  // and a bare double would come out as a number instead of a date.
  SVbsDate GetDate(int32_t i) { return SVbsDate{DateOf(i)}; }
  static const CVbsHostClass<CMockHist>& Info() {
    static const CVbsHostClass<CMockHist> info = [] {
      CVbsHostClass<CMockHist> c("ZBObjHistData");
      c.Method<&CMockHist::SetCurrentChart>("SetCurrentChart");
      c.Method<&CMockHist::GetCnt>("GetCnt");
      c.Method<&CMockHist::GetOpen>("GetOpen");
      c.Method<&CMockHist::GetClose>("GetClose");
      c.Method<&CMockHist::GetDate>("GetDate");
      return c;
    }();
    return info;
  }
};

// The object whose members the script calls without a qualifier. It owns the pens, hands out new
// arrays and histories, and keeps the two kinds of message apart so that a test can check each.
class CMockChart : public CVbsObject {
public:
  const CVbsClassInfo* GetClassInfo() const override { return &Info(); }
  // The constants from here to ZBRosokuWidth need to exist, as Option Explicit turns an unknown
  // name into an error, but their values do not affect the results: the mocks they are passed to
  // ignore them.
  int16_t ZBAreaStock() { return 0; }
  int16_t ZBAreaOpt1() { return 1; }
  int16_t ZBAreaOpt2() { return 2; }
  int16_t ZBChartLine1() { return 0; }
  int16_t ZBChartBar2() { return 2; }
  int32_t ZBStyleSolid() { return 0; }
  int32_t ZBStyleDot() { return 2; }
  int32_t ZBModeCopypen() { return 13; }
  int32_t ZBModeMaskpen() { return 9; }
  int32_t ZBXPixelMin() { return -1; }
  int32_t ZBXPixelMax() { return -2; }
  int32_t ZBRosokuWidth() { return -3; }
  // Each pen is a separate heap object, so a pointer given to the script stays valid even if the
  // vector grows.
  bool ZBCreateObjLinePen(int32_t n) {
    for (int32_t i = 0; i < n; ++i) m_linePens.push_back(std::make_unique<CMockLinePen>());
    return true;
  }
  bool ZBCreateObjStdPen(int16_t n) {
    for (int16_t i = 0; i < n; ++i) m_stdPens.push_back(std::make_unique<CMockStdPen>());
    return true;
  }
  // Returns a plain pointer because the chart keeps the pen. An index beyond the pens created
  // throws from at().
  CVbsObject* ZBObjStdPen(int16_t i) { return m_stdPens.at(static_cast<size_t>(i)).get(); }
  CVbsObject* ZBObjLinePen(int32_t i) { return m_linePens.at(static_cast<size_t>(i)).get(); }
  // A new object on each call, with no pointer kept here, in contrast to the pens above.
  SVbsObjectResult ZBCreateObjHistData() { return SVbsObjectResult{new CMockHist}; }
  SVbsObjectResult ZBCreateObjArrayData() { return SVbsObjectResult{new CMockArray}; }
  bool ZBSetYRange(int16_t area, double mx, double mn, double width) { return true; }
  int32_t ZBGetXPixelFromIndex(int32_t i) { return i * 10; }
  bool ZBDraw() { return true; }
  // Receives the notice that the trade limit was reached; the finished log goes to ZBMsgBox2
  // instead.
  int32_t ZBMsgBox(const std::string& text) {
    m_boxes.push_back(text);
    return 1;
  }
  int32_t ZBMsgBox2(const std::string& text) {
    m_log = text;
    return 1;
  }
  static const CVbsHostClass<CMockChart>& Info() {
    static const CVbsHostClass<CMockChart> info = [] {
      CVbsHostClass<CMockChart> c("CMyScriptObject3");
      c.Method<&CMockChart::ZBAreaStock>("ZBAreaStock");
      c.Method<&CMockChart::ZBAreaOpt1>("ZBAreaOpt1");
      c.Method<&CMockChart::ZBAreaOpt2>("ZBAreaOpt2");
      c.Method<&CMockChart::ZBChartLine1>("ZBChartLine1");
      c.Method<&CMockChart::ZBChartBar2>("ZBChartBar2");
      c.Method<&CMockChart::ZBStyleSolid>("ZBStyleSolid");
      c.Method<&CMockChart::ZBStyleDot>("ZBStyleDot");
      c.Method<&CMockChart::ZBModeCopypen>("ZBModeCopypen");
      c.Method<&CMockChart::ZBModeMaskpen>("ZBModeMaskpen");
      c.Method<&CMockChart::ZBXPixelMin>("ZBXPixelMin");
      c.Method<&CMockChart::ZBXPixelMax>("ZBXPixelMax");
      c.Method<&CMockChart::ZBRosokuWidth>("ZBRosokuWidth");
      c.Method<&CMockChart::ZBCreateObjLinePen>("ZBCreateObjLinePen");
      c.Method<&CMockChart::ZBCreateObjStdPen>("ZBCreateObjStdPen");
      c.Method<&CMockChart::ZBObjStdPen>("ZBObjStdPen");
      c.Method<&CMockChart::ZBObjLinePen>("ZBObjLinePen");
      c.Method<&CMockChart::ZBCreateObjHistData>("ZBCreateObjHistData");
      c.Method<&CMockChart::ZBCreateObjArrayData>("ZBCreateObjArrayData");
      c.Method<&CMockChart::ZBSetYRange>("ZBSetYRange");
      c.Method<&CMockChart::ZBGetXPixelFromIndex>("ZBGetXPixelFromIndex");
      c.Method<&CMockChart::ZBDraw>("ZBDraw");
      c.Method<&CMockChart::ZBMsgBox>("ZBMsgBox");
      c.Method<&CMockChart::ZBMsgBox2>("ZBMsgBox2");
      return c;
    }();
    return info;
  }
  // Script indexes count from 0: pen 0 takes the trade marks, pen 1 the running result, pen 2 the
  // candle bodies and pen 3 the signal marks.
  std::vector<std::unique_ptr<CMockStdPen>> m_stdPens;
  std::vector<std::unique_ptr<CMockLinePen>> m_linePens;
  std::vector<std::string> m_boxes;
  // The text of the latest ZBMsgBox2 call; it stays empty if the script stops before its last
  // statement.
  std::string m_log;

protected:
  void OnFinalRelease() override {}
};

// The script for: one condition (area 2, user-defined technique with a buy and a sell mark),
// both sides, holding limit 5 bars, loss cut 3 %, profit taking at 40, summary and history.
const char* const kBackTestScript = R"VBS('//スクリプト開始
Option Explicit '変数の明示的な宣言を強制

'-------------------
'バックテスト
'-------------------
Class CBackTest
  Private m_histData, m_penMark, m_penResult, m_aSig
  Private m_indexStart, m_TestDays
  Private m_MAXCNT, m_STARTLINE
  Private m_cntTrade, m_sum, m_cntGain, m_cntDraw, m_cntLoss
  Private m_fBuy, m_fSell
  Private m_CutT
  Private m_colBuy, m_colSell
  Private m_colCutT, m_colCutLoss, m_colCutProfit
  Private m_result()
  Private m_lenDiff, m_lenStart, m_lenEnd
  Private m_cntCndBuy, m_cntCndSell
  '以下の変数はウィザードでは使用しません、ユーザが自由に利用できます
  Private m_User1, m_User2, m_User3, m_User4, m_User5
  Private m_aUserA, m_aUserB 'グローバルなZBObjArrayDataである aUserA,aUserB を参照しています

  '初期化
  Public Sub Init(hData, pMark, pResult, startLine, maxTrade, aSig, cntBuy, cntSell, aUA, aUB)
    Set m_aUserA = aUA
    Set m_aUserB = aUB
    Set m_histData = hData
    Set m_penMark = pMark
    Set m_penResult = pResult
    Set m_aSig = aSig
    m_penMark.SetCnd ZBAreaStock, ZBChartBar2, ZBStyleSolid, 1, ZBModeMaskpen
    m_penResult.SetCnd ZBAreaOpt1, ZBChartLine1, ZBStyleSolid, 2, ZBModeCopypen
    m_STARTLINE = startLine
    m_MAXCNT = maxTrade
    ReDim m_result(maxTrade - 1, 6) '売買実績保管用
    m_cntCndBuy = cntBuy '買判定値
    m_cntCndSell = cntSell '売の判定値
    m_colBuy = RGB(255, 128, 128) '買マークの色
    m_colSell = RGB(128, 128, 255) '売マークの色
    m_colCutT = RGB(128, 128, 0) '保持期間切れの反対売買マーク色
    m_colCutLoss = RGB(255, 0, 255) 'ﾛｽｶｯﾄ時の反対売買マーク色
    m_colCutProfit = RGB(0, 255, 128) '利食い時の反対売買マーク色
    m_CutT = 5 '保持期間の設定、-1の場合は設定なし
    m_TestDays = -1 '検証日数を直近からの日数で設定、-1の場合は全期間
    m_fBuy = True
    m_fSell = True

    m_cntTrade = 0 '総トレード数
    m_sum = 0 '総収益
    m_cntGain = 0 '利益が出たトレード回数
    m_cntDraw = 0 '買値と売値が同じトレードの回数
    m_cntLoss = 0 '損失が出たトレード回数
  End Sub

  'バックテストの実行
  Public Sub DoTest()
    Dim i, nowStatus, indexstart, indexend
    Dim resultMax, resultMin, resultSub, nowTotal, tmp
    Const STATUS_SELL = -1
    Const STATUS_BUY = 1
    Const STATUS_IDLE = 0

    nowStatus = STATUS_IDLE
    indexend = m_histData.GetCnt-1
    If m_TestDays < 2 Then
      indexstart = 1
    Else 
      indexstart = indexend - m_TestDays
      If indexstart < 2 Then indexstart = 1
    End if
    For i = indexstart To indexend
      Select Case nowStatus
        Case STATUS_IDLE '現在売買してない場合
          If m_fBuy = True And CheckBuy(i-1) = True Then
            m_penMark.SetData i-1, 100, 0, True, m_colBuy
            m_indexStart = i
            nowStatus = STATUS_BUY
          ElseIf m_fSell = True And CheckSell(i-1) = True Then
            m_penMark.SetData i-1, 100, 0, True, m_colSell
            m_indexStart = i
            nowStatus = STATUS_SELL
          End If
        Case STATUS_BUY '現在買っている場合
          If CheckSell(i-1) = True Then
            m_penMark.SetData i-1, 100, 0, True, m_colSell
            Trade i, 0, 0
            nowStatus = STATUS_IDLE
          ElseIf CutTerm(i-1) = True Then
            m_penMark.SetData i-1, 100, 0, True, m_colCutT
            Trade i, 0, 1
            nowStatus = STATUS_IDLE
          ElseIf CutLoss(i-1, 0) = True Then
            m_penMark.SetData i-1, 100, 0, True, m_colCutLoss
            Trade i, 0, 2
            nowStatus = STATUS_IDLE
          ElseIf CutProfit(i-1, 0) = True Then
            m_penMark.SetData i-1, 100, 0, True, m_colCutProfit
            Trade i, 0, 3
            nowStatus = STATUS_IDLE
          End If
        Case STATUS_SELL '現在売っている場合
          If CheckBuy(i-1) = True Then
            m_penMark.SetData i-1, 100, 0, True, m_colBuy
            Trade i, 1, 0
            nowStatus = STATUS_IDLE
          ElseIf CutTerm(i-1) = True Then
            m_penMark.SetData i-1, 100, 0, True, m_colCutT
            Trade i, 1, 1
            nowStatus = STATUS_IDLE
          ElseIf CutLoss(i-1, 1) = True Then
            m_penMark.SetData i-1, 100, 0, True, m_colCutLoss
            Trade i, 1, 2
            nowStatus = STATUS_IDLE
          ElseIf CutProfit(i-1, 1) = True Then
            m_penMark.SetData i-1, 100, 0, True, m_colCutProfit
            Trade i, 1, 3
            nowStatus = STATUS_IDLE
          End If
      End Select

      'トレード履歴の積算
      Select Case nowStatus
        Case STATUS_IDLE
          nowTotal = m_sum
          m_penResult.SetData i, nowTotal, nowTotal, True, RGB(0,0,255)
        Case STATUS_BUY
          nowTotal = m_sum + m_histData.GetClose(i) - m_histData.GetOpen(m_indexStart)
          m_penResult.SetData i, nowTotal, nowTotal, True, RGB(255,0,0)
        Case STATUS_SELL
          nowTotal = m_sum + m_histData.GetOpen(m_indexStart) - m_histData.GetClose(i) 
          m_penResult.SetData i, nowTotal, nowTotal, True, RGB(255,0,0)
      End Select
      If nowTotal > resultMax Then resultMax = nowTotal
      If nowTotal < resultMin Then resultMin = nowTotal
      If m_cntTrade >= m_MAXCNT-3 Then 
        ZBMsgBox "トレード数が設定値(" & m_MAXCNT & ")になりました。"
        Exit For
      End If
    Next

    '指標1領域(成績用グラフ)のY軸設定
    tmp = (Abs(resultMax) + Abs(resultMin))*0.1
    resultMax = resultMax + tmp
    resultMin = resultMin - tmp
    resultSub = Abs(resultMax)/2
    If resultSub < Abs(resultMin)/2 Then resultSub = Abs(resultMin)/2
    ZBSetYRange ZBAreaOpt1, resultMax, resultMin, resultMax-resultMin+1
    ZBObjLinePen(m_STARTLINE + m_cntTrade).SetCnd ZBAreaOpt1, ZBStyleSolid, 1, ZBModeCopypen
    ZBObjLinePen(m_STARTLINE + m_cntTrade).SetData ZBXPixelMin, 0, ZBXPixelMax, 0, True, RGB(128,128,128)
    If Abs(resultMin) > resultSub Then
      ZBObjLinePen(m_STARTLINE + m_cntTrade + 1).SetCnd ZBAreaOpt1, ZBStyleDot, 1, ZBModeCopypen
      ZBObjLinePen(m_STARTLINE + m_cntTrade + 1).SetData ZBXPixelMin, -resultSub, ZBXPixelMax, -resultSub, True, RGB(128,128,128)
    End If
    If resultMax > resultSub Then
      ZBObjLinePen(m_STARTLINE + m_cntTrade + 2).SetCnd ZBAreaOpt1, ZBStyleDot, 1, ZBModeCopypen
      ZBObjLinePen(m_STARTLINE + m_cntTrade + 2).SetData ZBXPixelMin, resultSub, ZBXPixelMax, resultSub, True, RGB(128,128,128)
    End If
  End Sub

  '買の判定
  Public Function CheckBuy(i)
    CheckBuy = False
    If m_cntCndBuy > 0 And m_aSig.GetData(i) = m_cntCndBuy Then CheckBuy = True
  End Function

  '売の判定
  Public Function CheckSell(i)
    CheckSell = False
    If m_cntCndSell < 0 And m_aSig.GetData(i) = m_cntCndSell Then CheckSell = True
  End Function

  'ロスカットの判定
  Private Function CutLoss(i, mode)
    CutLoss = False
    Dim buy, sell
    If mode = 1 Then
      sell = m_histData.GetOpen(m_indexStart)
      buy = m_histData.GetClose(i)
    Else 
      buy = m_histData.GetOpen(m_indexStart)
      sell = m_histData.GetClose(i)
    End If
    If buy = 0 Then Exit Function
    If (buy-sell)/buy*100 > 3 Then  CutLoss = True
  End Function

  '利食いの判定
  Private Function CutProfit(i, mode)
    CutProfit = False
    Dim buy, sell
    If mode = 1 Then
      sell = m_histData.GetOpen(m_indexStart)
      buy = m_histData.GetClose(i)
    Else 
      buy = m_histData.GetOpen(m_indexStart)
      sell = m_histData.GetClose(i)
    End If
    If sell-buy > 40 Then CutProfit = True
  End Function

  '保持期限の判定
  Private Function CutTerm(i)
    CutTerm = False
    If m_CutT < 1 Then Exit Function
    If i - m_indexStart >= m_CutT Then  CutTerm = True
  End Function

  '積算・売買取引のライン引き
  Private Sub Trade(i, mode, kind)
    Dim diff, x0, x1, y0, y1
    Dim col
    x0 = ZBGetXPixelFromIndex(m_indexStart)
    y0 = m_histData.GetOpen(m_indexStart)
    x1 = ZBGetXPixelFromIndex(i)
    y1 = m_histData.GetOpen(i)

    If mode = 1 Then
      diff = Round(y0 - y1, 3)
    Else
      diff = Round(y1 - y0, 3)
    End If

    If diff > 0 Then
      col = RGB(0,196,0)
      m_cntGain = m_cntGain + 1
    ElseIf diff < 0 Then
      col = RGB(255,0,0)
      m_cntLoss = m_cntLoss + 1
    Else
      col = RGB(0,0,255)
      m_cntDraw = m_cntDraw + 1
    End if
    m_sum = m_sum + diff
    
    If Len(diff) > m_lenDiff Then m_lenDiff = Len(diff)
    If Len(y0) > m_lenStart Then m_lenStart = Len(y0)
    If Len(y1) > m_lenEnd Then m_lenEnd = Len(y1)
    m_result(m_cntTrade, 0) = mode '売買どちらから開始したのかの判定値
    m_result(m_cntTrade, 1) = diff '損益
    m_result(m_cntTrade, 2) = m_indexStart '取引開始時のindex
    m_result(m_cntTrade, 3) = y0 '開始の取引価格
    m_result(m_cntTrade, 4) = i '反対売買時のindex
    m_result(m_cntTrade, 5) = y1 '反対売買の取引価格
    m_result(m_cntTrade, 6) = kind '反対売買の理由

    '取引のライン引き
    ZBObjLinePen(m_STARTLINE + m_cntTrade).SetCnd ZBAreaStock, ZBStyleSolid, 2, ZBModeCopypen
    ZBObjLinePen(m_STARTLINE + m_cntTrade).SetData x0, y0, x1, y1, True, col
 
    m_cntTrade = m_cntTrade + 1
  End Sub

  '表示用売買履歴の作成
  Public Function CreateHistLog()
    Dim strDiff, strStart, strEnd, str1, str2
    Dim i

    CreateHistLog = ""
    For i=0 To m_cntTrade-1
      If m_result(i,0) = 1 Then
        str1 = "売→買, "
      Else
        str1 = "買→売, "
      End If
      Select Case m_result(i,6)
        Case 0:str2 = ""
        Case 1:str2 = "保持日数を超えた為手仕舞い"
        Case 2:str2 = "ロスカット"
        Case 3:str2 = "利食い"
      End Select

      strDiff = AddSp(m_lenDiff, m_result(i,1))
      strStart = AddSp(m_lenStart, m_result(i,3))
      strEnd = AddSp(m_lenEnd, m_result(i,5))
      CreateHistLog = str1 & strDiff & ", " & _
               strStart & ", " & m_histData.GetDate(m_result(i,2)) & ", " & _
               strEnd & ", " & m_histData.GetDate(m_result(i,4)) & ", " & _
               str2 & vbNewLine & CreateHistLog
    Next
  End Function

  '売買記録概要の作成
  Public Function CreateStdLog()
    CreateStdLog = "Total: " & m_sum & vbNewLine & _
                   "Gain: " & m_cntGain & "回" & _
                   ", Loss: " & m_cntLoss & "回" & _
                   ", Draw: " & m_cntDraw & "回"
  End Function

  'ユーザ定義の売買記録の作成
  Public Function CreateUserLog()
    CreateUserLog = ""
  End Function

  '売買記録の表示
  Public Function CreateLog()
    CreateLog = CreateStdLog()& vbNewLine & CreateHistLog()
  End Function

  '位置合わせのためのスペース付加
  Private Function AddSp(maxlen, data)
    Dim i
    Dim strSp
    strSp = ""
    For i=0 To maxlen - Len(data) - 1
      strSp = strSp & " "
    Next
    AddSp = strSp & data
  End Function
End Class

'////////////////////////////
'// ユーザー定義関数
Sub UserDef0(hC, aRet)
  Dim i
  aRet.Init hC.GetCnt, 0
  For i = 0 To hC.GetCnt - 1
    aRet.SetData i, hC.GetClose(i) - hC.GetOpen(i)
  Next
End Sub

'////////////////////////////
'// main
'//
'売買ライン用
Const TRADE_MAX = 500 'トレードの最大回数
ZBCreateObjLinePen TRADE_MAX '「ZBCreateLinePen」はスクリプト内で一回しか設定できません。

ZBCreateObjStdPen 4 '「ZBCreateObjStdPen」はスクリプト内で一回しか設定できません。

'時系列データオブジェクトZBObjHistDataを作成
Dim hChart
Set hChart = ZBCreateObjHistData
hChart.SetCurrentChart '現在開いているチャートの時系列データを取得
'バックテスト実行オブジェクト
Dim btest
Set btest = New CBackTest

Dim colBuy, colSell
colBuy = RGB(255, 128, 128)
colSell = RGB(128, 128, 255)

Dim aData1, aData2, aData3
Dim aSig, aSell, aBuy
Dim aUserA, aUserB
Set aData1 = ZBCreateObjArrayData
Set aData2 = ZBCreateObjArrayData
Set aData3 = ZBCreateObjArrayData
Set aSell = ZBCreateObjArrayData
Set aBuy = ZBCreateObjArrayData
Set aSig = ZBCreateObjArrayData
Set aUserA = ZBCreateObjArrayData 'ウィザードでは使用しません、ユーザが自由に利用できます
Set aUserB = ZBCreateObjArrayData 'ウィザードでは使用しません、ユーザが自由に利用できます

'///////////////////////////
'// テクニカル計算、チャート作成
aSell.Init hChart.GetCnt, -1 '売用：-1で初期化
aBuy.Init hChart.GetCnt, 1 '買用：1で初期化
aSig.Init hChart.GetCnt, 0 'aSigを0で初期化

'Opt2
ZBObjStdPen(2).SetCnd ZBAreaOpt2, ZBChartLine1, ZBStyleSolid, 1 , ZBModeCopypen 'pen設定
ZBSetYRange ZBAreaOpt2, 100, -100, 50'Opt2の縦軸設定
UserDef0 hChart, aData1
ZBObjStdPen(2).SetAllData aData1, aData1, True, RGB(255, 0, 0) 'aDataをpenへ一括格納

ZBObjStdPen(3).SetCnd ZBAreaOpt2, ZBChartBar2 , ZBStyleSolid, ZBRosokuWidth , ZBModeMaskpen 'マーク設定
ZBObjStdPen(3).IsSetDataConst aData1, "<", -8, aSell
ZBObjStdPen(3).IsSetDataConst aData1, ">", 8, aBuy
aData1.SetStdPenData1 ZBObjStdPen(3) 'Opt2マークのdata1値をaData1へ一括格納
aSig.CalArray aSig, "+", aData1, 0 'aSigにaData1を加算

btest.Init hChart, ZBObjStdPen(0), ZBObjStdPen(1), 0, TRADE_MAX, aSig, 1, -1, aUserA, aUserB
btest.DoTest '売買検証

ZBDraw 'セットしたPenを画面に出力
ZBMsgBox2 btest.CreateLog '売買記録の表示

'// スクリプト終わり
)VBS";

// One closed trade, with the same contents as a row of the script's m_result. mode is 0 for buy
// then sell and 1 for sell then buy; kind is 0 for an opposite signal, 1 for the holding limit, 2
// for the loss cut and 3 for profit taking. The field order matters, as the trades are filled by
// position.
struct STrade {
  int mode, start, end, kind;
  double diff, y0, y1;
};

// The same rule, computed directly.
std::string ExpectedLog(int& trades) {
  // Gives 1, -1 or 0 straight from the body, where the script goes through two arrays and a pen.
  // The comparisons are strict, as in the script, so a body of exactly 8 or -8 is no signal.
  auto sig = [](int i) {
    double v = Close(i) - Open(i);
    return (v > 8 ? 1 : 0) + (v < -8 ? -1 : 0);
  };
  std::vector<STrade> list;
  // state is 0 when idle, 1 when holding a purchase and -1 when sold short; start is the bar whose
  // open was the entry price.
  int state = 0, start = 0;
  double sum = 0;
  int gain = 0, loss = 0, draw = 0;
  // Starts at 1 because each decision looks at bar i - 1 and trades at the open of bar i. A
  // position still open after the last bar is not listed, just as the script logs closed trades
  // alone.
  for (int i = 1; i < kBars; ++i) {
    int kind = -1, mode = 0;
    if (state == 0) {
      // The sell signal of bar 0 opens the first trade at i = 1, at 1070. Since this branch and
      // the exit branch exclude each other, a bar that closes a trade cannot open another.
      if (sig(i - 1) == 1) { state = 1; start = i; }
      else if (sig(i - 1) == -1) { state = -1; start = i; }
    } else {
      mode = state == 1 ? 0 : 1;
      // For a short sale the entry open is the selling price and the latest close the price of
      // buying back; for a purchase it is the other way round. These two serve the exit tests,
      // while the profit is worked out from opens.
      double buy = mode == 1 ? Close(i - 1) : Open(start);
      double sell = mode == 1 ? Open(start) : Close(i - 1);
      // The order of the tests decides the reason when several hold, and must match the script's.
      // In the first trade, i = 3 compares 1070 with a close of 1030, and a gain of 40 is not
      // above 40, so it goes on. The buy signal of bar 4 ends it at i = 5 with kind 0.
      if (sig(i - 1) == (state == 1 ? -1 : 1)) kind = 0;
      else if (i - 1 - start >= 5) kind = 1;
      else if (buy != 0 && (buy - sell) / buy * 100 > 3) kind = 2;
      else if (sell - buy > 40) kind = 3;
    }
    // kind stays -1 unless an exit was found on this bar, so an entry or a quiet bar adds nothing.
    if (kind >= 0) {
      double y0 = Open(start), y1 = Open(i);
      // The first trade sells at 1070 and buys back at 1020, a gain of 50. The second sells at
      // 1010 on bar 8, is cut at the close of 1080 and buys back at 1040 on bar 10, a loss of 30.
      double diff = mode == 1 ? y0 - y1 : y1 - y0;
      (diff > 0 ? gain : diff < 0 ? loss : draw)++;
      sum += diff;
      list.push_back(STrade{mode, start, i, kind, diff, y0, y1});
      state = 0;
    }
  }
  trades = static_cast<int>(list.size());
  // Each column is as wide as its longest number in the whole list, so the widths must be known
  // before the first line is written.
  size_t lenDiff = 0, lenStart = 0, lenEnd = 0;
  for (const STrade& t : list) {
    lenDiff = std::max(lenDiff, VbsFormatDouble(t.diff).size());
    lenStart = std::max(lenStart, VbsFormatDouble(t.y0).size());
    lenEnd = std::max(lenEnd, VbsFormatDouble(t.y1).size());
  }
  // The comparison comes before the subtraction because the sizes are unsigned and a negative
  // difference would wrap round to a huge count.
  auto pad = [](size_t n, const std::string& s) { return std::string(n > s.size() ? n - s.size() : 0, ' ') + s; };
  // Indexed by kind, in the order of the script's Select Case; an exit by signal has no text.
  static const char* const reasons[] = {"", "保持日数を超えた為手仕舞い", "ロスカット", "利食い"};
  std::string hist;
  for (const STrade& t : list) {
    std::string line = std::string(t.mode == 1 ? "売→買, " : "買→売, ") + pad(lenDiff, VbsFormatDouble(t.diff)) + ", " +
                       pad(lenStart, VbsFormatDouble(t.y0)) + ", " + VbsFormatDate(DateOf(t.start)) + ", " +
                       pad(lenEnd, VbsFormatDouble(t.y1)) + ", " + VbsFormatDate(DateOf(t.end)) + ", " + reasons[t.kind];
    // Each line goes in front of the earlier ones, so the newest trade comes first. The "\r\n" is
    // the script's vbNewLine.
    hist = line + "\r\n" + hist;
  }
  std::string std = "Total: " + (list.empty() ? std::string("0") : VbsFormatDouble(sum)) + "\r\nGain: " +
                    std::to_string(gain) + "回, Loss: " + std::to_string(loss) + "回, Draw: " + std::to_string(draw) + "回";
  // The line break after the summary is there even when no trade follows it.
  return std + "\r\n" + hist;
}

TEST(VbsBackTest, GeneratedScriptGivesTheExpectedLog) {
  // Declared before the engine and so destroyed after it, because the engine is given a bare
  // pointer to the chart.
  CMockChart chart;
  CVbsEngine engine;
  // The script writes ZBDraw and the like without naming an object, so the members of this item
  // have to be visible as globals.
  engine.AddNamedItem("ZembraxScript", &chart, true);
  ASSERT_TRUE(engine.Run(kBackTestScript)) << engine.GetError().nNumber << " " << engine.GetError().strDescription
                                           << " line " << engine.GetError().nLine;
  int trades = 0;
  std::string expected = ExpectedLog(trades);
  // Guards the comparison below: with hardly any trades, two almost empty logs could match without
  // testing the rule.
  ASSERT_GT(trades, 3);
  EXPECT_EQ(chart.m_log, expected);
  // With 500 as the limit the message would need 497 trades, more than 60 bars can give.
  EXPECT_TRUE(chart.m_boxes.empty());
  // One line per trade plus the zero line; the mark pen got a mark at every entry and exit.
  int lines = 0;
  // Sums over the whole set of pens, as each trade takes the next one. The script adds the zero
  // line in any case and up to two dotted guide lines, which gives the range of trades + 1 to
  // trades + 3.
  for (const auto& p : chart.m_linePens) lines += p->m_nSetData;
  EXPECT_GE(lines, trades + 1);
  EXPECT_LE(lines, trades + 3);
  // The running result is drawn once per pass of the script's loop, for bars 1 to 59.
  EXPECT_EQ(chart.m_stdPens[1]->m_nSetData, kBars - 1);
  // At least and not exactly, because a position still open at the end leaves one entry mark
  // without its exit.
  EXPECT_GE(chart.m_stdPens[0]->m_nSetData, 2 * trades);
}

// The script stops at the limit less 3, so 5 ends the loop after 2 trades. The margin keeps pens
// for the lines drawn afterwards: pens 0 and 1 hold the trades, and 2, 3 and 4 are left for the
// zero line and the two guide lines.
TEST(VbsBackTest, TradeLimitStopsTheLoopWithAMessage) {
  CMockChart chart;
  CVbsEngine engine;
  engine.AddNamedItem("ZembraxScript", &chart, true);
  std::string script = kBackTestScript;
  std::string from = "Const TRADE_MAX = 500";
  // The constant also sets how many line pens are created and the size of the result table, so one
  // replacement shrinks all three together. If the text were not found, replace would throw and
  // fail the test.
  script.replace(script.find(from), from.size(), "Const TRADE_MAX = 5");
  ASSERT_TRUE(engine.Run(script)) << engine.GetError().strDescription << " line " << engine.GetError().nLine;
  // Exactly one box shows that the loop was left at once, as each further pass would report again.
  // It is an assertion because the next line reads the first element.
  ASSERT_EQ(chart.m_boxes.size(), 1u);
  EXPECT_EQ(chart.m_boxes[0], "トレード数が設定値(5)になりました。");
}

}  // namespace
}  // namespace zb::vbs::test
