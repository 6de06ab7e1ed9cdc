/*
 * Drives the headline window: it fetches news in cycles, shows the result as a page in an embedded
 * browser and counts down to the next cycle. OnStart runs the first cycle at once; a cycle that
 * succeeds rebuilds the page and starts the timer, whose ticks lead to the next one, while a
 * failed cycle ends in OnStop. Because the fetches pump events, m_bRunning and m_bInCycle decide
 * what a start, stop or close arriving in the middle may do. OnCreate has to succeed first, since
 * it builds the poll, the frame and the browser that the other methods use.
 */
#include "collect/DaytimeHtmlView.h"

#include "app/model/WebServices.h"
#include "app/model/ZembraxAppCore.h"
#include "board/model/ZembraxDocData.h"
#include "chart/model/ChartSlots.h"
#include "collect/DaytimeDoc.h"
#include "collect/DaytimeFrame.h"
#include "collect/DlgOptDayTime.h"
#include "platform/ProfileStore.h"
#include "platform/Text.h"
#include "platform/ui/WxUserServices.h"
#include "res/CommandIds.h"
#include "web/ExtraWebData2.h"

#include <wx/webview.h>

#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

wxIMPLEMENT_DYNAMIC_CLASS(CDaytimeHtmlView, wxView);

namespace {

constexpr int kBordPage = 50;

// The steady clock does not jump when the system time is set. Cut to 32 bits, the count wraps
// after about 49.7 days, so across a wrap only an unsigned difference of two values is meaningful.
uint32_t NowMs()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint32_t>(ms.count());
}

}  // namespace

CDaytimeHtmlView::CDaytimeHtmlView() = default;

// The timer is stopped before the document is told, so no tick can reach a view that is going
// away.
CDaytimeHtmlView::~CDaytimeHtmlView()
{
    m_timer.Stop();
    if (CDaytimeDoc* pDoc = Doc()) pDoc->NotifyClosed();
}

CDaytimeDoc* CDaytimeHtmlView::Doc() const { return wxDynamicCast(GetDocument(), CDaytimeDoc); }

bool CDaytimeHtmlView::OnCreate(wxDocument* pDoc, long)
{
    CDaytimeDoc* pDaytime = wxDynamicCast(pDoc, CDaytimeDoc);
    CZembraxAppCore* pCore = GetAppCore();
    if (!pDaytime || !pCore) return false;
    m_pPoll = std::make_unique<CDaytimePoll>(&pCore->m_errReporter, this);
    m_pPoll->m_fnRefreshQuotes = [this] { return RefreshBoardQuotes(); };
    m_pFrame = new CDaytimeFrame(pDoc, this, pDaytime->MainFrame());
    SetFrame(m_pFrame);
    m_pBrowser = wxWebView::New(m_pFrame, wxID_ANY);
    // Scripts go off before the first SetPage, so that no page is loaded with them on.
    DisableScripts();
    m_pBrowser->EnableContextMenu(false);
    // Bound before the start page is set; OnNavigating lets that load through because its address
    // begins with "about:".
    m_pBrowser->Bind(wxEVT_WEBVIEW_NAVIGATING, &CDaytimeHtmlView::OnNavigating, this);
    m_pBrowser->SetPage(wxString::FromUTF8(CDaytimePage::StartPage()), "about:blank");
    m_pFrame->m_fnMayClose = [this] { return !m_bRunning; };
    m_pFrame->Bind(wxEVT_MENU, [this](wxCommandEvent&) { Doc()->OnEnd(); }, cmd::ID_DAYTIME_END);
    m_pFrame->Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnStart(); }, cmd::ID_DAYTIME_START);
    m_pFrame->Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnStop(); }, cmd::ID_DAYTIME_STOP);
    m_pFrame->Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSettings(); }, cmd::ID_DAYTIME_SETTINGS);
    m_timer.SetOwner(this, kTimerId);
    Bind(wxEVT_TIMER, &CDaytimeHtmlView::OnTimer, this, kTimerId);
    LoadSettings();
    BuildPage();
    EnableCommands(true);
    m_pFrame->Show();
    return true;
}

void CDaytimeHtmlView::DisableScripts()
{
    // The toolkit offers no switch for scripts; the engine under its web view (WebKitGTK) does.
    auto* pNative = static_cast<WebKitWebView*>(m_pBrowser->GetNativeBackend());
    if (pNative && WEBKIT_IS_WEB_VIEW(pNative))
        webkit_settings_set_enable_javascript(webkit_web_view_get_settings(pNative), FALSE);
}

// The mask and the wait belong to the poll's own profile entries, while the timeout and the read
// size are shared with the import settings. The read size is held in range: 100 becomes 512 and
// 30000 becomes 20480.
void CDaytimeHtmlView::LoadSettings()
{
    const CProfileStore profile;
    m_pPoll->LoadSettings(profile);
    const CZembraxSettings::SImport& import = GetAppCore()->m_settings.m_Import;
    m_pPoll->m_nTimeOut = import.m_nWait;
    m_pPoll->m_nReadSize = std::clamp(import.m_nBuff, 512, 20480);
}

// Nothing is touched until both the running check and the base class have agreed, so a refused
// close leaves the view as it was. The browser is a child of the frame and goes with it; both
// pointers are cleared at once because later calls test them.
bool CDaytimeHtmlView::OnClose(bool bDeleteWindow)
{
    if (m_bRunning) return false;
    if (!wxView::OnClose(bDeleteWindow)) return false;
    m_timer.Stop();
    if (bDeleteWindow && m_pFrame) {
        m_pFrame->Destroy();
        SetFrame(nullptr);
        m_pFrame = nullptr;
        m_pBrowser = nullptr;
    }
    return true;
}

void CDaytimeHtmlView::EnableCommands(bool bIdle)
{
    if (m_pFrame) m_pFrame->EnableCommands(bIdle);
}

void CDaytimeHtmlView::SetStatusText(const std::string& text)
{
    if (m_pFrame) m_pFrame->SetStatusText1(text);
}

void CDaytimeHtmlView::OnStart()
{
    if (m_bRunning) return;
    // Set before the cycle, whose fetches pump events: a second start arriving meanwhile returns
    // at the check above.
    m_bRunning = true;
    EnableCommands(false);
    if (!RunCycle()) OnStop();
}

// A stop during a fetch passes here twice: first from the command, which leaves at the m_bInCycle
// check, then from OnStart or OnTimer once RunCycle has returned false, and only then do the
// commands come back.
void CDaytimeHtmlView::OnStop()
{
    m_pPoll->Stop();
    m_timer.Stop();
    SetStatusText("[中断]");
    // A stop from within a fetch: the window stays busy (no 終了, no close) until the cycle
    // has returned and stops the polling itself.
    if (m_bInCycle) return;
    m_bRunning = false;
    EnableCommands(true);
}

bool CDaytimeHtmlView::RunCycle()
{
    // With the timer running, a tick handled while the fetches pump events could start a second
    // cycle inside this one.
    m_timer.Stop();
    bool ok = false;
    {
        // The fetches pump events: the window's own 中断 reaches them, no other window's input.
        // A cycle whose countdown ran out in the pump of another window's run leaves that
        // window its 中止.
        std::optional<CWxUserServices::CRunScope> scope;
        if (!CWxUserServices::CRunScope::RunWindow()) scope.emplace(m_pFrame, nullptr);
        m_bInCycle = true;
        ok = m_pPoll->RunCycle();
        m_bInCycle = false;
    }
    if (!ok) return false;
    BuildPage();
    // The countdown begins after the fetches, so the time they took is not part of the wait.
    m_pPoll->StartCountdown(NowMs());
    m_timer.Start(kTickMs);
    return true;
}

void CDaytimeHtmlView::OnTimer(wxTimerEvent&)
{
    int remaining = 0;
    const CDaytimePoll::ETick tick = m_pPoll->Tick(NowMs(), remaining);
    if (tick == CDaytimePoll::ETick::kNothing) return;
    SetStatusText(zb::Sprintf("待機中[%d秒]", remaining));
    if (tick == CDaytimePoll::ETick::kCycle && !RunCycle()) OnStop();
}

void CDaytimeHtmlView::BuildPage()
{
    m_strPage = m_pPoll->Page();
    if (m_pBrowser) m_pBrowser->SetPage(wxString::FromUTF8(m_strPage), "about:blank");
}

void CDaytimeHtmlView::OnSettings()
{
    CDlgOptDayTime dlg(m_pFrame);
    dlg.m_nMask = m_pPoll->m_nMask;
    dlg.m_nWait = m_pPoll->m_nWait;
    if (dlg.ShowModal() != wxID_OK) return;
    m_pPoll->m_nMask = dlg.m_nMask;
    m_pPoll->m_nWait = dlg.m_nWait;
    CProfileStore profile;
    m_pPoll->SaveSettings(profile);
}

bool CDaytimeHtmlView::OpenLink(const std::string& url)
{
    CZembraxAppCore* pCore = GetAppCore();
    if (!pCore || !CDaytimePage::IsWebLink(url)) return false;
    return CWebServices(*pCore).OpenLink(url);
}

void CDaytimeHtmlView::OnNavigating(wxWebViewEvent& event)
{
    const std::string url = event.GetURL().utf8_string();
    // The page itself is written into the view; every other address goes to the browser.
    if (url.rfind("about:", 0) == 0 || url.rfind("data:", 0) == 0) {
        event.Skip();
        return;
    }
    event.Veto();
    OpenLink(url);
}

bool CDaytimeHtmlView::RefreshBoardQuotes()
{
    CDaytimeDoc* pDoc = Doc();
    CZembraxDocData* pBord = pDoc ? pDoc->Bord() : nullptr;
    CZembraxAppCore* pCore = GetAppCore();
    if (!pBord || !pCore) return false;
    const int sessions = std::clamp(pCore->m_settings.m_Import.m_nThread1, 1, 10);
    const std::vector<IHttpStatusWindow*> status(10, this);
    CExtraWebData2 extra(sessions, status.data(), &pCore->m_errReporter);
    CExtraDataBuf buf(MAX_ARRAY_J, kBordPage, kBordPage, &pCore->m_errReporter);
    // Page 2 starts at row 100 and covers rows 100 to 149; a negative page counts as page 0. The
    // loop below also ends at the first row without a code, so rows behind such a gap are not
    // refreshed.
    const size_t first = static_cast<size_t>(std::max(pBord->m_nPage, 0)) * kBordPage;
    size_t rows = 0;
    while (rows < kBordPage && first + rows < pBord->m_BordData.size() && !pBord->m_BordData[first + rows].m_code.empty()) {
        pBord->m_BordData[first + rows].PutToBufRow(buf, static_cast<uint32_t>(rows));
        ++rows;
    }
    m_pPoll->Track(&extra);
    const bool ok = extra.BrowseStockyahooJDetail(0, 1, &buf);
    // The poll must let go of the local object before this method returns, on failure as on
    // success.
    m_pPoll->Track(nullptr);
    if (!ok) return false;
    // Rows not marked "1" keep the quotes they had.
    for (size_t j = 0; j < rows; ++j)
        if (buf.GetData(CExtraWebData2::kValidJ, static_cast<uint32_t>(j)) == "1")
            pBord->m_BordData[first + j].SetFromBufRow(buf, static_cast<uint32_t>(j));
    pBord->m_strBordTitle = "日中モード";
    pDoc->RepaintBord();
    if (CChartSlots* pCharts = pDoc->Charts()) pCharts->UpdateIntradayCharts(*pBord);
    return true;
}
