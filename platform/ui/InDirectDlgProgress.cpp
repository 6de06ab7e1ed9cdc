/*
 * Builds a hidden progress window in a fixed order: dialog, font, client size, then two labels
 * placed from that size. The setters need a successful Create, since both label pointers are null
 * until then.
 */
#include "platform/ui/InDirectDlgProgress.h"

#include <wx/dcclient.h>
#include <wx/stattext.h>

namespace {
// The window's size in dialog units, as the in-memory template gives it.
const wxSize kTemplateSize(250, 75);
}

bool CInDirectDlgProgress::Create(wxWindow* pParent)
{
    if (!wxDialog::Create(pParent, wxID_ANY, wxEmptyString, wxPoint(0, 0), wxDefaultSize,
                          wxCAPTION | wxFRAME_NO_TASKBAR | (pParent ? wxFRAME_FLOAT_ON_PARENT : 0)))
        return false;
    if (pParent)
        SetFont(pParent->GetFont());
    // Dialog units convert to pixels by the window's font, so the parent's font has to be set
    // first.
    SetClientSize(ConvertDialogToPixels(kTemplateSize));
    return OnInitDialog();
}

bool CInDirectDlgProgress::OnInitDialog()
{
    const wxSize client = GetClientSize();
    const int nW = client.GetWidth();
    const int nH = client.GetHeight();

    wxClientDC dc(this);
    dc.SetFont(GetFont());
    int nTextH = 0;
    int nDescent = 0;
    int nLeading = 0;
    dc.GetTextExtent("Ag", nullptr, &nTextH, &nDescent, &nLeading);
    const int h = nTextH + nLeading;

    m_stcCaption = new wxStaticText(this, wxID_STATIC, wxEmptyString, wxPoint(10, 10),
                                    wxSize(nW - 20, h), wxST_NO_AUTORESIZE);
    // With a 16 pixel line and a client height of 120, the field starts at 31 and is 74 high,
    // which leaves 15 below it.
    m_stcProgress = new wxStaticText(this, wxID_STATIC, wxEmptyString, wxPoint(10, h + 15),
                                     wxSize(nW - 20, nH - 15 - (h + 15)),
                                     wxST_NO_AUTORESIZE | wxBORDER_SUNKEN);
    return true;
}

void CInDirectDlgProgress::SetCaption(const std::string& strText)
{
    m_stcCaption->SetLabelText(wxString::FromUTF8(strText));
}

void CInDirectDlgProgress::SetProgress(const std::string& strText)
{
    m_stcProgress->SetLabelText(wxString::FromUTF8(strText));
    // Repaints now, as a long operation may keep the event loop waiting.
    m_stcProgress->Update();
}
