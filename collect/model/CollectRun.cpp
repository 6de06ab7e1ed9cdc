// The collection run, its quote download and the version check.
#include "collect/model/CollectRun.h"

#include "platform/ProgramPaths.h"

#include "app/model/BunkatuStore.h"
#include "app/model/WebServices.h"
#include "app/model/ZembraxAppCore.h"
#include "collect/model/CollectMark.h"
#include "platform/DbException.h"
#include "core/ErrorReporter.h"
#include "core/ParamHttp.h"
#include "core/ReportLog.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "platform/power/KeepAwake.h"
#include "web/ExtraDataBuf.h"
#include "web/ExtraWebData2.h"

#include <cmath>
#include <cstdlib>

namespace {

const char* const kTrace = "CDlgInport0::DownloadCollect3";
const char* const kNoTradingDate = "TOPIXから日付が取り込めませんでした";
const char* const kNoMaster = "VORNからデータが取り込めませんでした";

// Two dates of the service agree when both are null, or both valid at most half a second apart.
bool SameDate(const CDateTime& a, const CDateTime& b)
{
    if (a.IsValid() != b.IsValid()) return false;
    return !a.IsValid() || std::fabs(a - b) * 86400.0 <= 0.5;
}

}  // namespace

CCollectRun::CCollectRun(CZembraxAppCore& core, ICollectRunOwner& owner,
                         const std::array<IHttpStatusWindow*, kStatusLines>& status)
    : m_core(core), m_owner(owner), m_status(status)
{
}

CCollectRun::~CCollectRun() = default;

void CCollectRun::SetStatus(int line, const std::string& text)
{
    if (m_status[line]) m_status[line]->SetWindowText(text);
}

void CCollectRun::ResetStatus()
{
    for (int i = 0; i < kStatusLines; ++i) SetStatus(i, zb::Sprintf("[%d]", i));
    m_bStatusError = false;
    m_failure = EFailure::Unreached;
}

void CCollectRun::StatusError(const std::string& text, EFailure failure)
{
    SetStatus(2, "[*]:" + text);
    m_bStatusError = true;
    m_failure = failure;
    // The cause stays readable in the report log after the dialog is gone.
    m_core.m_errReporter.Report(ZB_HERE, kTrace, text, false);
}

std::string CCollectRun::Cause(const char* fallback) const
{
    return m_pExtra && !m_pExtra->GetCause().empty() ? m_pExtra->GetCause() : std::string(fallback);
}

std::string CCollectRun::FailureHint(EFailure failure, const std::string& profilePath)
{
    static const char* const kAgain = "時間をおいてもう一度収集してください";
    switch (failure) {
    case EFailure::Unreached: break;
    case EFailure::TooFew:
        return std::string("確認：サービスは応答しましたが、銘柄が少なすぎました。") + kAgain
               + "\n（設定ファイルの[Services]で接続先を変えている場合は、その接続先も）";
    case EFailure::ListCut: return std::string("確認：サービスの銘柄一覧が途中で切れているようです。") + kAgain;
    case EFailure::Dates: return std::string("確認：サービスのデータの日付が合いません。") + kAgain;
    case EFailure::Deadline:
        return "確認：ネットワークの速さ、設定ファイル（" + profilePath + "）の[Import]にあるDeadline（収集の制限時間、分）";
    case EFailure::Stopped: return "収集を止めたため、データは追加していません。［ﾃﾞｰﾀ収集］でもう一度収集できます";
    }
    return "確認：ネットワークの接続、設定ファイル（" + profilePath + "）の[Services]にある接続先";
}

void CCollectRun::ShowFailure()
{
    const std::string log = CReportLog::Path();
    SetStatus(0, "[*]:データ収集に失敗しました。詳しくはレポート" + (log.empty() ? std::string() : "（" + log + "）")
                     + "をご覧ください\n" + FailureHint(m_failure, ProfilePath()));
}

void CCollectRun::Abort()
{
    m_bCancel = true;
    // Whatever is still arriving is thrown away: a download that trickles ends at once.
    if (m_pExtra) m_pExtra->Abort(true);
}

int CCollectRun::CountValidRows() const
{
    if (!m_pResultBuf) return 0;
    const int rows = m_pResultBuf->GetNowSize();
    int valid = 0;
    for (int i = 0; i < rows; ++i)
        if (m_pResultBuf->GetData(CExtraWebData2::kValidJ, static_cast<uint32_t>(i)) == "1") ++valid;
    return valid;
}

void CCollectRun::RunCollect()
{
    m_bRunning = true;
    m_bCancel = false;
    // The machine must not sleep in the middle of a download or a commit.
    const zb::CKeepAwake awake("データ収集");
    m_timeStart = CDateTime::Now();
    m_deadline = m_nDeadlineSec > 0 ? std::chrono::steady_clock::now() + std::chrono::seconds(m_nDeadlineSec)
                                    : std::chrono::steady_clock::time_point::max();
    m_owner.RunStarted(m_timeStart);
    ResetStatus();
    // The third line stays free for the run's errors.
    if (!awake.HoldsSleep()) SetStatus(1, "[1]:スリープ防止なしで収集します（ログインマネージャに接続できません）");
    NameIncompleteDays(false);

    bool ok = true;
    if (m_bStock) {
        m_owner.ClearBoard();
        m_owner.SetCaption("データ収集を行っています");
        ok = DownloadCollect3();
        if (!ok && std::chrono::steady_clock::now() >= m_deadline) {
            const std::string limit = m_nDeadlineSec % 60 == 0 ? zb::Sprintf("%d分", m_nDeadlineSec / 60)
                                                                : zb::Sprintf("%d秒", m_nDeadlineSec);
            const std::string text = "収集の制限時間（" + limit + "）を過ぎたため中止しました。";
            m_core.m_errReporter.Report(ZB_HERE, "CDlgInport0::RunCollect", text, false);
            StatusError(text, EFailure::Deadline);
        }
        m_owner.SetCaption(ok ? "データ収集は終了しました。" : "データ収集に失敗しました。");
    }
    const bool chartOk = m_bChart && ok && !m_bCancel && CollectCharts();
    bool newer = false;
    if (m_bVerCheck && !m_bCancel) newer = CheckVersion("jinfo");
    m_owner.StopClock();

    // A storing step that stops ends the run at once: its caption stays, no notice follows.
    const bool stopped = m_bStock && ok && !StoreDay(ok);
    if (!stopped) {
        m_owner.SetCaption("データ収集は終了しました。");
        if (m_bStock && !ok) {
            m_owner.SetCaption("データ収集に失敗しました。");
            ShowFailure();
        }
        if (m_bChart && !chartOk) m_owner.SetCaption("チャート収集は失敗しました。");
        if (m_bVerCheck && newer)
            m_owner.ShowNewVersion("使用バージョン：" + m_core.m_strVersion, "公開バージョン：" + m_strPubVersion);
    }
    // The board shows table code again whatever the run did: the new day after a stored run,
    // the previous one after a failure or a cancel.
    if (m_bStock) m_owner.ReloadBoard();
    if (m_bStock) NameIncompleteDays(!m_bReserved);
    m_bRunning = false;
    m_owner.RunEnded();
}

// Days that earlier runs (or this one) left incomplete stay named, with the number of stocks
// that lack each, until they are whole; after a collection that nobody reserved their
// historical download is offered. The third status line shows them unless it holds this run's
// cause.
void CCollectRun::NameIncompleteDays(bool bOffer)
{
    if (!m_core.m_pHistDB) return;
    std::vector<CCollectMark::SDay> days;
    try {
        days = CCollectMark::Survey(m_core.m_strMdbPath, *m_core.m_pHistDB);
    } catch (const CDaoException& e) {
        m_core.m_errReporter.ReportDaoException(&e, ZB_HERE, "CDlgInport0::RunCollect", "CollectMark", false);
        return;
    }
    if (days.empty()) return;
    std::string text;
    for (const CCollectMark::SDay& day : days) {
        const std::string line = CCollectMark::InterruptedText(day);
        m_core.m_errReporter.Report(ZB_HERE, "CDlgInport0::RunCollect", line, false);
        text += (text.empty() ? "" : "\n") + line;
    }
    if (!m_bStatusError) SetStatus(2, "[*]:" + text);
    if (bOffer) m_owner.OfferHistorical(text + "\n" + CCollectMark::kOffer);
}

// Stores the collected day when enough stocks arrived. False when a storing step stopped;
// `ok` becomes false when too few stocks arrived.
bool CCollectRun::StoreDay(bool& ok)
{
    if (m_bCancel) {
        m_owner.SetCaption("データ収集は失敗しました。");
        return true;
    }
    RefuseBadRows();
    const int valid = CountValidRows();
    if (valid <= kMinRows) {
        StatusError(zb::Sprintf("収集できた銘柄が少なすぎます（%d件）", valid), EFailure::TooFew);
        m_owner.ShowTooFew(valid);
        ok = false;
        return true;
    }
    if (!AcceptDrops()) {
        ok = false;
        return true;
    }
    if (!StoreSteps()) return false;
    m_owner.SetCaption("データの追加は終了しました。");
    return true;
}

std::unique_ptr<CExtraWebData2> CCollectRun::MakeExtra(int sessions)
{
    IHttpStatusWindow* const* status = m_status.data();
    auto extra = std::make_unique<CExtraWebData2>(sessions, status, &m_core.m_errReporter);
    if (m_fnNow) extra->SetNow(m_fnNow);
    extra->SetDeadline(m_deadline);
    return extra;
}

bool CCollectRun::ReleaseDownload()
{
    m_pExtra.reset();
    m_pResultBuf.reset();
    return false;
}

bool CCollectRun::DownloadCollect3()
{
    m_pExtra = MakeExtra(m_nSessions);
    m_pResultBuf = std::make_unique<CExtraDataBuf>('J', &m_core.m_errReporter);
    bool ok = false;
    {
        // One run: a cancel holds for every download until the end.
        const CExtraWebData2::CRun run(*m_pExtra);
        ok = DownloadSteps();
    }
    if (!ok && !m_bStatusError) StatusError(m_bCancel ? std::string("中断しました") : Cause("データ収集に失敗しました"));
    // A download the user stopped failed for that, whatever its step says of it.
    if (!ok && m_bCancel) m_failure = EFailure::Stopped;
    if (!ok) return ReleaseDownload();
    m_pExtra.reset();
    return true;
}

bool CCollectRun::DownloadSteps()
{
    const std::string agent = CWebServices(m_core).GetClientString();
    CExtraWebData2::SCollectDirective directive;
    if (!m_pExtra->GetZBCollect(directive, agent, m_nWaitSec, static_cast<int>(m_nBuffSize))) {
        StatusError(Cause("収集指示が取り込めませんでした"));
        return false;
    }
    // An unattended run must never wait on a box: the split list reports to the list only.
    std::string refusal, cause;
    if (!directive.strBunkatu.empty()
        && !DownloadBunkatu(m_core, *m_pExtra, directive.strBunkatu, m_status[0], true, &refusal, &cause)) {
        if (refusal.empty()) {
            StatusError(cause.empty() ? "分割リストが取り込めませんでした" : cause);
            return false;
        }
        // A list that arrived but was refused leaves the split table as it was; the day's
        // quotes are still collected.
        SetStatus(1, "[1]:" + refusal);
    }
    if (m_bCancel) return false;
    if (directive.strMaster.empty()) return DownloadFromZBData2(directive.strData2, agent);
    return DownloadGivenMaster(directive.strMaster, agent);
}

bool CCollectRun::DownloadFromZBData2(const std::string& data2Url, const std::string& agent)
{
    if (!m_pExtra->BrowseZBData2(m_pResultBuf.get(), data2Url, m_nWaitSec, static_cast<int>(m_nBuffSize), agent)) {
        m_core.m_errReporter.Report(ZB_HERE, "CDlgInport0::RunCollect", "BrowseZBData2:false", false);
        StatusError(Cause("コードチェックリストが取り込めませんでした"));
        return false;
    }
    const bool cookie = m_core.m_settings.m_nUseIECookie == 1;
    bool dateFetched = true;
    if (!m_pExtra->GetMarketDate0(cookie, m_dateData, m_nWaitSec, static_cast<int>(m_nBuffSize))) {
        m_core.m_errReporter.Report(ZB_HERE, kTrace, kNoTradingDate, false);
        m_dateData = CDateTime(0.0);
        if (!m_bUseVornData) {
            StatusError(kNoTradingDate);
            return false;
        }
        dateFetched = false;
    }
    if (m_bCancel) return false;
    if (m_dateData.IsValid()) m_dateData = m_dateData.DatePart();
    m_owner.SetCaption("データ収集を行っています");
    if (!m_bUseVornData) return DownloadQuotePages(dateFetched);

    CDateTime zbDate = CDateTime::Invalid();
    std::string masterUrl;
    if (!m_pExtra->GetZBDate(zbDate, masterUrl, agent)) return DownloadQuotePages(dateFetched);
    // The maker's list unless the market has moved on since the maker's data was made.
    if (!zbDate.IsValid() || !m_dateData.IsValid() || m_dateData <= zbDate)
        return DownloadMasterList(masterUrl, zbDate, agent);
    return DownloadQuotePages(dateFetched);
}

bool CCollectRun::DownloadQuotePages(bool dateFetched)
{
    if (!dateFetched) {
        StatusError(kNoTradingDate);
        return false;
    }
    if (m_pExtra->BrowseStockyahooJDetail(0, 1, m_pResultBuf.get())) return true;
    if (!m_bCancel) StatusError(Cause("株価ページが取り込めませんでした"));
    return false;
}

bool CCollectRun::DownloadMasterList(const std::string& masterUrl, const CDateTime& zbDate, const std::string& agent)
{
    m_pResultBuf = std::make_unique<CExtraDataBuf>('J', &m_core.m_errReporter);
    if (!m_pExtra->BrowseZBMaster(m_pResultBuf.get(), masterUrl, m_nWaitSec, static_cast<int>(m_nBuffSize), agent)) {
        m_core.m_errReporter.Report(ZB_HERE, kTrace, kNoMaster, true);
        StatusError(Cause(kNoMaster));
        m_dateData = CDateTime(0.0);
        return false;
    }
    const std::string text = m_pResultBuf->GetData(1, 0);
    const CDateTime date = CDateTime::Parse(text);
    if (!date.IsValid()) {
        m_core.m_errReporter.Report(ZB_HERE, kTrace, "VORNから日付が取り込めませんでした。\ndate:" + text, true);
        StatusError("VORNから日付が取り込めませんでした", EFailure::Dates);
        m_dateData = CDateTime(0.0);
        return false;
    }
    if (!SameDate(date, zbDate)) {
        m_core.m_errReporter.Report(ZB_HERE, kTrace,
                                    "日付が不整合です。\n" + date.Format("date:%Y/%m/%d %H:%M:%S\n")
                                        + zbDate.Format("dateZBDate:%Y/%m/%d %H:%M:%S\n"),
                                    true);
        StatusError("日付が不整合です。", EFailure::Dates);
        m_dateData = CDateTime(0.0);
        return false;
    }
    m_dateData = date;
    return true;
}

bool CCollectRun::DownloadGivenMaster(const std::string& masterUrl, const std::string& agent)
{
    m_pResultBuf = std::make_unique<CExtraDataBuf>('J', &m_core.m_errReporter);
    if (!m_pExtra->BrowseZBMaster(m_pResultBuf.get(), masterUrl, m_nWaitSec, static_cast<int>(m_nBuffSize), agent)) {
        StatusError(Cause(kNoMaster));
        m_dateData = CDateTime(0.0);
        return false;
    }
    const std::string text = m_pResultBuf->GetData(1, 0);
    m_dateData = CDateTime::Parse(text);
    if (!m_dateData.IsValid()) {
        StatusError("日付が取り込めませんでした", EFailure::Dates);
        m_dateData = CDateTime(0.0);
        return false;
    }
    // Bars are stored by day: a list of the newest stored day asks too.
    if (m_core.GetLastAccessDay() >= m_dateData.DatePart()
        && UserServices().MessageBox("今回取得したデータは" + text + "のデータです。\nこのまま処理を続けますか?\n",
                                     "確認", MB_YESNO | MB_ICONQUESTION)
               != IDYES) {
        StatusError("中止しました。", EFailure::Stopped);
        return false;
    }
    return true;
}

bool CCollectRun::CheckVersion(const std::string& name)
{
    m_owner.SetCaption("バージョン情報を収集中です");
    m_pExtra = MakeExtra(1);
    std::string version;
    bool fetched = false;
    {
        const CExtraWebData2::CRun run(*m_pExtra);
        fetched = m_pExtra->GetZBVersion(name, version, CWebServices(m_core).GetClientString());
    }
    m_pExtra.reset();
    if (!fetched) return false;
    m_strPubVersion = version;
    return IsNewerVersion(m_core.m_strVersion, m_strPubVersion);
}

bool CCollectRun::IsNewerVersion(const std::string& used, const std::string& published)
{
    if (published.size() < 4) return false;
    const double u = std::atof(used.substr(0, 4).c_str());
    const double p = std::atof(published.substr(0, 4).c_str());
    if (u != p) return u < p;
    // A letter after the number marks a later release of the same number.
    const auto letter = [](const std::string& v) -> unsigned char {
        const unsigned char c = v.size() > 4 ? static_cast<unsigned char>(v[4]) : 0;
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? c : 0;
    };
    if (letter(used) != letter(published)) return letter(used) < letter(published);
    // A test release ("β" and its number) comes before the release itself (100).
    const auto beta = [](const std::string& v) {
        return v.find("β") == std::string::npos ? 100 : std::atoi(v.substr(v.size() - 1).c_str());
    };
    return beta(used) < beta(published);
}
