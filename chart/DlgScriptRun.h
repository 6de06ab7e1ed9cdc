// The run dialog of a chart script: a small box with "強制中断" that stays while the script
// runs. It closes itself when the run says it is done (asked every 10 ms), and the user ends it
// with the button, the close box or Esc, which asks the run to stop. It holds its chart window
// only: the main window and the other charts go on meanwhile (the main window's close box
// ends the program, stopping the script).
#pragma once

#include "platform/ui/OwnerModalDialog.h"

#include <wx/timer.h>

#include <functional>

class CDlgScriptRun : public COwnerModalDialog {
public:
    static constexpr int kPollMs = 10;

    CDlgScriptRun(wxWindow* pParent, std::function<bool()> done);
    // Shows the dialog modally unless the run is already done.
    void Run();

private:
    void OnTimer(wxTimerEvent& event);

    std::function<bool()> m_fnDone;
    wxTimer m_timer;
};
