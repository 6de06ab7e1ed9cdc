// The chart window's side of a script run: the run dialog, the debugger window, the wait loops'
// pump and the calls the script thread makes, each run on the interface thread while the script
// thread waits for it. The interface thread keeps dispatching those calls in every wait of a
// run (the run dialog's modal loop, the pumps), so a call never deadlocks.
#pragma once

#include "chart/script/ChartRunUi.h"

#include <functional>

class CChartFrame2;
class CDlgScriptDebug;

class CChartScriptUi : public IChartRunUi {
public:
    explicit CChartScriptUi(CChartFrame2& frame);
    ~CChartScriptUi() override;

    // ---- IScriptMarshaller (any thread)
    void RedrawViews() override;
    int ShowOutputModal(const std::string& text) override;
    void ShowOutput(const std::string& text) override;
    void SetStatusText(int pane, const std::string& text) override;
    int MessageBox(const std::string& text, const std::string& caption, int style) override;

    // ---- IChartRunUi (interface thread)
    void RunDialogModal(const std::function<bool()>& done) override;
    void PumpFor(int ms) override;
    void EnableFrameControls(bool enable) override;
    void OpenDebugger(CVornScript& host, const std::string& text) override;
    void CloseDebugger() override;
    void Post(std::function<void()> call) override;
    void CloseFrame() override;

    CDlgScriptDebug* GetDebugger() const { return m_pDebugger; }

    // Runs fn on the interface thread and waits for it; on that thread, runs it at once.
    static int OnInterface(const std::function<int()>& fn);

private:
    CChartFrame2& m_frame;
    CDlgScriptDebug* m_pDebugger = nullptr;
    CVornScript* m_pHost = nullptr;
};
