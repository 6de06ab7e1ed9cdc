// Runs a test's action inside the next modal loop, on the dialog of type T shown then, with the
// keyboard focus where a window manager puts it.
#pragma once

#include "board/XDisplay.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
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

// Answers a modal dialog as a user at a desktop does. The window manager gives a dialog the
// keyboard focus once it has framed it, which may be after the dialog's modal loop has begun:
// the dialog gets the focus before `answer`. When the dialog goes, the window manager hands the
// keyboard back to the window that had it, as it does for a user; the test leaves that to it.
inline void AnswerModal(wxDialog& dlg, const std::function<void()>& answer)
{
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
        // The timer goes at the next events, which an action that lets events run meets while
        // it runs: it runs from a copy of its own.
        const std::function<void(T&)> run = action;
        wxTheApp->CallAfter([pTimer] { delete pTimer; });
        if (pFound)
            AnswerModal(*pFound, [&] { run(*pFound); });
        else
            ADD_FAILURE() << "no modal dialog";
    });
    pTimer->Start(10);
}
