/*
 * Spreads the reading of chart rows over idle events and completes it at once when the user acts.
 * ReadWhenIdle binds OnIdle, and Step then moves one chart forward per idle event until no chart
 * is pending and Stop unbinds the handler. No list of charts is kept: ChartsReading searches the
 * top-level windows afresh, so a destroyed chart drops out by itself.
 */
#include "chart/HistoryReadSteps.h"

#include "chart/ChartFrame2.h"

#include <wx/app.h>
#include <wx/toplevel.h>

#include <vector>

CHistoryReadSteps* CHistoryReadSteps::s_pGuard = nullptr;
bool CHistoryReadSteps::s_bOn = false;

namespace {

// The chart windows whose read has rows left.
std::vector<CChartFrame2*> ChartsReading()
{
    std::vector<CChartFrame2*> frames;
    for (wxWindow* pWindow : wxTopLevelWindows)
        if (auto* pFrame = dynamic_cast<CChartFrame2*>(pWindow); pFrame && pFrame->IsHistoryReadPending())
            frames.push_back(pFrame);
    return frames;
}

}  // namespace

void CHistoryReadSteps::ReadWhenIdle()
{
    if (!wxTheApp || s_bOn)
        return;
    s_bOn = true;
    wxTheApp->Bind(wxEVT_IDLE, &CHistoryReadSteps::OnIdle);
    if (!s_pGuard) {
        s_pGuard = new CHistoryReadSteps;
        wxEvtHandler::AddFilter(s_pGuard);
    }
}

void CHistoryReadSteps::Stop()
{
    if (!s_bOn)
        return;
    s_bOn = false;
    wxTheApp->Unbind(wxEVT_IDLE, &CHistoryReadSteps::OnIdle);
}

bool CHistoryReadSteps::AnyLeft()
{
    return !ChartsReading().empty();
}

void CHistoryReadSteps::FinishAll()
{
    for (CChartFrame2* pFrame : ChartsReading())
        pFrame->FinishHistoryRead();
}

void CHistoryReadSteps::OnIdle(wxIdleEvent& event)
{
    // Skipped so that the other idle handlers, the toolkit's own included, still run.
    event.Skip();
    if (Step())
        event.RequestMore();
}

bool CHistoryReadSteps::Step()
{
    const std::vector<CChartFrame2*> frames = ChartsReading();
    if (frames.empty()) {
        Stop();
        return false;
    }
    // A chart whose new picture is not painted yet waits for it: its paint brings the program
    // back here.
    for (CChartFrame2* pFrame : frames)
        if (pFrame->HistoryStepWhenPainted())
            return true;
    // Charts are pending but none could step. No further idle event is requested, yet the handler
    // stays bound for the next one.
    return false;
}

int CHistoryReadSteps::FilterEvent(wxEvent& event)
{
    // The filter stays installed after Stop, so s_bOn makes it a cheap pass-through then.
    // Event_Skip below lets the action itself go on to its handlers.
    if (s_bOn && IsUserAction(event.GetEventType()))
        FinishAll();
    return Event_Skip;
}

bool CHistoryReadSteps::IsUserAction(wxEventType type)
{
    // Event types are runtime values in the toolkit, so they are compared in a loop and not in a
    // switch.
    static const wxEventType kActions[] = {
        wxEVT_KEY_DOWN,         wxEVT_CHAR_HOOK,         wxEVT_LEFT_DOWN,        wxEVT_MIDDLE_DOWN,
        wxEVT_RIGHT_DOWN,       wxEVT_AUX1_DOWN,         wxEVT_AUX2_DOWN,        wxEVT_LEFT_DCLICK,
        wxEVT_MIDDLE_DCLICK,    wxEVT_RIGHT_DCLICK,      wxEVT_MOUSEWHEEL,       wxEVT_SCROLLWIN_TOP,
        wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,  wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP,
        wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE, wxEVT_MENU,
        wxEVT_BUTTON,           wxEVT_CHOICE,            wxEVT_COMBOBOX,         wxEVT_TEXT_ENTER,
        wxEVT_CONTEXT_MENU,     wxEVT_CLOSE_WINDOW,
    };
    for (const wxEventType action : kActions)
        if (type == action)
            return true;
    return false;
}
