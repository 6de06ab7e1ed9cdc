// The sixteen chart slots of the application: slot n holds the chart opened n-th among those
// still open, at most one chart each, so at most sixteen charts are open at once. Opening a
// chart fills its list of stocks from the board, a list window, the trade history or a CSV
// file, loads it and lets the window side make its frame; a chart that cannot be loaded or
// shown frees its slot again.
#pragma once

#include "chart/model/ChartDocData.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

class CDownData;
class CZembraxDocData;

class CChartSlots {
public:
    static constexpr int kSlotCount = 16;
    using DocFactory = std::function<std::unique_ptr<CChartDocData>()>;
    // Makes the window of a loaded chart in a slot; false when it cannot.
    using FrameMaker = std::function<bool(CChartDocData& doc, int slot)>;

    // Documents come from `factory` (plain headless documents without one).
    explicit CChartSlots(DocFactory factory = {});

    // Opens one chart (read mode 0 board, 1 list window, 2 trade history, 3 CSV file; period
    // 0-2); the slot used, or -1 after a message or when the chart cannot be loaded or shown.
    int CreatChartView2(CZembraxDocData& board, int readMode, int dayMode, const std::string& code,
                        bool selectedOnly);
    // Closes the chart of a slot (the caller has asked about unsaved drawings).
    void CloseChart(int slot);

    // Applies one action to every open chart, slot by slot, passing over empty slots: 1 next
    // chart, 2 previous, 3-5 daily, weekly, monthly (run after a running script ends); the view
    // actions 6-11 and 14-16 (scrolls and the split view) go to m_fnViewAction. A chart without
    // a window ends the walk, as do codes 12 and 13 at the first chart; other codes do nothing.
    void UpdateAllCharts(int code);

    // Brings every open chart that follows the intraday board up to the board's fresh quotes:
    // the first entry of the board's current page with the chart's code gives the newest bar's
    // close and volume, and the chart is redrawn. A chart whose script is running is left for
    // the next refresh (the script reads the bars meanwhile). Returns the charts updated.
    int UpdateIntradayCharts(const CZembraxDocData& board);
    // Brings every open chart that follows the intraday board and shows the entry's stock up to
    // the live feed's quote of it: the newest bar's close, and for daily bars also the day's
    // open, high, low and volume; each chart updated is redrawn. Charts running a script wait
    // for the next quote. Returns the charts updated.
    int UpdateFeedCharts(const CDownData& entry);

    // Stops the script runs of every chart before the program closes; true when one was running.
    // fnEnded is called as each of them ends, so that the program may ask to close again.
    bool StopScriptRuns(const std::function<void()>& fnEnded);
    // True when any slot holds a chart.
    bool IsChartOpen() const;
    // The first free slot, -1 when all are in use.
    int FindFreeSlot() const;
    CChartDocData* GetDoc(int slot) const;
    int GetOpenCount() const;
    // The slot being opened (read by the window side while it makes the frame), -1 otherwise.
    int GetOpeningSlot() const { return m_nChartSlot; }

    // Fills a chart's list, list index, registration group, trade group and intraday quote
    // from the board's entries as the read mode asks. A list that comes out empty holds the
    // requested code alone.
    static void FillChartList(CChartDocData& doc, const CZembraxDocData& board, int readMode,
                              const std::string& code, bool selectedOnly);

    FrameMaker m_fnMakeFrame;
    // Carries out a view action on the first view of a chart's window.
    std::function<void(CChartDocData& doc, int code)> m_fnViewAction;
    // Documents of charts opened from now on come from `factory` (null: plain documents).
    void SetDocFactory(DocFactory factory);

private:
    static std::string ListLabel(const CDownData& entry);
    static void FillFromBoard(CChartDocData& doc, const CZembraxDocData& board, const std::string& code,
                              bool selectedOnly);
    static void FillIntraday(CChartDocData& doc, const CZembraxDocData& board, const std::string& code);
    static void FillFromList(CChartDocData& doc, const CZembraxDocData& board, const std::string& code);
    static CDateTime IntradayDate(const std::string& text);
    static const CDownData* FindOnPage(const CZembraxDocData& board, const std::string& code);
    static bool ApplyIntradayQuote(CChartDocData& doc, const CDownData& entry);
    static bool ApplyFeedQuote(CChartDocData& doc, const CDownData& entry);
    // Runs `apply` on every chart that follows the intraday board and may take new bars now;
    // redraws those where it returns true and returns their number.
    int UpdateLiveCharts(const std::function<bool(CChartDocData&)>& apply);

    DocFactory m_fnMakeDoc;
    std::array<std::unique_ptr<CChartDocData>, kSlotCount> m_slots;
    int m_nChartSlot = -1;
};
