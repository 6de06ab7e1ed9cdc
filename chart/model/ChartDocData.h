// The chart document without its window side: which stock a chart shows and how it was opened,
// the list of stocks it steps through, the series of the current period with up to three
// compared stocks, the settings, the price and volume axes, the trades and group registration
// of the stock, the lines and texts the user drew, and the print settings. The toolkit's chart
// document adds itself on top; everything here is testable without a display.
//
// A load commits only when it succeeds: the list index, code, series, title and axes change
// together, and a failed load leaves the chart showing what it showed.
//
// While a chart script runs it reads the series and the axes from its own thread; the document
// then refuses loads and keeps list steps and period switches until the run ends.
#pragma once

#include "chart/model/ChartParam.h"
#include "chart/model/DrawLineData.h"
#include "chart/model/DrawTextData.h"
#include "chart/model/ScriptObjectSlots.h"
#include "chart/model/ScriptPens.h"
#include "core/ErrorReporter.h"
#include "platform/DateTime.h"
#include "platform/jet/DaoDatabase.h"
#include "series/HistQuotes2.h"

#include <atomic>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class CZembraxDocData;
class IChartFrameLink;
class CProfileStore;

class CChartDocData {
public:
    static constexpr int kCompareSlots = 3;
    static constexpr int kGroupCount = 20;
    // Read modes: where the chart's list and data come from.
    enum { READ_BOARD = 0, READ_LIST = 1, READ_TRADES = 2, READ_FILE = 3 };
    // Pane numbers.
    enum { PANE_PRICE = 4, PANE_VOLUME = 5 };
    // Actions that may wait for a running script (the broadcast codes 1-5).
    enum { ACTION_NEXT = 1, ACTION_PREV = 2, ACTION_DAY = 3, ACTION_WEEK = 4, ACTION_MONTH = 5 };
    // Toolbar commands and icons the document sets.
    enum {
        ID_PERIOD_ICON_BUTTON = 32826, ID_DRAW_BUTTON = 32853, ID_VOLUME_BUTTON = 33000,
        ID_DAY_CHART = 32840, ID_WEEK_CHART = 33004, ID_MONTH_CHART = 32897,
        ICON_DAY = 228, ICON_WEEK = 230, ICON_MONTH = 229,
        ICON_DRAW_OFF = 233, ICON_DRAW_LINE = 232, ICON_DRAW_OTHER = 234,
        ICON_VOLUME_SHARES = 244, ICON_VOLUME_VALUE = 243,
    };

    // Loads the settings from the program's profile (or the given one).
    CChartDocData();
    explicit CChartDocData(const CProfileStore& profile);
    virtual ~CChartDocData();
    CChartDocData(const CChartDocData&) = delete;
    CChartDocData& operator=(const CChartDocData&) = delete;

    // ---- loading and stepping
    // Reads the series of `code` (read mode 3: a daily-bar CSV file) for the current period with
    // everything that depends on the stock. False, with nothing changed, when there are no bars,
    // the group registration cannot be read, or a script runs.
    bool LoadChart(const std::string& code, int readMode);
    // Step the chart list with wrap-around, passing over entries that cannot be loaded; false
    // when nothing was loaded.
    bool PrevChart();
    bool NextChart();
    // Loads entry `index` of the chart list; it becomes the current entry when it loads.
    bool LoadListEntry(int index);
    // The list entry of a code typed in the stock combo ("code" or "code:anything"): an entry
    // of the list, or the stock looked up in the table of stocks and added to the list; -1
    // after telling the user that there is no such stock.
    int LookupCode(std::string text);
    // Switch to period 0, 1 or 2 and reload; a failed load keeps the period shown.
    bool OnDayChart() { return SwitchPeriod(CChartParam::PERIOD_DAY); }
    bool OnWeekChart() { return SwitchPeriod(CChartParam::PERIOD_WEEK); }
    bool OnMonthChart() { return SwitchPeriod(CChartParam::PERIOD_MONTH); }
    // Runs one of the ACTION_* codes now, or after the running script ends.
    void DoChartAction(int action);

    // ---- a long history read after its first picture
    // With m_bReadInSteps a load from the history databases reads the newest bars first and leaves
    // the older rows for ReadHistoryStep, which its window calls while the program is idle. The
    // first read holds what the axes are taken over, so that the first picture stands on the axes
    // of the whole series: kFirstBars bars (more than the widest window shows at the narrowest
    // candles, with the lookback of the usual indicators), more when the axes span more of the
    // newest bars, and every bar when they span the whole series. A daily chart's drawings are
    // placed at once, the whole series' length known from the history's row count; what else
    // counts bars from the oldest (weekly and monthly drawings, the compared stocks' lines, the
    // views' scroll range) follows once the last row is read. The window finishes the read
    // (FinishHistoryRead) before anything else touches the series. The intraday modes and CSV
    // files read whole.
    static constexpr int kFirstBars = 2000;
    // The rows an idle step reads: under 2 ms here.
    static constexpr int kStepRows = 2000;
    bool IsHistoryReadPending() const { return m_pHistRead != nullptr; }
    // Reads the next kStepRows rows; true while rows are left.
    bool ReadHistoryStep();
    // Reads every row left now.
    void FinishHistoryRead();
    bool m_bReadInSteps = false;

    // ---- script runs
    bool IsScriptRunning() const { return m_bScriptRunning.load(); }
    void BeginScriptRun();
    // Ends the run and carries out the steps and switches that waited for it, in order.
    void EndScriptRun();
    // Before a run: lets go of every script object and pen (objects a script still holds report
    // their release from then on).
    void ClearScriptObjects();
    // Lets go of every pen (a load replaced the series the pens were made for).
    void DropScriptPens();
    // The plot edges of the view, published by the view at each layout (under m_scriptMutex).
    struct SScriptLayout {
        bool bView = false;
        int nPlotLeft = 0, nPlotRight = 0;
    };
    void SetScriptLayout(int plotLeft, int plotRight);
    SScriptLayout GetScriptLayout() const;
    // The chart is to close: a running script is stopped and the chart closes once it has
    // ended. False when no script runs and the chart may close now.
    virtual bool CloseDuringRun() { return false; }
    // The program is to end: a running script is stopped for good, its run shows how it ended,
    // and fnEnded is called once the run is over. False when no script runs.
    virtual bool StopRunForExit(std::function<void()> /*fnEnded*/) { return false; }

    // ---- the chart list
    int GetListCount() const { return static_cast<int>(m_listCodes.size()); }
    // The code or name at the index; the shown code and an empty name when the index is outside
    // the list.
    std::string GetListCode(int index) const;
    std::string GetListName(int index) const;
    // Splits a list name "name[market(sector)]" into its three parts.
    void SplitListName(int index, std::string& name, std::string& market, std::string& sector) const;
    const std::string& GetTitle() const { return m_strTitle; }

    // ---- axes
    // Grid step of an axis of `range` split into about `divisions` parts.
    static double CalHaba(double range, double divisions);
    void CalcPriceRange();
    void CalcVolumeRange();
    void CalcPriceScale();
    void CalcVolumeScale();
    double GetScaleWidth(unsigned pane) const;
    double GetScaleMax(unsigned pane) const;
    double GetScaleMin(unsigned pane) const;
    // 0 not shown, 1 drawn from the settings, 2 drawn by the script.
    int GetPaneKind(unsigned pane) const;
    std::string GetPaneTitle(int pane) const;

    // ---- compared stocks, trades, registration
    bool LoadCompareSeries();
    // The name of a stock of the table of stocks; false when there is none.
    bool LookupStockName(const std::string& code, std::string& name);
    // Bar `bar` becomes where the compared stocks meet the chart; false for no bar of the series.
    bool SetCompareBase(long long bar);
    // All three compare slots off, their series gone.
    void ClearCompare();
    bool SarchHistData();
    bool SarchRegistData();

    // ---- drawn lines and texts (stored per stock, period and kind)
    bool DrawLineRead();
    bool DrawTextRead();
    bool DrawLineWrite();
    bool DrawTextWrite();
    bool ReadDrawData();
    bool WriteDrawData();
    // Asks whether changed drawings are saved: IDYES (saved), IDNO, IDCANCEL (also when the
    // save failed; the drawings then stay marked as changed).
    int QuerySaveDrawData();
    // Saves and tells the user; true when saved.
    bool OnSaveDrawData();

    // ---- toolbar icons, views
    void UpdatePeriodIcon();
    void UpdateDrawIcon();
    void UpdateVolumeIcon();
    void RedrawViews();
    bool IsEdgeHit() const { return m_nHitKind >= 5 && m_nHitKind <= 9; }

    // ---- print settings (profile section "Settings")
    void LoadPageSetup();
    void LoadPageSetup(const CProfileStore& profile);
    void SavePageSetup() const;
    void SavePageSetup(CProfileStore& profile) const;

    // The document's reporter: the application's shared one, or a private one without it.
    CErrorReporter& Reporter();

    std::string m_strCode;              // shown stock; read mode 3: the CSV path
    int m_nReadMode = READ_BOARD;
    CHistQuotes2 m_quotes;              // bars of the current period, oldest first
    int m_nListIndex = 0;
    std::deque<std::string> m_listCodes;
    std::deque<std::string> m_listNames;
    CQuoteRec m_intradayQuote;          // the day's quote appended in the intraday board modes
    bool m_bIntraday = false;
    CZembraxDocData* m_pBoardDoc = nullptr;
    IChartFrameLink* m_pFrame = nullptr; // the chart's window; null while it has none
    std::string m_strChartFont = "ＭＳ ゴシック";
    int m_nChartFontSize = 16;
    CChartParam m_param;

    double m_dPriceHigh = 10.0, m_dPriceLow = 0.0;
    double m_dVolumeHigh = 100.0;
    double m_dManualHigh = 0.0, m_dManualLow = 0.0, m_dManualVolume = 0.0;
    double m_dScaleMax = 0.0, m_dScaleMin = 0.0, m_dScaleStep = 0.0;
    double m_dVolScaleMax = 0.0, m_dVolScaleMin = 0.0, m_dVolScaleStep = 0.0;
    bool m_bWin9x = false;
    bool m_bAutoScale = true;           // "オートスケール"
    bool m_bManualScale = false;
    bool m_bCaptured = false, m_bMouseDown = false;
    bool m_bPrinting = false;
    int m_nPrintPage = 0, m_nPrintPages = 0;

    int m_nRegistGroup = -1;            // group 0-19 of the stock's registration, or -1
    double m_dRegistStep = 0.0, m_dRegistMin = 0.0, m_dRegistMax = 0.0;
    double m_dRegistVal[3] = {};
    CDateTime m_registDate[3];
    int m_bRegistAuto = 1;

    int m_nCmpBase = 0;                 // bars before the latest where compared stocks meet
    int m_bCmp[kCompareSlots] = {};
    std::string m_strCmpCode[kCompareSlots];
    std::unique_ptr<CHistQuotes2> m_pCmpQuotes[kCompareSlots]; // line in result series 0

    bool m_bTradeFound = false;
    int m_nTradeGroup = -1;
    int m_nTradeCount = 0;
    std::vector<double> m_pTradePrice;
    std::vector<CDateTime> m_pTradeDate;
    std::vector<int> m_pTradeKind;      // 0 buy, 1 any other kind

    bool m_bDrawMode = false, m_bDrawModified = false;
    int m_nDrawTool = 1, m_nHitKind = 0;
    std::list<CDrawLineData> m_lines;
    CDrawLineData m_lineEdit;
    std::list<CDrawLineData>::iterator m_posSelLine;
    bool m_bSelLine = false;
    std::list<CDrawTextData> m_texts;
    CDrawTextData m_textEdit;
    std::list<CDrawTextData>::iterator m_posSelText;
    bool m_bSelText = false;

    int m_nSlideInterval = 3;
    bool m_bSlideFirst = true;
    struct SRect { int left = 0, top = 0, right = 0, bottom = 0; } m_rcSlide;

    // script side: what the running or last script drew
    bool m_bDebugMode = false;
    bool m_bScriptDrawn = false;
    bool m_bScriptOn = false;
    bool m_bAreaByScript[4] = {};
    double m_dScriptMax[4] = {}, m_dScriptMin[4] = {}, m_dScriptWidth[4] = {};
    CScriptPens m_pens;
    // Guards what a running script writes and the view reads while painting: the pens, the
    // script's areas and scales and the layout the script's pixel functions read. Never held
    // across a call to the windows.
    mutable std::mutex m_scriptMutex;
    CScriptObjectSlots m_scriptObjects; // arrays, history and information objects

    // print settings
    int m_nMarginTop = 1000, m_nMarginBottom = 1000, m_nMarginRight = 1000, m_nMarginLeft = 1000;
    // The era named in the default header is the one the era year (&Y) counts in.
    static constexpr const char* kDefaultHeader = "&C:&N (&A:&F) [&y(令和&Y)/&m/&d &H:&M:&S]";
    std::string m_strHeader = kDefaultHeader;
    int m_nHeaderSize = 9, m_nHeaderPos = 0, m_bHeaderDisp = 1;
    std::uint32_t m_crHeader = 0;
    std::string m_strFooter = "- &p/&P -";
    int m_nFooterSize = 9, m_nFooterPos = 1, m_bFooterDisp = 1;
    std::uint32_t m_crFooter = 0;
    short m_nOrientation = 2;

protected:
    // The registration row of one stock, read apart so that a failed load changes nothing.
    struct SRegist {
        double step = 0.0, min = 0.0, max = 0.0;
        double val[3] = {};
        CDateTime date[3];
        int bAuto = 1;
    };
    enum { DRAW_LINES = 0, DRAW_TEXTS = 1 };

    // The statement of a read left for later and the reader that goes on with it.
    struct SHistRead;

    bool LoadChartAt(const std::string& code, int readMode, int index);
    // `rest` takes the older rows when the read stopped after the newest bars.
    bool ReadSeries(const std::string& code, int readMode, CHistQuotes2& series, std::unique_ptr<SHistRead>& rest);
    // Reads `rows` more rows of the rest (0: all); once none is left, CompleteHistoryRead. True
    // while rows are left.
    bool ReadHistory(int rows);
    // The bars the first read of the history takes; 0 for every bar.
    int FirstBars() const;
    // What follows from the whole series once its last row is read: axes, drawings, compare lines
    // and the views.
    void CompleteHistoryRead();
    // A daily chart's drawings placed on the newest bars read so far, by the stock's row count;
    // none before the whole series when they cannot be placed so.
    void ReadDrawingsAhead(const std::string& code);
    // Moves every drawing by `bars` bars; false, with none moved, when a bar would leave the
    // range of its number.
    bool ShiftDrawings(int bars);
    // The stock's stored drawings, or none when they cannot be read.
    void ReadDrawingsOrClear();
    bool Step(int direction);
    bool SwitchPeriod(int period);
    bool ReadRegist(const std::string& code, SRegist& regist);
    bool FindStock(const std::string& code, std::string& name, std::string& market, std::string& sector);
    void CommitRegist(const SRegist& regist);
    void ComputeCompareLine(int slot);
    bool ReadDrawList(CDaoDatabase& db, int type, const std::function<bool(std::string_view)>& parse);
    bool ReadDrawLines(CDaoDatabase& db);
    bool ReadDrawTexts(CDaoDatabase& db);
    bool WriteDrawMemo(int type, const std::string& memo, const char* func);
    // Opens the main database for one use; false (reported) when it cannot be opened. No
    // connection is kept between uses: a file the chart holds open could not be compacted.
    bool OpenMainDb(CDaoDatabase& db, const char* func);
    std::string MakeTitle(std::string title) const;

    std::string m_strTitle;
    std::atomic<bool> m_bScriptRunning{false};
    std::deque<int> m_pendingActions;
    // The stored drawings of the kind were not read in (damaged, or never reached): saving
    // them asks first, so the stored ones are never replaced unnoticed.
    bool m_bDrawUnread[2] = {false, false};
    CErrorReporter m_ownReporter;
    SScriptLayout m_scriptLayout;
    std::unique_ptr<SHistRead> m_pHistRead;   // the older rows still to read
    // The drawings were read with the first bars, their bars counted from the oldest bar read so
    // far: each m_nDrawShift bars below its own.
    bool m_bDrawingsAhead = false;
    int m_nDrawShift = 0;
    unsigned m_nLoads = 0;                    // loads that succeeded, each with a series of its own
};
