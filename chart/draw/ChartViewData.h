// The chart view without its window: the geometry every drawing stage and mouse operation
// uses (plot rectangle, price and volume panes, four option areas, label column, date strip,
// scroll width), the conversions between bar and x and between value and y, and the drawing
// stages that paint a chart onto a canvas. The chart is one long strip in logical
// coordinates: bar i covers x = i * w + 10 .. (i + 1) * w + 9 for candle width w.
//
// Positions are computed in 64-bit or double: a drawn line may sit at bar 2^31 - 1 and a
// script may set any scale; the canvas clips before it draws. A scale whose maximum is not
// above its minimum is widened to one unit, so it maps every value to a finite y.
#pragma once

#include "chart/model/ChartDocData.h"
#include "platform/canvas/Canvas.h"

#include <cmath>
#include <deque>
#include <string>
#include <vector>

struct SViewRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // Windows' rule: left and top inside, right and bottom outside.
    bool Contains(long long x, long long y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The part of the strip a paint covers.
struct SPaintWindow {
    long long scroll = 0;       // logical x at the window's left edge
    int clientWidth = 0;
    int clientHeight = 0;
};

class CChartViewData {
public:
    static constexpr int kLeftMargin = 10;
    static constexpr int kPrintPoint = 16;
    // Panes: 0-3 option areas, 4 price, 5 volume, -1 none.
    enum { PANE_NONE = -1, PANE_PRICE = 4, PANE_VOLUME = 5 };

    explicit CChartViewData(CChartDocData& doc);

    // ---- layout
    // Font size, text height, label width, plot rectangle, scroll width and panes for a client
    // height; texts are measured on `measure`. Takes the document's script lock (never call it
    // while holding that lock).
    void RecalcLayout(int nClientHeight, CCanvas& measure);
    int CalcLabelWidth(CCanvas& measure);
    int CalcScrollWidth();
    // The panes for the plot rectangle; the caller holds the document's script lock.
    void LayoutPanes();
    // True once after LayoutPanes found too little room and went back to the default area
    // heights; the window then tells the user (outside any size or paint handling).
    bool TakeAreaResetNotice();

    // ---- coordinates
    long long BarLeftX(long long bar) const;
    long long BarCenterX(long long bar) const;
    int BarFromX(long long x) const;
    int SnapToBarCenter(int deviceX, long long scroll) const;
    // y of a value in a pane, truncated toward zero; -1 gives 0. ValueToYD keeps values that
    // lie far outside the pane (for the canvas to clip).
    int ValueToY(int pane, double value) const;
    double ValueToYD(int pane, double value) const;
    double YToValue(int y, int pane) const;
    // The scale a pane draws with. An option area showing an indicator starts from the scale of
    // its settings and, unless the user fixed that scale, grows to cover the values of the bars
    // the last paint showed; every other pane has the document's scale.
    double ScaleMax(int pane) const;
    double ScaleMin(int pane) const;
    double ScaleStep(int pane) const;
    // Fits the option areas' scales to the bars first .. last (the driver, before it draws).
    void FitAreaScales(int first, int last);
    SViewRect GetPaneRect(int pane) const;
    int HitTestPane(long long x, long long y) const;
    CanvasColour GetPaneBackColour(int pane) const;
    static std::string DayOfWeekText(int day);
    int CandleWidth() const;

    // ---- drawn objects under the mouse (device point and scroll position)
    // 0 miss, 1 on the line, 2 near its first point, 3 near its second point.
    int HitTestDrawnLine(const CDrawLineData& line, int x, int y, long long scroll) const;
    // 4 inside the text's box, else 0.
    int HitTestDrawnText(const CDrawTextData& text, int x, int y, long long scroll) const;
    // The logical box of a line's two points (normalized) and of a text.
    SCanvasRect DrawnLineRect(const CDrawLineData& line) const;
    SCanvasRect DrawnTextRect(const CDrawTextData& text) const;
    // The pointer height a pane's top edge may be dragged to: the pane and the price pane keep
    // 15 pixels each.
    int ClampBorderDrag(const SViewRect& pane, int y) const;

    // ---- tooltip texts (empty: no tooltip)
    // The bar and the value under a device point.
    std::vector<std::string> MakeBarTip(int x, int y, long long scroll) const;
    // The distance from the press point (with the scroll position of the press) to the mouse in
    // bars, calendar days, value and percent.
    std::vector<std::string> MakeMeasureTip(int pressX, int pressY, long long pressScroll, int x, int y,
                                            long long scroll) const;
    SCanvasFont ChartFont() const;
    bool IsAreaShown(int area) const { return m_pDoc->GetPaneKind(static_cast<unsigned>(area)) != 0; }
    bool IsVolumeShown() const { return m_pDoc->GetPaneKind(PANE_VOLUME) == 1; }
    // Whether a drawn line or text of a pane shows: one drawn on an indicator (panes 0-3) shows
    // only while its area shows that indicator, and only then can the mouse take it.
    bool IsDrawnObjectShown(int pane, int kind) const;

    // ---- drawing (the driver and its stages)
    void OnDraw(CCanvas& dc, const SPaintWindow& win);
    void DrawBackgrounds(CCanvas& dc);
    void DrawDateAxis(CCanvas& dc, int first, int last);
    void DrawPriceFrame(CCanvas& dc, long long left, long long right);
    void DrawIchimoku(CCanvas& dc, int first, int last);
    void DrawPivot(CCanvas& dc, int first, int last);
    void DrawBollinger(CCanvas& dc, int first, int last);
    void DrawMovingAverages(CCanvas& dc, int first, int last);
    void DrawCloseLine(CCanvas& dc, int first, int last);
    void DrawCandles(CCanvas& dc, int first, int last);
    void DrawCompare(CCanvas& dc, int first, int last);
    void DrawTradeMarks(CCanvas& dc, int first, int last);
    void DrawTradeStrip(CCanvas& dc, int first, int last);
    void DrawRegistLines(CCanvas& dc, int first, int last, long long left, long long right);
    void DrawPaneFrames(CCanvas& dc, long long left, long long right);

    void DrawAreaFrame(CCanvas& dc, int area, long long left, long long right);
    void DrawVolumeFrame(CCanvas& dc, long long left, long long right);
    void DrawVolumeBars(CCanvas& dc, int first, int last);
    void DrawVolumeAverages(CCanvas& dc, int first, int last);
    void DrawIndicator(CCanvas& dc, int area, int kind, int first, int last);
    // Every element of an indicator that is on, computed for first .. last and drawn.
    void DrawElements(CCanvas& dc, int area, int kind, int first, int last);
    void DrawRci(CCanvas& dc, int area, int first, int last);
    void DrawRsi(CCanvas& dc, int area, int first, int last);
    void DrawPhy(CCanvas& dc, int area, int first, int last);
    void DrawStc(CCanvas& dc, int area, int first, int last);
    void DrawKairi(CCanvas& dc, int area, int first, int last);
    void DrawVr(CCanvas& dc, int area, int first, int last);
    void DrawDmi(CCanvas& dc, int area, int first, int last);
    void DrawMacd(CCanvas& dc, int area, int first, int last);
    void DrawDrawnObjects(CCanvas& dc, int pane, int kind, int first, long long last);
    void DrawDrawnLine(CCanvas& dc, const CDrawLineData& line);
    void DrawDrawnText(CCanvas& dc, const CDrawTextData& text, int first, long long last);

    void DrawScriptSeries(CCanvas& dc, int pane, int first, int last);
    void DrawStdPen(CCanvas& dc, const CStdPenData& pen, int first, int last);
    void DrawLinePen(CCanvas& dc, const CLinePenData& pen);

    // ---- polyline helpers: bars without a value are skipped and bridged
    void DrawSeriesLine(CCanvas& dc, int pane, const std::deque<double>& series, long long first, long long last,
                        const SCanvasPen& pen);
    void DrawPriceLine(CCanvas& dc, const std::deque<double>& series, long long first, long long last,
                       const SCanvasPen& pen) { DrawSeriesLine(dc, PANE_PRICE, series, first, last, pen); }
    void DrawVolumeLine(CCanvas& dc, const std::deque<double>& series, long long first, long long last,
                        const SCanvasPen& pen) { DrawSeriesLine(dc, PANE_VOLUME, series, first, last, pen); }
    void DrawSeriesHistogram(CCanvas& dc, int pane, const std::deque<double>& series, int first, int last, int width,
                             CanvasColour colour);

    CChartDocData& Doc() { return *m_pDoc; }
    const CChartDocData& Doc() const { return *m_pDoc; }
    // A series value that is drawn: neither the no-value marker nor NaN or infinite.
    static bool HasValue(double v) { return v != NO_VALUE_MARK && std::isfinite(v); }
    // The integer part of a scale value with separators, whatever its size.
    static std::string IntText(double v);

    int m_nScrollWidth = 10;
    int m_nClientHeight = 10;
    int m_nLabelWidth = 0;
    int m_nLeftMargin = kLeftMargin;
    int m_nTextHeight = 0;
    SViewRect m_rcPlot;
    SViewRect m_rcPrice;
    SViewRect m_rcVolume;
    SViewRect m_rcOpt[4];
    // The user drags the frame border: a short height keeps the ratios (panes may then reach
    // the top) instead of going back to the defaults.
    bool m_bSizingFrame = false;
    // The price scale can be lowered by a step (min - step is not negative), as the last
    // paint of the price labels found.
    bool m_bCanScaleDown = false;
    // The window of the last paint: visible left and right, drawing left and right.
    long long m_nVisLeft = 0, m_nVisRight = 0, m_nDrawLeft = 0, m_nDrawRight = 0;
    long long m_nPaintLeft = 0, m_nPaintRight = 0;   // the window painted, in strip coordinates

    // The scale of an option area: of what kind and period it was made, its bounds and step.
    struct SAreaScale {
        bool fitted = false;
        int kind = 0, period = 0;
        double max = 0, min = 0, step = 0;
    };
    // Grows a scale by whole steps to cover lo .. hi (nothing to cover: lo above hi); grown past
    // kMaxFittedSteps steps it takes a coarser step.
    static constexpr double kMaxFittedSteps = 10;
    static SAreaScale CoverValues(SAreaScale scale, double lo, double hi);
    // The scale an area shows bars first .. last with.
    SAreaScale FitAreaScale(int area, int first, int last);
    // The scale an area takes over every bar: what its labels must fit wherever the chart is
    // scrolled. An indicator whose values cannot leave its area's scale is not computed for it.
    SAreaScale WholeAreaScale(int area);

private:
    struct SScale {
        double min, max;
    };
    const SAreaScale* FittedScale(int pane) const;
    // Each element of an indicator that is on, computed for first .. last into the work arrays:
    // fn(series, colour, drawn as a histogram).
    template <class Fn>
    void ForEachElement(int kind, int first, int last, Fn fn);
    SScale PaneScale(int pane) const;
    int PaneHeight(double ratio, int height) const;
    // A grid of lines and labels from a scale: the price pane and the option and volume areas.
    void DrawScaleLabel(CCanvas& dc, const std::string& text, double y, CanvasColour colour);
    void DrawGridLine(CCanvas& dc, double y, long long left, long long right);
    // The first bar in first .. last dated like `date`, -1 when none.
    int FindBar(const CDateTime& date, int first, int last) const;
    void DrawCloudPart(CCanvas& dc, const std::deque<double>& low, const std::deque<double>& high, int first, int last,
                       CanvasColour colour);

    CChartDocData* m_pDoc;
    bool m_bAreaReset = false;
    std::deque<double> m_work;      // single-output calculators write here
    SAreaScale m_areaScale[4];
};
