// Dialog 186 "売買履歴の編集": adds a trade to table history or corrects one, showing the traded
// value, the fee and the consumption tax while the user types. The trade history dialog owns
// one, fills its fields before each run and refills its list when a store succeeded.
#pragma once

#include "res/CommandIds.h"
#include "trade/model/TradeEntry.h"

#include <wx/dialog.h>

class CDaoDatabase;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

class CDlgHistoryEdit : public wxDialog {
public:
    enum {
        IDD = 186,
        IDC_NAME = 2185, IDC_CODE = 1897, IDC_DATE = 1954, IDC_PRICE = 2598, IDC_SHARES = 2592,
        IDC_BUY = 2590, IDC_SELL = 2591, IDC_WITHHELD = 2586, IDC_DECLARED = 2587,
        IDC_COEF1 = 1996, IDC_COEF2 = 1997, IDC_CTAX = 1935,
        IDC_AMOUNT = 1953, IDC_FEE = 2589, IDC_CTAX_SHOWN = 1934,
    };
    static constexpr int ID_ADD = cmd::Command(32863);
    static constexpr int ID_UPDATE = cmd::Command(32864);

    CDlgHistoryEdit(wxWindow* pParent, CDaoDatabase& db);

    // Runs the dialog on m_entry; m_bChanged tells afterwards whether a store succeeded in
    // this run (a later failure does not take that back).
    int ShowModal() override;

    // Button 32863: stores the fields as a new trade; button 32864: over the edited trade.
    void OnAdd();
    void OnUpdate();
    // Leaving the code: the stock's name, or "未登録か廃止銘柄です。".
    void OnCodeLookup();
    // The traded value, fee and consumption tax of the fields as they stand.
    void Recalc();

    CTradeEntry m_entry;
    bool m_bChanged = false;

private:
    void CreateControls();
    // Gives each number, price and day box the room for the widest value it takes.
    void DeclareWidestValues();
    void ToControls();
    void FromControls();
    void ApplyBuyState();
    void ApplySellState();
    // Reads and checks the fields (pColumns: the columns to store); false after telling the
    // user what is wrong.
    bool ReadTrade(STradeRecord& r, unsigned* pColumns = nullptr);
    // After a refusal: the focus in the field to mend, its text selected.
    void FocusToMend(CTradeEntry::EField field);

    CDaoDatabase& m_db;
    wxTextCtrl* m_pName = nullptr;
    wxTextCtrl* m_pCode = nullptr;
    wxTextCtrl* m_pDate = nullptr;
    wxTextCtrl* m_pPrice = nullptr;
    wxTextCtrl* m_pShares = nullptr;
    wxTextCtrl* m_pCoef1 = nullptr;
    wxTextCtrl* m_pCoef2 = nullptr;
    wxTextCtrl* m_pCTax = nullptr;
    wxRadioButton* m_pBuy = nullptr;
    wxRadioButton* m_pSell = nullptr;
    wxRadioButton* m_pWithheld = nullptr;
    wxRadioButton* m_pDeclared = nullptr;
    // Hidden members of the two radio groups, checked for "no choice": a radio group of the
    // toolkit always shows one of its members checked.
    wxRadioButton* m_pKindNone = nullptr;
    wxRadioButton* m_pTaxNone = nullptr;
    wxStaticText* m_pAmount = nullptr;
    wxStaticText* m_pFee = nullptr;
    wxStaticText* m_pCTaxShown = nullptr;
};
