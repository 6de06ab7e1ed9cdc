/*
 * Shows the paper, orientation, margins and the header and footer bands, and writes them back on
 * OK. The two bands share their code: MakeBandGroup creates the controls of one SGroup, FillGroup
 * loads a band into them, EnableGroup follows the check box and ReadGroup collects the result. The
 * members change only in OnOK, so a cancelled dialog leaves them as they came in.
 */
#include "chart/DlgMyPrnPageSet.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/paper.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

wxString U(const char* psz) { return wxString::FromUTF8(psz); }

// Each table needs three entries, as MakeBandGroup reads indexes 0 to 2. The access keys run from
// 0 to 5 across both tables, so that no digit is used twice.
const char* const kHeaderPos[] = {"左(&0)", "中央(&1)", "右(&2)"};
const char* const kFooterPos[] = {"左(&3)", "中央(&4)", "右(&5)"};

} // namespace

CDlgMyPrnPageSet::CDlgMyPrnPageSet(wxWindow* pParent, const wxPrintData& printData, const SMargins& margins,
                                   const SBand& header, const SBand& footer)
    : wxDialog(pParent, wxID_ANY, U("ページ設定")), m_printData(printData), m_margins(margins), m_header(header),
      m_footer(footer)
{
    auto* pMain = new wxBoxSizer(wxVERTICAL);
    pMain->Add(MakePaperGroup(), 0, wxEXPAND | wxALL, 6);
    auto* pBands = new wxBoxSizer(wxHORIZONTAL);
    pBands->Add(MakeBandGroup("ヘッダー(&H)", IDC_HEADER, kHeaderPos, m_groupHeader), 1, wxEXPAND | wxRIGHT, 6);
    pBands->Add(MakeBandGroup("フッター(&F)", IDC_FOOTER, kFooterPos, m_groupFooter), 1, wxEXPAND);
    pMain->Add(pBands, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    pMain->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(pMain);
    // Filling must follow MakeBandGroup, which creates the controls that FillGroup writes to.
    FillGroup(m_groupHeader, m_header);
    FillGroup(m_groupFooter, m_footer);
    Bind(wxEVT_BUTTON, &CDlgMyPrnPageSet::OnOK, this, wxID_OK);
    CentreOnParent();
}

wxSizer* CDlgMyPrnPageSet::MakePaperGroup()
{
    wxWindow* pPanel = this;
    auto* pGrid = new wxFlexGridSizer(2, 6, 6);
    pGrid->Add(new wxStaticText(pPanel, wxID_ANY, U("用紙(&Z)")), 0, wxALIGN_CENTER_VERTICAL);
    // Every paper the toolkit knows; the stored one stays chosen, else A4.
    m_pPaper = new wxChoice(pPanel, IDC_PAPER);
    // m_papers and the list grow together, so an index in the list is also the index of its paper
    // id. OnOK relies on this; sorting the list or leaving out a name would store the wrong paper.
    for (size_t n = 0; n < wxThePrintPaperDatabase->GetCount(); ++n) {
        const wxPrintPaperType* pPaper = wxThePrintPaperDatabase->Item(n);
        m_papers.push_back(pPaper->GetId());
        m_pPaper->Append(pPaper->GetName());
    }
    auto stored = std::find(m_papers.begin(), m_papers.end(), m_printData.GetPaperId());
    if (stored == m_papers.end())
        stored = std::find(m_papers.begin(), m_papers.end(), wxPAPER_A4);
    // If neither the stored paper nor A4 is known, nothing is selected and OnOK keeps the stored
    // id.
    if (stored != m_papers.end())
        m_pPaper->SetSelection(static_cast<int>(stored - m_papers.begin()));
    pGrid->Add(m_pPaper);
    pGrid->Add(new wxStaticText(pPanel, wxID_ANY, U("印刷の向き")), 0, wxALIGN_CENTER_VERTICAL);
    auto* pOrient = new wxBoxSizer(wxHORIZONTAL);
    m_pPortrait = new wxRadioButton(pPanel, IDC_PORTRAIT, U("縦(&O)"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_pLandscape = new wxRadioButton(pPanel, IDC_LANDSCAPE, U("横(&A)"));
    (m_printData.GetOrientation() == wxPORTRAIT ? m_pPortrait : m_pLandscape)->SetValue(true);
    pOrient->Add(m_pPortrait, 0, wxRIGHT, 12);
    pOrient->Add(m_pLandscape);
    pGrid->Add(pOrient);
    // Left, top, right, bottom: the names, the values, the control ids and the reading in OnOK all
    // depend on this order.
    const char* const names[] = {"左余白(mm)", "上余白(mm)", "右余白(mm)", "下余白(mm)"};
    const int values[] = {m_margins.left, m_margins.top, m_margins.right, m_margins.bottom};
    for (int n = 0; n < 4; ++n) {
        pGrid->Add(new wxStaticText(pPanel, wxID_ANY, U(names[n])), 0, wxALIGN_CENTER_VERTICAL);
        // Margins are kept in hundredths of a millimetre and set in tenths.
        m_pMargin[n] = new wxSpinCtrlDouble(pPanel, IDC_MARGIN_LEFT + n, wxEmptyString, wxDefaultPosition,
                                            wxDefaultSize, wxSP_ARROW_KEYS, 0, 100, values[n] / 100.0, 0.1);
        // A margin of 1250 shows as 12.5. One of 1234 loses its last digit on OK and comes back as
        // 1230.
        m_pMargin[n]->SetDigits(1);
        pGrid->Add(m_pMargin[n]);
    }
    return pGrid;
}

// Ids count up from nFirstId: the check box, the text at +1, the positions at +2 to +4 and the
// size at +5. The check box handler keeps a reference to group, so it must be an object that lasts
// as long as the dialog, as the members passed in are.
wxSizer* CDlgMyPrnPageSet::MakeBandGroup(const char* pszCheck, int nFirstId, const char* const* ppszPos,
                                          SGroup& group)
{
    auto* pBox = new wxStaticBoxSizer(wxVERTICAL, this);
    wxWindow* pParent = pBox->GetStaticBox();
    group.pDisp = new wxCheckBox(pParent, nFirstId, U(pszCheck));
    group.pText = new wxTextCtrl(pParent, nFirstId + 1, wxEmptyString, wxDefaultPosition, wxSize(260, -1));
    pBox->Add(group.pDisp, 0, wxALL, 3);
    pBox->Add(group.pText, 0, wxEXPAND | wxALL, 3);
    auto* pPosBox = new wxStaticBoxSizer(wxHORIZONTAL, pParent, U("表示位置"));
    for (int n = 0; n < 3; ++n) {
        // Only the first button carries wxRB_GROUP, which makes the three exclude one another.
        group.pPos[n] = new wxRadioButton(pPosBox->GetStaticBox(), nFirstId + 2 + n, U(ppszPos[n]), wxDefaultPosition,
                                          wxDefaultSize, n == 0 ? wxRB_GROUP : 0);
        pPosBox->Add(group.pPos[n], 0, wxALL, 3);
    }
    pBox->Add(pPosBox, 0, wxEXPAND | wxALL, 3);
    auto* pSizeRow = new wxBoxSizer(wxHORIZONTAL);
    pSizeRow->Add(new wxStaticText(pParent, wxID_ANY, U("文字サイズ")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    group.pSize = new wxSpinCtrl(pParent, nFirstId + 5, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxSP_ARROW_KEYS, kMinSize, kMaxSize, 9);
    pSizeRow->Add(group.pSize);
    pBox->Add(pSizeRow, 0, wxALL, 3);
    group.pDisp->Bind(wxEVT_CHECKBOX, [&group](wxCommandEvent&) { EnableGroup(group); });
    return pBox;
}

// Odd stored values still give a usable group: a position outside 0..2 selects the left button,
// the size is clamped to its range, and a disp other than 1 counts as off.
void CDlgMyPrnPageSet::FillGroup(SGroup& group, const SBand& band)
{
    group.pDisp->SetValue(band.disp == 1);
    group.pText->SetValue(wxString::FromUTF8(band.text));
    group.pPos[band.pos >= 0 && band.pos <= 2 ? band.pos : 0]->SetValue(true);
    group.pSize->SetValue(std::clamp(band.size, kMinSize, kMaxSize));
    // Setting the check box from code sends no event, so the other controls have to be matched to
    // it here.
    EnableGroup(group);
}

void CDlgMyPrnPageSet::EnableGroup(SGroup& group)
{
    const bool bOn = group.pDisp->GetValue();
    group.pText->Enable(bOn);
    for (wxRadioButton* pPos : group.pPos)
        pPos->Enable(bOn);
    group.pSize->Enable(bOn);
}

// The text, position and size are read even when the band is off, so they are kept for the next
// time it is switched on.
void CDlgMyPrnPageSet::ReadGroup(const SGroup& group, SBand& band)
{
    band.disp = group.pDisp->GetValue() ? 1 : 0;
    band.text = group.pText->GetValue().utf8_string();
    // The left button needs no test: 0 is the result when neither of the other two is set.
    band.pos = group.pPos[2]->GetValue() ? 2 : group.pPos[1]->GetValue() ? 1 : 0;
    band.size = group.pSize->GetValue();
}

void CDlgMyPrnPageSet::OnOK(wxCommandEvent&)
{
    if (const int nPaper = m_pPaper->GetSelection(); nPaper >= 0 && static_cast<size_t>(nPaper) < m_papers.size())
        m_printData.SetPaperId(m_papers[static_cast<size_t>(nPaper)]);
    m_printData.SetOrientation(m_pPortrait->GetValue() ? wxPORTRAIT : wxLANDSCAPE);
    const auto hundredths = [](const wxSpinCtrlDouble* pMargin) {
        // Rounding to whole tenths comes before the scaling, so a 12.3 held as slightly less still
        // gives 123 and then 1230, where plain truncation could fall one short.
        return static_cast<int>(std::lround(pMargin->GetValue() * 10)) * 10;
    };
    m_margins = {hundredths(m_pMargin[0]), hundredths(m_pMargin[1]), hundredths(m_pMargin[2]),
                 hundredths(m_pMargin[3])};
    ReadGroup(m_groupHeader, m_header);
    ReadGroup(m_groupFooter, m_footer);
    // Ends the loop last, so the caller finds the members complete when ShowModal returns.
    EndModal(wxID_OK);
}
