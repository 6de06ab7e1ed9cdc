#include "board/ReturnToTab.h"

#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/window.h>

void CReturnToTab::Install(wxWindow* pDialog)
{
    pDialog->Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& event) {
        const int nKey = event.GetKeyCode();
        wxWindow* pFocus = wxWindow::FindFocus();
        const auto* pText = dynamic_cast<wxTextCtrl*>(pFocus);
        if ((nKey != WXK_RETURN && nKey != WXK_NUMPAD_ENTER) || !pFocus || dynamic_cast<wxButton*>(pFocus) ||
            (pText && pText->IsMultiLine())) {
            event.Skip();
            return;
        }
        pFocus->Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
    });
}
