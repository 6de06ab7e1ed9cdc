// A combo box over a list of every stock of a board: the entries are handed over at once and
// its drop-down draws only the rows on screen, so thousands of entries cost what one list
// costs (the toolkit's own combo grows its menu item by item). Editable, it takes a typed text
// (wxTE_PROCESS_ENTER sends Enter on as wxEVT_TEXT_ENTER); with wxCB_READONLY it is a drop-down
// list. A choice of the user, from the open list or with the keys, is sent as wxEVT_COMBOBOX
// with the entry's index. The drop-down stays inside the work area of the combo's monitor.
#pragma once

#include "platform/EntryList.h"
#include "platform/ui/DropDownCombo.h"

#include <string>
#include <vector>

class CEntryCombo : public CDropDownCombo {
public:
    CEntryCombo(wxWindow* pParent, wxWindowID id, const wxSize& size, long style = 0);

    // Replaces the entries; none is chosen and the text stays.
    void SetEntries(std::vector<std::string> entries);

    unsigned GetCount() const { return static_cast<unsigned>(m_entries.GetCount()); }
    wxString GetString(unsigned n) const { return wxString::FromUTF8(m_entries.GetEntry(static_cast<int>(n))); }
    int GetSelection() const { return m_entries.GetSelection(); }
    // Chooses entry n and shows its text (-1: none, an empty text); no event. An index outside
    // the list changes nothing.
    void SetSelection(int n);
    const CEntryList& Entries() const { return m_entries; }

private:
    // The user chose entry n.
    void Choose(int n);

    CEntryList m_entries;
};
