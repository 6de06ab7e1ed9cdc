/*
 * Carries a script run's requests to the chart window. Calls that may come from the script thread
 * go through OnInterface, which hands the work to the interface thread and blocks until the result
 * is back. The remaining methods touch the window directly or queue work on it without waiting.
 * The debugger window and the script host it is attached to are stored together and released
 * together.
 */
#include "chart/ChartScriptUi.h"

#include "chart/ChartFrame2.h"
#include "chart/DlgScriptDebug.h"
#include "chart/DlgScriptRun.h"
#include "platform/UserServices.h"
#include "platform/ui/WxUserServices.h"
#include "chart/ChartView2.h"
#include "script/host/VornScript.h"
#include "script/ui/DlgVBSOutput.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <future>
#include <memory>

CChartScriptUi::CChartScriptUi(CChartFrame2& frame) : m_frame(frame) {}

CChartScriptUi::~CChartScriptUi()
{
    CloseDebugger();
}

int CChartScriptUi::OnInterface(const std::function<int()>& fn)
{
    // Waiting here on the interface thread would block the very thread that has to run the queued
    // call.
    if (wxIsMainThread() || !wxTheApp)
        return fn();
    // Shared between the waiting caller and the queued function, because a promise cannot be
    // copied into the lambda.
    auto answer = std::make_shared<std::promise<int>>();
    std::future<int> result = answer->get_future();
    wxTheApp->CallAfter([fn, answer] { answer->set_value(fn()); });
    return result.get();
}

// ---- the script's calls

void CChartScriptUi::RedrawViews()
{
    OnInterface([this] {
        for (int n = 0; n < 2; ++n)
            if (CChartView2* pView = m_frame.GetView(n))
                pView->OnScriptRedraw();
        // Paints the invalidated areas now, so the script continues only after its drawing shows.
        m_frame.Update();
        return 0;
    });
}

int CChartScriptUi::ShowOutputModal(const std::string& text)
{
    // Capturing text by reference works because the caller's string stays alive until OnInterface
    // returns.
    return OnInterface([this, &text] {
        CDlgVBSOutput dlg(&m_frame);
        dlg.m_strText = text;
        return dlg.ShowModal();
    });
}

void CChartScriptUi::ShowOutput(const std::string& text)
{
    OnInterface([this, &text] {
        if (CChartView2* pView = m_frame.GetView(0))
            pView->OnShowScriptOutput(text);
        return 0;
    });
}

void CChartScriptUi::SetStatusText(int pane, const std::string& text)
{
    OnInterface([this, pane, &text] {
        m_frame.SetStatusText(pane, text);
        return 0;
    });
}

int CChartScriptUi::MessageBox(const std::string& text, const std::string& caption, int style)
{
    // The run's boxes belong to its chart (or to a window of the chart the user acts in, such as
    // the debugger), also when the user turned to another window meanwhile.
    return OnInterface([&] {
        CWxUserServices::COwnerScope scope(&m_frame);
        return UserServices().MessageBox(text, caption, style);
    });
}

// ---- the run's waits

void CChartScriptUi::RunDialogModal(const std::function<bool()>& done)
{
    CDlgScriptRun dlg(&m_frame, done);
    dlg.Run();
}

void CChartScriptUi::PumpFor(int ms)
{
    if (wxTheApp)
        wxTheApp->Yield(true);
    // Nothing is dispatched during the sleep, so a call from the script thread can wait up to ms
    // before the next pump.
    wxMilliSleep(static_cast<unsigned long>(ms));
}

void CChartScriptUi::EnableFrameControls(bool enable)
{
    m_frame.EnableFrameControls(enable);
}

void CChartScriptUi::OpenDebugger(CVornScript& host, const std::string& text)
{
    // An earlier debugger goes first, so there is at most one and its host no longer points at it.
    CloseDebugger();
    m_pHost = &host;
    m_pDebugger = new CDlgScriptDebug(&m_frame, host, text);
    host.SetDebugView(m_pDebugger);
    m_pDebugger->Show();
}

void CChartScriptUi::CloseDebugger()
{
    // The host is detached before the window is destroyed, so it keeps no pointer to a dead view.
    // Clearing both pointers makes a second call do nothing, as when the destructor follows an
    // explicit close.
    if (m_pHost)
        m_pHost->SetDebugView(nullptr);
    m_pHost = nullptr;
    if (m_pDebugger)
        m_pDebugger->Destroy();
    m_pDebugger = nullptr;
}

void CChartScriptUi::Post(std::function<void()> call)
{
    // Returns at once, unlike OnInterface; the call runs later from the frame's event queue.
    m_frame.CallAfter(std::move(call));
}

void CChartScriptUi::CloseFrame()
{
    m_frame.Close();
}
