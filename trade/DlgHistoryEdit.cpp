/*
 * Lets the user enter a new trade or correct a stored one, showing amount, fee and consumption tax
 * as the fields change. The caller fills m_entry, calls ShowModal and then reads m_bChanged.
 * ToControls writes m_entry to the controls once at opening; after that FromControls carries the
 * edits back, before each calculation, lookup or check. Adding and updating both go through
 * ReadTrade, which lets only an entry that passes CTradeEntry::Check reach the store.
 */
#include "trade/DlgHistoryEdit.h"

#include "board/ReturnToTab.h"
#include "platform/DbException.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "platform/ui/DialogFit.h"
#include "trade/model/TradeStore.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <limits>

namespace {

wxString U(const std::string& s) { return wxString::FromUTF8(s); }

// Reads a field as UTF-8, the reverse of U.
std::string Text(const wxTextCtrl* p) { return p->GetValue().utf8_string(); }

} // namespace

// Keeps a reference to the caller's database, which must outlive this dialog. The controls have to
// exist before the bindings below use their pointers.
CDlgHistoryEdit::CDlgHistoryEdit(wxWindow* pParent, CDaoDatabase& db)
    : wxDialog(pParent, IDD, U("売買履歴の編集")), m_db(db)
{
    CreateControls();
    CReturnToTab::Install(this);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); }, ID_ADD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnUpdate(); }, ID_UPDATE);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { ApplyBuyState(); }, IDC_BUY);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { ApplySellState(); }, IDC_SELL);
    // The five fields that feed the calculation trigger it on each change. Name, code and date do
    // not affect the amounts.
    for (wxTextCtrl* p : {m_pPrice, m_pShares, m_pCoef1, m_pCoef2, m_pCTax})
        p->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Recalc(); });
    // The name is looked up when the user leaves the code field. Skip passes the event on, which
    // the native control needs to handle its loss of focus.
    m_pCode->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        OnCodeLookup();
        e.Skip();
    });
}

// Creates the fields, the two radio groups, the fee box, the calculated values and the buttons.
void CDlgHistoryEdit::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 4));
    // Adds a label and its text field as one row of the two-column grid and returns the field.
    auto edit = [&](int id, const char* label, int width) {
        grid->Add(new wxStaticText(this, wxID_ANY, U(label)), 0, wxALIGN_CENTER_VERTICAL);
        auto* p = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxSize(width, -1));
        grid->Add(p);
        return p;
    };
    m_pName = edit(IDC_NAME, "銘柄", 220);
    m_pCode = edit(IDC_CODE, "コード", 80);
    m_pCode->SetMaxLength(4);
    m_pDate = edit(IDC_DATE, "日付", 120);
    m_pPrice = edit(IDC_PRICE, "株価", 120);
    m_pShares = edit(IDC_SHARES, "株数", 120);
    top->Add(grid, 0, wxALL, 8);

    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    auto* kind = new wxStaticBoxSizer(wxHORIZONTAL, this, U("売買"));
    m_pBuy = new wxRadioButton(kind->GetStaticBox(), IDC_BUY, U("買"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_pSell = new wxRadioButton(kind->GetStaticBox(), IDC_SELL, U("売"));
    // A radio group cannot be emptied by the user or shown with nothing chosen, so a hidden third
    // button stands for "none". Selecting it makes both visible buttons appear clear.
    m_pKindNone = new wxRadioButton(kind->GetStaticBox(), wxID_ANY, wxEmptyString);
    m_pKindNone->Hide();
    kind->Add(m_pBuy, 0, wxALL, 4);
    kind->Add(m_pSell, 0, wxALL, 4);
    auto* tax = new wxStaticBoxSizer(wxHORIZONTAL, this, U("所得税"));
    m_pWithheld = new wxRadioButton(tax->GetStaticBox(), IDC_WITHHELD, U("源泉"), wxDefaultPosition, wxDefaultSize,
                                    wxRB_GROUP);
    m_pDeclared = new wxRadioButton(tax->GetStaticBox(), IDC_DECLARED, U("申告"));
    m_pTaxNone = new wxRadioButton(tax->GetStaticBox(), wxID_ANY, wxEmptyString);
    m_pTaxNone->Hide();
    tax->Add(m_pWithheld, 0, wxALL, 4);
    tax->Add(m_pDeclared, 0, wxALL, 4);
    radios->Add(kind, 0, wxRIGHT, 8);
    radios->Add(tax);
    top->Add(radios, 0, wxLEFT | wxRIGHT, 8);

    auto* fee = new wxStaticBoxSizer(wxVERTICAL, this, U("手数料"));
    auto* feeGrid = new wxFlexGridSizer(3, wxSize(8, 4));
    for (const char* label : {"係数１(%)", "係数２(円)", "消費税率(%)"})
        feeGrid->Add(new wxStaticText(fee->GetStaticBox(), wxID_ANY, U(label)));
    m_pCoef1 = new wxTextCtrl(fee->GetStaticBox(), IDC_COEF1, wxEmptyString, wxDefaultPosition, wxSize(90, -1));
    m_pCoef2 = new wxTextCtrl(fee->GetStaticBox(), IDC_COEF2, wxEmptyString, wxDefaultPosition, wxSize(90, -1));
    m_pCTax = new wxTextCtrl(fee->GetStaticBox(), IDC_CTAX, wxEmptyString, wxDefaultPosition, wxSize(90, -1));
    feeGrid->Add(m_pCoef1);
    feeGrid->Add(m_pCoef2);
    feeGrid->Add(m_pCTax);
    fee->Add(feeGrid, 0, wxALL, 4);
    fee->Add(new wxStaticText(fee->GetStaticBox(), wxID_ANY, U("手数料 = (約定代金) ｘ (係数１)/100 ＋ (係数２)")), 0,
             wxALL, 4);
    top->Add(fee, 0, wxALL | wxEXPAND, 8);

    auto* shown = new wxFlexGridSizer(3, wxSize(16, 2));
    for (const char* label : {"約定代金", "手数料", "消費税"})
        shown->Add(new wxStaticText(this, wxID_ANY, U(label)), 0, wxALIGN_RIGHT);
    auto value = [&](int id) {
        // A fixed width without automatic resizing keeps the figures right-aligned when Recalc
        // changes their text.
        auto* p = new wxStaticText(this, id, wxEmptyString, wxDefaultPosition, wxSize(110, -1),
                                   wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
        shown->Add(p, 0, wxALIGN_RIGHT);
        return p;
    };
    m_pAmount = value(IDC_AMOUNT);
    m_pFee = value(IDC_FEE);
    m_pCTaxShown = value(IDC_CTAX_SHOWN);
    top->Add(shown, 0, wxALL, 8);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_ADD, U("追加")), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, ID_UPDATE, U("更新")), 0, wxRIGHT, 8);
    auto* back = new wxButton(this, wxID_OK, U("戻る"));
    back->SetDefault();
    buttons->Add(back);
    top->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 8);
    // Must run before SetSizerAndFit, which fixes the window size from the widths declared here.
    DeclareWidestValues();
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(top);
}

// Sizes the fields and calculated values for the longest texts they are meant to hold, using a
// scratch CTradeEntry so that m_entry is untouched.
void CDlgHistoryEdit::DeclareWidestValues()
{
    // The entry takes a price up to 1,000,000,000 yen (here with a decimal) and up to
    // 100,000,000 shares; the fee's rate in percent with its decimals, its fixed part in yen,
    // the tax rate.
    CTradeEntry widest;
    widest.m_strPrice = "999999999.9";
    widest.m_strShares = "100000000";
    widest.m_strCoef1 = "99.9999";
    widest.m_strCoef2 = "10000000";
    widest.m_strCTax = "99.99";
    zbui::FitWidestValue(m_pDate, zbui::kWidestDay);
    zbui::FitWidestValue(m_pPrice, U(widest.m_strPrice));
    zbui::FitWidestValue(m_pShares, U(widest.m_strShares));
    zbui::FitWidestValue(m_pCoef1, U(widest.m_strCoef1));
    zbui::FitWidestValue(m_pCoef2, U(widest.m_strCoef2));
    zbui::FitWidestValue(m_pCTax, U(widest.m_strCTax));
    // The amounts shown are worked out from those boxes: as wide as the largest trade the entry
    // takes makes them, the largest price (not the widest one typed) times the most shares.
    widest.m_strPrice = std::to_string(CTradeMoney::kMaxPriceYen);
    const CTradeEntry::SShown shown = widest.Recalc();
    // A traded amount with decimals is shown exactly while it fits in 64 bits: with two decimals
    // the largest of them stays under the largest trade's, yet shows more digits.
    const wxString largest = U(shown.amount);
    // The 64-bit maximum read with two decimals is 92233720368547758.07, 19 digits, while
    // 1,000,000,000 times 100,000,000 is larger but has only 18. The wider text is picked by
    // measuring both.
    const wxString decimals = U(CTradeMoney::FormatUnits(std::numeric_limits<int64_t>::max(), 2, true));
    zbui::FitWidestValue(m_pAmount, m_pAmount->GetTextExtent(decimals).x > m_pAmount->GetTextExtent(largest).x
                                        ? decimals
                                        : largest);
    zbui::FitWidestValue(m_pFee, U(shown.fee));
    zbui::FitWidestValue(m_pCTaxShown, U(shown.ctax));
}

// Prepares the dialog for the trade in m_entry and runs it. An index above 0 means a stored trade,
// which can only be updated and keeps its code; otherwise only adding is possible. The dialog is
// reused, so the flag and the enabled states are set afresh each time.
int CDlgHistoryEdit::ShowModal()
{
    m_bChanged = false;
    ToControls();
    const bool bExisting = m_entry.m_nIndex > 0;
    FindWindow(ID_ADD)->Enable(!bExisting);
    m_pCode->Enable(!bExisting);
    FindWindow(ID_UPDATE)->Enable(bExisting);
    // Only a buy changes what is shown at opening; any other trade keeps its income-tax choice,
    // none included, with both choices open to the user.
    m_pWithheld->Enable();
    m_pDeclared->Enable();
    // Comes after the two Enable calls, since it disables the same buttons again for a buy.
    if (m_entry.m_nBuySell == CTradeEntry::BUY)
        ApplyBuyState();
    // ToControls raises no change events, so the amounts have to be calculated explicitly here.
    Recalc();
    // What the user now sees is what "unchanged" means for the update.
    m_entry.MarkShown();
    CentreOnParent();
    return wxDialog::ShowModal();
}

// ChangeValue is used because, unlike SetValue, it sends no text event. An event would run Recalc
// while the form is half filled, and FromControls would then overwrite the rest of m_entry with
// the old contents of the controls.
void CDlgHistoryEdit::ToControls()
{
    m_pName->ChangeValue(U(m_entry.m_strName));
    m_pCode->ChangeValue(U(m_entry.m_strCode));
    m_pDate->ChangeValue(U(m_entry.m_strDate));
    m_pPrice->ChangeValue(U(m_entry.m_strPrice));
    m_pShares->ChangeValue(U(m_entry.m_strShares));
    m_pCoef1->ChangeValue(U(m_entry.m_strCoef1));
    m_pCoef2->ChangeValue(U(m_entry.m_strCoef2));
    m_pCTax->ChangeValue(U(m_entry.m_strCTax));
    // A kind or tax choice that matches neither visible button selects the hidden one of its
    // group.
    const int nKind = m_entry.m_nBuySell, nTax = m_entry.m_nTaxChoice;
    (nKind == CTradeEntry::BUY ? m_pBuy : nKind == CTradeEntry::SELL ? m_pSell : m_pKindNone)->SetValue(true);
    (nTax == CTradeEntry::TAX_WITHHELD ? m_pWithheld : nTax == CTradeEntry::TAX_DECLARED ? m_pDeclared : m_pTaxNone)
        ->SetValue(true);
}

// Copies the controls into m_entry as raw text, without checking it; ReadTrade does the checking.
void CDlgHistoryEdit::FromControls()
{
    m_entry.m_strName = Text(m_pName);
    m_entry.m_strCode = Text(m_pCode);
    m_entry.m_strDate = Text(m_pDate);
    m_entry.m_strPrice = Text(m_pPrice);
    m_entry.m_strShares = Text(m_pShares);
    m_entry.m_strCoef1 = Text(m_pCoef1);
    m_entry.m_strCoef2 = Text(m_pCoef2);
    m_entry.m_strCTax = Text(m_pCTax);
    m_entry.m_nBuySell = m_pBuy->GetValue() ? CTradeEntry::BUY : m_pSell->GetValue() ? CTradeEntry::SELL
                                                                                    : CTradeEntry::KIND_NONE;
    // The tax choice is read only while its buttons are enabled. For a buy they are disabled, and
    // the value set by ApplyBuyState stands.
    if (m_pWithheld->IsEnabled())
        m_entry.m_nTaxChoice = m_pWithheld->GetValue()   ? CTradeEntry::TAX_WITHHELD
                               : m_pDeclared->GetValue() ? CTradeEntry::TAX_DECLARED
                                                         : CTradeEntry::TAX_NONE;
}

// A buy carries no income-tax choice, so it is cleared and its buttons are disabled. FromControls
// comes last and, finding them disabled, leaves TAX_NONE in place.
void CDlgHistoryEdit::ApplyBuyState()
{
    m_entry.m_nTaxChoice = CTradeEntry::TAX_NONE;
    m_pTaxNone->SetValue(true);
    m_pWithheld->Disable();
    m_pDeclared->Disable();
    FromControls();
}

// Opens the tax choice for a sale. A choice already made is kept; with none, as after switching
// from buy to sell, it becomes TAX_DECLARED.
void CDlgHistoryEdit::ApplySellState()
{
    m_pWithheld->Enable();
    m_pDeclared->Enable();
    if (m_entry.m_nTaxChoice == CTradeEntry::TAX_NONE) {
        m_entry.m_nTaxChoice = CTradeEntry::TAX_DECLARED;
        // The button must be set along with the member, because the FromControls call below reads
        // the choice back from the buttons.
        m_pDeclared->SetValue(true);
    }
    FromControls();
}

// Takes the current field texts into m_entry and shows the three values worked out from them. It
// is called at opening and for each edit of a calculating field.
void CDlgHistoryEdit::Recalc()
{
    FromControls();
    const CTradeEntry::SShown shown = m_entry.Recalc();
    m_pAmount->SetLabel(U(shown.amount));
    m_pFee->SetLabel(U(shown.fee));
    m_pCTaxShown->SetLabel(U(shown.ctax));
}

// Replaces the name with the one found for the current code, so a name typed before leaving the
// code field is overwritten.
void CDlgHistoryEdit::OnCodeLookup()
{
    FromControls();
    try {
        m_entry.m_strName = CTradeEntry::LookupName(m_db, m_entry.m_strCode);
    } catch (const CDaoException& e) {
        // A failed lookup is not reported; the placeholder name appears instead and the entry can
        // go on.
        m_entry.m_strName = CTradeEntry::kUnknownName;
    }
    m_pName->ChangeValue(U(m_entry.m_strName));
}

// Fills r from the form and returns true if the entry passes the check. Otherwise it shows the
// reason and puts the focus on the field at fault. pColumns receives the column mask that OnUpdate
// hands to the store; OnAdd does without it.
bool CDlgHistoryEdit::ReadTrade(STradeRecord& r, unsigned* pColumns)
{
    FromControls();
    std::string error;
    CTradeEntry::EField field = CTradeEntry::FIELD_KIND;
    if (m_entry.Check(r, error, pColumns, &field))
        return true;
    UserServices().MessageBox(error, "入力値の確認", MB_OK | MB_ICONEXCLAMATION);
    // Done after the message box has closed, so that the focus ends up on the field.
    FocusToMend(field);
    return false;
}

void CDlgHistoryEdit::FocusToMend(CTradeEntry::EField field)
{
    // In the order of CTradeEntry::EField.
    wxTextCtrl* const fields[] = {m_pDate, m_pCode, m_pPrice, m_pShares, m_pCoef1, m_pCoef2, m_pCTax};
    // The kind is a pair of radio buttons with no entry in the array, so it must be handled before
    // field is used as an index. For the others, value 2 leads to the price and 6 to the tax rate.
    if (field == CTradeEntry::FIELD_KIND) {
        m_pBuy->SetFocus();
        return;
    }
    // Selected whole, so that what the user types next replaces the refused text.
    wxTextCtrl* pField = fields[field];
    pField->SetFocus();
    pField->SelectAll();
}

// Stores the form as a new trade. The dialog stays open afterwards, so several trades can be added
// in one go.
void CDlgHistoryEdit::OnAdd()
{
    STradeRecord r;
    if (!ReadTrade(r))
        return;
    try {
        CTradeStore(m_db).Add(r);
        // Set after Add has returned, so a failed insert does not count as a change. It stays true
        // once any insert has succeeded, even if a later one fails.
        m_bChanged = true;
        UserServices().MessageBox("売買履歴の追加を行いました。", "売買履歴の追加", MB_OK);
    } catch (const CDaoException& e) {
        UserServices().MessageBox("売買履歴の追加に失敗しました。\n" + e.m_strDescription +
                                      zb::Sprintf("\nERROR CODE:%ld", e.m_nErrorCode),
                                  "売買履歴の追加", MB_OK | MB_ICONEXCLAMATION);
    }
}

// Writes the checked entry back to the stored trade, passing on the column mask from ReadTrade.
void CDlgHistoryEdit::OnUpdate()
{
    STradeRecord r;
    unsigned columns = 0;
    if (!ReadTrade(r, &columns))
        return;
    try {
        // False means the trade no longer exists; the user is told so and m_bChanged is left as it
        // was.
        if (!CTradeStore(m_db).Update(r, columns)) {
            UserServices().MessageBox("この売買履歴は削除されています。", "売買履歴の更新", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        m_bChanged = true;
        // Tells m_entry what the database now holds. This comes after the successful write,
        // because the dialog stays open and a further update may follow.
        m_entry.Stored(r);
        UserServices().MessageBox("売買履歴の更新を行いました。", "売買履歴の更新", MB_OK);
    } catch (const CDaoException& e) {
        UserServices().MessageBox("売買履歴の更新に失敗しました。\n" + e.m_strDescription +
                                      zb::Sprintf("\nERROR CODE:%ld", e.m_nErrorCode),
                                  "売買履歴の更新", MB_OK | MB_ICONEXCLAMATION);
    }
}
