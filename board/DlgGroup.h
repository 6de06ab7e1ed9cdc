// Chooses one of the twenty registration groups: a list of number, name and member count.
#pragma once

#include <wx/dialog.h>

#include <string>

class wxListCtrl;
class wxListEvent;

class CDlgGroup : public wxDialog {
public:
    explicit CDlgGroup(wxWindow* pParent);
    int ShowModal() override;

    int m_nGroup = 0;          // the chosen group number, valid after OK
    std::string m_strGroup;    // its name
    wxListCtrl* m_lstGroup = nullptr;

    static constexpr int IDC_GROUP_LIST = 2139;

    // OK and a double click: take the selected row; without one nothing happens.
    void OnOK();

private:
    bool OnInitDialog();
};
