// The user services of the running program: message boxes and questions as real dialogs owned
// by the window the user acted in last (or, when it has gone, by the nearest of its owners),
// status and progress texts in the main window's status bar, event pumps that let the
// program repaint while no user input reaches any window but the one whose run pumps (so that
// its 中止 stops the run), and the busy cursor. Windows belong to the interface thread: a worker
// thread's question is asked there while the worker waits for the answer, its status texts are
// posted there, and its pumps and busy cursors do nothing.
#pragma once

#include "platform/UserServices.h"

#include <wx/eventfilter.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <functional>
#include <vector>

class wxWindow;

class CWxUserServices : public IUserServices {
public:
    CWxUserServices();
    ~CWxUserServices() override;

    int MessageBox(const std::string& text, const std::string& caption = "", int style = MB_OK) override;
    int AskButtons(const std::string& text, const std::string& caption,
                   const std::vector<std::string>& buttons) override;
    void SetStatusText(const std::string& text) override;
    void SetProgress(const std::string& text, long long done, long long total) override;
    void PumpEvents() override;
    void BeginBusy() override;
    void EndBusy() override;

    // While it lives, a run of pWindow works (a dialog's download, import or deletion): the
    // pumps let the user's input reach pWindow (its 中止 button) and keep every other window's
    // away, and Escape in pWindow or its close box stop the run through `stop`, as 中止 does.
    // A window closed meanwhile closes once the run has ended: never under the running code.
    // Without `stop` the scope only lets pWindow's input through: its own commands stop the run,
    // and its close box and keys stay its own (a window that refuses to close while it runs).
    // Scopes nest; the innermost one's window is the one let through. Interface thread only.
    class CRunScope : public wxEventFilter {
    public:
        CRunScope(wxWindow* pWindow, std::function<void()> stop);
        ~CRunScope() override;
        CRunScope(const CRunScope&) = delete;
        CRunScope& operator=(const CRunScope&) = delete;

        int FilterEvent(wxEvent& event) override;
        // The window of the innermost scope; null outside every scope.
        static wxWindow* RunWindow();

    private:
        bool IsInWindow(const wxEvent& event) const;

        wxWeakRef<wxWindow> m_pWindow;
        std::function<void()> m_stop;
        CRunScope* m_pOuter;
        bool m_bCloseAsked = false;
        static CRunScope* s_pInnermost;
    };

    // The window a dialog the program opens now belongs to, as its message boxes do; null while
    // the services in use are not these.
    static wxWindow* DialogOwner();

    // While it lives, boxes and dialogs belong to pOwner unless the user acted last in pOwner
    // itself or in a window it owns: a window's own boxes (the results of a chart's script run)
    // stay with it, whatever window the user turned to meanwhile.
    class COwnerScope {
    public:
        explicit COwnerScope(wxWindow* pOwner);
        ~COwnerScope();
        COwnerScope(const COwnerScope&) = delete;
        COwnerScope& operator=(const COwnerScope&) = delete;

    private:
        wxWindow* m_pPrevious = nullptr;
    };

    static std::string ButtonLabel(int nId);
    static std::string ProgressText(const std::string& text, long long done, long long total);

private:
    // Runs `ask` on the interface thread and waits for its answer; called there, runs it at once.
    static int AskOnInterfaceThread(const std::function<int()>& ask);

    // Swallows user input and close requests aimed at any window outside the run's window.
    class CInputBlocker : public wxEventFilter {
    public:
        explicit CInputBlocker(wxWindow* pAllowed) : m_pAllowed(pAllowed) {}
        int FilterEvent(wxEvent& event) override;

    private:
        wxWindow* m_pAllowed;
    };

    // Follows the top-level window of the user's last action, with the windows that own it.
    class COwnerTracker : public wxEventFilter {
    public:
        int FilterEvent(wxEvent& event) override;
        // The window a box asked now belongs to: the acted-in window or, when it is gone or
        // hidden (a box answered, a tool window closed), the nearest of its owners still shown;
        // without either, the active window, then the main window.
        wxWindow* Owner() const;

        wxWindow* m_pScope = nullptr;   // the owner a COwnerScope names

    private:
        wxWindow* ActedOwner() const;

        std::vector<wxWeakRef<wxWindow>> m_chain;   // the acted-in window first, then its owners
    };

    COwnerTracker m_owner;
    int m_nBusy = 0;
};
