// "テクニカル・シグナル設定": the indicator of one wizard area and its buy and sell signals. It
// edits a copy of one condition record and puts all of it back on OK only (the user routine
// too), so that a cancel never leaves a record calling a routine it no longer defines; the
// record's script pieces are made from the selections on OK.
#pragma once

#include "script/wizard/model/ScriptWzCnd.h"

#include <wx/dialog.h>

#include <array>
#include <string>

class wxCheckBox;
class wxChoice;
class wxStaticText;
class wxTextCtrl;

class CDlgScriptSetCnd : public wxDialog {
public:
    enum {
        IDD = 209,
        IDC_TECHNIQUE = 1917, IDC_CALC = 1910, IDC_KIND = 1915,
        IDC_LABEL1 = 2388, IDC_LABEL2 = 2389, IDC_LABEL3 = 2390,
        IDC_PARAM1 = 2005, IDC_PARAM2 = 2006, IDC_PARAM3 = 2007,
        IDC_BUY = 1856, IDC_BUY_VALUE = 2008, IDC_BUY_OP = 1906,
        IDC_SELL = 1928, IDC_SELL_VALUE = 2009, IDC_SELL_OP = 1907,
    };

    CDlgScriptSetCnd(wxWindow* pParent, SScriptWzCnd* pCnd);

    SScriptWzCnd* m_pCnd;   // the record, changed on OK

private:
    SScriptWzCnd m_cnd;     // what the dialog shows and changes
    void CreateControls();
    void LoadRecord();
    void OnSelchangeTechnique();
    // The user's routine for technique 8.
    void EditUserRoutine();
    void OnOK();
    bool TakeThreshold(wxTextCtrl* pEdit, double& value);

    wxChoice *m_cbTechnique = nullptr, *m_cbCalc = nullptr, *m_cbKind = nullptr;
    wxChoice *m_cbBuyOp = nullptr, *m_cbSellOp = nullptr;
    std::array<wxStaticText*, 3> m_labels{};
    std::array<wxTextCtrl*, 3> m_params{};
    wxCheckBox *m_pBuy = nullptr, *m_pSell = nullptr;
    wxTextCtrl *m_pBuyValue = nullptr, *m_pSellValue = nullptr;
};
