// Dialog 187: fills the new `name` column of every trade from the table of stocks while the
// start-up upgrade of the main database waits, showing each code and name as it goes, and
// closes itself. The upgrade reaches it through the runner that Install sets.
#pragma once

#include <wx/dialog.h>

class CDaoDatabase;
class wxStaticText;

class CDlgHistoryUpdate : public wxDialog {
public:
    enum { IDD = 187, IDC_MESSAGE = 2176, IDC_PROGRESS = 2175 };

    explicit CDlgHistoryUpdate(wxWindow* pParent = nullptr);

    // Without a database the dialog cancels at once.
    int ShowModal() override;
    // Makes the schema upgrade run the conversion in this dialog.
    static void Install();

    CDaoDatabase* m_pDatabase = nullptr;

private:
    void Convert();

    wxStaticText* m_pMessage = nullptr;
    wxStaticText* m_pProgress = nullptr;
};
