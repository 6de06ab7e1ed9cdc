/*
 * Downloads price files for a list of stocks into a temporary folder tree and then adds them to
 * the history database as one change. Run prepares the folders, the limits and the split list,
 * lets FetchStock get a file per stock from the source that Choose picks, and hands the files to
 * AddPhase, which parses them through AddBars. Abort sets a flag that the loops poll; Run clears
 * it at the start and AddPhase clears it again. The files are deleted when Run ends, so adding has
 * to happen inside it.
 */
#include "collect/HistoricalRun.h"

#include "collect/model/CollectMark.h"

#include "app/model/BunkatuStore.h"
#include "app/model/WebServices.h"
#include "app/model/ZembraxAppCore.h"
#include "core/ErrorReporter.h"
#include "db/hist/HistDB.h"
#include "db/hist/HistGuard.h"
#include "platform/DbException.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetRetry.h"
#include "platform/jet/JetStatement.h"
#include "platform/power/KeepAwake.h"
#include "series/QuoteFields.h"
#include "series/SplitFactor.h"
#include "web/ExtraWebData2.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace zb::series;

namespace {

constexpr const char* kTrace = "CDlgHistorical::OnBStart";
// The last status of every add phase, after a failed stock too, and the title of a stock added
// to its end.
constexpr const char* kPhaseDone = "データ追加作業は終了しました。";
// GetCodeFolder indexes this list by steps of 500 from 1000, so the order matters; "other" stands
// last, outside that arithmetic.
constexpr const char* kCodeFolders[] = {"1000", "1500", "2000", "2500", "3000", "3500", "4000",
                                        "4500", "5000", "5500", "6000", "6500", "7000", "7500",
                                        "8000", "8500", "9000", "9500", "other"};
// Half a second as a fraction of a day: the tolerance for dates held as floating-point day
// numbers.
constexpr double kHalfSecond = 0.5 / 86400.0;
constexpr int kRowsPerPage = 200;

// The stall time-out and read size of the settings, with the engine's usual values for unset ones.
int ImportTimeOut(const CZembraxSettings::SImport& import) { return import.m_nWait > 0 ? import.m_nWait : 15; }
int ImportReadSize(const CZembraxSettings::SImport& import) { return import.m_nBuff > 0 ? import.m_nBuff : 4096; }

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// The scope of the run's clean-up: it runs on every way out of Run.
class CFinally {
public:
    explicit CFinally(std::function<void()> f) : m_f(std::move(f)) {}
    // Runs during stack unwinding too, so the function must not let an exception out; that would
    // end the program.
    ~CFinally() { m_f(); }
    CFinally(const CFinally&) = delete;
    CFinally& operator=(const CFinally&) = delete;

private:
    std::function<void()> m_f;
};

} // namespace

CHistoricalRun::CHistoricalRun(CZembraxAppCore& core, IHistoricalRunView& view)
    : m_fnKeepAwake([] { return std::make_shared<zb::CKeepAwake>("時系列データの取得"); }), m_core(core),
      m_view(view)
{
}

CHistoricalRun::~CHistoricalRun() = default;

void CHistoricalRun::Abort()
{
    // Set before the download is stopped, so that when the download call returns the run already
    // sees a stop and not a failed stock.
    m_bAbort = true;
    // The user waits for the stop: a page that comes a byte at a time must not hold it for the
    // grace the engine gives a download to end by itself.
    if (m_pEHistData)
        m_pEHistData->Abort(true);
}

// ---- the choice of download -------------------------------------------------------------

int64_t CHistoricalRun::Span(const CDateTime& start, const CDateTime& end)
{
    const double diff = end.GetDate() - start.GetDate();
    // The cast cuts toward zero, so half a second is added away from zero first: a difference of
    // 2.9999999 days counts as 3, and -2.9999999 as -3.
    return int64_t(diff + (diff < 0 ? -kHalfSecond : kHalfSecond));
}

int64_t CHistoricalRun::Estimate(const CDateTime& start, const CDateTime& end, size_t stocks)
{
    // Counts five trading days in seven, in whole numbers from left to right: 30 days and 10
    // stocks give 150 / 7 = 21, then 210.
    return Span(start, end) * 5 / 7 * int64_t(stocks);
}

CHistoricalRun::EChoice CHistoricalRun::Choose(bool recent20, const SHistLimits& limits, int64_t estimate,
                                               const CDateTime& start, const std::string& market,
                                               const std::string& code)
{
    // The tests run from the general to the special and the first match decides, so their order is
    // part of the rule.
    if (recent20)
        return EChoice::Nearest;
    // A negative first pause sends the stocks to the second pause whatever the size of the
    // request.
    if (limits.nPause1 < 0)
        return EChoice::YahooPause2;
    // Both as unsigned 32-bit numbers: a negative estimate (end before start) is never below.
    if (uint32_t(estimate) < uint32_t(limits.nRows))
        return EChoice::YahooUnpaced;
    // The later tests are reached only when the period starts at the reference date, to within
    // half a second.
    if (std::fabs(start.GetDate() - limits.refDate.GetDate()) > kHalfSecond)
        return EChoice::YahooPause2;
    // JQ is tested first, so a market text holding both 東 and JQ still ends here.
    if (Contains(market, "JQ") || (!Contains(market, "東") && !Contains(market, "マ")))
        return EChoice::YahooPause1;
    for (const char* c : {"1605", "1925", "5802", "3113", "1969"})
        if (code == c)
            return EChoice::YahooPause1;
    return EChoice::SplitLookup;
}

// ---- files and folders ------------------------------------------------------------------

std::string CHistoricalRun::GetCodeFolder(const std::string& code)
{
    // Reads the leading digits: "7203" gives (7203 - 1000) / 500 = 12, the folder "7000", and 9999
    // gives 17, the folder "9500". A code without leading digits reads as 0 and goes to "other".
    const long n = std::strtol(code.c_str(), nullptr, 10);
    if (n < 1000 || n > 9999)
        return "other";
    return kCodeFolders[(n - 1000) / 500];
}

// Windows keeps these names for devices, so they cannot serve as ordinary file names. The whole
// name is compared without regard to case, and its own case is kept: "con" becomes "con_".
void CHistoricalRun::CheckReserved(std::string& name)
{
    std::string upper = name;
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    for (const char* word : {"CON", "AUX", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3", "PRN", "NUL"})
        if (upper == word) {
            name += "_";
            return;
        }
}

std::string CHistoricalRun::FileCode(std::string code)
{
    CheckReserved(code);
    // Leaves the dot before the extension as the only one: "7203.T" is stored as "7203_T.csv".
    std::replace(code.begin(), code.end(), '.', '_');
    return code;
}

std::string CHistoricalRun::DownFolder() const
{
    return m_core.m_strAppDir + m_strDownFolder;
}

bool CHistoricalRun::MakeDownFolders()
{
    // A folder that already exists is no error here. The individual results are ignored, and the
    // answer depends on the top folder alone.
    std::error_code ec;
    fs::create_directory(DownFolder(), ec);
    for (const char* sub : kCodeFolders)
        fs::create_directory(DownFolder() + "/" + sub, ec);
    return fs::is_directory(DownFolder(), ec);
}

void CHistoricalRun::CleanUp()
{
    // After an early return from Run the download object is still alive here; otherwise it has
    // been released already.
    m_pEHistData.reset();
    std::error_code ec;
    const std::string root = DownFolder() + "/";
    // Deletes a recorded file only when its path starts with the download folder. The error_code
    // overloads report file errors without throwing, which matters because this runs in CFinally's
    // destructor.
    for (const std::string& path : m_created)
        if (path.compare(0, root.size(), root) == 0)
            fs::remove(path, ec);
    // Only empty folders go: a file this run did not make stays where it is.
    for (const char* sub : kCodeFolders)
        fs::remove(root + sub, ec);
    // Comes last, since remove fails on a folder that still has something in it.
    fs::remove(DownFolder(), ec);
}

// ---- the run ----------------------------------------------------------------------------

void CHistoricalRun::Run(const std::vector<SHistStock>& stocks)
{
    if (stocks.empty()) {
        m_view.ShowStatus("選択されているデータはありません");
        return;
    }
    m_view.ShowStatus("取得準備中");
    m_bAbort = false;
    m_fetched.clear();
    m_created.clear();
    m_barDays.clear();
    m_bStored = false;
    // Both values are handed to AddNew by address for each bar, so they carry over from bar to bar
    // and from stock to stock; they start afresh with each run.
    m_nAddNewMode = -1;
    m_nAddNewState = -1;
    m_nRequests = 0;
    // Held from before the first download (the split list) to the end of the clean-up.
    const std::shared_ptr<void> awake = m_fnKeepAwake ? m_fnKeepAwake() : nullptr;
    // Declared after the keep-awake object, hence destroyed before it, and before the folders are
    // made, so a partly made tree is cleared as well.
    const CFinally cleanUp([this] { CleanUp(); });
    if (!MakeDownFolders()) {
        m_core.m_errReporter.Report(ZB_HERE, kTrace, "cannot make " + DownFolder(), true);
        return;
    }
    IHttpStatusWindow* statusWnds[1] = {m_view.StatusWindow()};
    m_pEHistData = std::make_unique<CExtraWebData2>(1, statusWnds, &m_core.m_errReporter);
    // The newest pages need neither the limits nor the split list.
    if (!m_bRecent20)
        TakeDirective();

    if (!m_bRecent20 && !m_limits.strBunkatuUrl.empty()) {
        // The run's own download object: 中止 stops the list's download at once.
        const bool stored = DownloadBunkatu(m_core, *m_pEHistData, m_limits.strBunkatuUrl, m_view.StatusWindow(),
                                            false, nullptr, nullptr);
        // Tested before the result, because a stopped download may also come back as not stored
        // and would then be told as a failure.
        if (m_bAbort) {
            m_view.ShowStatus("データ取込を中断しました。");
            return;
        }
        if (!stored) {
            m_view.ShowStatus("取得に失敗しました。(2)");
            return;
        }
    }
    // One figure for the whole selection: each stock is judged by the size of the complete
    // request, not by its own share.
    const int64_t estimate = Estimate(m_dtStart, m_dtEnd, stocks.size());
    m_core.m_errReporter.Report(ZB_HERE, kTrace,
                                zb::Sprintf("MaxYahoo:%d, cntPge:%lld(cntSelect:%d, span:%lld)", m_limits.nRows,
                                            (long long)estimate, int(stocks.size()), (long long)Span(m_dtStart, m_dtEnd)),
                                false);

    bool lastOk = false;
    std::string lastCode;
    std::vector<std::string> failed;   // passed over when the run makes marked days whole
    int n = 0;
    for (const SHistStock& stock : stocks) {
        if (m_bAbort)
            break;
        lastCode = stock.code;
        // Checked before the code becomes part of a path. A bad code ends an ordinary run, while a
        // run for marked days notes it and goes on.
        if (!CExtraWebData2::IsHistoryCode(stock.code)) {
            m_core.m_errReporter.Report(ZB_HERE, kTrace, "bad code:" + CExtraWebData2::ReportQuote(stock.code), false);
            lastOk = false;
            if (!m_bMarkedDays)
                break;
            failed.push_back(stock.code);
            continue;
        }
        const std::string path = DownFolder() + "/" + GetCodeFolder(stock.code) + "/" + FileCode(stock.code) + ".csv";
        std::error_code ec;
        // A file that was there before is not recorded as created, so the clean-up leaves it. A
        // new file is recorded even when its download failed, so remnants go too.
        const bool existed = fs::exists(path, ec);
        char source = 'Y';
        lastOk = FetchStock(stock, estimate, path, source);
        if (!existed && fs::exists(path, ec))
            m_created.push_back(path);
        if (!lastOk && !m_bAbort && m_bMarkedDays) {
            // One stock the source cannot serve does not hold the others up.
            m_core.m_errReporter.Report(ZB_HERE, kTrace, "code:" + stock.code + "のデータ取込に失敗しました。", false);
            failed.push_back(stock.code);
            continue;
        }
        // Leaves before the file is listed, so what an interrupted or failed stock left on disk is
        // not added. FetchStock can also return true with the stop flag set, hence both tests.
        if (!lastOk || m_bAbort)
            break;
        m_fetched.push_back({path, stock.code, stock.name, source});
        ++n;
        m_view.ShowTitle(zb::Sprintf("%04d/%04d %s:%s", n, int(stocks.size()), FileCode(stock.code).c_str(),
                                    stock.name.c_str()));
    }
    m_pEHistData.reset();

    // Without this, a failure of the last stock alone would bring up the question below.
    if (m_bMarkedDays && !m_bAbort)
        lastOk = true;   // the failed ones are named after the add phase
    if (!lastOk || m_bAbort) {
        m_view.ShowStatus("code:" + lastCode +
                         (lastOk || m_bAbort ? "のデータ取込を中断しました。" : "のデータ取込に失敗しました。"));
        // Answering no leaves at once, and the clean-up then deletes the files fetched so far.
        if (UserServices().MessageBox("既に取込んだデータをdatabaseに追加しますか?", "", MB_YESNO | MB_ICONQUESTION) !=
            IDYES)
            return;
    }
    AddPhase();
    // Shown after the add phase, whose own closing status would otherwise replace it.
    if (!failed.empty())
        m_view.ShowStatus("code:" + CCollectMark::CodeList(failed) + "のデータ取込に失敗しました。");
    // m_bStored is set only after a successful commit, so nothing is offered for giving up when
    // the history was left unchanged.
    if (m_bMarkedDays && m_bStored)
        OfferGiveUp(stocks, failed);
}

void CHistoricalRun::OfferGiveUp(const std::vector<SHistStock>& stocks, const std::vector<std::string>& failed)
{
    // Restricts the question to the stocks of this run; a code listed twice counts once.
    std::set<std::string> codes;
    for (const SHistStock& stock : stocks)
        codes.insert(stock.code);
    try {
        const std::vector<CCollectMark::SLacking> lacking = CCollectMark::StillLacking(m_core.m_strMdbPath, codes);
        if (lacking.empty() ||
            UserServices().MessageBox(CCollectMark::GiveUpText(lacking, failed), "確認", MB_YESNO | MB_ICONQUESTION) !=
                IDYES)
            return;
        // Merges the codes over the days, so a stock lacking on several days is passed on once. If
        // nothing is lacking or the user declines, the function has already returned without
        // calling GiveUp.
        std::set<std::string> givenUp;
        for (const CCollectMark::SLacking& day : lacking)
            givenUp.insert(day.m_codes.begin(), day.m_codes.end());
        CCollectMark::GiveUp(m_core.m_strMdbPath, givenUp);
    } catch (const CDaoException& e) {
        m_core.m_errReporter.ReportDaoException(&e, ZB_HERE, kTrace, "CollectMark", false);
    }
}

void CHistoricalRun::TakeDirective()
{
    const auto& import = m_core.m_settings.m_Import;
    CExtraWebData2::SCollectDirective directive;
    if (!m_pEHistData->GetZBCollect(directive, CWebServices(m_core).GetClientString(), ImportTimeOut(import),
                                    ImportReadSize(import))) {
        // The download works without the service: the limits stay at their published defaults.
        m_core.m_errReporter.Report(ZB_HERE, kTrace, "no collection directive: default limits", false);
        return;
    }
    // Reached only with a directive in hand, so the limits are replaced together or not at all.
    m_limits.nRows = directive.nRows;
    m_limits.nPause1 = directive.nPause1;
    m_limits.nPause2 = directive.nPause2;
    m_limits.refDate = directive.refDate;
    m_limits.strBunkatuUrl = directive.strBunkatu;
}

bool CHistoricalRun::FetchStock(const SHistStock& stock, int64_t estimate, const std::string& path, char& source)
{
    const auto& import = m_core.m_settings.m_Import;
    const int timeOut = ImportTimeOut(import);
    const int readSize = ImportReadSize(import);
    // Sets the source mark along with the download, so a fallback from the other source is marked
    // correctly. A negative pause becomes 0 first; cast directly, -1 would turn into 4294967295.
    const auto yahoo = [&](int pause) {
        source = 'Y';
        return m_pEHistData->BrowseHistYahoo(path, stock.code, stock.market, stock.industry, m_dtEnd, m_dtStart,
                                             timeOut, readSize, uint32_t(std::max(pause, 0)), &m_nRequests);
    };
    switch (Choose(m_bRecent20, m_limits, estimate, m_dtStart, stock.market, stock.code)) {
    case EChoice::Nearest:
        source = 'Y';
        return m_pEHistData->BrowseHistYahooJNearest(path, stock.code, stock.market, stock.industry, timeOut, readSize);
    case EChoice::YahooPause2:
        return yahoo(m_limits.nPause2);
    case EChoice::YahooUnpaced:
        return yahoo(0);
    case EChoice::YahooPause1:
        return yahoo(m_limits.nPause1);
    case EChoice::SplitLookup:
        // The one choice that goes on below the switch; the others have returned.
        break;
    }
    bool failed = false;
    const bool split = HasSplitInPeriod(stock.code, failed);
    // Returning true with the stop flag set makes Run treat this as an interruption: it leaves the
    // loop even for marked days, instead of passing over the stock.
    if (failed) {
        m_bAbort = true;
        return true;
    }
    // The second source is tried only when no split lies in the period. If it fails without a
    // stop, control falls through to the Yahoo download below, which sets the mark back to 'Y'.
    if (!split) {
        source = 'G';
        if (m_pEHistData->BrowseHistGoogle(path, stock.code, stock.market, m_dtEnd, m_dtStart, timeOut, readSize,
                                           kRowsPerPage, 0) ||
            m_bAbort)
            return !m_bAbort;
    }
    return yahoo(m_limits.nPause1);
}

bool CHistoricalRun::HasSplitInPeriod(const std::string& code, bool& failed)
{
    // Half a second is added before cutting to the day, so a value just short of midnight counts
    // as the next day. The query orders the two days itself and includes the later one through the
    // + 1.0.
    const double a = std::floor(m_dtStart.GetDate() + kHalfSecond);
    const double b = std::floor(m_dtEnd.GetDate() + kHalfSecond);
    try {
        // The database is opened inside the function, so a repeated attempt starts with a fresh
        // connection.
        return zb::jet::RetryOnLocked([&] {
            CDaoDatabase db;
            db.Open(m_core.m_strMdbPath, false, true);
            return db.QueryValue("SELECT COUNT(*) FROM bunkatu WHERE code = ? AND \"date\" >= ? AND \"date\" < ?",
                                 {code, std::min(a, b), std::max(a, b) + 1.0})
                       .AsInt64() > 0;
        });
    } catch (const CDaoException& e) {
        m_core.m_errReporter.ReportDaoException(&e, ZB_HERE, kTrace, "bunkatu");
        failed = true;
        return false;
    }
}

// ---- adding the fetched files -----------------------------------------------------------

void CHistoricalRun::AddPhase()
{
    m_view.ShowStatus("データ追加の準備中。");
    // A stop pressed during the downloads must not end the adding that the user has just agreed
    // to; from here on the flag means a stop of this phase.
    m_bAbort = false;
    m_nAddedBars = 0;
    CHistDB* pHist = m_core.m_pHistDB;
    if (!pHist)
        return;
    // The whole phase is one change of the history: bars pending from before are not part of it.
    pHist->CommitBars();
    std::vector<std::string> added;
    // Both point into m_fetched, which is not changed during the loop. At most one gets set, as
    // the loop ends there.
    const SFetched* stopped = nullptr;
    const SFetched* failed = nullptr;
    bool committed = false;
    {
        // A failure met by every file the phase touched is told once.
        const CHistDB::CRun run(*pHist, false);
        for (const SFetched& f : m_fetched) {
            // Read as raw bytes; AddBars removes a carriage return at the line end itself.
            std::ifstream in(f.path, std::ios::binary);
            if (!in) {
                m_view.ShowStatus(f.code + "のデータはありません。");
                continue;
            }
            std::ostringstream text;
            text << in.rdbuf();
            m_view.ShowTitle("更新中:" + f.code + " " + f.name);
            const bool ok = f.source == 'G' ? AddDataG(f.code, f.name, text.str()) : AddDataY(f.code, f.name, text.str());
            if (!ok) {
                // A failure keeps nothing of this phase; the user's stop keeps the bars added before it.
                (m_bStopKeeps ? stopped : failed) = &f;
                // This stock does not get into the added list, so after a stop its bars may be
                // stored while its marks are not cleared.
                break;
            }
            m_view.ShowStatus(f.code + "を追加しました。");
            added.push_back(f.code);
        }
        if (failed)
            pHist->RollbackBars();
        else   // one commit over every history file the phase touched: all of them, or none
            committed = pHist->CommitBars();
        // Done after commit or rollback on both paths, before the results are told.
        pHist->CloseDB();
    }
    if (failed) {
        m_view.ShowStatus(failed->code + "のデータ追加に失敗しました。履歴は元のままです。");
        m_view.ShowStatus(kPhaseDone);
        return;
    }
    // Returns before m_bStored is set and before marks are cleared, so the days stay marked as
    // lacking.
    if (!committed) {
        m_view.ShowTitle("エラーが発生して中断しました。");
        m_view.ShowStatus(pHist->KeptUnsure()
                              ? "データの書き込みに失敗しました。追加したデータは残りましたが、ディスクに書き込めたか確かめられません。"
                          : pHist->UndoLeftForStart()
                              ? "データの書き込みに失敗しました。履歴は次回の起動時に元に戻します。"
                              : "データの書き込みに失敗しました。履歴は元のままです。");
        return;
    }
    // Marked only once they are stored for good; a day an interrupted collection left without
    // one of these stocks is whole for it when the day is now stored, or when its bars ran over
    // the day without one on it.
    if (stopped)
        m_view.ShowStatus(stopped->code + "で中断しました。それまでに追加した" + std::to_string(m_nAddedBars) +
                          "件のデータは残しました。");
    for (const std::string& code : added) m_view.StockAdded(code);
    m_bStored = true;
    // The bars are already committed here: an error is only reported and the phase still counts as
    // stored.
    try {
        CCollectMark::DownloadedDays downloaded;
        for (const std::string& code : added)
            downloaded[code] = m_barDays[code];
        CCollectMark::ClearStored(m_core.m_strMdbPath, *pHist, downloaded);
    } catch (const CDaoException& e) {
        m_core.m_errReporter.ReportDaoException(&e, ZB_HERE, kTrace, "CollectMark", false);
    }
    m_view.ShowStatus(kPhaseDone);
}

bool CHistoricalRun::AddDataY(const std::string& code, const std::string& name, const std::string& text)
{
    return AddBars(code, name, text, false);
}

bool CHistoricalRun::AddDataG(const std::string& code, const std::string& name, const std::string& text)
{
    return AddBars(code, name, text, true);
}

bool CHistoricalRun::AddBars(const std::string& code, const std::string& name, const std::string& text, bool restore)
{
    // Cleared first, so the failures before the loop, a missing history or unreadable splits, make
    // AddPhase roll back.
    m_bStopKeeps = false;
    // Without one whole line there is nothing to add, which counts as success.
    if (text.find('\n') == std::string::npos)
        return true;
    CHistDB* pHist = m_core.m_pHistDB;
    if (!pHist)
        return false;
    CSplitFactor splits;
    if (restore) {
        try {
            splits.Load(m_core.m_strMdbPath, code, CDateTime::Now().DatePart());
        } catch (const CDaoException& e) {
            m_core.m_errReporter.ReportDaoException(&e, ZB_HERE, "CDlgHistorical::AddDataG", "bunkatu");
            m_view.ShowTitle("");
            return false;
        }
    }
    // Lines end in "\n"; text after the last one is not a whole line.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string_view line(text.data() + start, end - start);
        // A line needs five commas: date, four prices, volume. Shorter lines are passed over
        // without a message. From "D,100,110,90,105,2000," field(0) is "100", field(3) is "105"
        // and the volume text becomes "2000".
        size_t commas[5];
        size_t found = 0;
        for (size_t i = 0; i < line.size() && found < 5; ++i)
            if (line[i] == ',')
                commas[found++] = i;
        if (found < 5)
            continue;
        const auto field = [&](int k) { return line.substr(commas[k] + 1, commas[k + 1] - commas[k] - 1); };
        const std::string dateText(line.substr(0, commas[0]));
        CDateTime date;
        // An unreadable date ends the file and the phase, but m_bStopKeeps makes AddPhase commit
        // the bars added before it.
        if (ParseDateField(dateText, date) != DateFieldError::None) {
            const std::string message =
                zb::Sprintf("日付の変換に失敗しました。[%s(%s):%s]\n", code.c_str(), name.c_str(), dateText.c_str());
            if (restore)
                m_core.m_errReporter.Report(ZB_HERE, "CDlgHistorical::AddDataG", message, true);
            else
                UserServices().MessageBox(message, "", MB_OK);
            m_view.ShowTitle("エラーが発生して中断しました。");
            m_bStopKeeps = true;
            return false;
        }
        // Recorded before the bar is checked, so a day whose row is refused still counts as a day
        // the file covered.
        m_barDays[code].insert(date.DatePart().GetDate());
        // Lines end in "," after the volume.
        std::string_view volumeText = line.substr(commas[4] + 1);
        while (!volumeText.empty() && (volumeText.back() == '\r' || volumeText.back() == ','))
            volumeText.remove_suffix(1);
        CHistBar bar;
        // A refused row costs only itself: the loop goes on with the next line.
        if (!CHistGuard::ReadBar(m_core.m_errReporter, code, date, std::string(field(0)), std::string(field(1)),
                                 std::string(field(2)), std::string(field(3)), std::string(volumeText), bar)) {
            m_view.ShowStatus("[拒否] " + dateText);
            continue;
        }
        double prices[4] = {bar.m_dOpen, bar.m_dHigh, bar.m_dLow, bar.m_dClose};
        int64_t volume = bar.m_nVolume;
        if (restore) {
            // The second source's prices are split-adjusted: the splits dated after the bar
            // are multiplied back in, to one decimal (rounded half up in 64 bits; the guard
            // keeps the product inside that range before it is rounded).
            const double factor = splits.For(date);
            // With a factor of 2, a price of 512.34 becomes 1024.68; adding 0.05 and multiplying
            // by 10 gives 10247.3, cut to 10247 and divided to 1024.7. A product outside the
            // guard's range stays unrounded, because casting it could overflow.
            for (double& p : prices) {
                const double scaled = p * factor;
                p = CHistGuard::PriceFits(scaled) ? double(int64_t((scaled + 0.05) * 10)) / 10 : scaled;
            }
            // Volume moves the opposite way to the price: with a factor of 2, 3000 becomes 1500.
            // The cast drops any fraction.
            volume = int64_t(static_cast<double>(volume) / factor);
        }
        // The low goes in before the high here, so index 2 precedes index 1; the array itself is
        // in open, high, low, close order.
        const int result = pHist->AddNew(&m_nAddNewState, &m_nAddNewMode, name, code, date, prices[0], prices[2],
                                         prices[1], prices[3], volume);
        if (result == HIST_ADD_ADDED || result == HIST_ADD_SKIPPED || result == HIST_ADD_OVERWRITTEN) {
            if (result != HIST_ADD_SKIPPED)
                ++m_nAddedBars;
            // Indexed by the result itself, so the codes for added, skipped and overwritten must
            // be 0, 1 and 2 in that order.
            static const char* const kDone[] = {"[追加] ", "[skip] ", "[上書] "};
            // A status line per bar would cost more than the bar: one every 50 ms.
            const auto now = std::chrono::steady_clock::now();
            if (now - m_lastBarStatus >= std::chrono::milliseconds(50)) {
                m_lastBarStatus = now;
                m_view.ShowStatus(kDone[result] + dateText);
            }
            // Looked at after the bar has gone in, so a stop keeps that bar along with the earlier
            // ones.
            if (m_bAbort) {
                m_view.ShowTitle("中断しました。");
                m_bStopKeeps = true;
                return false;
            }
            continue;
        }
        if (result == HIST_ADD_REFUSED)
            continue;
        // An abort answered by AddNew keeps the bars added so far like any stop by the user;
        // another result counts as a failure and leads to a rollback.
        m_view.ShowTitle(result == HIST_ADD_ABORTED ? "中断しました。" : "エラーが発生して中断しました。");
        m_bStopKeeps = result == HIST_ADD_ABORTED;
        return false;
    }
    m_view.ShowTitle(kPhaseDone);
    return true;
}
