#include "board/lists/YListCtrl.h"

#include <wx/settings.h>

CYListCtrl::CYListCtrl(wxWindow* pParent, wxWindowID nId)
    : wxListCtrl(pParent, nId, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES | wxBORDER_SUNKEN)
{
    EnableCheckBoxes(true);
    Bind(wxEVT_LIST_BEGIN_DRAG, &CYListCtrl::OnBeginDrag, this);
    // The rows live in the list's main window: its mouse events carry the drag.
    wxWindow* pMain = GetTargetWindow();
    pMain->Bind(wxEVT_MOTION, &CYListCtrl::OnMouseMove, this);
    pMain->Bind(wxEVT_LEFT_UP, &CYListCtrl::OnLButtonUp, this);
    pMain->Bind(wxEVT_MOUSE_CAPTURE_LOST, &CYListCtrl::OnCaptureLost, this);
}

void CYListCtrl::OnBeginDrag(wxListEvent& event)
{
    if (!m_bDragEnable)
        return;
    m_bDragging = 1;
    m_nDragFrom = m_nDropTarget = static_cast<int>(event.GetIndex());
    SetCursor(wxCursor(wxCURSOR_HAND));
    // The picture hangs from the pointer by its left edge, half its height up; beginning the
    // drag captures the mouse for the rows' window.
    m_pDragImage = std::make_unique<wxDragImage>(*this, event.GetIndex());
    const wxPoint hotSpot(0, m_pDragImage->GetImageRect(wxPoint()).GetHeight() / 2);
    m_pDragImage->BeginDrag(hotSpot, GetTargetWindow());
    m_pDragImage->Move(event.GetPoint());
    m_pDragImage->Show();
}

void CYListCtrl::OnMouseMove(wxMouseEvent& event)
{
    if (m_bDragging) {
        const wxPoint pt = event.GetPosition();
        m_pDragImage->Move(pt);
        int nFlags = 0;
        const long nRow = HitTest(pt, nFlags);
        if (nRow >= 0 && nRow != m_nDropTarget)
            MarkDropTarget(nRow, pt);
    }
    event.Skip();
}

// The picture is taken off while the list scrolls and repaints, so that it leaves no trace.
void CYListCtrl::MarkDropTarget(long nRow, const wxPoint& pt)
{
    m_pDragImage->Hide();
    EnsureVisible(nRow);
    ShowDropMark(m_nDropTarget, false);
    ShowDropMark(nRow, true);
    Update();
    m_nDropTarget = static_cast<int>(nRow);
    m_pDragImage->Move(pt);
    m_pDragImage->Show();
}

void CYListCtrl::EndDrag()
{
    m_bDragging = 0;
    SetCursor(wxNullCursor);
    // Ending the drag takes the picture off and releases the mouse.
    m_pDragImage->EndDrag();
    m_pDragImage.reset();
    ShowDropMark(m_nDropTarget, false);
}

// The list has no drop-target look of its own: the target row takes the highlight colours, and
// the list's own colours back (a row's colours are only ever overwritten, never cleared).
void CYListCtrl::ShowDropMark(long nRow, bool bOn)
{
    if (nRow < 0 || nRow >= GetItemCount())
        return;
    SetItemBackgroundColour(nRow, bOn ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT) : GetBackgroundColour());
    SetItemTextColour(nRow, bOn ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT) : GetForegroundColour());
}

void CYListCtrl::OnLButtonUp(wxMouseEvent& event)
{
    if (!m_bDragging) {
        event.Skip();
        return;
    }
    EndDrag();
    DropItem(m_nDragFrom, m_nDropTarget);
    const long nSelected = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (nSelected >= 0)
        EnsureVisible(nSelected);
}

void CYListCtrl::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    if (m_bDragging)
        EndDrag();
}

void CYListCtrl::DropItem(int nFrom, int nTarget) { MoveRow(nFrom, nTarget); }

void CYListCtrl::MoveRow(int s, int t)
{
    if (s < 0 || s >= GetItemCount() || t < 0 || t > GetItemCount() || t == s || t == s + 1)
        return;
    const long nNew = InsertItem(t, GetItemText(s, 0));
    if (t < s)
        ++s;
    SetItemState(nNew, GetItemState(s, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED),
                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    CheckItem(nNew, IsItemChecked(s));
    SetItemData(nNew, GetItemData(s));
    for (int c = 1; c < GetColumnCount(); ++c)
        SetItem(nNew, c, GetItemText(s, c));
    DeleteItem(s);
}
