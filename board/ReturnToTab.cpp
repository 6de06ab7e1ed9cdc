/*
 * Catches Return through the dialog's character hook, before the focused control gets the key, and
 * moves the focus instead. Keys that are not to be changed are skipped, so they reach the control
 * as usual.
 */
#include "board/ReturnToTab.h"

#include <wx/button.h>
#include <wx/combo.h>
#include <wx/textctrl.h>
#include <wx/window.h>

namespace {

// The focused window is inside a combo whose drop-down list is open (the list has the keys).
bool InOpenList(wxWindow* pFocus)
{
    // The focus can be on a child of the combo, so the parents are searched too.
    for (wxWindow* pWindow = pFocus; pWindow; pWindow = pWindow->GetParent())
        if (const auto* pCombo = dynamic_cast<wxComboCtrl*>(pWindow))
            return pCombo->IsPopupShown();
    return false;
}

}  // namespace

void CReturnToTab::Install(wxWindow* pDialog)
{
    pDialog->Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& event) {
        const int nKey = event.GetKeyCode();
        wxWindow* pFocus = wxWindow::FindFocus();
        const auto* pText = dynamic_cast<wxTextCtrl*>(pFocus);
        if ((nKey != WXK_RETURN && nKey != WXK_NUMPAD_ENTER) || !pFocus || dynamic_cast<wxButton*>(pFocus) ||
            (pText && pText->IsMultiLine()) || InOpenList(pFocus)) {
            event.Skip();
            return;
        }
        pFocus->Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
    });
}
