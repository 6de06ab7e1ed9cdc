// "ページ設定": paper, orientation and margins of the chart's printer, with the header and
// footer groups (printed or not, template, position, font size). The colours of the texts pass
// through unchanged.
#pragma once

#include <wx/cmndata.h>
#include <wx/dialog.h>

#include <cstdint>
#include <string>
#include <vector>

class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxSizer;
class wxSpinCtrl;
class wxSpinCtrlDouble;
class wxTextCtrl;

class CDlgMyPrnPageSet : public wxDialog {
public:
    enum {
        IDC_HEADER = 2143, IDC_HEADER_TEXT = 2144, IDC_HEADER_LEFT = 2145, IDC_HEADER_CENTER = 2146,
        IDC_HEADER_RIGHT = 2147, IDC_HEADER_SIZE = 2148,
        IDC_FOOTER = 2133, IDC_FOOTER_TEXT = 2134, IDC_FOOTER_LEFT = 2135, IDC_FOOTER_CENTER = 2136,
        IDC_FOOTER_RIGHT = 2137, IDC_FOOTER_SIZE = 2138,
        IDC_PAPER = 2150, IDC_PORTRAIT = 2151, IDC_LANDSCAPE = 2152, IDC_MARGIN_LEFT = 2153,
    };
    static constexpr int kMinSize = 5, kMaxSize = 48;

    // One text group as the dialog edits it.
    struct SBand {
        std::string text;
        int size = 9, pos = 0, disp = 1;
        std::uint32_t colour = 0;
    };
    // Margins in hundredths of a millimetre: left, top, right, bottom.
    struct SMargins {
        int left = 1000, top = 1000, right = 1000, bottom = 1000;
    };

    CDlgMyPrnPageSet(wxWindow* pParent, const wxPrintData& printData, const SMargins& margins, const SBand& header,
                     const SBand& footer);

    // The results, valid after OK.
    wxPrintData m_printData;
    SMargins m_margins;
    SBand m_header, m_footer;

private:
    struct SGroup {
        wxCheckBox* pDisp = nullptr;
        wxTextCtrl* pText = nullptr;
        wxRadioButton* pPos[3] = {};
        wxSpinCtrl* pSize = nullptr;
    };
    wxSizer* MakePaperGroup();
    wxSizer* MakeBandGroup(const char* pszCheck, int nFirstId, const char* const* ppszPos, SGroup& group);
    static void FillGroup(SGroup& group, const SBand& band);
    static void ReadGroup(const SGroup& group, SBand& band);
    static void EnableGroup(SGroup& group);
    void OnOK(wxCommandEvent& event);

    wxChoice* m_pPaper = nullptr;
    wxRadioButton* m_pPortrait = nullptr;
    wxRadioButton* m_pLandscape = nullptr;
    wxSpinCtrlDouble* m_pMargin[4] = {};
    std::vector<wxPaperSize> m_papers;   // the paper of each entry of m_pPaper
    SGroup m_groupHeader, m_groupFooter;
};
