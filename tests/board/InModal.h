// Runs a test's action inside the next modal loop, on the dialog of type T shown then.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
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

template <typename T>
void InModal(std::function<void(T&)> action)
{
    wxTheApp->CallAfter([action] {
        for (wxWindow* pWindow : wxTopLevelWindows) {
            if (auto* pDlg = dynamic_cast<T*>(pWindow); pDlg && pDlg->IsModal()) {
                action(*pDlg);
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
            action(*pFound);
        else
            ADD_FAILURE() << "no modal dialog";
    });
    pTimer->Start(10);
}
