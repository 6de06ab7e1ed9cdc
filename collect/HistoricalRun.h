// One run of the historical download: the daily history of each chosen stock is fetched into
// a file of its own under the download folder (the portal's newest page, its listing for a
// period, or the second source's table, as the download limits decide per stock), then the
// files are added to the history files, and every file and folder the run made is removed.
// The list of fetched files is kept in memory. The machine is kept awake from the first
// download to the end of the clean-up. Runs on the interface thread; the downloads and the
// add phase let events through, so a cancel button stays live.
#pragma once

#include "platform/DateTime.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CExtraWebData2;
class CZembraxAppCore;
class IHttpStatusWindow;

// A stock as the dialog's list shows it.
struct SHistStock {
    std::string code, name, industry, market;
};

// The download limits of the day (from the maker's collection directive when it can be had).
struct SHistLimits {
    int nRows = 60000;    // row budget: smaller estimates fetch every stock unpaced
    int nPause1 = 1500;   // ms between pages of the portal's listing; negative: nPause2 always
    int nPause2 = 3000;
    CDateTime refDate;    // the start date for which the second source may be tried (0: never)
    std::string strBunkatuUrl;   // the split list; empty: the split table stays as it is
};

// What the run shows, and the list rows it marks done.
class IHistoricalRunView {
public:
    virtual ~IHistoricalRunView() = default;
    virtual void ShowStatus(const std::string& text) = 0;
    virtual void ShowTitle(const std::string& text) = 0;
    // The stock's bars are in the history files: its list row loses its selection.
    virtual void StockAdded(const std::string& code) = 0;
    // Where the engine shows its progress (may be null).
    virtual IHttpStatusWindow* StatusWindow() = 0;
};

class CHistoricalRun {
public:
    // Which download a stock gets.
    enum class EChoice {
        Nearest,        // the portal's newest page only
        YahooPause2,    // the portal's listing, paced by the second pause
        YahooUnpaced,
        YahooPause1,
        SplitLookup,    // the second source unless a split lies in the period
    };

    CHistoricalRun(CZembraxAppCore& core, IHistoricalRunView& view);
    ~CHistoricalRun();
    CHistoricalRun(const CHistoricalRun&) = delete;
    CHistoricalRun& operator=(const CHistoricalRun&) = delete;

    // Settings of the run.
    bool m_bRecent20 = true;
    CDateTime m_dtStart;
    CDateTime m_dtEnd;
    SHistLimits m_limits;
    std::string m_strDownFolder = "downfile";
    // The run makes whole the days an interrupted collection left without these stocks: it goes
    // on past stocks that fail and names them, and offers to give the days up for the stocks
    // still without them.
    bool m_bMarkedDays = false;
    // Holds the machine awake while the returned object lives.
    std::function<std::shared_ptr<void>()> m_fnKeepAwake;

    void Run(const std::vector<SHistStock>& stocks);
    // The cancel button: stops the running download at once and every later step that tests it.
    void Abort();

    static EChoice Choose(bool recent20, const SHistLimits& limits, int64_t estimate, const CDateTime& start,
                          const std::string& market, const std::string& code);
    // Whole days from start to end (negative when end comes first).
    static int64_t Span(const CDateTime& start, const CDateTime& end);
    // Estimated rows of a run: whole days of the period x 5 / 7 x the number of stocks.
    static int64_t Estimate(const CDateTime& start, const CDateTime& end, size_t stocks);
    // "1000" ... "9500" by the leading number of the code, else "other".
    static std::string GetCodeFolder(const std::string& code);
    // A reserved device name gets "_" appended (its case kept).
    static void CheckReserved(std::string& name);
    // The stock file's name: CheckReserved, then "." -> "_".
    static std::string FileCode(std::string code);

    // The add phase's readers of a stock file: every line "date,open,high,low,close,volume,".
    // The second source's bars get the splits dated after them multiplied in.
    bool AddDataY(const std::string& code, const std::string& name, const std::string& text);
    bool AddDataG(const std::string& code, const std::string& name, const std::string& text);

    // The decision variables of the overwrite question, kept over the whole run.
    int m_nAddNewMode = -1;
    int m_nAddNewState = -1;

private:
    struct SFetched {
        std::string path, code, name;
        char source;
    };
    std::string DownFolder() const;
    bool MakeDownFolders();
    void CleanUp();
    // The limits and the split list of the service's collection directive, when it has one.
    void TakeDirective();
    bool FetchStock(const SHistStock& stock, int64_t estimate, const std::string& path, char& source);
    bool HasSplitInPeriod(const std::string& code, bool& failed);
    void AddPhase();
    // Names the stocks of the run still without a marked day and asks whether to give it up.
    void OfferGiveUp(const std::vector<SHistStock>& stocks, const std::vector<std::string>& failed);
    bool AddBars(const std::string& code, const std::string& name, const std::string& text, bool restore);

    CZembraxAppCore& m_core;
    IHistoricalRunView& m_view;
    std::unique_ptr<CExtraWebData2> m_pEHistData;
    std::atomic<bool> m_bAbort{false};
    // The add phase: bars added or overwritten so far, and whether the last stop of AddBars
    // keeps them (the user's stop, a date that cannot be read) or takes the phase back.
    int64_t m_nAddedBars = 0;
    bool m_bStopKeeps = false;
    std::vector<SFetched> m_fetched;
    std::vector<std::string> m_created;   // stock files this run made
    std::map<std::string, std::set<double>> m_barDays;   // the days of each stock's fetched bars
    bool m_bStored = false;                 // the add phase committed
    int m_nRequests = 0;
    std::chrono::steady_clock::time_point m_lastBarStatus{};
};
