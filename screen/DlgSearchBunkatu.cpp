/*
 * Asks for the range of the split search and leaves the answer in m_date and m_nRange, to be read
 * after ShowModal has returned wxID_OK. The constructor builds the controls, and ShowModal runs
 * OnInitDialog before the dialog appears, to put the oldest recorded split into the picker. The
 * quote date search only informs the user and does not touch the answer. Cancel leaves both
 * members as they were.
 */
#include "screen/DlgSearchBunkatu.h"

#include "app/model/ZembraxAppCore.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/DialogFit.h"
#include "screen/model/SplitSearchQuery.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

namespace {

wxString U(const std::string& s) { return wxString::FromUTF8(s); }

} // namespace

CDlgSearchBunkatu::CDlgSearchBunkatu(wxWindow* pParent) : wxDialog(pParent, IDD, U("分割銘柄の検索"))
{
    auto* pTop = new wxBoxSizer(wxVERTICAL);
    auto* pAll = new wxRadioButton(this, IDC_ALL, U("全期間"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_pSince = new wxRadioButton(this, IDC_SINCE, U("指定日以降分割した銘柄"));
    pAll->SetValue(true);
    pTop->Add(pAll, 0, wxLEFT | wxRIGHT | wxTOP, 8);
    pTop->Add(m_pSince, 0, wxLEFT | wxRIGHT | wxTOP, 8);
    m_pDateCtrl = new CDatePicker(this, IDC_DATE);
    m_pDateCtrl->Disable();
    pTop->Add(m_pDateCtrl, 0, wxLEFT | wxTOP, 24);
    m_pSplitOldest = new wxStaticText(this, IDC_SPLIT_OLDEST, wxEmptyString);
    pTop->Add(m_pSplitOldest, 0, wxEXPAND | wxALL, 8);
    auto* pOldest = new wxBoxSizer(wxHORIZONTAL);
    m_pSearchOldest = new wxButton(this, IDC_SEARCH_OLDEST, U("日付検索"));
    pOldest->Add(m_pSearchOldest, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_pQuoteOldest = new wxStaticText(this, IDC_QUOTE_OLDEST, U("←取得している時系列データのうち\n最も古い日付を検索します"));
    pOldest->Add(m_pQuoteOldest, 1, wxALIGN_CENTER_VERTICAL);
    pTop->Add(pOldest, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    auto* pOK = new wxButton(this, wxID_OK, U("検索"));
    pOK->SetDefault();
    pButtons->Add(pOK, 0, wxALL, 4);
    pButtons->Add(new wxButton(this, wxID_CANCEL, U("キャンセル")), 0, wxALL, 4);
    pTop->Add(pButtons, 0, wxALIGN_RIGHT | wxALL, 4);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pTop);

    pAll->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_pDateCtrl->Disable(); });
    m_pSince->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_pDateCtrl->Enable(); });
    m_pSearchOldest->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedBsearcholdest(); });
    pOK->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedOk(); });
}

int CDlgSearchBunkatu::ShowModal()
{
    OnInitDialog();
    return wxDialog::ShowModal();
}

void CDlgSearchBunkatu::OnInitDialog()
{
    CZembraxAppCore* pCore = GetAppCore();
    CDateTime oldest;
    // Without a usable date the picker keeps its own and the label stays empty; the dialog can
    // still be used.
    if (!CSplitSearchQuery::OldestSplitDate(pCore->m_strMdbPath, pCore->m_errReporter, oldest) || !oldest.IsValid())
        return;
    // wxDateTime counts months from 0 and CDateTime from 1: March is 3 here and 2 there.
    // OnBnClickedOk adds the 1 back.
    m_pDateCtrl->SetValue(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(oldest.GetDay()),
                                     static_cast<wxDateTime::Month>(oldest.GetMonth() - 1), oldest.GetYear()));
    m_pSplitOldest->SetLabel(U("取得している分割情報で\n一番古い日付は[" + oldest.Format("%Y/%m/%d") + "]です。"));
    zbui::RefitToTexts(this);
}

// Reads within the event handler itself, so the wxYield calls are what keeps the dialog painted:
// one before the reading shows the waiting text, the others come from the progress callback, which
// ignores its number. The inner block ends before the refit, so the windows are enabled again by
// then.
void CDlgSearchBunkatu::OnBnClickedBsearcholdest()
{
    CZembraxAppCore* pCore = GetAppCore();
    if (!pCore || !pCore->m_pHistDB)
        return;
    {
        // Only drawing happens while the files are read: no command of any window runs.
        wxWindowDisabler disabler;
        wxBusyCursor busy;
        m_pQuoteOldest->SetLabel(U("検索中...\n十数分以上掛かる場合があります。"));
        wxYield();
        CDateTime oldest;
        const auto result = CSplitSearchQuery::OldestQuoteDate(*pCore->m_pHistDB, oldest, [](int) { wxYield(); });
        m_pQuoteOldest->SetLabel(U(CSplitSearchQuery::OldestQuoteText(result, oldest)));
    }
    zbui::RefitToTexts(this);
}

// Closes with EndModal itself, as the bound handler does not pass the event on. An empty picker
// counts as today. The date is taken in both modes but matters only when m_nRange is 1.
void CDlgSearchBunkatu::OnBnClickedOk()
{
    const wxDateTime d = m_pDateCtrl->GetValue();
    m_date = d.IsValid() ? CDateTime(d.GetYear(), d.GetMonth() + 1, d.GetDay()) : CDateTime::Today();
    m_nRange = m_pSince->GetValue() ? 1 : 0;
    EndModal(wxID_OK);
}
