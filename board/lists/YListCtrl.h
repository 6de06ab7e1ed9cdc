// A report list whose rows the user reorders by dragging them with the mouse; each row has a
// check box. A dropped row ends up immediately above the row it was dropped on.
#pragma once

#include <wx/dragimag.h>
#include <wx/listctrl.h>

#include <memory>

class CYListCtrl : public wxListCtrl {
public:
    CYListCtrl(wxWindow* pParent, wxWindowID nId);

    // Forwards to MoveRow.
    virtual void DropItem(int nFrom, int nTarget);
    // Moves row s above row t (nothing when t is s or s + 1), keeping its texts, check box,
    // state and item data.
    virtual void MoveRow(int s, int t);

    int m_bDragEnable = 1;
    int m_bDragging = 0;
    int m_nDragFrom = -1;
    int m_nDropTarget = -1;
    // The dragged row's picture following the mouse; only while a drag lasts.
    std::unique_ptr<wxDragImage> m_pDragImage;

private:
    void OnBeginDrag(wxListEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnLButtonUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void MarkDropTarget(long nRow, const wxPoint& pt);
    void ShowDropMark(long nRow, bool bOn);
    void EndDrag();
};
