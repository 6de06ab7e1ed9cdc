#include "platform/ui/EntryPopup.h"

#include "platform/EntryList.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include <algorithm>

namespace {

constexpr int kMaxRows = 30;   // rows the open list shows before it scrolls
constexpr int kMargin = 2;

// How far a key moves the choice of a closed list: Up and Down one entry; a drop-down list
// that takes no typing also a page, or to either end. 0: the key is not the list's.
int StepOfKey(int nKey, bool bList, int nCount)
{
    const struct {
        int nKey, nStep;
        bool bListOnly;
    } kKeys[] = {
        {WXK_DOWN, 1, false},         {WXK_NUMPAD_DOWN, 1, false},          {WXK_UP, -1, false},
        {WXK_NUMPAD_UP, -1, false},   {WXK_PAGEDOWN, kMaxRows, true},       {WXK_NUMPAD_PAGEDOWN, kMaxRows, true},
        {WXK_PAGEUP, -kMaxRows, true}, {WXK_NUMPAD_PAGEUP, -kMaxRows, true}, {WXK_END, nCount, true},
        {WXK_NUMPAD_END, nCount, true}, {WXK_HOME, -nCount, true},          {WXK_NUMPAD_HOME, -nCount, true},
    };
    for (const auto& k : kKeys)
        if (k.nKey == nKey)
            return bList || !k.bListOnly ? k.nStep : 0;
    return 0;
}

}  // namespace

CEntryPopup::CEntryPopup(const CEntryList& entries, std::function<void(int)> fnChoose)
    : m_entries(entries), m_fnChoose(std::move(fnChoose))
{
}

bool CEntryPopup::Create(wxWindow* pParent)
{
    if (!wxVListBox::Create(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxBORDER_SIMPLE | wxLB_INT_HEIGHT | wxWANTS_CHARS))
        return false;
    SetFont(GetComboCtrl()->GetFont());
    Bind(wxEVT_MOTION, &CEntryPopup::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CEntryPopup::OnLeftUp, this);
    Bind(wxEVT_KEY_DOWN, &CEntryPopup::OnKey, this);
    return true;
}

void CEntryPopup::SetStringValue(const wxString&)
{
    // The combo's text is not a choice: the open list starts at the chosen entry (OnPopup).
}

wxString CEntryPopup::GetStringValue() const
{
    // The combo writes this into its field when it closes the list. A choice has put its entry
    // there already; any other close (Escape, a click on the button, Enter on no row) is no
    // choice, and the field keeps the text it had, a typed code as well as a chosen entry.
    return GetComboCtrl()->GetValue();
}

void CEntryPopup::OnPopup()
{
    SetItemCount(static_cast<size_t>(m_entries.GetCount()));
    const int nChosen = m_entries.GetSelection();
    SetSelection(nChosen);
    if (nChosen >= 0)
        ScrollToRow(static_cast<size_t>(nChosen));
}

wxSize CEntryPopup::GetAdjustedSize(int nMinWidth, int nPrefHeight, int nMaxHeight)
{
    const int nRows = std::clamp(m_entries.GetCount(), 1, kMaxRows);
    const int nHeight = std::min(nRows * OnMeasureItem(0) + 2, nPrefHeight > 0 ? nPrefHeight : nMaxHeight);
    return wxSize(nMinWidth, std::min(nHeight, nMaxHeight));
}

void CEntryPopup::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const
{
    dc.SetFont(GetFont());
    dc.SetTextForeground(wxSystemSettings::GetColour(IsSelected(n) ? wxSYS_COLOUR_HIGHLIGHTTEXT
                                                                   : wxSYS_COLOUR_LISTBOXTEXT));
    dc.DrawText(wxString::FromUTF8(m_entries.GetEntry(static_cast<int>(n))), rect.x + kMargin, rect.y + 1);
}

wxCoord CEntryPopup::OnMeasureItem(size_t) const
{
    return GetCharHeight() + kMargin;
}

void CEntryPopup::OnMotion(wxMouseEvent& event)
{
    const int nRow = VirtualHitTest(event.GetY());
    if (nRow != wxNOT_FOUND && nRow != GetSelection())
        SetSelection(nRow);
    event.Skip();
}

void CEntryPopup::OnLeftUp(wxMouseEvent& event)
{
    const int nRow = VirtualHitTest(event.GetY());
    if (nRow == wxNOT_FOUND) {
        event.Skip();
        return;
    }
    Choose(nRow);
}

void CEntryPopup::OnKey(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (GetSelection() != wxNOT_FOUND)
            Choose(GetSelection());
        else
            Dismiss();
        break;
    case WXK_ESCAPE:
        Dismiss();
        break;
    default:
        event.Skip();
    }
}

void CEntryPopup::OnComboKeyEvent(wxKeyEvent& event)
{
    const int nStep = StepOfKey(event.GetKeyCode(), GetComboCtrl()->HasFlag(wxCB_READONLY), m_entries.GetCount());
    if (nStep == 0 || event.HasAnyModifiers()) {
        event.Skip();
        return;
    }
    const int nNext = m_entries.Stepped(nStep);
    if (nNext >= 0 && nNext != m_entries.GetSelection())
        m_fnChoose(nNext);
}

void CEntryPopup::Choose(int n)
{
    Dismiss();
    m_fnChoose(n);
}
