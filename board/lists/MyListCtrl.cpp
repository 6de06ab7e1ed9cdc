#include "board/lists/MyListCtrl.h"

#include "board/lists/ListCtrlBase.h"

#include <wx/settings.h>

CMyListCtrl::CMyListCtrl(wxWindow* pParent, wxWindowID nId)
    : wxListCtrl(pParent, nId, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_HRULES | wxLC_VRULES | wxBORDER_SUNKEN)
{
    m_colours.Read();
}

void CMyListCtrl::SetColorMode(int nMode)
{
    m_nColorMode = nMode;
    ApplyColorRules();
}

CTotalsRowStyle::SRow CMyListCtrl::RowTexts(long nRow) const
{
    const int nColumns = GetColumnCount();
    auto text = [&](int c) { return c < nColumns ? GetItemText(nRow, c).utf8_string() : std::string(); };
    return {text(0), text(1), text(5), text(6)};
}

void CMyListCtrl::ApplyColorRules()
{
    const wxColour plain = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT);
    for (long r = 0; r < GetItemCount(); ++r) {
        if (m_nColorMode != 1) {
            SetItemTextColour(r, plain);
            continue;
        }
        SetItemTextColour(r, FromColorref(CTotalsRowStyle::TextColour(m_colours, RowTexts(r))));
    }
}
