/*
 * Runs the memo search dialog: the terms typed at the top become an SMemoTerms, CMemoSearchQuery
 * applies them to the CInfoDao, and the list shows the rows from there. The dialog owns this data
 * holder and the list only points to it, which fixes the order of construction and destruction.
 * The view has to be defined before each query. Selecting a row copies its memo into the read-only
 * box below.
 */
#include "screen/DlgSearchMemo.h"

#include "app/WindowPlacer.h"
#include "app/model/ZembraxAppCore.h"
#include "board/ReturnToTab.h"
#include "board/lists/MyListCtrl2.h"
#include "board/lists/model/InfoDao.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/IconArt.h"
#include "screen/model/MemoSearchQuery.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace {

wxString U(const std::string& s) { return wxString::FromUTF8(s); }

// wxDateTime months start at 0, so January needs the + 1. The picker must hold a valid date;
// BuildControls starts it at the present day.
CDateTime FromPicker(const CDatePicker* pPicker)
{
    const wxDateTime d = pPicker->GetValue();
    return CDateTime(d.GetYear(), d.GetMonth() + 1, d.GetDay());
}

} // namespace

CDlgSearchMemo::CDlgSearchMemo(wxWindow* pParent)
    : COwnerModalDialog(pParent, IDD, U("メモの検索"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX),
      m_pInfoDao(std::make_unique<CInfoDao>(CMemoSearchQuery::kColumns))
{
    CIconArt::SetSmallIcon(*this, CIconArt::ICON_MEMO_SEARCH);
    CMemoSearchQuery::SetColumns(*m_pInfoDao);
    m_pInfoDao->m_strDbPath = GetAppCore()->m_strMdbPath;
    m_pInfoDao->m_nCountId = IDC_COUNT;
    BuildControls();
}

CDlgSearchMemo::~CDlgSearchMemo()
{
    // The list reads through the data holder: it goes first, then the holder's connection,
    // so that nothing reads the view while it is dropped.
    DestroyChildren();
    // Members are destroyed before the base class would delete the child windows, so without
    // DestroyChildren the list would outlive the holder it points to. The recordset goes before
    // its database.
    m_pInfoDao->m_pRecordset.reset();
    m_pInfoDao->m_pDatabase.reset();
    if (CZembraxAppCore* pCore = GetAppCore())
        CMemoSearchQuery::DropView(*pCore);
}

void CDlgSearchMemo::BuildControls()
{
    auto* pTop = new wxBoxSizer(wxVERTICAL);
    auto* pTerms = new wxFlexGridSizer(2, 4, 4, 6);
    pTerms->Add(new wxStaticText(this, wxID_ANY, U("コード")), 0, wxALIGN_CENTER_VERTICAL);
    m_pCode = new wxTextCtrl(this, IDC_CODE, wxEmptyString, wxDefaultPosition, wxSize(90, -1));
    pTerms->Add(m_pCode);
    pTerms->Add(new wxStaticText(this, wxID_ANY, U("キーワード")), 0, wxALIGN_CENTER_VERTICAL);
    m_pKeyword = new wxTextCtrl(this, IDC_KEYWORD, wxEmptyString, wxDefaultPosition, wxSize(220, -1));
    pTerms->Add(m_pKeyword, 1, wxEXPAND);
    // Adds one period row and hands its radio and picker back through the two references, here the
    // members. wxRB_GROUP in each call keeps the start and end choices apart.
    const auto period = [this, pTerms](const char* pszLabel, int nNone, int nGiven, int nPicker,
                                       wxRadioButton*& pGiven, CDatePicker*& pPicker) {
        pTerms->Add(new wxStaticText(this, wxID_ANY, U(pszLabel)), 0, wxALIGN_CENTER_VERTICAL);
        auto* pRow = new wxBoxSizer(wxHORIZONTAL);
        auto* pNoneRadio =
            new wxRadioButton(this, nNone, U("指定無し"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
        pGiven = new wxRadioButton(this, nGiven, U("指定"));
        pPicker = new CDatePicker(this, nPicker, wxDateTime::Now());
        pNoneRadio->SetValue(true);
        pRow->Add(pNoneRadio, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        pRow->Add(pGiven, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        pRow->Add(pPicker, 0, wxALIGN_CENTER_VERTICAL);
        pTerms->Add(pRow);
        // A copy for the handlers, which run long after this lambda has returned and its reference
        // parameters are gone.
        CDatePicker* pTarget = pPicker;
        pNoneRadio->Bind(wxEVT_RADIOBUTTON, [pTarget](wxCommandEvent&) { pTarget->Disable(); });
        pGiven->Bind(wxEVT_RADIOBUTTON, [pTarget](wxCommandEvent&) { pTarget->Enable(); });
    };
    period("開始日", IDC_FROM_NONE, IDC_FROM, IDC_DATE_FROM, m_pFrom, m_pDateFrom);
    period("終了日", IDC_TO_NONE, IDC_TO, IDC_DATE_TO, m_pTo, m_pDateTo);
    auto* pRow = new wxBoxSizer(wxHORIZONTAL);
    pRow->Add(pTerms, 1);
    auto* pSearch = new wxButton(this, IDC_SEARCH, U("検索"));
    pRow->Add(pSearch, 0, wxALIGN_BOTTOM | wxLEFT, 6);
    pRow->Add(new wxButton(this, wxID_OK, U("戻る")), 0, wxALIGN_BOTTOM | wxLEFT, 6);
    pTop->Add(pRow, 0, wxEXPAND | wxALL, 6);

    m_pCount = new wxStaticText(this, IDC_COUNT, wxEmptyString);
    pTop->Add(m_pCount, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    m_pList = new CZembraxList(this, IDC_LIST, m_pInfoDao.get());
    m_pList->SetMinSize(wxSize(560, 200));
    pTop->Add(m_pList, 1, wxEXPAND | wxALL, 6);
    m_pMemo = new wxTextCtrl(this, IDC_MEMO, wxEmptyString, wxDefaultPosition, wxSize(-1, 90),
                             wxTE_MULTILINE | wxTE_READONLY);
    pTop->Add(m_pMemo, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pTop);
    SetEscapeId(wxID_CANCEL);

    // The list gets the addresses, not the values, so what is later written to these members
    // reaches it. They must live as long as the list does, which the destructor ensures by
    // destroying the list first.
    m_pList->m_pSearchText = &m_strBoardTitle;
    m_pList->m_pSearchFlag = &m_bKeepTitle;
    m_pList->m_pSearchMode = &m_nTitleMode;
    CMemoSearchQuery::SetFieldMap(m_pList->m_nFieldMap);
    m_pList->SetCountLabel(m_pCount);
    pSearch->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSearch(); });
    m_pList->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) { ShowMemo(e.GetIndex()); });
    CReturnToTab::Install(this);
}

// The setup waits until here because m_pDoc is assigned after construction and has to be there
// when the list takes it over.
int CDlgSearchMemo::ShowModal()
{
    OnInitDialog();
    // The charts opened from the result list stay whole windows beside the dialog.
    return COwnerModalDialog::ShowModal();
}

void CDlgSearchMemo::OnInitDialog()
{
    m_pDateFrom->Disable();
    m_pDateTo->Disable();
    m_pList->m_pDoc = m_pDoc;
    m_pList->ReadColumnOrder();
    CWindowPlacer::Attach(this, "M", 0x40);
}

// The dates are read even for periods switched off; bFrom and bTo tell whether they count. If the
// view can't be defined, the list keeps its earlier rows.
void CDlgSearchMemo::OnSearch()
{
    SMemoTerms terms;
    terms.strCode = m_pCode->GetValue().utf8_string();
    terms.strKeyword = m_pKeyword->GetValue().utf8_string();
    terms.bFrom = m_pFrom->GetValue();
    terms.dateFrom = FromPicker(m_pDateFrom);
    terms.bTo = m_pTo->GetValue();
    terms.dateTo = FromPicker(m_pDateTo);
    if (!CMemoSearchQuery::DefineView(*GetAppCore()))
        return;
    wxBusyCursor busy;
    CMemoSearchQuery::Apply(*m_pInfoDao, terms);
    m_pList->MakeList_Dao();
}

// Ignores a row outside the list: with three items 0 to 2 pass, while -1 and 3 leave the box as it
// is. Field 5 has to be the memo in the column order CMemoSearchQuery sets up, and a null memo
// empties the box.
void CDlgSearchMemo::ShowMemo(long nRow)
{
    if (nRow < 0 || nRow >= m_pList->GetItemCount())
        return;
    const CJetValue& memo = m_pList->Model().GetFieldValue(static_cast<int>(nRow), 5);
    m_pMemo->ChangeValue(U(memo.IsNull() ? std::string() : memo.AsString()));
}
