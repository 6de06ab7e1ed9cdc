/*
 * Shows a column set as a check list in position order and, on OK, hands the rows back as they
 * then stand. The base dialog reaches the columns only through IColumnSet, and the two derived
 * dialogs differ just in the adapter they own. ShowModal fills the list on each call, so a dialog
 * shown again starts from the columns' current state. Nothing is written to the columns before
 * OnOK.
 */
#include "board/lists/DlgArrayHead.h"

#include "board/lists/YListCtrl.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/FontTable.h"

#include <wx/button.h>
#include <wx/sizer.h>

namespace {
wxString U(const std::string& s) { return wxString::FromUTF8(s); }
}

// The columns object is a member of the derived dialog and is not yet constructed while this runs.
// The constructor may therefore only store the reference; reading titles waits until ShowModal.
CDlgArrayHeadBase::CDlgArrayHeadBase(wxWindow* pParent, IColumnSet& columns)
    : wxDialog(pParent, wxID_ANY, U("項目名の並び替え"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_columns(columns)
{
    SetFont(MakePointFont("ＭＳ Ｐゴシック", 9));
    m_list = new CYListCtrl(this, IDC_LIST);
    auto* pOk = new wxButton(this, wxID_OK, "OK");
    auto* pCancel = new wxButton(this, wxID_CANCEL, U("ｷｬﾝｾﾙ"));
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    pButtons->Add(pOk, 0, wxALL, 4);
    pButtons->Add(pCancel, 0, wxALL, 4);
    auto* pMain = new wxBoxSizer(wxVERTICAL);
    pMain->Add(m_list, 1, wxEXPAND | wxALL, 6);
    pMain->Add(pButtons, 0, wxALIGN_CENTER | wxBOTTOM, 4);
    // The controls are fitted before the sizer's minimum is taken below, so that minimum reflects
    // their final sizes.
    zbui::FitControlsToTexts(this);
    SetSizer(pMain);
    // Dialog units depend on the font, which is why it was set first. The result is then raised to
    // the sizer's minimum.
    wxSize size = ConvertDialogToPixels(wxSize(87, 206));
    size.IncTo(pMain->GetMinSize());
    SetClientSize(size);
    pOk->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); });
}

int CDlgArrayHeadBase::ShowModal()
{
    OnInitDialog();
    CentreOnParent();
    return wxDialog::ShowModal();
}

void CDlgArrayHeadBase::OnInitDialog()
{
    // Removes the columns as well as the rows; otherwise a second ShowModal would add another
    // heading.
    m_list->ClearAll();
    m_list->InsertColumn(0, U("名前"), wxLIST_FORMAT_LEFT, 50);
    int nRow = 0;
    for (int i : CColumnOrder::InPositionOrder(m_columns)) {
        m_list->InsertItem(nRow, U(m_columns.GetTitle(i)));
        m_list->CheckItem(nRow, m_columns.IsVisible(i));
        ++nRow;
    }
    // The column gets the wider of the two fits: if the contents need 120 pixels and the heading
    // fit gives 80, it is set back to 120.
    m_list->SetColumnWidth(0, wxLIST_AUTOSIZE);
    const int nContents = m_list->GetColumnWidth(0);
    m_list->SetColumnWidth(0, wxLIST_AUTOSIZE_USEHEADER);
    if (m_list->GetColumnWidth(0) < nContents)
        m_list->SetColumnWidth(0, nContents);
}

void CDlgArrayHeadBase::OnOK()
{
    std::vector<CColumnOrder::SRow> rows;
    // A row carries only its title and check mark; its place in the vector conveys the new
    // position.
    for (int r = 0; r < m_list->GetItemCount(); ++r)
        rows.push_back({m_list->GetItemText(r).utf8_string(), m_list->IsItemChecked(r)});
    CColumnOrder::ApplyRows(m_columns, rows);
    EndModal(wxID_OK);
}

CDlgArrayHead::CDlgArrayHead(wxWindow* pParent, CInfoDao& info) : CDlgArrayHeadBase(pParent, m_set), m_set(info) {}

CDlgArrayHead2::CDlgArrayHead2(wxWindow* pParent, std::vector<SInfoFields>& fields)
    : CDlgArrayHeadBase(pParent, m_set), m_set(fields)
{
}
