/*
 * Shows a running script's lines with breakpoint and current-line marks, and lets the user steer
 * the run while it is stopped. A break goes from OnScriptBreak through CallAfter to ShowBreak,
 * which fills the lists and enables Step and Continue; Answer disables them again and passes the
 * choice to the host. Script lines are counted from 1 and list rows from 0, with 0 in m_nCurrent
 * meaning that no line is current. RefreshLine draws a row from the members, so callers change
 * those first.
 */
#include "chart/DlgScriptDebug.h"

#include "platform/ui/DialogFit.h"
#include "script/host/VornScript.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

wxString U(const std::string& text)
{
    return wxString::FromUTF8(text);
}

// A final line feed opens no extra line: "a\nb\n" gives "a" and "b", while "a\n\nb" keeps its
// empty middle line. Empty text gives no lines at all. A carriage return before the feed stays in
// its line.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t lf = text.find('\n', pos);
        const size_t end = lf == std::string::npos ? text.size() : lf;
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

}  // namespace

CDlgScriptDebug::CDlgScriptDebug(wxWindow* pParent, CVornScript& host, const std::string& strScript)
    : wxDialog(pParent, wxID_ANY, U("スクリプトデバッガ"), wxDefaultPosition, wxSize(720, 480),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_host(host), m_lines(SplitLines(strScript)), m_executable(CVornScript::ExecutableLines(strScript))
{
    m_pLines = new wxListBox(this, ID_LINES);
    // Each row is appended empty first because RefreshLine writes with SetString, which needs an
    // existing row.
    for (size_t i = 0; i < m_lines.size(); ++i) {
        m_pLines->Append(wxString());
        RefreshLine(static_cast<int>(i) + 1);
    }
    m_pStack = new wxListBox(this, wxID_ANY);
    m_pLocals = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    m_pLocals->InsertColumn(0, U("名前"), wxLIST_FORMAT_LEFT, 90);
    m_pLocals->InsertColumn(1, U("型"), wxLIST_FORMAT_LEFT, 70);
    m_pLocals->InsertColumn(2, U("値"), wxLIST_FORMAT_LEFT, 120);
    m_pState = new wxStaticText(this, wxID_ANY, U("実行中"));
    m_pStep = new wxButton(this, ID_STEP, U("ステップ"));
    m_pContinue = new wxButton(this, ID_CONTINUE, U("続行"));
    auto* pAbort = new wxButton(this, ID_ABORT, U("強制中断"));

    auto* pRight = new wxBoxSizer(wxVERTICAL);
    pRight->Add(new wxStaticText(this, wxID_ANY, U("呼び出し履歴")), 0, wxTOP, 2);
    pRight->Add(m_pStack, 1, wxEXPAND);
    pRight->Add(new wxStaticText(this, wxID_ANY, U("ローカル変数")), 0, wxTOP, 4);
    pRight->Add(m_pLocals, 2, wxEXPAND);
    auto* pTop = new wxBoxSizer(wxHORIZONTAL);
    pTop->Add(m_pLines, 3, wxEXPAND | wxRIGHT, 4);
    pTop->Add(pRight, 2, wxEXPAND);
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    pButtons->Add(m_pState, 1, wxALIGN_CENTER_VERTICAL);
    pButtons->Add(m_pStep, 0, wxLEFT, 4);
    pButtons->Add(m_pContinue, 0, wxLEFT, 4);
    pButtons->Add(pAbort, 0, wxLEFT, 4);
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    pSizer->Add(pTop, 1, wxEXPAND | wxALL, 6);
    pSizer->Add(pButtons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    zbui::FitControlsToTexts(this);
    SetSizer(pSizer);
    // Needs the two buttons and the state text to exist. The label already reads the same, so
    // SetState returns without a refit.
    SetStopped(false);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Answer(ID_STEP); }, ID_STEP);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Answer(ID_CONTINUE); }, ID_CONTINUE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Answer(ID_ABORT); }, ID_ABORT);
    Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent& e) { ToggleBreakpoint(e.GetSelection() + 1); }, ID_LINES);
    Bind(wxEVT_CLOSE_WINDOW, &CDlgScriptDebug::OnClose, this);
}

CDlgScriptDebug::~CDlgScriptDebug() = default;

// ---- from the script thread: copies go to the interface thread

void CDlgScriptDebug::OnScriptBreak(const SScriptBreak& where)
{
    // The break is captured by value: the script thread's object may be gone when the queued call
    // runs.
    CallAfter([this, where] { ShowBreak(where); });
}

void CDlgScriptDebug::OnScriptLeft()
{
    CallAfter([this] { ShowLeft(); });
}

// ---- on the interface thread

void CDlgScriptDebug::ShowBreak(const SScriptBreak& where)
{
    // The old row is redrawn after m_nCurrent has moved on, because RefreshLine compares with it;
    // the other way round the arrow would stay there. Before the first break the old line is 0,
    // which RefreshLine ignores.
    const int previous = m_nCurrent;
    m_nCurrent = where.nLine;
    RefreshLine(previous);
    RefreshLine(m_nCurrent);
    if (m_nCurrent >= 1 && m_nCurrent <= static_cast<int>(m_pLines->GetCount()))
        m_pLines->SetSelection(m_nCurrent - 1);
    m_pStack->Clear();
    for (const auto& frame : where.stack)
        m_pStack->Append(U((frame.strProc.empty() ? std::string("(グローバル)") : frame.strProc) + "  " +
                           std::to_string(frame.pos.nLine) + "行"));
    m_pLocals->DeleteAllItems();
    for (const auto& var : where.locals) {
        const long row = m_pLocals->InsertItem(m_pLocals->GetItemCount(), U(var.strName));
        m_pLocals->SetItem(row, 1, U(var.strType));
        m_pLocals->SetItem(row, 2, U(var.strValue));
    }
    // Comes after m_nCurrent is set, since the state text names that line: 12 gives "12行目で停止中".
    SetStopped(true);
    if (!IsShown())
        Show();
    Raise();
}

void CDlgScriptDebug::ShowLeft()
{
    const int previous = m_nCurrent;
    m_nCurrent = 0;
    RefreshLine(previous);
    m_pStack->Clear();
    m_pLocals->DeleteAllItems();
    // SetStopped writes the running text, so the closing message has to follow it.
    SetStopped(false);
    SetState(U("スクリプトは終了しました。"));
}

// The abort button is left out on purpose of the enabling here: Answer accepts an abort in either
// state.
void CDlgScriptDebug::SetStopped(bool bStopped)
{
    m_bStopped = bStopped;
    m_pStep->Enable(bStopped);
    m_pContinue->Enable(bStopped);
    SetState(bStopped ? U(std::to_string(m_nCurrent) + "行目で停止中") : U("実行中"));
}

void CDlgScriptDebug::SetState(const wxString& text)
{
    if (text == m_pState->GetLabel())
        return;
    m_pState->SetLabel(text);
    zbui::RefitToTexts(this);
}

// Abort is passed on whether or not the script is stopped. The other two count only at a break,
// and clearing m_bStopped drops a second click, so one break gets at most one resume.
void CDlgScriptDebug::Answer(int nAction)
{
    if (nAction == ID_ABORT) {
        m_host.AbortScript("強制中断による終了");
        SetStopped(false);
        return;
    }
    if (!m_bStopped)
        return;
    SetStopped(false);
    m_host.ResumeDebug(nAction == ID_STEP ? CVornScript::EAction::Step : CVornScript::EAction::Continue);
}

void CDlgScriptDebug::ToggleBreakpoint(int nLine)
{
    if (!m_executable.count(nLine))
        return;   // a breakpoint there would never be reached
    // erase returns how many entries it removed; 0 means the line had no breakpoint, so it gets
    // one. The host is then given the whole set, not just the change.
    if (!m_breakpoints.erase(nLine))
        m_breakpoints.insert(nLine);
    m_host.SetBreakpoints(m_breakpoints);
    RefreshLine(nLine);
}

void CDlgScriptDebug::RefreshLine(int nLine)
{
    if (nLine < 1 || nLine > static_cast<int>(m_lines.size()))
        return;
    std::string mark = m_breakpoints.count(nLine) ? "●" : "  ";
    mark += nLine == m_nCurrent ? "→" : "  ";
    m_pLines->SetString(static_cast<unsigned>(nLine - 1),
                        U(mark + std::to_string(nLine) + ": " + m_lines[static_cast<size_t>(nLine - 1)]));
}

// The user closes the debugger: the script runs on without it; the run's owner ends the run.
void CDlgScriptDebug::OnClose(wxCloseEvent&)
{
    // The event is not skipped, so the dialog's own close handling does not run. The window is
    // hidden, not destroyed, and calls still queued by CallAfter find a live object.
    m_host.CloseDebugger();
    Hide();
}
