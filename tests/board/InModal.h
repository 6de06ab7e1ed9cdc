// Runs a test's action inside the next modal loop, on the dialog of type T shown then, with the
// keyboard focus where a window manager puts it.
#pragma once

#include "board/XDisplay.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <functional>
#include <memory>

// Presses a button as a click would.
inline void Click(wxWindow* pButton)
{
    ASSERT_NE(pButton, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, pButton->GetId());
    click.SetEventObject(pButton);
    pButton->GetEventHandler()->ProcessEvent(click);
}

// Answers a modal dialog as a user at a desktop does. A window manager gives a dialog the
// keyboard focus when it appears and gives it back to the window the dialog belongs to when it
// goes; a bare X server (the tests' own) does neither: the focus falls to the root window when
// the dialog goes, the toolkit then counts no window of the program as active, and input that
// follows the dialog (a right-click's menu, keys) goes astray. So the dialog gets the focus
// before `answer`, and its owner gets it back the moment the dialog is hidden.
inline void AnswerModal(wxDialog& dlg, const std::function<void()>& answer)
{
    wxWeakRef<wxTopLevelWindow> pOwner(dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(dlg.GetParent())));
    dlg.Bind(wxEVT_SHOW, [pOwner](wxShowEvent& event) {
        event.Skip();
        if (!event.IsShown() && pOwner)
            SetXFocus(pOwner.get());
    });
    SetXFocus(&dlg);   // at once: letting events run here would run the test's later answers early
    answer();
}

template <typename T>
void InModal(std::function<void(T&)> action)
{
    wxTheApp->CallAfter([action] {
        for (wxWindow* pWindow : wxTopLevelWindows) {
            if (auto* pDlg = dynamic_cast<T*>(pWindow); pDlg && pDlg->IsModal()) {
                AnswerModal(*pDlg, [&] { action(*pDlg); });
                return;
            }
        }
        ADD_FAILURE() << "no modal dialog";
    });
}

// The same for a dialog that becomes modal only after another modal loop has ended (one that
// its constructor opens): the action waits, checking now and then, until a dialog of type T is
// modal, and fails the test when none comes within a minute.
template <typename T>
void InModalWhenShown(std::function<void(T&)> action)
{
    auto* pTimer = new wxTimer;
    auto checks = std::make_shared<int>(0);
    pTimer->Bind(wxEVT_TIMER, [pTimer, action, checks](wxTimerEvent&) {
        T* pFound = nullptr;
        for (wxWindow* pWindow : wxTopLevelWindows)
            if (auto* pDlg = dynamic_cast<T*>(pWindow); pDlg && pDlg->IsModal())
                pFound = pDlg;
        if (!pFound && ++*checks < 6000)
            return;
        pTimer->Stop();
        wxTheApp->CallAfter([pTimer] { delete pTimer; });
        if (pFound)
            AnswerModal(*pFound, [&] { action(*pFound); });
        else
            ADD_FAILURE() << "no modal dialog";
    });
    pTimer->Start(10);
}
