// The totals list of the trade and chart-list dialogs: a report list the owner fills with the
// ordinary list calls, whose rows take the colours of the totals rules once the owner switches
// them on (total rows by the sign of their amount, unsettled entries in a colour of their own).
#pragma once

#include "board/lists/model/TotalsRowStyle.h"

#include <wx/listctrl.h>

class CMyListCtrl : public wxListCtrl {
public:
    CMyListCtrl(wxWindow* pParent, wxWindowID nId);

    // 0: plain rows; 1: the totals rules. Applies them to the rows there are.
    void SetColorMode(int nMode);
    // After the owner changed rows: colours every row again by the rules.
    void ApplyColorRules();
    CTotalsRowStyle::SRow RowTexts(long nRow) const;

    int m_nHighlightMode = 2;   // the whole row is highlighted, up to the right edge
    int m_nColorMode = 0;
    STotalsColours m_colours;
};
