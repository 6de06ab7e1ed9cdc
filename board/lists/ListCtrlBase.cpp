/*
 * Connects a virtual report list to a row model that derived classes supply through the cell,
 * colour and selection methods. The toolkit asks for text and attributes as it draws, so no cell
 * text is stored here. Around a reordering of the rows, SaveSelection must run before and
 * RestoreSelection after, because the list knows selection only by row number.
 */
#include "board/lists/ListCtrlBase.h"

#include "platform/ui/GtkInput.h"

#include <wx/wupdlock.h>

#include <algorithm>
#include <vector>

namespace {
const wxString kPad = "ZZ";
}

// The lowest byte is red: 0x00FF8000 gives red 0, green 128, blue 255.
wxColour FromColorref(std::uint32_t cr) { return wxColour(cr & 0xFF, (cr >> 8) & 0xFF, (cr >> 16) & 0xFF); }

CVirtualListCtrl::CVirtualListCtrl(wxWindow* pParent, wxWindowID nId)
    : wxListCtrl(pParent, nId, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES | wxBORDER_SUNKEN)
{
}

wxString CVirtualListCtrl::OnGetItemText(long item, long column) const
{
    return wxString::FromUTF8(CellText(static_cast<int>(item), static_cast<int>(column)));
}

wxItemAttr* CVirtualListCtrl::OnGetItemAttr(long item) const
{
    if (!HasRowColours())
        return nullptr;
    // The toolkit receives a pointer it does not own, so the attribute has to outlive this call.
    // The one member serves both attribute methods and is reset each time, so the pointer's
    // contents hold only until the next request.
    m_attr = wxItemAttr();
    m_attr.SetBackgroundColour(FromColorref(RowBackground(static_cast<int>(item))));
    return &m_attr;
}

wxItemAttr* CVirtualListCtrl::OnGetItemColumnAttr(long item, long column) const
{
    if (!HasRowColours())
        return nullptr;
    m_attr = wxItemAttr();
    m_attr.SetBackgroundColour(FromColorref(RowBackground(static_cast<int>(item))));
    m_attr.SetTextColour(FromColorref(CellColour(static_cast<int>(item), static_cast<int>(column))));
    return &m_attr;
}

bool CVirtualListCtrl::IsRepeatedContextMenu()
{
    const unsigned int nTime = CGtkInput::CurrentEventTime();
    // A time of 0 means no input event is known and never counts as a repeat. Two calls with time
    // 5000 return false, then true.
    if (nTime != 0 && nTime == m_nMenuInputTime)
        return true;
    m_nMenuInputTime = nTime;
    return false;
}

int CVirtualListCtrl::TextWidth(const std::string& text) const
{
    return GetTextExtent(wxString::FromUTF8(text) + kPad).GetWidth();
}

void CVirtualListCtrl::OptiColWidth()
{
    const int nColumns = GetColumnCount();
    const long nTop = GetTopItem();
    // One row more than a page takes in a row cut off at the bottom, and the minimum keeps the
    // range inside the list: with 100 rows, top row 90 and 20 to a page, the end is 100, not 111.
    const long nEnd = std::min<long>(GetItemCount(), nTop + GetCountPerPage() + 1);
    std::vector<int> widths(nColumns);
    std::vector<bool> fixed(nColumns);
    for (int c = 0; c < nColumns; ++c) {
        const std::string sample = ColumnSample(c);
        // A column with a sample keeps that width whatever its cells hold, which also saves
        // measuring them.
        fixed[c] = !sample.empty();
        wxListItem heading;
        heading.SetMask(wxLIST_MASK_TEXT);
        GetColumn(c, heading);
        widths[c] = fixed[c] ? TextWidth(sample) : TextWidth(heading.GetText().utf8_string());
    }
    for (long r = nTop; r < nEnd; ++r) {
        for (int c = 0; c < nColumns; ++c) {
            if (!fixed[c])
                widths[c] = std::max(widths[c], TextWidth(CellText(static_cast<int>(r), c)));
        }
    }
    // Holds back painting while several columns change, so the list is not redrawn for each one.
    wxWindowUpdateLocker lock(this);
    for (int c = 0; c < nColumns; ++c) {
        if (GetColumnWidth(c) != widths[c])
            SetColumnWidth(c, widths[c]);
    }
    Refresh(false);
}

void CVirtualListCtrl::SelectAll(int nMode)
{
    if (nMode < -1 || nMode > 1)
        return;
    wxBusyCursor busy;
    const long nCount = GetItemCount();
    const int nMask = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    for (long r = 0; r < nCount; ++r) {
        bool bOn = nMode == -1;
        // A row that is focused but not selected also has a state other than 0, so inverting
        // leaves it unselected. Only the selected bit is written below; the focus stays where it
        // is.
        if (nMode == 1)
            bOn = GetItemState(r, nMask) == 0;
        SetItemState(r, bOn ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    }
}

void CVirtualListCtrl::SaveSelection()
{
    const long nCount = GetItemCount();
    // The focused row is stored as selected too, so it comes back selected after RestoreSelection
    // even if it was only focused.
    for (long r = 0; r < nCount; ++r)
        SetModelSelected(static_cast<int>(r), GetItemState(r, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED) != 0);
}

void CVirtualListCtrl::RestoreSelection()
{
    const long nCount = GetItemCount();
    // The old selection belongs to row numbers whose contents have since moved, so it is cleared
    // before the model's marks are applied.
    SetItemState(-1, 0, wxLIST_STATE_SELECTED); // -1: every row of a virtual list at once
    for (long r = 0; r < nCount; ++r) {
        if (IsModelSelected(static_cast<int>(r)))
            SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
}

long CVirtualListCtrl::RowAt(const wxPoint& ptClient) const
{
    // The toolkit hit-tests in the rows' own window, which lies below the headings.
    const wxWindow* pRows = GetTargetWindow();
    int nFlags = 0;
    // The point goes through screen coordinates into the rows' window: with headings 24 pixels
    // high, a client y of 30 becomes 6.
    return HitTest(pRows->ScreenToClient(ClientToScreen(ptClient)), nFlags);
}
