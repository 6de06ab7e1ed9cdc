/*
 * Runs one document search as a chain of asynchronous steps. GoEdinet checks its arguments and
 * creates an object that owns itself. From then on m_step says which page load or script result is
 * awaited: Navigate sets it and starts the wait timer, OnLoaded moves the chain on after a page,
 * and OnScriptResult does so after a script. Finish and End close the chain; End detaches the
 * handlers from the surviving frame, frees s_pRunning and schedules the object's deletion.
 */
#include "app/VornIE.h"

#include "app/model/WebLinkSettings.h"
#include "core/ErrorReporter.h"
#include "platform/Text.h"
#include "platform/ui/InDirectDlgProgress.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/weakref.h>
#include <wx/webview.h>

namespace {

constexpr const char* kGoEdinet = "CVornIE::GoEdinet";
constexpr const char* kIENavi0 = "CVornIE::IENavi0";
// Retries after the first attempt, so the form is tried at most four times.
constexpr int kMaxRetry = 3;

// Opens the simple document search from the site's menu.
constexpr const char* kMenuScript =
    "doMenuAction('W0EZA230CXP001007BLogic', 'ee.bean.parent.EECommonSearchBean', 'W0EZ0001', 'W1E63010', '');";
constexpr const char* kSubmitScript = "EEW1E63010SendSearchAction();";
// Clicks the first result panel of the page shown now.
constexpr const char* kPanelScript =
    "(function(){var d=document.getElementsByTagName('div');"
    "for(var i=0;i<d.length;i++){if(d[i].getAttribute('class')==='panel-title-blue'){d[i].click();return 'clicked';}}"
    "return 'none';})()";
// The same ids as in the script of FillForm, which returns a missing one as "no-box:" plus the id.
const char* const kBoxes[3] = {"fls_c", "lpr_c", "oth_c"};

// The weak reference turns null by itself when the frame is destroyed, so the frame can be asked
// for long after its search object is gone.
wxWeakRef<wxFrame>& LastFrameRef()
{
    static wxWeakRef<wxFrame> s_frame;
    return s_frame;
}

} // namespace

CVornIE* CVornIE::s_pRunning = nullptr;

wxFrame* CVornIE::LastFrame()
{
    return LastFrameRef().get();
}

// "E01234" passes; "e01234", "E1234" and "E0123x" do not.
bool CVornIE::IsEdinetCode(const std::string& strCode)
{
    if (strCode.size() != 6 || strCode[0] != 'E')
        return false;
    for (size_t i = 1; i < strCode.size(); ++i)
        if (strCode[i] < '0' || strCode[i] > '9')
            return false;
    return true;
}

std::string CVornIE::ScriptString(const std::string& strText)
{
    std::string out = "\"";
    // Unsigned, because a signed char would make the bytes of UTF-8 text negative and send them
    // into the branch for control characters.
    for (unsigned char c : strText) {
        if (c == '"' || c == '\\')
            out += std::string("\\") + static_cast<char>(c);
        else if (c < 0x20 || c == '<' || c == '>')
            out += zb::Sprintf("\\u%04x", c);
        else
            out += static_cast<char>(c);
    }
    return out + "\"";
}

bool CVornIE::GoEdinet(const std::string& strCode, int nCount, const short* pFlags, wxWindow* pParent,
                       CErrorReporter* pErr)
{
    // The constructor reads exactly three flags from pFlags, so another count must stop here.
    if (nCount != 3) {
        pErr->Report(ZB_HERE, kGoEdinet, zb::Sprintf("size:%d, MAX_OPT:%d", nCount, 3), true);
        return false;
    }
    if (s_pRunning) {
        // One search at a time: the running one keeps its browser.
        pErr->Report(ZB_HERE, kGoEdinet, "EDINETの検索を実行中です", true);
        return false;
    }
    // Checked before any window exists; the report quotes at most the first 32 bytes of a bad
    // code.
    if (!IsEdinetCode(strCode)) {
        pErr->Report(ZB_HERE, kGoEdinet, "err:EDINET code:" + strCode.substr(0, 32), true);
        return false;
    }
    // No caller owns the object: End schedules its deletion. pErr is kept as a plain pointer and
    // has to outlive the search.
    auto* pSearch = new CVornIE(strCode, pFlags, pParent, pErr);
    pSearch->Start();
    return false;
}

CVornIE::CVornIE(const std::string& strCode, const short* pFlags, wxWindow* pParent, CErrorReporter* pErr)
    : m_strCode(strCode), m_pErr(pErr)
{
    // Copied, so the caller's array is needed only during the call.
    for (size_t i = 0; i < m_flags.size(); ++i)
        m_flags[i] = pFlags[i] != 0;
    s_pRunning = this;
    // Both timers send their events to this object; OnTimer tells them apart by address.
    m_waitTimer.SetOwner(this);
    m_retryTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &CVornIE::OnTimer, this);
    m_pProgress = new CInDirectDlgProgress;
    // The search also runs without a progress window: SetCaption and SetStatus do nothing while
    // the pointer is null.
    if (!m_pProgress->Create(pParent)) {
        delete m_pProgress;
        m_pProgress = nullptr;
    } else {
        m_pProgress->Show();
    }
}

CVornIE::~CVornIE()
{
    // End has already cleared the pointer, and a new search may have taken it before this deletion
    // comes; the comparison leaves that one in place.
    if (s_pRunning == this)
        s_pRunning = nullptr;
}

void CVornIE::Start()
{
    SetCaption("IEの起動中...");
    // Not shown here; Finish does that when the automation is over.
    m_pFrame = new wxFrame(nullptr, wxID_ANY, "EDINET", wxDefaultPosition, wxSize(1000, 760));
    LastFrameRef() = m_pFrame;
    m_pBrowser = wxWebView::New(m_pFrame, wxID_ANY);
    if (!m_pBrowser) {
        Report(__LINE__, "err:CreateInstance", true);
        Finish();
        return;
    }
    m_pFrame->Bind(wxEVT_CLOSE_WINDOW, &CVornIE::OnFrameClose, this);
    m_pBrowser->Bind(wxEVT_WEBVIEW_LOADED, &CVornIE::OnLoaded, this);
    m_pBrowser->Bind(wxEVT_WEBVIEW_ERROR, &CVornIE::OnError, this);
    m_pBrowser->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, &CVornIE::OnScriptResult, this);
    Navigate("EDINETのホームページにアクセス中...", kRoot, CWebLinkSettings::Current().strEdinet + "/", "");
}

// Loads strUrl, or runs strScript when the URL is empty; the script is expected to make the
// browser load the next page.
void CVornIE::Navigate(const std::string& strCaption, EStep next, const std::string& strUrl,
                       const std::string& strScript)
{
    SetCaption(strCaption);
    // Set before the load starts, because OnLoaded chooses its action by this step.
    m_step = next;
    // Starting the timer again replaces the limit of the previous page. The setting is in seconds:
    // 30 gives 30000 ms.
    m_waitTimer.StartOnce(CWebLinkSettings::Current().nPageWaitSec * 1000);
    if (!strUrl.empty())
        m_pBrowser->LoadURL(wxString::FromUTF8(strUrl));
    else
        m_pBrowser->RunScriptAsync(wxString::FromUTF8(strScript));
}

void CVornIE::OnLoaded(wxWebViewEvent& event)
{
    event.Skip();
    // The empty page a new web view starts with is not the page asked for.
    if (event.GetURL().StartsWith("about:"))
        return;
    m_waitTimer.Stop();
    SetStatus("pIE:COMPLETE");
    switch (m_step) {
    case kRoot:
        Navigate("書類簡易検索画面にアクセス中...", kSearchPage, "", kMenuScript);
        break;
    case kSearchPage:
        // The script's result arrives later and is judged by m_step, so the step changes before
        // the script starts.
        m_step = kFill;
        FillForm();
        break;
    case kSubmit:
        m_step = kPanel;
        ClickPanel();
        break;
    // Loads that arrive during the script steps do not move the chain.
    default:
        break;
    }
}

void CVornIE::OnError(wxWebViewEvent& event)
{
    event.Skip();
    // A load that a newer one replaced is no failure.
    if (event.GetInt() == wxWEBVIEW_NAV_ERR_USER_CANCELLED)
        return;
    // A failed load ends the search without a message box; Finish still shows the frame.
    SetStatus(zb::Sprintf("DISPID_NAVIGATEERROR(%d)", event.GetInt()));
    SetStatus("m_IEvent.m_fNaviErr");
    Finish();
}

// For E01234 and the flags 1, 0, 1 the script sets the field to "E01234" and the boxes from
// [true,false,true]. It returns 'ok', 'no-field' or 'no-box:' with the id, which OnFillResult
// reads.
void CVornIE::FillForm()
{
    std::string strScript = "(function(){var t=document.getElementById('mul_t');if(!t)return 'no-field';t.value=" +
                            ScriptString(m_strCode) + ";var f=[";
    for (size_t i = 0; i < m_flags.size(); ++i)
        strScript += std::string(i ? "," : "") + (m_flags[i] ? "true" : "false");
    strScript += "],ids=['fls_c','lpr_c','oth_c'];for(var i=0;i<3;i++){var b=document.getElementById(ids[i]);"
                 "if(!b)return 'no-box:'+ids[i];b.checked=f[i];}return 'ok';})()";
    m_pBrowser->RunScriptAsync(wxString::FromUTF8(strScript));
}

void CVornIE::OnScriptResult(wxWebViewEvent& event)
{
    event.Skip();
    // "error" matches none of the answers of the fill script, so OnFillResult reports it as a
    // missing document.
    const std::string strResult = event.IsError() ? std::string("error") : event.GetString().utf8_string();

    // Results of the menu and submit scripts arrive in other steps and are ignored, as the page
    // load counts there. After the panel script the search ends whatever the result, so without a
    // panel the user still gets the result page.
    if (m_step == kFill)
        OnFillResult(strResult);
    else if (m_step == kPanel)
        Finish();
}

void CVornIE::OnFillResult(const std::string& strResult)
{
    if (strResult.find("no-field") != std::string::npos) {
        // The field may be missing because the page is still building it. Retries 1 to 3 are
        // reported without a box; the next miss shows one and ends the search.
        if (m_nRetry < kMaxRetry) {
            ++m_nRetry;
            Report(__LINE__, zb::Sprintf("retry[%d]:getElementById(mul_t) == NUL", m_nRetry), false);
            m_retryTimer.StartOnce(CWebLinkSettings::Current().nFieldRetryMs);
        } else {
            Report(__LINE__, "retry over:getElementById(mul_t) == NULL", true);
            Finish();
        }
        return;
    }
    for (const char* pszBox : kBoxes) {
        if (strResult.find(std::string("no-box:") + pszBox) != std::string::npos) {
            Report(__LINE__, std::string("err:getElementById(") + pszBox + ") == NULL", true);
            Finish();
            return;
        }
    }
    // Reached by a script error or any other unexpected answer.
    if (strResult.find("ok") == std::string::npos) {
        Report(__LINE__, "err:GetDocument == NULL", true);
        Finish();
        return;
    }
    Navigate("EDINETの提出者検索結果ページにアクセス中...", kSubmit, "", kSubmitScript);
}

void CVornIE::ClickPanel()
{
    m_pBrowser->RunScriptAsync(kPanelScript);
}

void CVornIE::OnTimer(wxTimerEvent& event)
{
    if (&event.GetTimer() == &m_retryTimer) {
        // A retry counts only while the form is still the current step.
        if (m_step == kFill)
            FillForm();
        return;
    }
    // Only the wait timer gets here: the page did not load in time.
    Report(__LINE__, zb::Sprintf("ページが%d秒以内に読み込まれませんでした", CWebLinkSettings::Current().nPageWaitSec),
           true);
    Finish();
}

void CVornIE::OnFrameClose(wxCloseEvent& event)
{
    event.Skip();
    // The skipped event lets the frame go on closing, and the browser goes with it. Clearing both
    // pointers first keeps End from touching them.
    m_pFrame = nullptr;
    m_pBrowser = nullptr;
    End();
}

void CVornIE::SetCaption(const std::string& strText)
{
    if (m_pProgress)
        m_pProgress->SetCaption(strText);
}

void CVornIE::SetStatus(const std::string& strText)
{
    if (m_pProgress)
        m_pProgress->SetProgress(strText);
}

void CVornIE::Report(int nLine, const std::string& strMessage, bool bShowBox)
{
    // The step chooses the function name in the report, so a caller must report before it changes
    // m_step. nLine is the caller's line, not this one.
    m_pErr->Report(__FILE__, nLine, m_step == kFill ? kGoEdinet : kIENavi0, strMessage, bShowBox);
}

void CVornIE::Finish()
{
    if (m_bEnding)
        return;
    if (m_pFrame) {
        m_pFrame->Show();
        m_pFrame->Raise();
    }
    End();
}

void CVornIE::End()
{
    // Guards against a second end, which would schedule the deletion twice.
    if (m_bEnding)
        return;
    m_bEnding = true;
    m_step = kDone;
    m_waitTimer.Stop();
    m_retryTimer.Stop();
    // The frame and browser live on with the user, while this object goes; a handler left bound
    // would call a deleted object.
    if (m_pBrowser) {
        m_pBrowser->Unbind(wxEVT_WEBVIEW_LOADED, &CVornIE::OnLoaded, this);
        m_pBrowser->Unbind(wxEVT_WEBVIEW_ERROR, &CVornIE::OnError, this);
        m_pBrowser->Unbind(wxEVT_WEBVIEW_SCRIPT_RESULT, &CVornIE::OnScriptResult, this);
    }
    if (m_pFrame)
        m_pFrame->Unbind(wxEVT_CLOSE_WINDOW, &CVornIE::OnFrameClose, this);
    if (m_pProgress) {
        m_pProgress->Destroy();
        m_pProgress = nullptr;
    }
    // Cleared now rather than in the destructor, so a new search can start before the deletion.
    s_pRunning = nullptr;
    // Deleted once the event that ended the search has been handled.
    wxTheApp->ScheduleForDestruction(this);
}
