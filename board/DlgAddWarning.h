// Dialog 160: asks what to do with a bar whose date a stock already holds with other values.
#pragma once

#include "db/hist/AddWarning.h"

#include <wx/dialog.h>

#include <string>

class wxCheckBox;
class wxTextCtrl;

class CDlgAddWarning : public wxDialog {
public:
    enum { IDD = 160 };
    enum {
        IDC_CODE = 1897, IDC_NAME = 2185, IDC_DATE = 1954,
        IDC_NEW_CLOSE = 2186, IDC_NEW_HIGH = 2187, IDC_NEW_LOW = 2188, IDC_NEW_VOLUME = 2189,
        IDC_NEW_OPEN = 2190,
        IDC_OLD_CLOSE = 2191, IDC_OLD_HIGH = 2192, IDC_OLD_LOW = 2193, IDC_OLD_VOLUME = 2194,
        IDC_OLD_OPEN = 2195,
        IDC_RESET = 2619,
        IDC_ABORT = 1600, IDC_OVERWRITE = 1601, IDC_OVERWRITE_ALL = 1602,
        IDC_SKIP = 2474, IDC_SKIP_ALL = 2475,
    };

    explicit CDlgAddWarning(wxWindow* pParent = nullptr);

    // Runs the dialog modally on a filled question and copies the answer back into it:
    // the asker that the application installs with SetAddWarningAsk.
    static void Ask(CAddWarning& warning);

    bool TransferDataToWindow() override;

    // Whether a column's new and stored values differ (those are painted red): columns 0 to 3
    // are the open, low, high and close, compared as numbers; column 4 the volume.
    static bool ValuesDiffer(int nColumn, const std::string& strNew, const std::string& strOld);
    static constexpr int kVolumeColumn = 4;

    CAddWarning m_data;

private:
    void CreateControls();
    wxTextCtrl* AddValueBox(int id, bool bEditable);
    void OnChoice(int nChoice);
    void OnResetClicked();
    void OnCharHook(wxKeyEvent& event);
    void TakeNewValues();
    // Whether every new value is a number the history files can hold; else the field is named
    // in a message and takes the focus.
    bool CheckNewValues();

    wxTextCtrl* m_pNew[5] = {};
    wxTextCtrl* m_pOld[5] = {};
    wxCheckBox* m_pReset = nullptr;
};
