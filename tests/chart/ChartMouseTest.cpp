// The chart view's mouse without a window: hit tests of drawn lines, texts and pane edges, the
// tooltip texts, the cross cursor and the drags that draw, move and place objects, move pane
// edges and set manual scales, and the drawing commands with their menu states.
//
// Geometry of every test: candle width 10 (bar b centred at x = 10 b + 15), plot 10..1010 x
// 10..410, price pane 10..210 with the scale 0..2000 (y = 210 - value / 10), option area 0
// 210..310, volume pane 310..410 with the scale 0..10000 (y = 410 - value / 100).
#include "ChartViewFixture.h"

#include "chart/draw/ChartDrawCommands.h"
#include "chart/draw/ChartMouse.h"
#include "chart/model/ChartFrameLink.h"

#include <gtest/gtest.h>

namespace {

using Prim = SCanvasPrim;

// The window side, recorded.
class CFakeMouseWindow : public IChartMouseWindow {
public:
    int ClientWidth() const override { return 1100; }
    int ClientHeight() const override { return 420; }
    bool IsChartViewAt(int x, int) const override { return x < m_nOtherWindowFrom; }
    CCanvas& Overlay() override { return m_overlay; }
    void OverlayChanged(const SCanvasRect&) override {}
    void SetCursorShape(int nShape) override { m_nCursor = nShape; }
    void Capture(bool bOn) override { m_bCaptured = bOn; }
    void StartRestTimer() override { ++m_nTimers; }
    void ShowTip(const std::vector<std::string>& lines) override { m_tip = lines; }
    void HideTip() override { m_tip.clear(); }
    void Invalidate(const SCanvasRect&) override { ++m_nInvalidated; }
    void RefreshFrameViews() override { ++m_nRefreshed; }
    void MovePointer(int x, int y) override { m_ptMoved = {x, y}; }
    bool EditNewText(CDrawTextData& text, CanvasColour crPaneBack) override
    {
        m_crPaneBack = crPaneBack;
        if (!m_bTextOk)
            return false;
        text.m_strText = m_strText;
        text.m_font.lfItalic = m_bItalic ? 1 : 0;
        return true;
    }
    bool ChooseColour(CanvasColour& cr) override
    {
        cr = 0x00FF00;
        return true;
    }
    void MeasureText(const CDrawTextData&, int& nWidth, int& nHeight, int& nSpaceWidth) override
    {
        nWidth = 30;
        nHeight = 14;
        nSpaceWidth = 6;
    }

    CRecordCanvas m_overlay;
    int m_nOtherWindowFrom = 100000;   // another window covers the view from this x
    int m_nCursor = -1;
    bool m_bCaptured = false;
    int m_nTimers = 0;
    std::vector<std::string> m_tip;
    int m_nInvalidated = 0, m_nRefreshed = 0;
    CChartMouse::SPoint m_ptMoved{-1, -1};
    bool m_bTextOk = true, m_bItalic = false;
    std::string m_strText = "abc";
    CanvasColour m_crPaneBack = 0;
};

class CFakeFrameLink : public IChartFrameLink {
public:
    void SelectListEntry(int) override {}
    void ShowAreaKinds() override {}
    void SetButtonIcon(int, int) override {}
    void SetChoiceButton(int command, bool active) override { m_choices.push_back({command, active}); }
    void UpdateViews(int hint) override { m_hints.push_back(hint); }
    void ShowTitle(const std::string&) override {}
    std::vector<int> m_hints;
    std::vector<std::pair<int, bool>> m_choices;
};

class ChartMouseTest : public ::testing::Test, protected zbtest::CChartViewFixture {
protected:
    ChartMouseTest() : m_mouse(*m_view, m_wnd), m_commands(*m_view, m_wnd)
    {
        CChartParam& p = m_doc->m_param;
        p.m_nCandleWidth = 10;
        p.SetAreaKind(0, CChartParam::KIND_RSI);
        for (int area = 1; area < 4; ++area)
            p.SetAreaKind(area, CChartParam::KIND_NONE);
        p.SetAreaRatio(25, 0);
        p.SetVolRatio(25);
        // Eight trading days: 2024/01/08 is bar 2, 2024/01/15 bar 7.
        for (int day : {4, 5, 8, 9, 10, 11, 12, 15})
            AddBar(CDateTime(2024, 1, day), 1234.5, 1235, 1229, 1230.25, 1000);
        SetPriceScale(0, 2000, 200, {10, 10, 1010, 210});
        m_view->m_rcPlot = {10, 10, 1010, 410};
        m_view->m_rcOpt[0] = {10, 210, 1010, 310};
        m_view->m_rcVolume = {10, 310, 1010, 410};
        m_doc->m_dVolScaleMin = 0;
        m_doc->m_dVolScaleMax = 10000;
        m_doc->m_pFrame = &m_frame;
        EXPECT_TRUE(m_view->IsVolumeShown());
        EXPECT_TRUE(m_view->IsAreaShown(0));
    }
    ~ChartMouseTest() override { m_doc->m_pFrame = nullptr; }

    static CDrawLineData Line(int b1, double v1, int b2, double v2, int pane = 4)
    {
        CDrawLineData line;
        line.m_nStartBar = b1;
        line.m_dStartValue = v1;
        line.m_nEndBar = b2;
        line.m_dEndValue = v2;
        line.m_nPane = pane;
        return line;
    }
    static CDrawTextData Text(int bar, double value, int w, int h)
    {
        CDrawTextData text;
        text.m_nBar = bar;
        text.m_dValue = value;
        text.m_nWidth = w;
        text.m_nHeight = h;
        return text;
    }
    // A move that is then pressed, as a user does.
    void Press(int x, int y)
    {
        m_mouse.OnMouseMove(x, y, 0);
        m_mouse.OnLButtonDown(x, y, 0);
    }
    void Drag(int x0, int y0, int x1, int y1)
    {
        Press(x0, y0);
        m_mouse.OnMouseMove(x1, y1, 0);
        m_mouse.OnLButtonUp(x1, y1, 0);
    }
    void DrawingMode(int tool)
    {
        m_commands.OnCommand(tool == 1 ? CChartDrawCommands::MODE_LINE : CChartDrawCommands::MODE_TEXT);
    }
    size_t OverlayLines() const { return m_wnd.m_overlay.Of(Prim::LINE).size(); }

    CFakeMouseWindow m_wnd;
    CFakeFrameLink m_frame;
    CChartMouse m_mouse;
    CChartDrawCommands m_commands;
};

// ---- hit tests

TEST_F(ChartMouseTest, LineHitTestByEndZonesAndDistance)
{
    struct SCase {
        CDrawLineData line;
        int x, y;
        long long scroll;
        int want;
    } cases[] = {
        // a flat line 100 pixels long (x 15..115, y 110): 9-pixel end zones
        {Line(0, 1000, 10, 1000), 20, 110, 0, 2},
        {Line(0, 1000, 10, 1000), 24, 110, 0, 2},
        {Line(0, 1000, 10, 1000), 25, 110, 0, 1},
        {Line(0, 1000, 10, 1000), 65, 110, 0, 1},
        {Line(0, 1000, 10, 1000), 106, 110, 0, 3},
        {Line(0, 1000, 10, 1000), 65, 108, 0, 0},   // 2 pixels above
        {Line(0, 1000, 10, 1000), 120, 110, 0, 0},  // beyond its end
        {Line(0, 1000, 10, 1000), -35, 110, 100, 1}, // scrolled: logical x 65
        // a flat line 10 pixels long: 2-pixel end zones
        {Line(0, 1000, 1, 1000), 17, 110, 0, 2},
        {Line(0, 1000, 1, 1000), 18, 110, 0, 1},
        {Line(0, 1000, 1, 1000), 23, 110, 0, 3},
        // a gentle slope (x 15..115, y 110..120): at most 1 pixel off across
        {Line(0, 1000, 10, 900), 65, 116, 0, 1},
        {Line(0, 1000, 10, 900), 65, 117, 0, 0},
        // a vertical line 50 pixels long (x 45, y 110..160)
        {Line(3, 1000, 3, 500), 45, 118, 0, 2},
        {Line(3, 1000, 3, 500), 45, 135, 0, 1},
        {Line(3, 1000, 3, 500), 45, 151, 0, 3},
        {Line(3, 1000, 3, 500), 46, 135, 0, 0},
        // steep (x 35..45, y 110..160): measured across along x, zones along y
        {Line(2, 1000, 3, 500), 40, 135, 0, 1},
        {Line(2, 1000, 3, 500), 41, 135, 0, 1},
        {Line(2, 1000, 3, 500), 42, 135, 0, 0},
        {Line(2, 1000, 3, 500), 36, 112, 0, 2},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(m_view->HitTestDrawnLine(c.line, c.x, c.y, c.scroll), c.want)
            << c.line.m_nStartBar << "->" << c.line.m_nEndBar << " at " << c.x << "," << c.y << " scroll " << c.scroll;
}

TEST_F(ChartMouseTest, TextHitTestAndBorderClamp)
{
    const CDrawTextData text = Text(5, 1000, 40, 20);   // x 65..104, y 110..129
    for (auto [x, y, want] : {std::tuple{65, 110, 4}, {104, 129, 4}, {105, 110, 0}, {64, 115, 0}, {80, 130, 0}})
        EXPECT_EQ(m_view->HitTestDrawnText(text, x, y, 0), want) << x << "," << y;

    // The volume pane (310..410) and the price pane (200 high) each keep 15 pixels.
    const SViewRect volume = m_view->m_rcVolume;
    for (auto [y, want] : {std::pair{400, 395}, {395, 395}, {300, 300}, {125, 125}, {124, 125}, {-500, 125}})
        EXPECT_EQ(m_view->ClampBorderDrag(volume, y), want) << y;
}

// ---- tooltip texts

TEST_F(ChartMouseTest, BarTipReadsTheBarAndTheValueUnderTheMouse)
{
    // Bar 2 (x 35) is 2024/01/08, a Monday; y 110 is 1,000 in the price pane.
    EXPECT_EQ(m_view->MakeBarTip(35, 110, 0),
              (std::vector<std::string>{"2024/01/08(月)", "株  価：1,000", "-------------", "始　値：1,234.50",
                                        "終　値：1,230.25", "高　値：1,235.00", "安　値：1,229.00",
                                        "出来高：   1,000"}));
    // Past the last bar: "*" and the value only.
    EXPECT_EQ(m_view->MakeBarTip(125, 110, 0), (std::vector<std::string>{"*", "株  価：1,000"}));

    struct SCase {
        double scaleMax;
        int y, volMode;
        std::string line2;
    } cases[] = {
        {8.5, 120, 0, "株  価：3.83"},   // 90 / 200 * 8.5 = 3.825, rounded up at 0.005
        {10, 120, 0, "株  価：4"},      // 4.5 truncated
        {2000, 360, 0, "株  数：5,000"},
        {2000, 360, 1, "金  額：5,000"},
        {2000, 260, 0, "RSI：50"},
    };
    for (const SCase& c : cases) {
        m_doc->m_dScaleMax = c.scaleMax;
        m_doc->m_param.m_nVolMode = c.volMode;
        EXPECT_EQ(m_view->MakeBarTip(35, c.y, 0).at(1), c.line2) << c.scaleMax << " " << c.y;
    }
    m_doc->m_param.m_nVolMode = 1;
    EXPECT_EQ(m_view->MakeBarTip(35, 110, 0).back(), "出来高：1,230.25");   // traded value

    m_doc->m_quotes.m_dqQuote.clear();
    EXPECT_TRUE(m_view->MakeBarTip(35, 110, 0).empty());
}

TEST_F(ChartMouseTest, MeasureTipGivesBarsDaysValueAndPercent)
{
    // Press at 1,000 on Monday 2024/01/08 (bar 2), mouse at 1,050 five bars later.
    EXPECT_EQ(m_view->MakeMeasureTip(35, 110, 0, 85, 105, 0),
              (std::vector<std::string>{"差 [5営業日, 7日, 50(+5.00%)]", "2024/01/15(月) ～ 2024/01/08(月)",
                                        "株  価：1,050 ～ 1,000"}));
    // Beyond the last bar the days and the date are "*"; weekly charts count weeks.
    m_doc->m_param.SelectPeriod(CChartParam::PERIOD_WEEK);
    EXPECT_EQ(m_view->MakeMeasureTip(35, 110, 0, 125, 120, 0),
              (std::vector<std::string>{"差 [9営業週, *, -100(-10.00%)]", "* ～ 2024/01/08(月)",
                                        "株  価：900 ～ 1,000"}));
    m_doc->m_param.SelectPeriod(CChartParam::PERIOD_DAY);
    // Scale maximum below 10: two decimals.
    m_doc->m_dScaleMax = 8;
    EXPECT_EQ(m_view->MakeMeasureTip(35, 110, 0, 85, 105, 0).at(2), "株  価：4.2 ～ 4");
    // Option areas only in the drawing mode.
    EXPECT_TRUE(m_view->MakeMeasureTip(35, 260, 0, 85, 250, 0).empty());
    m_doc->m_bDrawMode = true;
    EXPECT_EQ(m_view->MakeMeasureTip(35, 260, 0, 85, 250, 0).at(2), "RSI：60 ～ 50");

    // Dragging a line's start point measures from its end point.
    m_doc->m_dScaleMax = 2000;
    m_doc->m_lines.push_back(Line(0, 500, 2, 1000));
    m_doc->m_posSelLine = m_doc->m_lines.begin();
    m_doc->m_bSelLine = true;
    m_doc->m_nHitKind = 2;
    EXPECT_EQ(m_view->MakeMeasureTip(15, 160, 0, 85, 100, 0).at(0), "差 [5営業日, 7日, 100(+10.00%)]");
}

// ---- the cross cursor and the tooltip while moving

TEST_F(ChartMouseTest, CrossFollowsTheMouseAndTheCaptureFollowsTheCross)
{
    m_mouse.OnMouseMove(47, 100, 0);
    ASSERT_EQ(OverlayLines(), 2u);
    const Prim h = m_wnd.m_overlay.Of(Prim::LINE)[0], v = m_wnd.m_overlay.Of(Prim::LINE)[1];
    EXPECT_EQ(std::tuple(h.rc.left, h.rc.top, h.rc.right, h.rc.bottom), std::tuple(10.0, 100.0, 1010.0, 100.0));
    EXPECT_EQ(std::tuple(v.rc.left, v.rc.top, v.rc.right, v.rc.bottom), std::tuple(45.0, 10.0, 45.0, 410.0));
    EXPECT_EQ(m_wnd.m_overlay.m_prims.back().rop, ROP_NOT);
    EXPECT_FALSE(m_wnd.m_bCaptured);   // nothing was on the screen before
    EXPECT_EQ(m_wnd.m_tip.size(), 8u);

    m_mouse.OnMouseMove(65, 120, 0);    // the old cross goes, the new one comes
    EXPECT_EQ(OverlayLines(), 6u);
    EXPECT_TRUE(m_wnd.m_bCaptured);
    EXPECT_EQ((m_mouse.m_ptCross), (CChartMouse::SPoint{65, 120}));

    m_mouse.OnMouseMove(65, 120, 0);    // resting: timer 1, and it releases the capture
    EXPECT_EQ(m_wnd.m_nTimers, 1);
    m_mouse.OnRestTimer();
    EXPECT_FALSE(m_wnd.m_bCaptured);

    m_mouse.OnMouseMove(1050, 120, 0);  // out of the plot: the cross goes, the tooltip hides
    EXPECT_EQ(OverlayLines(), 8u);
    EXPECT_TRUE(m_wnd.m_tip.empty());
    m_mouse.OnMouseMove(-5, 120, 0);    // out of the window: nothing stands
    EXPECT_EQ((m_mouse.m_ptCross), (CChartMouse::SPoint{}));
    EXPECT_FALSE(m_wnd.m_bCaptured);

    // Over another window the cross goes too; the cross setting off draws none.
    m_mouse.OnMouseMove(65, 100, 0);
    m_wnd.m_nOtherWindowFrom = 66;
    m_mouse.OnMouseMove(70, 100, 0);
    EXPECT_EQ(OverlayLines(), 12u);
    EXPECT_EQ((m_mouse.m_ptCross), (CChartMouse::SPoint{}));
    m_wnd.m_nOtherWindowFrom = 100000;
    m_doc->m_param.m_nMouseCross = 0;
    m_mouse.OnMouseMove(72, 100, 0);
    EXPECT_EQ(OverlayLines(), 12u);
}

// Only a cross really drawn counts as shown: the last point is kept also where none is drawn.
TEST_F(ChartMouseTest, OnlyACrossReallyDrawnCountsAsShownFeedback)
{
    const struct {
        const char* what;
        int nCross;
        int x, y;
        bool bShown;
    } kCases[] = {
        {"over the plot", 1, 65, 100, true},
        {"the cross setting off", 0, 65, 100, false},
        {"beside the plot", 1, 1050, 120, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        m_mouse.OnCursorRefresh();
        m_doc->m_param.m_nMouseCross = c.nCross;
        m_mouse.OnMouseMove(c.x, c.y, 0);
        EXPECT_EQ((m_mouse.m_ptCross), (CChartMouse::SPoint{c.x, c.y}));
        EXPECT_EQ(m_mouse.FeedbackShown(), c.bShown);
    }
}

TEST_F(ChartMouseTest, TooltipSettingHidesTheBarTipButNotTheMeasure)
{
    m_doc->m_param.m_nMouseToolTip = 0;
    m_mouse.OnMouseMove(35, 110, 0);
    EXPECT_TRUE(m_wnd.m_tip.empty());
    Press(35, 110);
    m_mouse.OnMouseMove(85, 105, 0);
    EXPECT_EQ(m_wnd.m_tip.at(0), "差 [5営業日, 7日, 50(+5.00%)]");
    m_mouse.OnLButtonUp(85, 105, 0);   // the measure ends with the drag
    EXPECT_TRUE(m_wnd.m_tip.empty());
}

TEST_F(ChartMouseTest, CursorRefreshAndMenuEndRemoveTheCross)
{
    m_mouse.OnMouseMove(100, 100, 0);
    m_mouse.OnCursorRefresh();
    EXPECT_EQ(OverlayLines(), 4u);
    EXPECT_EQ((m_mouse.m_ptCross), (CChartMouse::SPoint{}));
    m_mouse.OnMouseMove(100, 100, 0);
    m_mouse.OnPopMenuDone();
    EXPECT_EQ(OverlayLines(), 8u);
    // While the button is held the refresh leaves the feedback alone.
    Press(300, 100);
    m_mouse.OnMouseMove(300, 120, 0);
    const size_t n = OverlayLines();
    m_mouse.OnCursorRefresh();
    EXPECT_EQ(OverlayLines(), n);
}

// ---- presses and drags

TEST_F(ChartMouseTest, PressIsTakenOnlyWhereTheLastMoveWas)
{
    m_mouse.OnMouseMove(100, 100, 0);
    m_mouse.OnLButtonDown(103, 100, 0);
    EXPECT_FALSE(m_doc->m_bMouseDown);
    m_doc->BeginScriptRun();
    m_mouse.OnLButtonDown(100, 100, 0);
    EXPECT_FALSE(m_doc->m_bMouseDown);
    m_doc->EndScriptRun();
    m_mouse.OnLButtonDown(100, 100, 0);
    EXPECT_TRUE(m_doc->m_bMouseDown);
    EXPECT_TRUE(m_wnd.m_bCaptured);

    // An area that a script fills is refused with a message.
    m_mouse.OnLButtonUp(100, 100, 0);
    m_doc->m_bScriptDrawn = true;
    m_doc->m_bAreaByScript[0] = true;
    Press(100, 260);
    EXPECT_FALSE(m_doc->m_bMouseDown);
    EXPECT_EQ(m_ui.Messages().back(), "VBScriptで設定された指標領域は利用できません。");
}

TEST_F(ChartMouseTest, LineToolDrawsALineAndAClickDrawsNone)
{
    DrawingMode(1);
    Press(35, 110);
    m_mouse.OnLButtonUp(35, 110, 0);   // no movement
    EXPECT_TRUE(m_doc->m_lines.empty());

    Drag(35, 110, 87, 105);
    ASSERT_EQ(m_doc->m_lines.size(), 1u);
    const CDrawLineData& line = m_doc->m_lines.front();
    EXPECT_EQ(std::tuple(line.m_nStartBar, line.m_nEndBar, line.m_nPane, line.m_nWidth, line.m_crColour),
              std::tuple(2, 7, 4, 2, m_doc->m_param.m_crDrawLine));
    EXPECT_DOUBLE_EQ(line.m_dStartValue, 1000);
    EXPECT_DOUBLE_EQ(line.m_dEndValue, 1050);
    EXPECT_TRUE(m_doc->m_bDrawModified);
    EXPECT_EQ(m_wnd.m_nRefreshed, 1);
    EXPECT_FALSE(m_wnd.m_bCaptured);

    // Thin lines without the bold setting; the kind of an option area goes with the line.
    m_doc->m_param.m_nDrawLineBold = 0;
    Drag(35, 260, 85, 250);
    EXPECT_EQ(std::tuple(m_doc->m_lines.back().m_nWidth, m_doc->m_lines.back().m_nPane, m_doc->m_lines.back().m_nKind),
              std::tuple(1, 0, int(CChartParam::KIND_RSI)));
}

TEST_F(ChartMouseTest, LinesMoveByTheirBodyOrOneEnd)
{
    DrawingMode(1);
    struct SCase {
        int x0, y0, x1, y1;
        int hit;
        CDrawLineData want;
    } cases[] = {
        {65, 110, 85, 130, 1, Line(2, 800, 12, 800)},     // the body: 2 bars right, 20 pixels down
        {20, 110, 40, 150, 2, Line(2, 600, 10, 1000)},    // 5 pixels from the start: only the start
        {112, 110, 92, 60, 3, Line(0, 1000, 8, 1500)},    // the end
    };
    for (const SCase& c : cases) {
        m_doc->m_lines = {Line(0, 1000, 10, 1000)};
        m_mouse.OnMouseMove(c.x0, c.y0, 0);
        EXPECT_EQ(m_doc->m_nHitKind, c.hit);
        EXPECT_EQ(m_wnd.m_nCursor, IChartMouseWindow::CURSOR_MOVE);
        m_mouse.OnLButtonDown(c.x0, c.y0, 0);
        m_mouse.OnMouseMove(c.x1, c.y1, 0);
        m_mouse.OnLButtonUp(c.x1, c.y1, 0);
        ASSERT_EQ(m_doc->m_lines.size(), 1u);
        const CDrawLineData& got = m_doc->m_lines.front();
        EXPECT_EQ(std::tuple(got.m_nStartBar, got.m_dStartValue, got.m_nEndBar, got.m_dEndValue),
                  std::tuple(c.want.m_nStartBar, c.want.m_dStartValue, c.want.m_nEndBar, c.want.m_dEndValue))
            << "hit " << c.hit;
    }
}

TEST_F(ChartMouseTest, MovingALineIntoAnotherPaneCancelsTheDrag)
{
    DrawingMode(1);
    m_doc->m_lines = {Line(0, 1000, 10, 1000)};
    Press(65, 110);
    m_mouse.OnMouseMove(65, 150, 0);
    const size_t shown = OverlayLines();
    m_mouse.OnMouseMove(65, 260, 0);   // into option area 0
    EXPECT_FALSE(m_doc->m_bMouseDown);
    m_mouse.OnLButtonUp(65, 260, 0);
    EXPECT_EQ(m_doc->m_lines.front().m_dStartValue, 1000);
    // The rubber band and the mark at the line's place are gone: every shape drawn twice.
    EXPECT_GT(OverlayLines(), shown);
    EXPECT_EQ(OverlayLines() % 2, 0u);
    EXPECT_FALSE(m_doc->m_bDrawModified);
}

TEST_F(ChartMouseTest, CaptureLossCancelsADrag)
{
    DrawingMode(1);
    Press(35, 110);
    m_mouse.OnMouseMove(85, 105, 0);
    m_mouse.OnCaptureLost();
    EXPECT_FALSE(m_doc->m_bMouseDown);
    m_mouse.OnLButtonUp(85, 105, 0);
    EXPECT_TRUE(m_doc->m_lines.empty());
    EXPECT_EQ(OverlayLines() % 2, 0u);

    // A pane edge drag goes back to the panes as they were.
    m_commands.OnCommand(CChartDrawCommands::MODE_OFF);
    Press(200, 310);
    m_mouse.OnMouseMove(200, 270, 0);
    m_mouse.OnCaptureLost();
    EXPECT_EQ(std::tuple(m_doc->m_bMouseDown, m_doc->m_nHitKind), std::tuple(false, 0));
    EXPECT_EQ(m_doc->m_param.GetVolRatio(), 25);
    EXPECT_EQ(m_frame.m_hints.back(), 3);
}

TEST_F(ChartMouseTest, TextsWinTheHoverAndMoveWithTheTextTool)
{
    DrawingMode(2);
    m_doc->m_lines = {Line(0, 1000, 10, 1000)};
    m_doc->m_texts = {Text(5, 1050, 40, 20)};   // x 65..104, y 105..124 over the line
    m_mouse.OnMouseMove(70, 110, 0);
    EXPECT_EQ(m_doc->m_nHitKind, 4);
    m_mouse.OnLButtonDown(70, 110, 0);   // moves it instead of opening the dialog
    EXPECT_TRUE(m_doc->m_bMouseDown);
    m_mouse.OnMouseMove(90, 130, 0);
    m_mouse.OnLButtonUp(90, 130, 0);
    const CDrawTextData& text = m_doc->m_texts.front();
    EXPECT_EQ(std::tuple(text.m_nBar, text.m_dValue, text.m_nWidth, text.m_nHeight), std::tuple(7, 850.0, 40, 20));
    EXPECT_EQ(m_wnd.m_crPaneBack, 0u);   // no dialog was asked for
}

TEST_F(ChartMouseTest, TextToolPlacesATextThroughTheDialog)
{
    DrawingMode(2);
    m_wnd.m_bItalic = true;
    Press(200, 150);
    EXPECT_FALSE(m_doc->m_bMouseDown);
    EXPECT_EQ(m_wnd.m_crPaneBack, m_view->GetPaneBackColour(4));
    ASSERT_EQ(m_doc->m_texts.size(), 1u);
    const CDrawTextData& text = m_doc->m_texts.front();
    // An italic text is a third of a blank wider than measured.
    EXPECT_EQ(std::tuple(text.m_strText, text.m_nBar, text.m_dValue, text.m_nWidth, text.m_nHeight, text.m_nPane),
              std::tuple(std::string("abc"), 19, 600.0, 32, 14, 4));
    EXPECT_EQ(m_doc->m_textEdit.m_strText, "abc");
    EXPECT_TRUE(m_doc->m_bDrawModified);

    m_wnd.m_bTextOk = false;   // cancel
    Press(300, 150);
    m_wnd.m_bTextOk = true;
    m_wnd.m_strText = "\xF0\x9F\x98\x80";   // not storable
    Press(400, 150);
    EXPECT_EQ(m_doc->m_texts.size(), 1u);
}

TEST_F(ChartMouseTest, PaneEdgeDragChangesTheAreaRatio)
{
    m_mouse.OnMouseMove(200, 310, 0);
    EXPECT_EQ(m_doc->m_nHitKind, 5);
    EXPECT_EQ(m_wnd.m_nCursor, IChartMouseWindow::CURSOR_SIZENS);
    m_mouse.OnMouseMove(200, 209, 0);   // one above area 0's top
    EXPECT_EQ(m_doc->m_nHitKind, 6);
    m_mouse.OnMouseMove(200, 150, 0);
    EXPECT_EQ(m_doc->m_nHitKind, 0);

    // Up by 10% of the 400-pixel chart: the volume pane's ratio rises by 10.00.
    Drag(200, 310, 200, 270);
    EXPECT_DOUBLE_EQ(m_doc->m_param.GetVolRatio(), 35);
    EXPECT_EQ(m_frame.m_hints.back(), 3);
    // Down past the pane's bottom less 15: the pointer is held there.
    Drag(200, 310, 200, 405);
    EXPECT_EQ((m_wnd.m_ptMoved), (CChartMouse::SPoint{200, 395}));
    // -21.25 is cut toward zero after 0.005 is added: -21.24.
    EXPECT_NEAR(m_doc->m_param.GetVolRatio(), 13.76, 1e-9);
}

TEST_F(ChartMouseTest, ScaleDragSetsTheManualScale)
{
    Drag(300, 200, 300, 200);   // no vertical movement: nothing
    EXPECT_FALSE(m_doc->m_bManualScale);
    const double volumeHigh = m_doc->m_dVolumeHigh;
    Drag(300, 90, 300, 110);    // 1,200 to 1,000
    EXPECT_TRUE(m_doc->m_bManualScale);
    EXPECT_EQ(std::pair(m_doc->m_dManualLow, m_doc->m_dManualHigh), std::pair(1000.0, 1200.0));
    EXPECT_EQ(m_doc->m_dManualVolume, volumeHigh);   // the volume axis keeps its range
    EXPECT_EQ(m_frame.m_hints.back(), 4);
    Drag(300, 360, 300, 330);   // volume 5,000 to 8,000
    EXPECT_EQ(m_doc->m_dManualVolume, 8000);
    EXPECT_EQ(m_frame.m_hints.back(), 9);
    // Into an option area the rubber band goes and the drag changes nothing there.
    Drag(300, 100, 300, 260);
    EXPECT_EQ(std::pair(m_doc->m_dManualLow, m_doc->m_dManualHigh), std::pair(1000.0, 1200.0));
}

// ---- commands

TEST_F(ChartMouseTest, ModeCommandsAndTheirMenuStates)
{
    struct SCase {
        int command;
        bool mode;
        int tool;
        int cursor;
    } steps[] = {
        {CChartDrawCommands::MODE_CYCLE, true, 1, IChartMouseWindow::CURSOR_LINE},
        {CChartDrawCommands::MODE_CYCLE, true, 2, IChartMouseWindow::CURSOR_TEXT},
        {CChartDrawCommands::MODE_CYCLE, false, 2, IChartMouseWindow::CURSOR_ARROW},
        {CChartDrawCommands::MODE_LINE, true, 1, IChartMouseWindow::CURSOR_LINE},
        {CChartDrawCommands::MODE_OFF, false, 1, IChartMouseWindow::CURSOR_ARROW},
    };
    for (const SCase& s : steps) {
        ASSERT_TRUE(m_commands.OnCommand(s.command));
        EXPECT_EQ(std::tuple(m_doc->m_bDrawMode, m_doc->m_nDrawTool, m_wnd.m_nCursor), std::tuple(s.mode, s.tool, s.cursor));
    }
    EXPECT_EQ(m_frame.m_choices.back(), std::pair(int(CChartDrawCommands::MODE_TEXT), false));
    EXPECT_FALSE(m_commands.OnCommand(32803));

    // Menu states: {command, enabled, checked} with the mode off and no objects, then on with
    // the text tool and one line.
    auto state = [this](int command) {
        bool enable = false, check = false;
        EXPECT_TRUE(CChartDrawCommands::CommandState(*m_doc, command, enable, check));
        return std::pair(enable, check);
    };
    using P = std::pair<bool, bool>;
    EXPECT_EQ(state(CChartDrawCommands::MODE_OFF), P(false, true));
    EXPECT_EQ(state(CChartDrawCommands::MODE_LINE), P(true, false));
    EXPECT_EQ(state(CChartDrawCommands::DELETE_ALL), P(false, false));
    EXPECT_EQ(state(CChartDrawCommands::LINE_BOLD), P(true, true));
    EXPECT_EQ(state(CChartDrawCommands::SAVE_DRAWINGS), P(false, false));
    DrawingMode(2);
    m_doc->m_lines = {Line(0, 1000, 10, 1000)};
    EXPECT_EQ(state(CChartDrawCommands::MODE_OFF), P(true, false));
    EXPECT_EQ(state(CChartDrawCommands::MODE_TEXT), P(false, true));
    EXPECT_EQ(state(CChartDrawCommands::MODE_LINE), P(true, false));
    EXPECT_EQ(state(CChartDrawCommands::DELETE_ALL), P(true, false));
    EXPECT_EQ(state(CChartDrawCommands::DELETE_LINES), P(true, false));
    EXPECT_EQ(state(CChartDrawCommands::DELETE_TEXTS), P(false, false));
    EXPECT_EQ(state(CChartDrawCommands::DELETE_SELECTED), P(false, false));
    EXPECT_EQ(state(CChartDrawCommands::MODE_CYCLE), P(true, false));
    EXPECT_EQ(state(CChartDrawCommands::SAVE_DRAWINGS), P(true, false));

    m_commands.OnCommand(CChartDrawCommands::LINE_BOLD);
    EXPECT_EQ(state(CChartDrawCommands::LINE_BOLD), P(true, false));
    m_commands.OnCommand(CChartDrawCommands::LINE_COLOUR);
    EXPECT_EQ(m_doc->m_param.m_crDrawLine, 0x00FF00u);
    CChartParam stored;
    stored.Load(CProfileStore{});
    EXPECT_EQ(std::pair(stored.m_nDrawLineBold, stored.m_crDrawLine), std::pair(0, 0x00FF00u));
}

TEST_F(ChartMouseTest, ObjectsOfAnIndicatorTheAreaNoLongerShowsCannotBeTaken)
{
    // Values inside the scales of both indicators, so the hidden objects lie inside the area.
    CDrawLineData line = Line(0, 5, 7, 5, 0);
    line.m_nKind = CChartParam::KIND_RSI;
    CDrawTextData text = Text(5, 8, 40, 20);
    text.m_nPane = 0;
    text.m_nKind = CChartParam::KIND_RSI;
    m_doc->m_lines = {line};
    m_doc->m_texts = {text};
    DrawingMode(1);
    const struct {
        int nKind;
        bool bShown;
    } kCases[] = {{CChartParam::KIND_MACD, false}, {CChartParam::KIND_RSI, true}};
    for (const auto& c : kCases) {
        m_doc->m_param.SetAreaKind(0, static_cast<unsigned>(c.nKind));
        const int yLine = m_view->ValueToY(0, 5), yText = m_view->ValueToY(0, 8) + 5;
        ASSERT_EQ(m_view->HitTestPane(40, yLine), 0);
        m_mouse.OnMouseMove(40, yLine, 0);
        EXPECT_EQ(m_doc->m_bSelLine, c.bShown) << c.nKind;
        EXPECT_EQ(m_doc->m_nHitKind != 0, c.bShown) << c.nKind;
        m_commands.OnCommand(CChartDrawCommands::DELETE_SELECTED);
        EXPECT_EQ(m_doc->m_lines.size(), c.bShown ? 0u : 1u) << c.nKind;
        m_mouse.OnMouseMove(75, yText, 0);
        EXPECT_EQ(m_doc->m_bSelText, c.bShown) << c.nKind;
        m_doc->m_lines = {line};
    }
}

TEST_F(ChartMouseTest, DeleteCommandsRemoveTheObjectUnderTheMouseOrAll)
{
    m_doc->m_lines = {Line(0, 1000, 10, 1000), Line(0, 500, 10, 500)};
    m_doc->m_texts = {Text(20, 1000, 40, 20)};
    // Nothing is deleted with the drawing mode off.
    m_commands.OnCommand(CChartDrawCommands::DELETE_ALL);
    EXPECT_EQ(m_doc->m_lines.size(), 2u);

    DrawingMode(1);
    m_mouse.OnMouseMove(65, 160, 0);   // over the second line
    m_commands.OnCommand(CChartDrawCommands::DELETE_SELECTED);
    ASSERT_EQ(m_doc->m_lines.size(), 1u);
    EXPECT_EQ(m_doc->m_lines.front().m_dStartValue, 1000);
    EXPECT_EQ(std::tuple(m_doc->m_nHitKind, m_doc->m_bSelLine, m_doc->m_bDrawModified), std::tuple(0, false, true));
    m_mouse.OnMouseMove(220, 115, 0);  // over the text
    m_commands.OnCommand(CChartDrawCommands::DELETE_SELECTED);
    EXPECT_TRUE(m_doc->m_texts.empty());

    m_doc->m_texts = {Text(20, 1000, 40, 20)};
    m_commands.OnCommand(CChartDrawCommands::DELETE_TEXTS);
    EXPECT_EQ(std::pair(m_doc->m_lines.size(), m_doc->m_texts.size()), std::pair(size_t(1), size_t(0)));
    m_commands.OnCommand(CChartDrawCommands::DELETE_ALL);
    EXPECT_TRUE(m_doc->m_lines.empty());
    EXPECT_FALSE(m_commands.DeleteAllDrawnLines());
}

}  // namespace
