// The browser automation of the statutory document search: a web view in a frame of its own,
// hidden while it opens the site's simple document search, fills in a company's code and the
// chosen document kind, runs the search and opens the result panel; then the frame is shown
// and left to the user. Every step is started by the web view's load and script events, so
// nothing waits in a loop of its own; each wait for a page has a time limit, and closing the
// frame ends the search at once. Only one search runs at a time.
#pragma once

#include <wx/event.h>
#include <wx/timer.h>

#include <array>
#include <string>

class CErrorReporter;
class CInDirectDlgProgress;
class wxFrame;
class wxWebView;
class wxWebViewEvent;
class wxWindow;

class CVornIE : public wxEvtHandler {
public:
    // Starts the search for an EDINET code ("E" and five digits) with the three document-kind
    // flags (securities reports, large shareholding reports, others), the progress window
    // owned by pParent. The search runs on after the call; the result is always false, as
    // nothing is known yet. Refused with a report while another search runs, for a count
    // other than 3 and for a code of another form.
    static bool GoEdinet(const std::string& strCode, int nCount, const short* pFlags, wxWindow* pParent,
                         CErrorReporter* pErr);

    // The search running now, null when none (tests watch it).
    static CVornIE* Running() { return s_pRunning; }
    // The browser frame of the search running now or of the last one (null once closed).
    static wxFrame* LastFrame();

    // The EDINET code as a JavaScript string literal.
    static std::string ScriptString(const std::string& strText);
    static bool IsEdinetCode(const std::string& strCode);

    enum EStep { kRoot, kSearchPage, kFill, kSubmit, kPanel, kDone };
    EStep GetStep() const { return m_step; }

private:
    CVornIE(const std::string& strCode, const short* pFlags, wxWindow* pParent, CErrorReporter* pErr);
    ~CVornIE() override;

    void Start();
    void Navigate(const std::string& strCaption, EStep next, const std::string& strUrl, const std::string& strScript);
    void OnLoaded(wxWebViewEvent& event);
    void OnError(wxWebViewEvent& event);
    void OnScriptResult(wxWebViewEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnFrameClose(wxCloseEvent& event);
    void FillForm();
    void OnFillResult(const std::string& strResult);
    void ClickPanel();
    void SetCaption(const std::string& strText);
    void SetStatus(const std::string& strText);
    void Report(int nLine, const std::string& strMessage, bool bShowBox);
    // Shows the browser and ends the search.
    void Finish();
    // Ends the search without touching the browser frame (it is going away).
    void End();

    static CVornIE* s_pRunning;

    std::string m_strCode;
    std::array<bool, 3> m_flags{};
    CErrorReporter* m_pErr;
    CInDirectDlgProgress* m_pProgress = nullptr;
    wxFrame* m_pFrame = nullptr;
    wxWebView* m_pBrowser = nullptr;
    wxTimer m_waitTimer;
    wxTimer m_retryTimer;
    EStep m_step = kRoot;
    int m_nRetry = 0;
    bool m_bAwaitScript = false;
    bool m_bEnding = false;
};
