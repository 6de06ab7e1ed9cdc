#include "chart/SpareChartFrame.h"

#include "chart/ChartFrame2.h"
#include "chart/ChartView2.h"
#include "chart/HistoryReadSteps.h"
#include "platform/ui/GtkSizes.h"

#include <wx/app.h>
#include <wx/toplevel.h>

#include <chrono>

namespace {

// About as long as the longest part of the window that is made in one call of the toolkit (the
// stock combo): the measuring takes no longer steps than the making, and few of them.
constexpr std::chrono::microseconds kMeasureStep{2000};

// The window or a window that owns it is closed and about to be deleted.
bool IsGoing(wxWindow* pWindow)
{
    for (; pWindow; pWindow = pWindow->GetParent())
        if (pWindow->IsBeingDeleted() || wxPendingDelete.Member(pWindow))
            return true;
    return false;
}

// False once every window that keeps the program running is closed or going: it is ending.
bool ProgramGoesOn()
{
    for (wxWindow* pWindow : wxTopLevelWindows)
        if (auto* pTop = dynamic_cast<wxTopLevelWindow*>(pWindow); pTop && pTop->ShouldPreventAppExit() && !IsGoing(pTop))
            return true;
    return false;
}

// A chart window shown whose chart has not yet reached the screen: its first paint comes first.
bool ChartOnItsWay()
{
    for (wxWindow* pWindow : wxTopLevelWindows) {
        auto* pFrame = dynamic_cast<CChartFrame2*>(pWindow);
        CChartView2* pView = pFrame && pFrame->IsShown() && !pFrame->IsIconized() && !IsGoing(pFrame)
                                 ? pFrame->GetView(0)
                                 : nullptr;
        if (pView && pView->m_nPaints == 0)
            return true;
    }
    return false;
}

}  // namespace

CChartFrame2* CSpareChartFrame::s_pFrame = nullptr;
int CSpareChartFrame::s_nMeasuring = 0;
bool CSpareChartFrame::s_bMeasured = false;

void CSpareChartFrame::PrepareWhenIdle()
{
    if (!wxTheApp)
        return;
    // Bound once, however often it is asked for.
    wxTheApp->Unbind(wxEVT_IDLE, &CSpareChartFrame::OnIdle);
    wxTheApp->Bind(wxEVT_IDLE, &CSpareChartFrame::OnIdle);
}

void CSpareChartFrame::Cancel()
{
    if (wxTheApp)
        wxTheApp->Unbind(wxEVT_IDLE, &CSpareChartFrame::OnIdle);
}

void CSpareChartFrame::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    // The chart on the screen comes first, whole, and an idle step does one or the other: the
    // view's first paint and the read's last step bring the program back here.
    if (ChartOnItsWay() || CHistoryReadSteps::AnyLeft())
        return;
    if (!ProgramGoesOn() || !PrepareStep())
        Cancel();
    else
        event.RequestMore();
}

bool CSpareChartFrame::PrepareStep()
{
    if (!s_pFrame) {
        s_pFrame = new CChartFrame2(CChartFrame2::SInParts{});
        s_nMeasuring = 0;
        s_bMeasured = false;
        // Deleted with the program's other windows, it is no longer there to take.
        s_pFrame->m_fnClosed = [] { s_pFrame = nullptr; };
        return true;
    }
    if (!s_pFrame->IsWhole()) {
        s_pFrame->MakeNextPart();
        return true;
    }
    // The bars' heights and the controls' sizes, worked out now rather than while it opens:
    // the widgets a few at a time, then the window's own, from the widgets' measures.
    if (s_nMeasuring >= 0) {
        s_nMeasuring = CGtkSizes::MeasureSome(s_pFrame, s_nMeasuring, kMeasureStep);
        return true;
    }
    if (s_bMeasured)
        return false;
    s_pFrame->GetClientSize();
    CGtkSizes::Measure(s_pFrame);
    s_bMeasured = true;
    return true;
}

CChartFrame2* CSpareChartFrame::Take()
{
    if (s_pFrame)
        while (PrepareStep()) {
        }
    CChartFrame2* pFrame = s_pFrame;
    s_pFrame = nullptr;
    if (pFrame)
        pFrame->m_fnClosed = nullptr;
    return pFrame;
}
