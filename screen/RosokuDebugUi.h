// The windows of a script screening debug run: the debugger window over the run's own host,
// the screening dialog's caption marked meanwhile, and the question when a stopped script does
// not end.
#pragma once

#include "screen/model/RosokuDebugRun.h"

#include <wx/string.h>

class CDlgScriptDebug;
class wxTopLevelWindow;

class CRosokuDebugUi : public IRosokuDebugUi {
public:
    explicit CRosokuDebugUi(wxTopLevelWindow* pOwner) : m_pOwner(pOwner) {}
    ~CRosokuDebugUi() override;

    void Pump() override;
    IScriptDebugView* OpenDebugger(CVornScript& host, const std::string& strScript) override;
    bool IsDebuggerOpen() const override;
    void CloseDebugger() override;
    bool AskWaitMore() override;
    void MarkCaption(bool bOn) override;

    CDlgScriptDebug* GetDebugger() const { return m_pDebugger; }

private:
    wxTopLevelWindow* m_pOwner;
    CDlgScriptDebug* m_pDebugger = nullptr;
    wxString m_strCaption;
};
