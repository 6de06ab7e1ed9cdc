/*
 * Puts questions, status texts and event pumps on top of the toolkit, and steers them with global
 * event filters that see each event before its window does. One filter lives as long as the
 * services and records where the user acted, which decides the owner of the next box. A second
 * exists just during a pump and drops input aimed outside the running window; what it lets through
 * reaches the filter of the innermost run scope, which can turn Escape or a close request into a
 * stop. Calls from worker threads are queued to the interface thread or ignored.
 */
#include "platform/ui/WxUserServices.h"

#include "platform/Text.h"
#include "platform/ui/MessageDlg.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <wx/thread.h>

#include <algorithm>
#include <future>
#include <memory>

namespace {

// What the user does: mouse and keys, the commands of menus and controls (native controls
// report clicks as commands) and requests to close a window. Text changes are left alone:
// the program itself makes them.
bool IsInputEvent(const wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    // Close requests are not command events, so they are tested by type further down.
    if (event.IsCommandEvent())
        return type != wxEVT_TEXT && type != wxEVT_UPDATE_UI;
    return event.IsKindOf(wxCLASSINFO(wxMouseEvent)) || event.IsKindOf(wxCLASSINFO(wxKeyEvent)) ||
           type == wxEVT_CLOSE_WINDOW;
}

// An input event by which the user acts in a window: a pointer merely passing over it is none.
bool IsActingEvent(const wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    return IsInputEvent(event) && type != wxEVT_MOTION && type != wxEVT_ENTER_WINDOW && type != wxEVT_LEAVE_WINDOW;
}

// The window an event is aimed at; a menu's command is aimed at the window the menu belongs to.
wxWindow* TargetOf(const wxEvent& event)
{
    wxObject* pObject = event.GetEventObject();
    if (auto* pMenu = dynamic_cast<wxMenu*>(pObject))
        return pMenu->GetWindow();
    // Null when the event comes from something other than a window. The owner tracker then ignores
    // the event, while the input blocker swallows it as lying outside the run's window.
    return dynamic_cast<wxWindow*>(pObject);
}

// Whether pWindow is pAncestor or lies inside it.
bool IsWithin(wxWindow* pWindow, const wxWindow* pAncestor)
{
    // The walk goes on past top-level windows, so a dialog owned by the run's window counts as
    // inside it. A null ancestor contains nothing: a pump outside every run scope therefore blocks
    // all input.
    for (wxWindow* p = pWindow; p && pAncestor; p = p->GetParent()) {
        if (p == pAncestor)
            return true;
    }
    return false;
}

void ShowStatus(const std::string& text)
{
    auto* pFrame = wxTheApp ? dynamic_cast<wxFrame*>(wxTheApp->GetTopWindow()) : nullptr;
    if (pFrame && pFrame->GetStatusBar())
        pFrame->SetStatusText(wxString::FromUTF8(text), 0);
}

} // namespace

CWxUserServices::CWxUserServices()
{
    wxEvtHandler::AddFilter(&m_owner);
}

CWxUserServices::~CWxUserServices()
{
    wxEvtHandler::RemoveFilter(&m_owner);
    while (m_nBusy > 0)
        EndBusy();
}

int CWxUserServices::COwnerTracker::FilterEvent(wxEvent& event)
{
    if (!IsActingEvent(event))
        return Event_Skip;
    wxWindow* pTarget = TargetOf(event);
    wxWindow* pTop = pTarget ? wxGetTopLevelParent(pTarget) : nullptr;
    // Further actions in the same window keep the chain as it is. A destroyed window's weak
    // reference reads null and so cannot match here.
    if (!pTop || (!m_chain.empty() && m_chain.front() == pTop))
        return Event_Skip;
    m_chain.clear();
    // The owners are recorded now because they can't be asked for once the window is gone. For a
    // box owned by a dialog owned by the main window the chain is box, dialog, main window; when
    // the box closes, the dialog is the next candidate.
    for (wxWindow* p = pTop; p; p = p->GetParent() ? wxGetTopLevelParent(p->GetParent()) : nullptr)
        m_chain.emplace_back(p);
    return Event_Skip;
}

wxWindow* CWxUserServices::COwnerTracker::Owner() const
{
    wxWindow* pActed = ActedOwner();
    if (!m_pScope)
        return pActed;
    // The walk visits top-level windows alone, so the scope must name one for the acted-in window
    // to be recognised as its own.
    for (wxWindow* p = pActed; p; p = p->GetParent() ? wxGetTopLevelParent(p->GetParent()) : nullptr)
        if (p == m_pScope)
            return pActed;
    return m_pScope;
}

wxWindow* CWxUserServices::COwnerTracker::ActedOwner() const
{
    for (const wxWeakRef<wxWindow>& pWindow : m_chain) {
        if (pWindow && pWindow->IsShown() && !pWindow->IsBeingDeleted())
            return pWindow.get();
    }
    if (wxWindow* pActive = wxGetActiveWindow())
        return wxGetTopLevelParent(pActive);
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

wxWindow* CWxUserServices::DialogOwner()
{
    auto* pServices = dynamic_cast<CWxUserServices*>(&UserServices());
    return pServices ? pServices->m_owner.Owner() : nullptr;
}

CWxUserServices::COwnerScope::COwnerScope(wxWindow* pOwner)
{
    if (auto* pServices = dynamic_cast<CWxUserServices*>(&UserServices())) {
        // The previous owner is kept so that nested scopes restore it; they must end in the
        // reverse order of their creation.
        m_pPrevious = pServices->m_owner.m_pScope;
        pServices->m_owner.m_pScope = pOwner;
    }
}

CWxUserServices::COwnerScope::~COwnerScope()
{
    if (auto* pServices = dynamic_cast<CWxUserServices*>(&UserServices()))
        pServices->m_owner.m_pScope = m_pPrevious;
}

std::string CWxUserServices::ButtonLabel(int nId)
{
    switch (nId) {
    case IDOK: return "OK";
    case IDCANCEL: return "キャンセル";
    case IDABORT: return "中止(&A)";
    case IDRETRY: return "再試行(&R)";
    case IDIGNORE: return "無視(&I)";
    case IDYES: return "はい(&Y)";
    case IDNO: return "いいえ(&N)";
    default: return "?";
    }
}

int CWxUserServices::AskOnInterfaceThread(const std::function<int()>& ask)
{
    // On the interface thread the question must run directly: queued there, it would wait for an
    // event that the blocked thread could not deliver.
    if (wxIsMainThread() || !wxTheApp)
        return ask();
    // A promise cannot be copied, but the queued call must be copyable, hence the shared pointer.
    // It also keeps the promise alive until set_value has finished, even if the worker has already
    // moved on.
    auto answer = std::make_shared<std::promise<int>>();
    std::future<int> result = answer->get_future();
    wxTheApp->CallAfter([ask, answer] { answer->set_value(ask()); });
    return result.get();
}

int CWxUserServices::MessageBox(const std::string& text, const std::string& caption, int style)
{
    if (!wxIsMainThread())
        return AskOnInterfaceThread([=, this] { return MessageBox(text, caption, style); });
    const std::vector<int> ids = MessageBoxButtons(style);
    std::vector<std::string> labels;
    for (int nId : ids)
        labels.push_back(ButtonLabel(nId));
    const auto itDefault = std::find(ids.begin(), ids.end(), MessageBoxDefault(style));
    const auto itCancel = std::find(ids.begin(), ids.end(), IDCANCEL);
    // As on the system the program was made for: Esc closes a box with a Cancel button or a
    // single button; a yes/no question must be answered.
    const bool bCanEscape = itCancel != ids.end() || ids.size() == 1;
    CMessageDlg dlg(m_owner.Owner(), text, caption, labels, static_cast<int>(itDefault - ids.begin()),
                    style & MB_ICONMASK, bCanEscape);
    const int nAnswer = dlg.Run();
    // The dialog answers with a button's position, not its identifier: with the buttons IDYES,
    // IDNO, IDCANCEL, answer 1 gives IDNO. An answer outside the list becomes IDCANCEL where there
    // is such a button, else the first button.
    if (nAnswer >= 0 && nAnswer < static_cast<int>(ids.size()))
        return ids[static_cast<size_t>(nAnswer)];
    return itCancel != ids.end() ? IDCANCEL : ids.front();
}

int CWxUserServices::AskButtons(const std::string& text, const std::string& caption,
                                const std::vector<std::string>& buttons)
{
    if (!wxIsMainThread())
        return AskOnInterfaceThread([=, this] { return AskButtons(text, caption, buttons); });
    CMessageDlg dlg(m_owner.Owner(), text, caption, buttons, 0, MB_ICONQUESTION, true);
    const int nAnswer = dlg.Run();
    // The caller gets the position in `buttons`, or -1 when the box was left without choosing one.
    return nAnswer >= 0 && nAnswer < static_cast<int>(buttons.size()) ? nAnswer : -1;
}

void CWxUserServices::SetStatusText(const std::string& text)
{
    // A worker does not wait for its text to appear; the queued call holds its own copy.
    if (wxIsMainThread())
        ShowStatus(text);
    else if (wxTheApp)
        wxTheApp->CallAfter([text] { ShowStatus(text); });
}

std::string CWxUserServices::ProgressText(const std::string& text, long long done, long long total)
{
    // Without a known total the text stands alone. With one, 7 of 120 appends " [0007/0120]".
    if (total <= 0)
        return text;
    return text + zb::Sprintf(" [%04lld/%04lld]", done, total);
}

void CWxUserServices::SetProgress(const std::string& text, long long done, long long total)
{
    SetStatusText(ProgressText(text, done, total));
}

void CWxUserServices::PumpEvents()
{
    if (!wxTheApp || !wxIsMainThread())
        return;
    CInputBlocker blocker(CRunScope::RunWindow());
    // The filter added last is asked first, so the blocker decides before the run scope's filter
    // sees the event. It must be removed before this function returns, since it lives on the
    // stack.
    wxEvtHandler::AddFilter(&blocker);
    // The argument makes a pump called from within another pump return quietly.
    wxTheApp->Yield(true);
    wxEvtHandler::RemoveFilter(&blocker);
}

int CWxUserServices::CInputBlocker::FilterEvent(wxEvent& event)
{
    if (!IsInputEvent(event))
        return Event_Skip;
    return IsWithin(TargetOf(event), m_pAllowed) ? Event_Skip : Event_Ignore;
}

CWxUserServices::CRunScope* CWxUserServices::CRunScope::s_pInnermost = nullptr;

CWxUserServices::CRunScope::CRunScope(wxWindow* pWindow, std::function<void()> stop)
    : m_pWindow(pWindow), m_stop(std::move(stop)), m_pOuter(s_pInnermost)
{
    s_pInnermost = this;
    wxEvtHandler::AddFilter(this);
}

CWxUserServices::CRunScope::~CRunScope()
{
    wxEvtHandler::RemoveFilter(this);
    // Scopes form a stack through m_pOuter, so the innermost must be destroyed first.
    s_pInnermost = m_pOuter;
    // Closed from the window's next events: the code that ran the run has returned by then.
    if (m_bCloseAsked && m_pWindow)
        m_pWindow->CallAfter([pWindow = m_pWindow] {
            // The weak reference is null if the window was destroyed before this call ran.
            if (pWindow)
                pWindow->Close();
        });
}

wxWindow* CWxUserServices::CRunScope::RunWindow()
{
    return s_pInnermost ? s_pInnermost->m_pWindow.get() : nullptr;
}

bool CWxUserServices::CRunScope::IsInWindow(const wxEvent& event) const
{
    return m_pWindow && IsWithin(TargetOf(event), m_pWindow.get());
}

int CWxUserServices::CRunScope::FilterEvent(wxEvent& event)
{
    if (!m_stop)
        return Event_Skip;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_CLOSE_WINDOW && event.GetEventObject() == m_pWindow.get()) {
        auto& close = static_cast<wxCloseEvent&>(event);
        // A close that cannot be refused goes through to the window, without calling `stop`.
        if (!close.CanVeto())
            return Event_Skip;
        close.Veto();
        m_bCloseAsked = true;
        // `stop` may be called again by each further Escape or close request until the run ends,
        // so it must bear repetition.
        m_stop();
        return Event_Processed;
    }
    // The hook comes before the dialog's own handling of Escape, which would otherwise cancel the
    // dialog under the run.
    if (type == wxEVT_CHAR_HOOK && IsInWindow(event)) {
        const auto& key = static_cast<const wxKeyEvent&>(event);
        if (key.GetKeyCode() == WXK_ESCAPE && !key.HasAnyModifiers()) {
            m_stop();
            return Event_Processed;
        }
    }
    return Event_Skip;
}

void CWxUserServices::BeginBusy()
{
    if (!wxIsMainThread())
        return;
    // Counted here as well as by the toolkit, so that the destructor can end the cursors still
    // open.
    ++m_nBusy;
    wxBeginBusyCursor();
}

void CWxUserServices::EndBusy()
{
    // A surplus call is ignored, so it cannot end a busy cursor begun elsewhere.
    if (m_nBusy == 0 || !wxIsMainThread())
        return;
    --m_nBusy;
    wxEndBusyCursor();
}
