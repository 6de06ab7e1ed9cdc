/*
 * Edits a text with its font, colours and transparency, using the edit box itself as the preview.
 * ShowModal loads the public members into the controls; the font, colour and checkbox handlers
 * then write straight to those members and call ShowEditColours. Only the text waits for OK, so
 * after a cancel the other members may already hold new values.
 */
#include "chart/DlgSetDrawText.h"

#include "platform/Text.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/FontTable.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/fontdlg.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>

namespace {

wxString U(const char* psz)
{
    return wxString::FromUTF8(psz);
}

}  // namespace

// Colour references are 0x00BBGGRR, as the toolkit's RGB values are.
bool CDlgSetDrawText::PickColour(wxWindow* pParent, std::uint32_t& cr)
{
    wxColourData data;
    data.SetChooseFull(true);
    data.SetColour(wxColour(static_cast<unsigned long>(cr)));
    wxColourDialog dlg(pParent, &data);
    if (dlg.ShowModal() != wxID_OK)
        return false;
    // The reference keeps its 24 colour bits only: pure red comes back as 0x0000FF, pure blue as
    // 0xFF0000. On cancel cr is left untouched.
    cr = dlg.GetColourData().GetColour().GetRGB() & 0xFFFFFF;
    return true;
}

CDlgSetDrawText::CDlgSetDrawText(wxWindow* pParent, std::uint32_t crPaneBack)
    : wxDialog(pParent, 181, U("テキストの作成")), m_crPaneBack(crPaneBack)
{
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    m_pEdit = new wxTextCtrl(this, IDC_TEXT, wxEmptyString, wxDefaultPosition, wxSize(320, 120),
                             wxTE_MULTILINE | wxTE_RICH2);
    // The limit counts characters, not bytes, so Japanese text can make the UTF-8 in m_strText
    // longer than kMaxText bytes.
    m_pEdit->SetMaxLength(kMaxText);
    pSizer->Add(m_pEdit, 1, wxEXPAND | wxALL, 8);
    auto* pRow = new wxBoxSizer(wxHORIZONTAL);
    pRow->Add(new wxButton(this, IDC_FONT, U("フォントの設定")), 0, wxRIGHT, 6);
    pRow->Add(new wxButton(this, IDC_TEXT_COLOUR, U("文字色の設定")), 0, wxRIGHT, 6);
    m_pBackColour = new wxButton(this, IDC_BACK_COLOUR, U("背景色の設定"));
    pRow->Add(m_pBackColour, 0, wxRIGHT, 6);
    m_pTransparent = new wxCheckBox(this, IDC_TRANSPARENT, U("背景の透過"));
    pRow->Add(m_pTransparent, 0, wxALIGN_CENTER_VERTICAL);
    pSizer->Add(pRow, 0, wxLEFT | wxRIGHT, 8);
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    pButtons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxRIGHT, 6);
    pButtons->Add(new wxButton(this, wxID_CANCEL, U("キャンセル")), 0);
    pSizer->Add(pButtons, 0, wxALIGN_RIGHT | wxALL, 8);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pSizer);

    Bind(wxEVT_BUTTON, &CDlgSetDrawText::OnFont, this, IDC_FONT);
    Bind(wxEVT_BUTTON, &CDlgSetDrawText::OnTextColour, this, IDC_TEXT_COLOUR);
    Bind(wxEVT_BUTTON, &CDlgSetDrawText::OnBackColour, this, IDC_BACK_COLOUR);
    Bind(wxEVT_CHECKBOX, &CDlgSetDrawText::OnTransparent, this, IDC_TRANSPARENT);
    Bind(wxEVT_BUTTON, &CDlgSetDrawText::OnOK, this, wxID_OK);
}

int CDlgSetDrawText::ShowModal()
{
    m_pEdit->ChangeValue(wxString::FromUTF8(m_strText));
    m_pTransparent->SetValue(m_bTransparent);
    m_pBackColour->Enable(!m_bTransparent);
    ShowEditColours();
    CentreOnParent();
    m_pEdit->SetFocus();
    return wxDialog::ShowModal();
}

wxFont CDlgSetDrawText::MakeFont(const SDrawFont& f)
{
    // The 9 points only get the font started; the pixel size set next replaces them.
    wxFont font = MakePointFont(f.lfFaceName, 9);
    // Either sign of lfHeight is accepted: -16 and 16 both give 16 pixels, and 0 is raised to 1. A
    // width of 0 leaves the character width to the toolkit.
    font.SetPixelSize(wxSize(0, std::clamp(std::abs(f.lfHeight), 1, SDrawFont::kMaxHeight)));
    font.SetNumericWeight(std::clamp(static_cast<int>(f.lfWeight), 1, 1000));
    font.SetStyle(f.lfItalic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
    font.SetUnderlined(f.lfUnderline != 0);
    font.SetStrikethrough(f.lfStrikeOut != 0);
    return font;
}

SDrawFont CDlgSetDrawText::FontFromChoice(const wxFont& font, const SDrawFont& base)
{
    // Starting from base keeps the former value of any field that is not set below.
    SDrawFont f = base;
    f.lfFaceName = zb::CutCp932(font.GetFaceName().utf8_string(), SDrawFont::kMaxFaceBytes);
    const int pixels = font.GetPixelSize().GetHeight();
    // Stored negative, which in a Windows logical font means character height rather than cell
    // height. A font that reports no pixel height gets 13, stored as -13, and MakeFont's abs
    // undoes the sign.
    f.lfHeight = -std::clamp(pixels > 0 ? pixels : 13, 1, SDrawFont::kMaxHeight);
    f.lfWidth = 0;
    f.lfWeight = font.GetNumericWeight();
    f.lfItalic = font.GetStyle() != wxFONTSTYLE_NORMAL ? 1 : 0;
    f.lfUnderline = font.GetUnderlined() ? 1 : 0;
    f.lfStrikeOut = font.GetStrikethrough() ? 1 : 0;
    return f;
}

void CDlgSetDrawText::ShowEditColours()
{
    m_pEdit->SetFont(MakeFont(m_font));
    m_pEdit->SetForegroundColour(wxColour(static_cast<unsigned long>(m_crText)));
    // A transparent text is previewed on the pane's colour. m_crBack keeps its value meanwhile and
    // shows again when the box is unticked.
    m_pEdit->SetBackgroundColour(wxColour(static_cast<unsigned long>(m_bTransparent ? m_crPaneBack : m_crBack)));
    m_pEdit->Refresh();
}

void CDlgSetDrawText::OnFont(wxCommandEvent&)
{
    wxFontData data;
    data.SetInitialFont(MakeFont(m_font));
    // Effects let the user set underline and strikeout, which FontFromChoice stores. A colour
    // picked in that dialog is not read back; m_crText changes through OnTextColour.
    data.EnableEffects(true);
    wxFontDialog dlg(this, data);
    if (dlg.ShowModal() != wxID_OK)
        return;
    m_font = FontFromChoice(dlg.GetFontData().GetChosenFont(), m_font);
    ShowEditColours();
}

void CDlgSetDrawText::OnTextColour(wxCommandEvent&)
{
    if (PickColour(this, m_crText))
        ShowEditColours();
}

void CDlgSetDrawText::OnBackColour(wxCommandEvent&)
{
    if (PickColour(this, m_crBack))
        ShowEditColours();
}

void CDlgSetDrawText::OnTransparent(wxCommandEvent&)
{
    m_bTransparent = m_pTransparent->GetValue();
    m_pBackColour->Enable(!m_bTransparent);
    ShowEditColours();
}

void CDlgSetDrawText::OnOK(wxCommandEvent&)
{
    m_strText = m_pEdit->GetValue().utf8_string();
    EndModal(wxID_OK);
}
