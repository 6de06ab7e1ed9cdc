// Runs a test's action inside the next modal loop, on the dialog of type T shown then.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <functional>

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
