// A combo control whose drop-down (a list, a calendar) stands wholly inside the work area of the
// control's monitor: below the control, above it where there is too little room below, moved
// sideways to stay inside. The toolkit's own placement measures the whole screen, so a drop-down
// could open over a panel at the screen's edge or past a monitor's edge.
#pragma once

#include <wx/combo.h>

class CDropDownCombo : public wxComboCtrl {
public:
    CDropDownCombo(wxWindow* pParent, wxWindowID id, const wxSize& size = wxDefaultSize, long style = 0);

protected:
    void DoShowPopup(const wxRect& rect, int flags) override;
};
