#include "platform/ui/EntryCombo.h"

#include "platform/ui/EntryPopup.h"

CEntryCombo::CEntryCombo(wxWindow* pParent, wxWindowID id, const wxSize& size, long style)
    : CDropDownCombo(pParent, id, size, style)
{
    SetPopupControl(new CEntryPopup(m_entries, [this](int n) { Choose(n); }));
    // The edit inside is made a few pixels wide and fitted at the first size event, which may
    // come after the toolkit has laid it out once: it is fitted to the combo's size now.
    OnResize();
}

void CEntryCombo::SetEntries(std::vector<std::string> entries)
{
    m_entries.Assign(std::move(entries));
}

void CEntryCombo::SetSelection(int n)
{
    if (!m_entries.Select(n))
        return;
    ChangeValue(n < 0 ? wxString() : GetString(static_cast<unsigned>(n)));
}

void CEntryCombo::Choose(int n)
{
    SetSelection(n);
    wxCommandEvent event(wxEVT_COMBOBOX, GetId());
    event.SetEventObject(this);
    event.SetInt(n);
    event.SetString(GetValue());
    ProcessWindowEvent(event);
}
