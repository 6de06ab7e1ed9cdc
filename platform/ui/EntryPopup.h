// The drop-down of an entry combo: a virtual list box that draws only the rows on screen from
// the combo's entries, so opening it costs the same for ten entries or thousands. A click or
// Enter on a row chooses it; Escape closes the list without a choice and leaves the combo's text
// as it was, whichever row is highlighted. While the list is closed, Up and Down in the combo
// choose the entry before or after the chosen one (a drop-down list without typing also takes
// Page Up, Page Down, Home and End).
#pragma once

#include <wx/combo.h>
#include <wx/vlbox.h>

#include <functional>

class CEntryList;

class CEntryPopup : public wxVListBox, public wxComboPopup {
public:
    // fnChoose: called with the row the user chose, after the list has closed.
    CEntryPopup(const CEntryList& entries, std::function<void(int)> fnChoose);

    bool Create(wxWindow* pParent) override;
    wxWindow* GetControl() override { return this; }
    bool LazyCreate() override { return true; }
    void SetStringValue(const wxString& value) override;
    wxString GetStringValue() const override;
    void OnPopup() override;
    wxSize GetAdjustedSize(int nMinWidth, int nPrefHeight, int nMaxHeight) override;
    void OnComboKeyEvent(wxKeyEvent& event) override;

private:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);
    void Choose(int n);

    const CEntryList& m_entries;
    std::function<void(int)> m_fnChoose;
};
