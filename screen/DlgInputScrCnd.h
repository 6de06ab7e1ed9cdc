// Dialog 192: asks for the name under which a screening condition is saved. The name is at
// most 50 bytes of code page 932; the edit control never holds more, and OK refuses an empty
// name (the table of conditions keeps no condition without one). Return in the name box moves
// the focus on to OK, and Return on a button presses it.
#pragma once

#include <wx/dialog.h>

#include <string>

class wxTextCtrl;

class CDlgInputScrCnd : public wxDialog {
public:
    enum { IDD = 192, IDC_NAME = 2083 };
    static constexpr size_t kMaxNameBytes = 50;

    explicit CDlgInputScrCnd(wxWindow* pParent = nullptr);

    // Runs the dialog modally; true with the name on OK.
    static bool Ask(std::string& name);
    // Makes the saved-condition operations ask through this dialog.
    static void Install();

    std::string m_strName;

private:
    void OnCharHook(wxKeyEvent& event);
    void OnText(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    wxTextCtrl* m_pEdit = nullptr;
};
