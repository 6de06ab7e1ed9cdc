// What a chart script run needs of the chart's windows, besides the calls the script makes
// (IScriptMarshaller): the run dialog, the wait loops that keep the interface alive, the
// debugger window and the frame. Everything here is called on the interface thread.
#pragma once

#include "script/host/ScriptMarshaller.h"

#include <functional>
#include <string>

class CVornScript;

class IChartRunUi : public IScriptMarshaller {
public:
    // Shows the run dialog ("強制中断") modally until `done` answers true (asked about every
    // 10 ms) or the user presses the button or closes it. A run that is already done when the
    // dialog would come up shows nothing.
    virtual void RunDialogModal(const std::function<bool()>& done) = 0;
    // Lets window events and calls queued by the script thread run for about `ms` ms.
    virtual void PumpFor(int ms) = 0;
    virtual void EnableFrameControls(bool enable) = 0;
    // The debugger window of a debug run over the host (it becomes the host's debug view) for
    // the script text, shown until CloseDebugger.
    virtual void OpenDebugger(CVornScript& host, const std::string& text) = 0;
    virtual void CloseDebugger() = 0;
    // Runs the call later on the interface thread (after the current event), as long as the
    // chart's window lives.
    virtual void Post(std::function<void()> call) = 0;
    // Closes the chart's window (a close that waited for the run).
    virtual void CloseFrame() = 0;
};
