/*
 * Corrects one stock's stored bar of one day in two steps: a search reads the bar and fills the
 * edits, an update checks the edits and writes the bar back. OnSearch keeps the bar it read in
 * m_found and turns the edits on; OnEdit builds the new bar from m_found and the edits through
 * TakeValues. Both take the code and day from the controls first and close the history database
 * before they reach for the bar. The edits and the update button stay on from a successful search
 * until an update succeeds or a new search starts.
 */
#include "collect/maint/DlgDataEdit.h"

#include "app/model/ZembraxAppCore.h"
#include "app/sheets/DlgHelpers.h"
#include "collect/HistMaint.h"
#include "collect/maint/PickerDate.h"
#include "db/DaoCode.h"
#include "db/hist/HistDB.h"
#include "platform/DbException.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/FontTable.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <charconv>

namespace {

wxString U(const std::string& text) { return wxString::FromUTF8(text); }

// These headings share their order with m_pShown, m_pEdit and the price arrays in TakeValues and
// OnSearch: indexes 0 to 3 are prices, 4 is the volume. A change of order has to be made in all of
// them.
const char* const kColumns[5] = {"始値", "終値", "安値", "高値", "出来高"};
// A stored price as the dialog shows it and puts it in its edit: eight significant digits, from
// 1e8 up with an exponent.
std::string ShownPrice(double dPrice) { return zb::Sprintf("%.8g", dPrice); }

// The widest text of each column, shown before the correction and in its edit: a price just below
// the largest one accepted (eight digits, a decimal point and an exponent are wider than any
// price of fewer digits), a day's volume of ten digits.
wxString WidestText(size_t nColumn)
{
    // kMaxPrice - 10 is 999999990, which ShownPrice turns into "9.9999999e+08", 13 characters;
    // kMaxPrice itself would give only "1e+09".
    return nColumn < 4 ? U(ShownPrice(CDlgDataEdit::kMaxPrice - 10)) : wxString("9999999999");
}

std::string Trimmed(const wxTextCtrl* pEdit)
{
    std::string text = pEdit->GetValue().utf8_string();
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // Text made of blanks alone has already returned, so find_last_not_of finds a character here
    // and the length is at least 1.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The whole text as one number, read the same whatever the process locale says.
template <class T>
bool ParseWhole(const std::string& text, T& value)
{
    // from_chars takes no leading blank or plus sign, stops at the first character it cannot use
    // and fails on empty text. Comparing ptr with end turns away "12.5" for an integer and "100x"
    // for either type.
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

} // namespace

CDlgDataEdit::CDlgDataEdit(wxWindow* pParent) : wxDialog(pParent, wxID_ANY, U("データの修正"))
{
    SetFont(MakePointFont("ＭＳ Ｐゴシック", 9));
    const CZembraxAppCore* pCore = GetAppCore();
    // Without an application core the dialog still opens, with a fixed code to start from.
    m_strCode = pCore ? pCore->m_strIndexCode1 : "NIKKEI_AVE";
    m_date = CDateTime::Today();

    auto* pKey = new wxFlexGridSizer(2, 4, 4);
    pKey->Add(new wxStaticText(this, wxID_STATIC, U("コード")), 0, wxALIGN_CENTER_VERTICAL);
    m_pCode = new wxTextCtrl(this, IDC_CODE, U(m_strCode), wxDefaultPosition, wxSize(120, -1));
    pKey->Add(m_pCode);
    pKey->Add(new wxStaticText(this, wxID_STATIC, U("日付")), 0, wxALIGN_CENTER_VERTICAL);
    m_pDate = new CDatePicker(this, IDC_DATE, PickerDate(m_date));
    pKey->Add(m_pDate);
    auto* pSearch = new wxButton(this, IDC_SEARCH, U("検索"));
    m_pName = new wxStaticText(this, IDC_NAME, U("銘柄名："), wxDefaultPosition, wxSize(260, -1), wxST_NO_AUTORESIZE);

    auto* pGrid = new wxFlexGridSizer(6, 4, 8);
    // The empty first cell moves the headings one column to the right, over the values; the first
    // column holds the row names.
    pGrid->AddSpacer(1);
    for (const char* pszColumn : kColumns)
        pGrid->Add(new wxStaticText(this, wxID_STATIC, U(pszColumn)), 0, wxALIGN_CENTER_HORIZONTAL);
    pGrid->Add(new wxStaticText(this, wxID_STATIC, U("修正前")), 0, wxALIGN_CENTER_VERTICAL);
    for (size_t i = 0; i < 5; ++i) {
        // The label keeps its width when OnSearch sets a new text, so the right-aligned numbers
        // stay in their column.
        m_pShown[i] = new wxStaticText(this, kShownIds[i], wxEmptyString, wxDefaultPosition, wxSize(90, -1),
                                       wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
        zbui::FitWidestValue(m_pShown[i], WidestText(i));
        pGrid->Add(m_pShown[i], 0, wxALIGN_CENTER_VERTICAL);
    }
    pGrid->Add(new wxStaticText(this, wxID_STATIC, U("修  正")), 0, wxALIGN_CENTER_VERTICAL);
    for (size_t i = 0; i < 5; ++i) {
        m_pEdit[i] = new wxTextCtrl(this, kEditIds[i], "0", wxDefaultPosition, wxSize(90, -1), wxTE_RIGHT);
        zbui::FitWidestValue(m_pEdit[i], WidestText(i));
        VCenterEditText(m_pEdit[i]);
        pGrid->Add(m_pEdit[i]);
    }
    VCenterEditText(m_pCode);

    auto* pUpdate = new wxButton(this, IDC_UPDATE, U("データの更新"));
    auto* pBack = new wxButton(this, wxID_CANCEL, U("戻る"));
    pSearch->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSearch(); });
    pUpdate->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnEdit(); });

    auto* pTop = new wxBoxSizer(wxHORIZONTAL);
    pTop->Add(pKey, 0, wxALL, 4);
    pTop->Add(pSearch, 0, wxALIGN_BOTTOM | wxALL, 4);
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    pButtons->Add(pUpdate, 0, wxALL, 4);
    pButtons->AddStretchSpacer();
    pButtons->Add(pBack, 0, wxALL, 4);
    auto* pMain = new wxBoxSizer(wxVERTICAL);
    pMain->Add(pTop, 0, wxALL, 6);
    pMain->Add(m_pName, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    pMain->Add(pGrid, 0, wxALL, 10);
    pMain->Add(pButtons, 0, wxEXPAND | wxALL, 6);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pMain);
    // EnableEdits finds the update button by its id, so it can run only after that button and the
    // edits exist.
    EnableEdits(false);
    CentreOnParent();
}

void CDlgDataEdit::EnableEdits(bool bEnable)
{
    FindWindow(IDC_UPDATE)->Enable(bEnable);
    for (wxTextCtrl* pEdit : m_pEdit)
        pEdit->Enable(bEnable);
}

// The name line also carries the outcome messages, so a message replaces the stock's name until a
// search finds a stock again.
void CDlgDataEdit::ShowName(const std::string& text)
{
    m_pName->SetLabel(U(text));
}

// Copies the code and day from the controls into the members; the result speaks for the day only.
bool CDlgDataEdit::TakeKey()
{
    m_strCode = Trimmed(m_pCode);
    m_date = PickerDay(*m_pDate);
    return m_date.IsValid();
}

// The corrected values with their range checks. A value whose text is still the one the search
// showed keeps its stored value: a price with more digits than the text shows, and a volume
// beyond the accepted range, stay as they are while the user corrects another value.
bool CDlgDataEdit::TakeValues(CHistBar& bar)
{
    // Starting from the stored bar lets a skipped value keep all its digits: a stored 12345.6789
    // is shown as 12345.679, and while that text stands the bar keeps 12345.6789.
    bar = m_found;
    double* const prices[4] = {&bar.m_dOpen, &bar.m_dClose, &bar.m_dLow, &bar.m_dHigh};
    for (size_t i = 0; i < 4; ++i) {
        const std::string text = Trimmed(m_pEdit[i]);
        if (m_bFound && text == m_pShown[i]->GetLabel().utf8_string())
            continue;
        if (!ParseWhole(text, *prices[i]) || *prices[i] < 0 || *prices[i] > kMaxPrice) {
            UserServices().MessageBox("0 から 1e+009 までの数値を入力してください。", "", MB_OK | MB_ICONEXCLAMATION);
            // The bar may be partly changed by now; OnEdit drops it on false, and the focus goes
            // to the value that failed.
            m_pEdit[i]->SetFocus();
            return false;
        }
    }
    const std::string strVolume = Trimmed(m_pEdit[4]);
    if (m_bFound && strVolume == m_pShown[4]->GetLabel().utf8_string())
        return true;
    if (!ParseWhole(strVolume, bar.m_nVolume) || bar.m_nVolume < 0 || bar.m_nVolume > kMaxVolume) {
        UserServices().MessageBox("0 から 1000000000 までの整数を入力してください。", "", MB_OK | MB_ICONEXCLAMATION);
        m_pEdit[4]->SetFocus();
        return false;
    }
    return true;
}

void CDlgDataEdit::OnSearch()
{
    CZembraxAppCore* pCore = GetAppCore();
    if (!TakeKey() || !pCore || !pCore->m_pHistDB)
        return;
    // From here on each early return leaves the edits off and m_bFound false, so an older bar
    // cannot be corrected after a search that found nothing.
    EnableEdits(false);
    m_bFound = false;
    try {
        CDaoCode code;
        // The code is passed as a parameter, so a quote typed into it cannot change the filter.
        code.m_strFilter = "code = codeParam";
        code.m_codeParam = m_strCode;
        code.Open(CDaoRecordset::dbOpenSnapshot);
        if (code.IsEOF()) {
            ShowName("該当銘柄はありません");
            return;
        }
        ShowName(code.m_name);
        if (!pCore->m_pHistDB->CloseDB())
            return;
        const std::optional<CHistBar> bar = CHistMaint::ReadBar(*pCore->m_pHistDB, m_strCode, m_date);
        if (!bar) {
            ShowName("該当データはありません");
            return;
        }
        m_found = *bar;
        m_bFound = true;
    } catch (const CDaoException& e) {
        pCore->m_errReporter.ReportDaoException(&e, ZB_HERE, "CDlgDataEdit::OnSearch", m_strCode);
        return;
    }
    const double prices[4] = {m_found.m_dOpen, m_found.m_dClose, m_found.m_dLow, m_found.m_dHigh};
    for (size_t i = 0; i < 4; ++i) {
        // The label and the edit get the very same text, because TakeValues compares the two to
        // tell an untouched value.
        const std::string text = ShownPrice(prices[i]);
        m_pShown[i]->SetLabel(U(text));
        m_pEdit[i]->ChangeValue(U(text));
    }
    const std::string strVolume = std::to_string(m_found.m_nVolume);
    m_pShown[4]->SetLabel(U(strVolume));
    m_pEdit[4]->ChangeValue(U(strVolume));
    EnableEdits(true);
}

void CDlgDataEdit::OnEdit()
{
    CZembraxAppCore* pCore = GetAppCore();
    CHistBar bar;
    // The entries are checked before the database is closed, so a bad value ends the update before
    // any file is involved.
    if (!TakeKey() || !TakeValues(bar) || !pCore || !pCore->m_pHistDB)
        return;
    try {
        if (!pCore->m_pHistDB->CloseDB())
            return;
        if (!CHistMaint::WriteBar(*pCore->m_pHistDB, m_strCode, m_date, bar)) {
            ShowName("該当データはありません");
            return;
        }
    } catch (const CDaoException& e) {
        pCore->m_errReporter.ReportDaoException(&e, ZB_HERE, "CDlgDataEdit::OnEdit", m_strCode);
        return;
    }
    ShowName("データは修正されました");
    // A further correction needs a new search, which reads the bar as it is stored by then.
    EnableEdits(false);
}
