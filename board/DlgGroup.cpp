/*
 * Lets the user pick one group from a list of number, name and count, read from the application
 * core. ShowModal builds the controls and fills the rows before it enters the modal loop. The OK
 * button and a double click both end in OnOK, which copies the selected row into m_nGroup and
 * m_strGroup and closes with wxID_OK. The caller reads these two only after that result.
 */
#include "board/DlgGroup.h"

#include "app/model/ZembraxAppCore.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/FontTable.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include <cstdlib>
#include <string>

namespace {
wxString U(const char* psz) { return wxString::FromUTF8(psz); }
// Bound for the indexes into the core's name and count arrays, so those need at least this many
// entries.
constexpr int kGroups = 20;
}

CDlgGroup::CDlgGroup(wxWindow* pParent)
    : wxDialog(pParent, wxID_ANY, U("登録グループの選択"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    SetFont(MakePointFont("ＭＳ Ｐゴシック", 9));
}

// Each call adds a full set of controls to the dialog, so an object serves for one showing.
int CDlgGroup::ShowModal()
{
    OnInitDialog();
    return wxDialog::ShowModal();
}

bool CDlgGroup::OnInitDialog()
{
    m_lstGroup = new wxListCtrl(this, IDC_GROUP_LIST, wxDefaultPosition, wxDefaultSize,
                                wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES | wxBORDER_SUNKEN);
    auto* pOk = new wxButton(this, wxID_OK, U("選択したグループを表示"));
    auto* pCancel = new wxButton(this, wxID_CANCEL, U("ｷｬﾝｾﾙ"));
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    pButtons->Add(pOk, 0, wxALL, 4);
    pButtons->Add(pCancel, 0, wxALL, 4);
    auto* pMain = new wxBoxSizer(wxVERTICAL);
    pMain->Add(m_lstGroup, 1, wxEXPAND | wxALL, 6);
    pMain->Add(pButtons, 0, wxALIGN_CENTER | wxBOTTOM, 4);
    zbui::FitControlsToTexts(this);
    SetSizer(pMain);
    // Dialog units follow the dialog's font, which is why the constructor sets the font first.
    // IncTo widens the result where the buttons or the list need more room.
    wxSize size = ConvertDialogToPixels(wxSize(155, 218));
    size.IncTo(pMain->GetMinSize());
    SetClientSize(size);
    // Places the list now, because the column widths below are taken from its real size.
    Layout();

    const int w0 = m_lstGroup->GetTextExtent("00").GetWidth();
    const int w1 = m_lstGroup->GetTextExtent("No.").GetWidth();
    m_lstGroup->InsertColumn(0, "No.", wxLIST_FORMAT_RIGHT, w0 + w1);
    // Leaves room for the other two columns: with "00" 14 wide, "No." 24 and the list 300, the
    // number column gets 38 and the name 300 - 70 - 48 = 182, so 80 remain.
    m_lstGroup->InsertColumn(1, U(" 登 録 名 "), wxLIST_FORMAT_LEFT,
                             m_lstGroup->GetSize().GetWidth() - 5 * w0 - 2 * w1);
    m_lstGroup->InsertColumn(2, U(" 件数 "), wxLIST_FORMAT_RIGHT, wxLIST_AUTOSIZE_USEHEADER);

    CZembraxAppCore* pCore = GetAppCore();
    if (pCore && pCore->GetGroupInfo()) {
        // Counts down and inserts at row 0 each time, so the rows end up in rising order from 0.
        // Without a core or group information the list stays empty.
        for (int g = kGroups - 1; g >= 0; --g) {
            const long nRow = m_lstGroup->InsertItem(0, std::to_string(g));
            m_lstGroup->SetItem(nRow, 1, wxString::FromUTF8(pCore->m_strGroupName[g]));
            m_lstGroup->SetItem(nRow, 2, std::to_string(pCore->m_nGroupCount[g]));
        }
    }
    // Measured again now that the rows are filled.
    m_lstGroup->SetColumnWidth(2, wxLIST_AUTOSIZE_USEHEADER);

    // The handler does not skip the event, so wxDialog's own OK handling cannot close the dialog
    // when no row is selected.
    pOk->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); });
    m_lstGroup->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnOK(); });
    CentreOnParent();
    return true;
}

void CDlgGroup::OnOK()
{
    const long nRow = m_lstGroup->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (nRow < 0)
        return;
    // The number comes from the text of the first column, so the choice does not depend on the
    // order of the rows.
    m_nGroup = std::atoi(m_lstGroup->GetItemText(nRow, 0).utf8_string().c_str());
    m_strGroup = m_lstGroup->GetItemText(nRow, 1).utf8_string();
    EndModal(wxID_OK);
}
