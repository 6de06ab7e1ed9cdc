// How a chart script, running on its own thread, reaches the chart's windows. Every call runs
// on the interface thread and returns when the window has done its part; the interface thread
// keeps dispatching these calls while it waits for the script, so a call never deadlocks. The
// caller holds no lock across a call.
#pragma once

#include <string>

class IScriptMarshaller {
public:
    virtual ~IScriptMarshaller() = default;

    // Every view of the chart relayouts and repaints (ZBDraw).
    virtual void RedrawViews() = 0;
    // The modal script output dialog shows the text: 1 OK, 2 Cancel or closed (ZBMsgBox).
    virtual int ShowOutputModal(const std::string& text) = 0;
    // The view's modeless output window shows the text in place of the last one (ZBMsgBox2).
    virtual void ShowOutput(const std::string& text) = 0;
    // Status pane 0 or 1 of the chart frame shows the text (ZBSetStatusBar).
    virtual void SetStatusText(int pane, const std::string& text) = 0;
    // A message box (MB_* style, empty caption: the program's name); the pressed button's id.
    virtual int MessageBox(const std::string& text, const std::string& caption, int style) = 0;
};

// The marshaller of a run without windows (headless runs, a chart being opened): nothing is
// shown, the output dialog counts as cancelled, message boxes go to the user services.
class CNoWindowMarshaller final : public IScriptMarshaller {
public:
    void RedrawViews() override {}
    int ShowOutputModal(const std::string&) override { return 2; }
    void ShowOutput(const std::string&) override {}
    void SetStatusText(int, const std::string&) override {}
    int MessageBox(const std::string& text, const std::string& caption, int style) override;
};
