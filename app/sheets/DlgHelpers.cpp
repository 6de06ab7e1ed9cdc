/*
 * Gives dialog pages their list fillers, repaint helper and colour choice. The colour button ties
 * these together: it paints the colour its pointer refers to, and a click runs the colour dialog,
 * stores the result through that pointer and reports a button event to the page.
 */
#include "app/sheets/DlgHelpers.h"

#include "app/model/AppTextHelpers.h"

#include <wx/colordlg.h>
#include <wx/ctrlsub.h>
#include <wx/dcclient.h>
#include <wx/textctrl.h>

namespace {

// Red sits in the low byte, so 0x00FF8000 is blue 255, green 128, red 0; ToColorref is the
// inverse.
wxColour FromColorref(std::uint32_t cr) { return wxColour(cr & 0xFF, (cr >> 8) & 0xFF, (cr >> 16) & 0xFF); }
std::uint32_t ToColorref(const wxColour& c) { return c.Red() | (c.Green() << 8) | (c.Blue() << 16); }

bool Fill(wxItemContainer* pList, const std::vector<std::string>& items)
{
    if (!pList)
        return false;
    // Emptied first, so filling a list twice does not double its items.
    pList->Clear();
    for (const std::string& item : items)
        pList->Append(wxString::FromUTF8(item));
    return true;
}

} // namespace

void VCenterEditText(wxTextCtrl*) {}

void InvalidateDlgItem(wxWindow* pDialog, int nId)
{
    if (wxWindow* pItem = pDialog ? pDialog->FindWindow(nId) : nullptr)
        pItem->Refresh(true);
}

bool SetIndicatorCombo(wxItemContainer* pList) { return Fill(pList, CAppTextHelpers::GetIndicatorItems()); }
bool SetNumberCombo(wxItemContainer* pList) { return Fill(pList, CAppTextHelpers::GetNumberItems()); }

std::uint32_t PickColor(wxWindow* pParent, std::uint32_t crCurrent)
{
    wxColourData data;
    data.SetChooseFull(true);
    wxColourDialog dlg(pParent, &data);
    if (dlg.ShowModal() != wxID_OK)
        return crCurrent;
    return ToColorref(dlg.GetColourData().GetColour());
}

// The button keeps the pointer and no copy of the colour, so the variable must outlive it.
CColourButton::CColourButton(wxWindow* pParent, int nId, std::uint32_t* pColour)
    : wxWindow(pParent, nId, wxDefaultPosition, wxSize(28, 16), wxBORDER_RAISED), m_pColour(pColour)
{
    Bind(wxEVT_PAINT, &CColourButton::OnPaint, this);
    Bind(wxEVT_LEFT_UP, &CColourButton::OnClick, this);
}

void CColourButton::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBrush(wxBrush(FromColorref(*m_pColour)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(GetClientRect());
}

void CColourButton::OnClick(wxMouseEvent&)
{
    *m_pColour = PickColor(this, *m_pColour);
    Refresh(true);
    // A plain wxWindow sends no button event of its own. It goes out after the colour is stored,
    // so a handler already reads the new value, and also when the dialog was cancelled.
    wxCommandEvent changed(wxEVT_BUTTON, GetId());
    changed.SetEventObject(this);
    ProcessWindowEvent(changed);
}
