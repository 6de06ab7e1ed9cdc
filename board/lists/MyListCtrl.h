// The totals list of the trade and chart-list dialogs: a report list the owner fills with the
// ordinary list calls and paints itself: the selected row highlighted as wide as the highlight
// mode says, grid lines of its own (a dark line under total and subtotal rows) and, once the
// owner switches the totals rules on, row colours by those rules.
#pragma once

#include "board/lists/model/TotalsRowLayout.h"
#include "board/lists/model/TotalsRowStyle.h"

#include <wx/listctrl.h>

class CMyListCtrl : public wxListCtrl {
public:
    // bShowSelAlways: the selection stays highlighted while another window has the focus.
    CMyListCtrl(wxWindow* pParent, wxWindowID nId, bool bShowSelAlways = false);

    // 0: plain rows; 1: the totals rules.
    void SetColorMode(int nMode);
    CTotalsRowStyle::SRow RowTexts(long nRow) const;
    // How a row is painted now, in the coordinates of the window that shows the rows.
    CTotalsRowLayout::SPlan RowPlan(long nRow) const;

    int m_nHighlightMode = 2; // the whole row is highlighted, up to the right edge
    int m_nColorMode = 0;
    bool m_bShowSelAlways;
    STotalsColours m_colours;

private:
    CTotalsRowLayout::SListState ListState() const;
    wxRect RowBounds(long nRow) const;
    void OnPaint(wxPaintEvent& event);
    void RefreshBeyondColumns(const wxRect& clip);
    void DrawItem(wxDC& dc, long nRow);
    void DrawCells(wxDC& dc, long nRow, const CTotalsRowLayout::SPlan& plan);
    wxColour Ink(const CTotalsRowLayout::SInk& ink) const;
};
