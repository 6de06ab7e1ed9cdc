/*
 * Builds a panel with two blocks, group names and trade-history table names, each pairing a text
 * box with a radio button that picks the entry to load. The index in the control arrays is the
 * index in CAmbiSheetData, and the id tables only supply the window ids. The transfer methods copy
 * names, choices and check boxes in each direction, while the two mark colours are edited through
 * pointers into m_data, which must outlive the page.
 */
#include "app/sheets/ProPageGroup.h"

#include "app/sheets/DlgHelpers.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>

namespace {
wxString U(const std::string& s) { return wxString::FromUTF8(s); }
}

CProPageGroup::CProPageGroup(wxWindow* pParent, CAmbiSheetData& data) : wxPanel(pParent, wxID_ANY), m_data(data)
{
    auto* pGroups = new wxStaticBoxSizer(wxVERTICAL, this, U("グループ名 (起動時に読み込むグループ)"));
    wxWindow* pGroupBox = pGroups->GetStaticBox();
    auto* pGrid = new wxFlexGridSizer(4, 2, 6);
    // Controls are created in number order, apart from their placing in the grid, so that the
    // radio buttons form one run. wxRB_GROUP on the first opens the group and the later ones join
    // it.
    for (int g = 0; g < CAmbiSheetData::kGroups; ++g) {
        m_pFirstG[g] = new wxRadioButton(pGroupBox, kFirstGIds[g], U(std::to_string(g)), wxDefaultPosition,
                                         wxDefaultSize, g == 0 ? wxRB_GROUP : 0);
        m_pGroup[g] = new wxTextCtrl(pGroupBox, kGroupEditIds[g], "", wxDefaultPosition, wxSize(150, -1));
        VCenterEditText(m_pGroup[g]);
    }
    // The four-column grid fills row by row, so each pass places g and g + 10 side by side: the
    // first row holds 0 and 10, the last 9 and 19.
    for (int g = 0; g < 10; ++g) {
        for (int half : {0, 10}) {
            pGrid->Add(m_pFirstG[g + half], 0, wxALIGN_CENTER_VERTICAL);
            pGrid->Add(m_pGroup[g + half], 0, wxALIGN_CENTER_VERTICAL);
        }
    }
    pGroups->Add(pGrid, 0, wxALL, 2);
    // Created without wxRB_GROUP and before the table buttons, so it belongs to the same exclusive
    // set as the group numbers.
    m_pFirstG[CAmbiSheetData::RADIO_NO_GROUP] =
        new wxRadioButton(pGroupBox, kFirstGIds[CAmbiSheetData::RADIO_NO_GROUP], U("読み込まない"));
    pGroups->Add(m_pFirstG[CAmbiSheetData::RADIO_NO_GROUP], 0, wxALL, 2);
    m_pNoConfirm = new wxCheckBox(pGroupBox, IDC_NO_CONFIRM, U("銘柄登録・編集・削除時に確認のダイアログ表示しない"));
    pGroups->Add(m_pNoConfirm, 0, wxALL, 2);

    auto* pPorts = new wxStaticBoxSizer(wxVERTICAL, this, U("売買履歴のテーブル名 (売買管理で読み込むテーブル)"));
    wxWindow* pPortBox = pPorts->GetStaticBox();
    auto* pPortGrid = new wxFlexGridSizer(2, 2, 6);
    for (int p = 0; p < CAmbiSheetData::kPorts; ++p) {
        // wxRB_GROUP on the first table button starts a second set, so choosing a table leaves the
        // group choice alone.
        m_pFirstP[p] = new wxRadioButton(pPortBox, kFirstPIds[p], U(std::to_string(p)), wxDefaultPosition,
                                         wxDefaultSize, p == 0 ? wxRB_GROUP : 0);
        m_pPort[p] = new wxTextCtrl(pPortBox, IDC_PORT_EDIT0 + p, "", wxDefaultPosition, wxSize(150, -1));
        VCenterEditText(m_pPort[p]);
        pPortGrid->Add(m_pFirstP[p], 0, wxALIGN_CENTER_VERTICAL);
        pPortGrid->Add(m_pPort[p], 0, wxALIGN_CENTER_VERTICAL);
    }
    pPorts->Add(pPortGrid, 0, wxALL, 2);
    auto* pMarks = new wxBoxSizer(wxHORIZONTAL);
    m_pPortDisp = new wxCheckBox(pPortBox, IDC_PORT_DISP, U("表示"));
    pMarks->Add(m_pPortDisp, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    pMarks->Add(new wxStaticText(pPortBox, wxID_ANY, U("買い")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    // Works on m_crBuy by pointer, as the sell button does on m_crSell, so the transfer methods
    // leave both colours out.
    pMarks->Add(new CColourButton(pPortBox, IDC_BUY, &m_data.m_crBuy), 0, wxRIGHT, 8);
    pMarks->Add(new wxStaticText(pPortBox, wxID_ANY, U("売り")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    pMarks->Add(new CColourButton(pPortBox, IDC_SELL, &m_data.m_crSell));
    pPorts->Add(new wxStaticText(pPortBox, wxID_ANY, U("日足チャートに売買の印を")), 0, wxALL, 2);
    pPorts->Add(pMarks, 0, wxALL, 2);

    auto* pMain = new wxBoxSizer(wxHORIZONTAL);
    pMain->Add(pGroups, 0, wxALL, 4);
    pMain->Add(pPorts, 0, wxALL, 4);
    SetSizer(pMain);
}

bool CProPageGroup::TransferDataToWindow()
{
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    for (int g = 0; g < CAmbiSheetData::kGroups; ++g)
        m_pGroup[g]->ChangeValue(U(m_data.m_strGroup[g]));
    for (int p = 0; p < CAmbiSheetData::kPorts; ++p)
        m_pPort[p]->ChangeValue(U(m_data.m_strPort[p]));
    // The upper bound is inclusive because the "do not load" button sits at RADIO_NO_GROUP. An
    // index out of range selects nothing here, and the same goes for the table index below.
    if (m_data.m_nFirstG >= 0 && m_data.m_nFirstG <= CAmbiSheetData::RADIO_NO_GROUP)
        m_pFirstG[m_data.m_nFirstG]->SetValue(true);
    if (m_data.m_nFirstP >= 0 && m_data.m_nFirstP < CAmbiSheetData::kPorts)
        m_pFirstP[m_data.m_nFirstP]->SetValue(true);
    m_pPortDisp->SetValue(m_data.m_bPortDisp);
    m_pNoConfirm->SetValue(m_data.m_bNoConfirm);
    return true;
}

bool CProPageGroup::TransferDataFromWindow()
{
    // Names are stored as typed, empty ones included.
    for (int g = 0; g < CAmbiSheetData::kGroups; ++g)
        m_data.m_strGroup[g] = m_pGroup[g]->GetValue().utf8_string();
    for (int p = 0; p < CAmbiSheetData::kPorts; ++p)
        m_data.m_strPort[p] = m_pPort[p]->GetValue().utf8_string();
    // At most one button of the set is on, so its index is the result. If none is on, m_nFirstG
    // keeps its earlier value; m_nFirstP is handled alike.
    for (int g = 0; g <= CAmbiSheetData::RADIO_NO_GROUP; ++g) {
        if (m_pFirstG[g]->GetValue())
            m_data.m_nFirstG = g;
    }
    for (int p = 0; p < CAmbiSheetData::kPorts; ++p) {
        if (m_pFirstP[p]->GetValue())
            m_data.m_nFirstP = p;
    }
    m_data.m_bPortDisp = m_pPortDisp->GetValue();
    m_data.m_bNoConfirm = m_pNoConfirm->GetValue();
    return true;
}
