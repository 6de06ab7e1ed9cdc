#pragma once
// The web data extractor. While a download operation runs it owns the HTTP download engine,
// receives every finished request (IBrowseOwner) and hands the page to the parser that the
// request's work kind names; the parser fills a row of the request's CExtraDataBuf and its
// answer steers the engine. The same class carries the shared page helpers: charset
// conversion of a downloaded body to UTF-8, the landmark search, tag strippers and field
// cleaners, the program's market names and the merge of quote rows.
//
// Runs and cancelling: a caller that makes several downloads in a row (a collection run)
// wraps them in one run (CRun); Abort then holds for every later request and wait of that run
// until the run ends. Each download operation is a run of its own inside the caller's.
// Everything here runs on the interface thread.

#include "core/ParamHttp.h"
#include "core/VornHttp.h"
#include "platform/DateTime.h"
#include "web/ExtraDataBuf.h"

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

class CErrorReporter;
struct CVornHttpSettings;

// The 28 cells of a Japanese stock row as a parser works on them.
using JStockRow = std::array<std::string, MAX_ARRAY_J>;

class CExtraWebData2 : public IBrowseOwner {
public:
    // Column of the Japanese stock row that marks a row holding a quote of this run ("1").
    static constexpr uint32_t kValidJ = 22;
    // Most bytes of page text that a report quotes.
    static constexpr size_t kReportQuote = 300;

    // `statusWnds` holds one status line per session (or is null). Without a reporter the
    // object reports through a private one.
    CExtraWebData2(int sessions, IHttpStatusWindow* const* statusWnds, CErrorReporter* reporter);
    ~CExtraWebData2() override;
    CExtraWebData2(const CExtraWebData2&) = delete;
    CExtraWebData2& operator=(const CExtraWebData2&) = delete;

    // One run of downloads: a cancel issued while it lasts holds until it ends.
    class CRun {
    public:
        explicit CRun(CExtraWebData2& owner) : m_owner(owner) { m_owner.BeginRun(); }
        ~CRun() { m_owner.EndRun(); }
        CRun(const CRun&) = delete;
        CRun& operator=(const CRun&) = delete;

    private:
        CExtraWebData2& m_owner;
    };

    // One download operation's hold on an engine: it makes the engine, hands requests to it,
    // waits for the end and deletes the engine when it goes. Refused (Ok() false, reported as
    // "m_pBrowse != NULL" under `trace`) while another operation of the same object holds
    // that engine, e.g. one started from inside another's wait.
    class CDownload {
    public:
        enum EEngine { kMain, kSecond };
        // `sessions` 0: the object's number of sessions.
        CDownload(CExtraWebData2& owner, const char* trace, int sessions = 0, EEngine which = kMain);
        ~CDownload();
        CDownload(const CDownload&) = delete;
        CDownload& operator=(const CDownload&) = delete;

        bool Ok() const { return m_pEngine != nullptr; }
        // Hands one request to the engine; false once the run was cancelled, or when the
        // engine refuses it or stops.
        bool Request(CParamHttp& request);
        // Waits until every request has finished; `lastResult` is what the last Request gave.
        bool Wait(bool lastResult);
        // The engine's slot of session i: its last request with the result.
        CParamHttp& Slot(int i = 0) { return m_pEngine->GetSlot(i); }

    private:
        CExtraWebData2& m_owner;
        CVornHttp** m_ppSlot = nullptr;
        CVornHttp* m_pEngine = nullptr;
    };

    // Cancels the running run: the waiting download ends at the engine's next pass, and
    // every later request and wait of the run is refused. Outside a run it does nothing.
    // `now`: running requests are stopped at once rather than given time to finish.
    void Abort(bool now = false);
    // Every download made from now on ends, as by Abort(true), once `deadline` has passed.
    void SetDeadline(std::chrono::steady_clock::time_point deadline) { m_deadline = deadline; }
    bool IsAborted() const { return m_fAbort.load(); }

    // Dispatches a finished request to the parser of its work kind.
    int OnBrowseSuccess(CParamHttp* pParam) override;

    // Page text. ToCharSet turns a downloaded body into UTF-8 by the charset that the content
    // type or the page's own declaration names; every result is well-formed UTF-8. False
    // only when the system cannot convert a named charset. `context` follows reports.
    bool ToCharSet(const std::string& conType, std::string& out, std::string_view bytes);
    bool ToCharSet(const std::string& conType, std::string& out, std::string_view bytes, bool report,
                   const std::string& context);
    // The body of a finished request as UTF-8 (its loaded bytes by its content type).
    bool ToCharSet(const CParamHttp& param, std::string& out);
    // EUC-JP bytes to Shift_JIS (CP932) bytes of the same length; false for no bytes.
    static bool EucToSjis(std::string& out, std::string_view bytes);
    // The text between `startKey` and `endKey`, searched from `pos`: 1 found (pos moves past
    // the end key); 0 / -1 the start / end key is missing from a complete page ("</html>"
    // follows); -2 / -3 the same on a page cut short. pos stays put unless 1.
    static int FindToken(std::string_view text, std::string_view startKey, std::string_view endKey,
                         std::string& value, int& pos);
    static bool StripTags(std::string& text);
    static bool StripTagsSimple(std::string& text);
    static void CleanField(std::string& text);
    static void CleanFieldLower(std::string& text);
    // At most kReportQuote bytes of the text, cut on a character boundary.
    static std::string ReportQuote(std::string_view text);

    // Market and fund names.
    static bool IsDomesticMarket(const std::string& market);
    void CorrectMarketNameKyodo(std::string& market);
    void CorrectMarketNameNikkei(std::string& market);
    void CorrectMarketNameRakuten(std::string& market);
    static bool IsFundOrOther(const std::string& row, const std::string& kind);
    // Fixed names of particular funds and notes; every name capped at 63 CP932 bytes. The
    // caller's position goes into the report of a cut.
    void ShortName(const std::string& code, std::string& name, const char* file, int line, const char* func);
    // The fixed name of a fund or note code; null when the code has none.
    static const char* FixedName(const std::string& code);

    // Writes a quote row into row `row` of the buffer, or with mode kModeMerge merges it with
    // the quote already there; false (with the comparison in `source`) when they differ.
    bool UpDataJStock(CExtraDataBuf* pJDataBuf, int row, JStockRow& values, int mode, std::string& source);

    // The maker's data service. GetZBDate reads the date of the newest data set and the
    // address of its master list; the others fill an empty buffer (28 columns; 4 for the
    // split list) from a list on the service. Addresses off the service's origin, lists cut
    // short, over-long or holding a bad code or number are refused with a report.
    bool GetZBDate(CDateTime& date, std::string& url, const std::string& agent);
    bool BrowseZBData2(CExtraDataBuf* pBuf, const std::string& url, int timeOut, int readSize,
                       const std::string& agent);
    bool BrowseZBMaster(CExtraDataBuf* pBuf, const std::string& url, int timeOut, int readSize,
                        const std::string& agent);
    bool BrowseZBBunkatu(CExtraDataBuf* pBuf, const std::string& url, int timeOut, int readSize,
                         const std::string& agent);
    // The list texts (UTF-8, as downloaded) into an empty buffer of the right shape: what the
    // Browse calls do once the list arrived, with the same reports.
    bool ParseZBData2(CExtraDataBuf* pBuf, std::string_view text);
    bool ParseZBMaster(CExtraDataBuf* pBuf, std::string_view text);
    bool ParseZBBunkatu(CExtraDataBuf* pBuf, std::string_view text);
    // The day's collection directive of the service (/ZBData/ZBCollect.txt): what a
    // collection run or a historical download fetches today. False, with a report, when the
    // file cannot be had or breaks a rule of its format; nothing is then to be fetched.
    struct SCollectDirective {
        std::string strData2;     // address of the code-check list
        std::string strBunkatu;   // address of the split list; empty: leave the split table
        std::string strMaster;    // address of a master list to take unchanged; may be empty
        int nRows = 0;
        int nPause1 = 0;
        int nPause2 = 0;
        CDateTime refDate;
    };
    bool GetZBCollect(SCollectDirective& directive, const std::string& agent, int timeOut, int readSize);
    // The published version of the program: the first line of /ZBData/<name>.txt, trimmed and
    // at most kMaxVersionBytes. False when the file cannot be had (only a 200 answer counts).
    bool GetZBVersion(const std::string& name, std::string& version, const std::string& agent);
    static constexpr size_t kMaxVersionBytes = 32;
    static constexpr size_t kMaxDirectiveBytes = 4096;
    // Most stock lines of the code-check and master lists, and most lines of the split list.
    static constexpr int kMaxStockLines = 10000;
    static constexpr int kMaxSplitLines = 100000;
    // Cell caps in CP932 bytes of the stock table's name and industry fields.
    static constexpr size_t kMaxNameBytes = 63;
    static constexpr size_t kMaxFieldBytes = 31;
    // A stock code as it may enter an address or a file name: four digits or upper-case
    // letters (7203, 130A), or one of the index names.
    static bool IsStockCode(const std::string& code);

    // The finance portal's quote detail page (work kind 23): fills the quote columns of row
    // workNum; 0, -110 (the page is not this stock's: row untouched) or -99 (stop the run).
    int ExtraStockYahooJDETAIL(CParamHttp* pParam);
    int ExtraStockYahooJDETAIL03(CParamHttp* pParam, const std::string& text);   // index layout
    int ExtraStockYahooJDETAIL04(CParamHttp* pParam, const std::string& text);   // stock and fund layout

    // The detail page of every row of the buffer, one at a time, more than kDetailPauseMs
    // apart. True when every row was tried or the user cancelled (the buffer then ends at the
    // last row done); false on a parser's stop, an engine failure or the ninth error page.
    bool BrowseStockyahooJDetail(uint8_t cookie, uint8_t skip, CExtraDataBuf* pJDataBuf);
    static constexpr int64_t kDetailPauseMs = 1100;
    // Whether row `row` of a list of `rows` may be skipped after failed tries.
    static bool DetailSkipPermitted(int row, int rows, bool skip);

    // The latest trading date: the portal's TOPIX page, else the exchange's index table.
    // False, with the date 0, when neither gives one.
    bool GetMarketDate0(bool cookie, CDateTime& date, int timeOut, int readSize);
    bool GetMarketDateYahoo(bool cookie, CDateTime& date, int timeOut, int readSize);
    bool GetMarketDateTSE(CDateTime& date);

    // The target row of a parser: false, reported under `trace`, when the request has no
    // buffer or its workNum names no row of it.
    bool TargetRow(const CParamHttp* pParam, const char* trace);

    // Margin balances (work kinds 18 and 19): columns 14 to 18 of row workNum hold the sell
    // balance, its change, the buy balance, its change and the date ("-" and "1980年1月1日"
    // when the page has none); 0, -110 (an unreadable date: the defaults) or -99.
    int ExtraSinyouzanYahoo(CParamHttp* pParam);
    int ExtraSinyouzanNikkei(CParamHttp* pParam);
    // Analyst ratings (work kinds 4 and 6): the portal's stars as "1".."5" in column 12, the
    // broker's rating text in column 13, or a negative code saying why there is none; 0, -99
    // or, when the broker's page has no rating section, -120.
    int ExtraRateYAHOO(CParamHttp* pParam);
    int ExtraRateRAKUTEN(CParamHttp* pParam);

    // Company profiles: ExtraUnitYahoo (work kind 2) writes the market (column 2), the
    // trading unit (14) and the business composition (20); 0, -110 (an index, no profile
    // table in a checking mode, or no unit) or -99. ExtraBunkatuYahoo (12) writes the split
    // note into column 2 and answers 0 unless the request cannot be parsed (-99).
    int ExtraUnitYahoo(CParamHttp* pParam);
    int ExtraBunkatuYahoo(CParamHttp* pParam);
    // The later profile layout (work kind 3): older market names, and a stock listed on
    // several markets or on none is looked up with the newspaper's stock search.
    int ExtraUnitYahoo2(CParamHttp* pParam);

    // The newspaper's stock search for the stock of row workNum: the market of its most
    // recent, then most active, market line into column `column` of that row. GetMarketAsahi
    // fetches the result with an engine of its own (true when the market was written);
    // ExtraMarketAsahi parses a finished search: 0 written (an empty market for a table
    // without lines), -1 the page is not a search result (reported, nothing written), -99.
    bool GetMarketAsahi(CParamHttp* pParam, int column);
    int ExtraMarketAsahi(CParamHttp* pParam, int column);

    // Quote pages of further sources. Japanese rows (28 columns): the Kyodo JSONP quote (30),
    // the exchange's index table (33), an index price panel (35), the newspaper's company
    // page (36), the broker's quote page (27). US rows (18 columns): a price panel (26), the
    // old summary page of fifty symbols (16; workNum is the page), the portal's HTML quote
    // (24) and JSON quotes (25), an industry's symbol list (17, rows appended). Answers: 0,
    // -99 stop, -110 this request failed, -100 (16 only) nothing on the page.
    int ExtraStockKyodo(CParamHttp* pParam);
    int ExtraStockTseI(CParamHttp* pParam);
    int ExtraStockGoogleI(CParamHttp* pParam);
    int ExtraStockNIKKEI(CParamHttp* pParam);
    int ExtraStockRakuten(CParamHttp* pParam);
    int ExtraStockGoogleUSA(CParamHttp* pParam);
    int ExtraStockYahooU(CParamHttp* pParam);
    int ExtraStockYahooUSA(CParamHttp* pParam);
    int ExtraStockYahooUSA2(CParamHttp* pParam);
    int ExtraSymbolListYahooU(CParamHttp* pParam);
    // Sources without a parser (28, 32, 34): a report with a box, and -99.
    int ExtraStockQuick(CParamHttp* pParam);
    int ExtraStockTse(CParamHttp* pParam);
    int ExtraStockGoogle(CParamHttp* pParam);
    // Leaves out the summary page's reports of blocks it passes over.
    void SetQuiet(bool quiet) { m_bQuiet = quiet; }

    // The latest-news list of one site into `pList` (4 columns: time, address, headline,
    // "1" when the headline was listed before). False, with the list untouched, when the list
    // is not of 4 columns, the page cannot be had or lacks the site's landmarks.
    bool BrowseNEWSAsahi(CExtraDataBuf* pList, int timeOut, int readSize);
    bool BrowseNEWSMainichi(CExtraDataBuf* pList, int timeOut, int readSize);
    bool BrowseNEWSNikkei(CExtraDataBuf* pList, int timeOut, int readSize);
    bool BrowseNEWSSankei(CExtraDataBuf* pList, int timeOut, int readSize);
    bool BrowseNEWSYahoo(CExtraDataBuf* pList, int timeOut, int readSize);
    bool BrowseNEWSYomiuri(CExtraDataBuf* pList, int timeOut, int readSize);
    // Marks the fresh items whose headline the target lists, then makes the target exactly
    // the fresh list.
    static void MergeNews(CExtraDataBuf* pFresh, CExtraDataBuf* pTarget);
    // Request modes of the profile parse: kModeProfileCheck writes the composition as soon as
    // it is found and fails without a profile table; both report multiple listings.
    static constexpr int kModeProfileCheck = 11;
    static constexpr int kModeProfileReport = 12;

    // Price history pages. The parsers append rows of the six-column history buffer (date,
    // open, high, low, close, volume; newest first as the pages list them) and answer 1
    // (another page follows), 0 (the last page), -99 (the page cannot be used) or, for the
    // older listing, -100 (the page says there is no such stock).
    int ExtraHistYahooJ2(CParamHttp* pParam, CExtraDataBuf* pBuf, bool isIndex);
    // The older listing; a page of the newer one goes to ExtraHistYahooJ2 and clears *pOlder.
    int ExtraHistYahooJ(CParamHttp* pParam, CExtraDataBuf* pBuf, bool isIndex, uint8_t* pOlder);
    int ExtraHistGoogle(CParamHttp* pParam, CExtraDataBuf* pBuf, uint8_t isIndex, int rowsPerPage);
    // The same on page text already in UTF-8; `url` follows reports.
    int ParseHistYahooJ2(std::string_view text, const std::string& url, CExtraDataBuf* pBuf, bool isIndex);
    int ParseHistGoogle(std::string_view text, const std::string& url, CExtraDataBuf* pBuf, bool isIndex,
                        int rowsPerPage);

    // A stock's daily history into savePath as the buffer's text file; nothing is written
    // when no day was found. False when the engine stopped (a cancel too), a parser gave up,
    // the page could not be had or the file could not be written; savePath is then untouched.
    // Every page of the portal's listing from `from` to `to`, each page request at least
    // minInterval ms after the previous page arrived; *requestCount counts the requests sent.
    bool BrowseHistYahoo(const std::string& savePath, const std::string& code, const std::string& market,
                         const std::string& industry, CDateTime from, CDateTime to, int stallTimeout, int readSize,
                         uint32_t minInterval, int* requestCount);
    // Only the newest page of the portal's listing.
    bool BrowseHistYahooJNearest(const std::string& savePath, const std::string& code, const std::string& market,
                                 const std::string& industry, int stallTimeout, int readSize);
    // Every page of the second source's table, rowsPerPage rows a page; false also when it
    // has no row. ownCsv: lines "date,code,open,high,low,close,volume," instead.
    bool BrowseHistGoogle(const std::string& savePath, const std::string& code, const std::string& market,
                          CDateTime from, CDateTime to, int stallTimeout, int readSize, int rowsPerPage,
                          uint8_t ownCsv);
    // A code that may enter a history address or a file name: 1 to 16 of 0-9 A-Z a-z . _ -,
    // not starting with ".".
    static bool IsHistoryCode(const std::string& code);
    // Most pages a listing of that range is asked for.
    static int MaxHistoryPages(const CDateTime& from, const CDateTime& to);

    // The local time the parsers date quotes by; tests set a clock of their own.
    void SetNow(std::function<CDateTime()> now) { m_fnNow = std::move(now); }
    CDateTime Now() const { return m_fnNow ? m_fnNow() : CDateTime::Now(); }

    CErrorReporter* GetReporter() const { return m_pErr; }
    // The latest failure of the object's downloads as the user reads it, in a few words: which
    // list or page, which line or code, what was wrong ("コードチェックリストの12行目が不正です").
    // Empty while nothing failed or the failure has no words of its own.
    const std::string& GetCause() const { return m_strCause; }
    void SetCause(const std::string& text) { m_strCause = text; }
    const std::string& GetWorkFolder() const { return m_strWorkFolder; }
    int GetSessionCount() const { return m_nSessions; }

private:
    using Parser = int (CExtraWebData2::*)(CParamHttp*);
    // A work kind whose parser has landed; kinds not listed answer like unknown ones.
    struct SWorkKind {
        int kind;
        Parser parser;   // null: the operation reads the page itself; answered 0 at once
    };
    static const SWorkKind kWorkKinds[];

    // One text file of the maker's service fetched into `text` (UTF-8); false, reported
    // under `trace` where the engine does not report, when it cannot be had.
    // `what` names the list for the user ("コードチェックリスト").
    bool FetchMakerText(const char* trace, const char* what, CParamHttp& request, std::string& text);
    void SetStatus(const std::string& text);
    // The reported refusals of a list download: a buffer of the wrong shape or not empty, or
    // no address.
    bool CheckListArgs(const char* trace, CExtraDataBuf* pBuf, uint32_t columns, const std::string& url);

    bool ParseHistRows(std::string_view table, const std::string& url, const char* trace, CExtraDataBuf* pBuf,
                       bool isIndex, bool older);
    bool CheckHistoryCode(const char* trace, const std::string& code);
    bool FetchHistoryPage(const char* trace, CDownload& download, CParamHttp& request);
    // Whether the rows from `before` on bring a day older than lastDay (then moved to it);
    // a page that does not is taken out of the buffer again.
    static bool PageMovedOn(CExtraDataBuf& buf, int before, CDateTime& lastDay);
    void PaceSince(std::chrono::steady_clock::time_point t0, uint32_t minInterval);
    bool SaveHistCsv(CExtraDataBuf& buf, const std::string& savePath, const std::string& code);
    class CDetailParse;
    class CProfileParse;
    class CNewsPage;
    struct SNewsSource {
        const char* trace;
        std::string CVornHttpSettings::*origin;
        const char* path;
        const char* workFile;
        const char* label;
        int limit;
        bool (CNewsPage::*rule)();
    };
    static const SNewsSource kNewsAsahi, kNewsMainichi, kNewsNikkei, kNewsSankei, kNewsYahoo, kNewsYomiuri;
    bool BrowseNews(const SNewsSource& source, CExtraDataBuf* pList, int timeOut, int readSize);
    int ExtraMarketAsahiKind9(CParamHttp* pParam);
    void PauseSince(std::chrono::steady_clock::time_point t0);

    void BeginRun();
    void EndRun();
    // A report without a box from the calling line of the extraction object.
    void Report(const char* func, const std::string& message,
                std::source_location where = std::source_location::current());
    bool DecodeCharset(int charset, std::string& out, std::string_view bytes, const std::string& context);
    void CheckJsonLanguage(std::string_view text, const std::string& context);
    void ReportUnknownMarket(const char* func, const std::string& market,
                             std::source_location where = std::source_location::current());
    std::string QuoteLine(const std::string& name, const JStockRow& row) const;

    std::string m_strCause;
    std::unique_ptr<CErrorReporter> m_ownErr;
    CErrorReporter* m_pErr = nullptr;
    CVornHttp* m_pBrowse = nullptr;    // the engine of the running download
    CVornHttp* m_pBrowse2 = nullptr;   // the one-session engine of the newspaper search
    int m_nSessions = 1;
    std::vector<IHttpStatusWindow*> m_statusWnds;
    std::string m_strWorkFolder;
    int m_nRunDepth = 0;
    std::atomic<bool> m_fAbort{false};
    std::atomic<bool> m_fAbortNow{false};
    std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::time_point::max();
    std::function<CDateTime()> m_fnNow;
    bool m_bQuiet = false;
};
