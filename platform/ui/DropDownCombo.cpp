/*
 * Places the drop-down anew just before it opens: the control's screen rectangle and the work area
 * found at its centre go to CPopupPlacement, and the rectangle that comes back goes on to the
 * toolkit's own popup code.
 */
#include "platform/ui/DropDownCombo.h"

#include "platform/PopupPlacement.h"
#include "platform/ui/ScreenMetrics.h"

CDropDownCombo::CDropDownCombo(wxWindow* pParent, wxWindowID id, const wxSize& size, long style)
    : wxComboCtrl(pParent, id, wxEmptyString, wxDefaultPosition, size, style)
{
}

void CDropDownCombo::DoShowPopup(const wxRect& rect, int flags)
{
    const wxRect rcControl = GetScreenRect();
    const wxRect area = CScreenMetrics::WorkAreaAt(rcControl.GetPosition() + rcControl.GetSize() / 2);
    const SScreenRect rc = CPopupPlacement::BelowControl({rcControl.x, rcControl.y, rcControl.width, rcControl.height},
                                                         rect.width, rect.height,
                                                         {area.x, area.y, area.width, area.height});
    // The toolkit's own choice of side is dropped and the flag follows the placed rectangle: y 300
    // for a control at y 500 gives ShowAbove, y 520 gives 0.
    const int nAbove = rc.y < rcControl.y ? ShowAbove : 0;
    wxComboCtrl::DoShowPopup(wxRect(rc.x, rc.y, rc.width, rc.height), (flags & ~ShowAbove) | nAbove);
}
