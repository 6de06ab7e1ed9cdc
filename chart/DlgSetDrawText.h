// Dialog 181 "テキストの作成": the text of a new drawn text with its font, its colour and its
// background (a colour of its own, or transparent over the pane). The edit shows the text in
// the chosen font and colours.
#pragma once

#include "chart/model/DrawTextData.h"

#include <wx/dialog.h>

#include <cstdint>
#include <string>

class wxCheckBox;
class wxButton;
class wxTextCtrl;

class CDlgSetDrawText : public wxDialog {
public:
    enum { IDC_TEXT = 2047, IDC_FONT = 1649, IDC_TEXT_COLOUR = 1650, IDC_BACK_COLOUR = 1608, IDC_TRANSPARENT = 1847 };
    static constexpr int kMaxText = 128;

    CDlgSetDrawText(wxWindow* pParent, std::uint32_t crPaneBack);

    // Dialog data: set before ShowModal, read after OK.
    SDrawFont m_font;
    std::uint32_t m_crText = 0xFFFFFF;
    std::uint32_t m_crBack = 0;
    std::uint32_t m_crPaneBack;
    bool m_bTransparent = false;
    std::string m_strText;

    int ShowModal() override;
    // The stored font of a font the user chose; the face keeps at most 31 CP932 bytes, cut
    // before a character that would not fit.
    static SDrawFont FontFromChoice(const wxFont& font, const SDrawFont& base);
    static wxFont MakeFont(const SDrawFont& font);
    // The colour dialog on a colour reference; false on cancel.
    static bool PickColour(wxWindow* pParent, std::uint32_t& cr);
    wxTextCtrl* GetEdit() const { return m_pEdit; }

private:
    void OnFont(wxCommandEvent& event);
    void OnTextColour(wxCommandEvent& event);
    void OnBackColour(wxCommandEvent& event);
    void OnTransparent(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    // The edit in the font and colours chosen so far.
    void ShowEditColours();

    wxTextCtrl* m_pEdit = nullptr;
    wxButton* m_pBackColour = nullptr;
    wxCheckBox* m_pTransparent = nullptr;
};
