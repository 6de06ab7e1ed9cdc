#pragma once
// The headline window's view: an embedded browser that shows the news page, the polling
// commands and the countdown between cycles. Link clicks never navigate the view: an http or
// https address opens in the user's browser, anything else is ignored. The view never becomes
// the document manager's current view, so the board keeps its commands.

#include "collect/model/DaytimePoll.h"
#include "core/ParamHttp.h"

#include <wx/docview.h>
#include <wx/timer.h>

#include <memory>
#include <string>

class CDaytimeDoc;
class CDaytimeFrame;
class wxWebView;
class wxWebViewEvent;

class CDaytimeHtmlView : public wxView, public IHttpStatusWindow {
    wxDECLARE_DYNAMIC_CLASS(CDaytimeHtmlView);

public:
    static constexpr int kTimerId = 3;
    static constexpr int kTickMs = 500;

    CDaytimeHtmlView();
    ~CDaytimeHtmlView() override;

    bool OnCreate(wxDocument* pDoc, long flags) override;
    void OnDraw(wxDC*) override {}
    bool OnClose(bool bDeleteWindow) override;
    void Activate(bool) override {}

    void OnStart();
    void OnStop();
    void OnSettings();
    // Stops the polling when the cycle failed; true when it went on.
    bool RunCycle();
    bool RefreshBoardQuotes();
    void BuildPage();
    void EnableCommands(bool bIdle);
    void SetStatusText(const std::string& text);
    void SetWindowText(const std::string& text) override { SetStatusText(text); }

    bool IsRunning() const { return m_bRunning; }
    CDaytimePoll& Poll() { return *m_pPoll; }
    wxWebView* Browser() const { return m_pBrowser; }
    CDaytimeFrame* Frame() const { return m_pFrame; }
    const std::string& PageHtml() const { return m_strPage; }
    // Opens a link the page asked for; true when it went to the user's browser.
    static bool OpenLink(const std::string& url);

private:
    CDaytimeDoc* Doc() const;
    void OnTimer(wxTimerEvent& event);
    void OnNavigating(wxWebViewEvent& event);
    void LoadSettings();
    void DisableScripts();

    std::unique_ptr<CDaytimePoll> m_pPoll;
    CDaytimeFrame* m_pFrame = nullptr;
    wxWebView* m_pBrowser = nullptr;
    wxTimer m_timer;
    bool m_bRunning = false;
    bool m_bInCycle = false;   // a cycle's fetches run: a stop waits for them to return
    std::string m_strPage;
};
