/*
 * Shows the favourites as a grid of text fields, one row for each favourite and one column for
 * each of its texts. Both transfer methods copy the whole grid by the same two indices, and
 * neither checks the texts, so this page never keeps the sheet open.
 */
#include "app/sheets/ProWebUser.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>

namespace {
wxString U(const std::string& s) { return wxString::FromUTF8(s); }
// The order matches kTextIds, the widths below and the second index of m_strFavorite.
const char* const kHeadings[CAmbiSheetData::kFavoriteTexts] = {"名前", "アドレス", "日経平均", "TOPIX", "JASDAQ"};
}

CProWebUser::CProWebUser(wxWindow* pParent, CAmbiSheetData& data) : wxPanel(pParent, wxID_ANY), m_data(data)
{
    auto* pMain = new wxBoxSizer(wxVERTICAL);
    pMain->Add(new wxStaticText(this, wxID_ANY,
                                U(" コードが入る部分はcodeを\"\"で囲って\"code\"としてください。")),
               0, wxALL, 6);
    auto* pGrid = new wxFlexGridSizer(CAmbiSheetData::kFavoriteTexts, 4, 4);
    // Column 1, the address, takes the spare width when the sheet grows.
    pGrid->AddGrowableCol(1);
    for (const char* heading : kHeadings)
        pGrid->Add(new wxStaticText(this, wxID_ANY, U(heading)));
    const int widths[CAmbiSheetData::kFavoriteTexts] = {100, 320, 70, 70, 70};
    for (int i = 0; i < CAmbiSheetData::kFavorites; ++i) {
        for (int t = 0; t < CAmbiSheetData::kFavoriteTexts; ++t) {
            // The third address gets 1969 + 2 = 1971, right below the first JASDAQ id 1972, so a
            // fourth favourite would need new ids.
            m_pText[i][t] = new wxTextCtrl(this, kTextIds[t] + i, "", wxDefaultPosition, wxSize(widths[t], -1));
            pGrid->Add(m_pText[i][t], 0, wxEXPAND);
        }
    }
    pMain->Add(pGrid, 0, wxALL | wxEXPAND, 6);
    SetSizer(pMain);
}

bool CProWebUser::TransferDataToWindow()
{
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    for (int i = 0; i < CAmbiSheetData::kFavorites; ++i)
        for (int t = 0; t < CAmbiSheetData::kFavoriteTexts; ++t)
            m_pText[i][t]->ChangeValue(U(m_data.m_strFavorite[i][t]));
    return true;
}

bool CProWebUser::TransferDataFromWindow()
{
    for (int i = 0; i < CAmbiSheetData::kFavorites; ++i)
        for (int t = 0; t < CAmbiSheetData::kFavoriteTexts; ++t)
            m_data.m_strFavorite[i][t] = m_pText[i][t]->GetValue().utf8_string();
    return true;
}
