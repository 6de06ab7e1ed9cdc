// The day's data collection without its window: the quote download of every listed stock
// (the maker's master list or the portal's quote pages), the version check, and the storing
// of the day in table code, the keyword table and the history files. The dialog
// CDlgInport0 owns one and shows what it reports through ICollectRunOwner; the collection
// driver in tools/ runs one without any window.
//
// Everything runs on the interface thread. The downloads keep the window responsive through
// the engine's waits; the storing loops pump events per row, so that Abort (the dialog's
// 中断) is seen between rows.
#pragma once

#include "platform/DateTime.h"

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>

class CDaoDatabase;
class CExtraDataBuf;
class CExtraWebData2;
class CJetTransaction;
class CParamHttp;
class CZembraxAppCore;
class IHttpStatusWindow;

// What a run shows and asks of its window.
class ICollectRunOwner {
public:
    virtual ~ICollectRunOwner() = default;
    virtual void SetCaption(const std::string& text) = 0;
    // The run started at `start`: the start time is shown and the elapsed clock runs.
    virtual void RunStarted(const CDateTime& start) = 0;
    virtual void StopClock() = 0;
    // The run is over: the controls are idle again.
    virtual void RunEnded() = 0;
    // The board's entries are cleared before the download.
    virtual void ClearBoard() = 0;
    // The board is filled again from table code ("ダウンロードデータ", group 0, page 0).
    virtual void ReloadBoard() = 0;
    // The notices: too few stocks collected, and a newer published version.
    virtual void ShowTooFew(int count) = 0;
    virtual void ShowNewVersion(const std::string& used, const std::string& published) = 0;
    // Days are incomplete (`text` names them and asks): the owner may start the historical
    // download of the stocks that lack them (CCollectMark::kLackingStocks).
    virtual void OfferHistorical(const std::string& text) = 0;
};

class CCollectRun {
public:
    // More valid rows than this are stored.
    static constexpr int kMinRows = 3660;
    static constexpr int kStatusLines = 3;

    // `status` are the three status lines (entries may be null).
    CCollectRun(CZembraxAppCore& core, ICollectRunOwner& owner,
                const std::array<IHttpStatusWindow*, kStatusLines>& status);
    ~CCollectRun();
    CCollectRun(const CCollectRun&) = delete;
    CCollectRun& operator=(const CCollectRun&) = delete;

    // The whole run: download, storing, board reload, version check and notices.
    void RunCollect();
    // The quote download: true leaves the rows in m_pResultBuf and their date in m_dateData.
    bool DownloadCollect3();
    // Chart collection is no longer offered: it says so in a box and fails.
    bool DownloadChart2();
    // True when the version published under /ZBData/<name>.txt is newer than the program's.
    bool CheckVersion(const std::string& name);
    // The comparison of a program version with a published one: true when it is newer.
    static bool IsNewerVersion(const std::string& used, const std::string& published);
    // The storing steps; each true when it finished.
    bool AddList();
    bool AddKeyword();
    bool AddData();

    // A finished request addressed to the dialog: work kind 1 is a chart image (SaveChart2),
    // 16 needs nothing more, any other kind is reported to the error list. Always 0. No
    // request of the run itself is addressed to it, as no chart is collected.
    int OnBrowseSuccess2(CParamHttp* pParam);
    // Registers the chart image of a finished request in table ChartList, or updates the row
    // of the same file; the result is "ok" for HTTP 200, else "faild(<status>)".
    void SaveChart2(const CParamHttp& request);
    // A chart image's name relative to the program folder (as stored, "\" between folders) and
    // the stock code and site letter its base name carries (code, site letter, nine more).
    struct SChartFile {
        std::string m_strRelative;
        std::string m_strCode;
        std::string m_strSite;
    };
    static SChartFile ChartFileOf(const std::string& appDir, const std::string& outputFile);

    // The dialog's 中断: stops the download at the engine's next pass and every storing loop
    // at its next row. Safe from the interface thread while the run waits inside an engine.
    void Abort();
    bool IsRunning() const { return m_bRunning; }

    // Valid rows of the result buffer (column 22 exactly "1").
    int CountValidRows() const;
    // What a failed run's cause asks the user to check: a service not reached or not read
    // (the network, the origins), one that answered with too few stocks, with a list cut
    // short or with dates that disagree, the run's time limit, or a stop by the user.
    enum class EFailure { Unreached, TooFew, ListCut, Dates, Deadline, Stopped };
    // The line under the failure that says it; `profilePath` is the settings file.
    static std::string FailureHint(EFailure failure, const std::string& profilePath);
    // Texts of the third status line: reset, or the cause of a failing step ("[*]:" + text),
    // which also goes to the report list, with what the cause asks the user to check.
    void ResetStatus();
    void StatusError(const std::string& text, EFailure failure = EFailure::Unreached);

    // ---- settings of the run, set by the dialog before RunCollect
    int m_nSessions = 3;
    int m_nWaitSec = 15;
    unsigned m_nBuffSize = 1024;
    bool m_bStock = true;
    bool m_bChart = false;   // the dialog's hidden check box: never on
    bool m_bVerCheck = true;
    bool m_bUseVornData = true;
    // A run started by the reservation: nobody is there to answer a question.
    bool m_bReserved = false;
    // The longest the downloads of a whole run may take (0: no limit); past it the running
    // download is stopped at once and the run fails, as by a cancel.
    int m_nDeadlineSec = 0;

    // ---- results
    std::unique_ptr<CExtraDataBuf> m_pResultBuf;
    CDateTime m_dateData = CDateTime(0.0);
    CDateTime m_timeStart;
    std::string m_strPubVersion;
    std::atomic<bool> m_bCancel{false};

    // Tests choose the clock by which quote pages are dated.
    std::function<CDateTime()> m_fnNow;

private:
    bool ReleaseDownload();
    bool DownloadSteps();
    bool DownloadFromZBData2(const std::string& data2Url, const std::string& agent);
    bool DownloadMasterList(const std::string& masterUrl, const CDateTime& zbDate, const std::string& agent);
    bool DownloadGivenMaster(const std::string& masterUrl, const std::string& agent);
    bool DownloadQuotePages(bool dateFetched);
    std::unique_ptr<CExtraWebData2> MakeExtra(int sessions);
    // The extraction's own words for what failed, else `fallback`.
    std::string Cause(const char* fallback) const;
    // The end of a failed run in the dialog's body: the first status line points to the log.
    void ShowFailure();
    void SetStatus(int line, const std::string& text);
    // A cancel seen by a storing loop: the caption says so and the flag is cleared.
    bool Cancelled();
    bool StoreDay(bool& ok);
    // The storing steps in one unit: the mark first; table code and ComposeWord in one
    // transaction that AddData commits after the history files 01 to 18 and before file 00.
    bool StoreSteps();
    // Commits the day's main-database transaction (when StoreSteps runs one).
    bool CommitMain();
    // Whether the collected list may replace the stored one: a list that lacks more than 2 % of
    // the stored stocks (a list cut short) is refused in a reserved run and asked about in an
    // interactive one, with the counts.
    bool AcceptDrops();
    // Takes the validity mark from every row whose bar the history files cannot hold or whose
    // name carries control characters, each reported with code, date and field. Their stocks
    // keep their stored rows of table code and get no bar of the day (m_refused).
    void RefuseBadRows();
    void NameIncompleteDays(bool bOffer);
    // The chart step with its captions; true when the charts were collected.
    bool CollectCharts();

    CZembraxAppCore& m_core;
    ICollectRunOwner& m_owner;
    std::array<IHttpStatusWindow*, kStatusLines> m_status;
    std::unique_ptr<CExtraWebData2> m_pExtra;
    std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::time_point::max();
    // While StoreSteps runs: the main database connection the steps share, and its open
    // transaction. Null: each step opens and commits its own.
    CDaoDatabase* m_pStoreDb = nullptr;
    CJetTransaction* m_pStoreTr = nullptr;
    bool m_bDayTouched = false;   // part of the day may be committed
    std::set<std::string> m_refused;   // codes of the rows refused by RefuseBadRows
    bool m_bRunning = false;
    bool m_bStatusError = false;   // the third status line holds this run's cause
    EFailure m_failure = EFailure::Unreached;   // of the cause the third status line holds
};
