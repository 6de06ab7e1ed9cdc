// The debugger window of a debug run: the script text with the current line and the
// breakpoints (double click a line; only lines that hold a statement take one), the call stack,
// the locals of the innermost procedure, and Step / Continue / Abort. The script thread hands it
// copies of where it stopped; the buttons answer the host, which the script thread waits for.
// Closing the window lets the script run on without breaks.
#pragma once

#include "script/host/ScriptDebugView.h"

#include <wx/dialog.h>

#include <set>
#include <string>
#include <vector>

class CVornScript;
class wxButton;
class wxListBox;
class wxListCtrl;
class wxStaticText;

class CDlgScriptDebug : public wxDialog, public IScriptDebugView {
public:
    enum { ID_STEP = 28201, ID_CONTINUE = 28202, ID_ABORT = 28203, ID_LINES = 28204 };

    CDlgScriptDebug(wxWindow* pParent, CVornScript& host, const std::string& strScript);
    ~CDlgScriptDebug() override;

    // IScriptDebugView, on the script thread.
    void OnScriptBreak(const SScriptBreak& where) override;
    void OnScriptLeft() override;

    // On the interface thread.
    void ToggleBreakpoint(int nLine);
    const std::set<int>& GetBreakpoints() const { return m_breakpoints; }
    int GetCurrentLine() const { return m_nCurrent; }
    wxListBox* GetLines() const { return m_pLines; }
    wxListCtrl* GetLocals() const { return m_pLocals; }
    wxListBox* GetStack() const { return m_pStack; }
    bool IsStopped() const { return m_bStopped; }

private:
    void ShowBreak(const SScriptBreak& where);
    void ShowLeft();
    void SetStopped(bool bStopped);
    // The state line's text. Set while the debugger shows (it shows from the run's start), a
    // longer or taller text gets its room at once: the row keeps the height of the text before.
    void SetState(const wxString& text);
    void Answer(int nAction);
    void RefreshLine(int nLine);
    void OnClose(wxCloseEvent& event);

    CVornScript& m_host;
    std::vector<std::string> m_lines;
    std::set<int> m_executable;
    std::set<int> m_breakpoints;
    int m_nCurrent = 0;
    bool m_bStopped = false;
    wxListBox* m_pLines = nullptr;
    wxListBox* m_pStack = nullptr;
    wxListCtrl* m_pLocals = nullptr;
    wxStaticText* m_pState = nullptr;
    wxButton* m_pStep = nullptr;
    wxButton* m_pContinue = nullptr;
};
