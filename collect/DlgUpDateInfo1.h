// "収集データ不足": the notice that a run collected too few stocks to be stored.
#pragma once

#include <wx/dialog.h>

#include <string>

class CDlgUpDateInfo1 : public wxDialog {
public:
    explicit CDlgUpDateInfo1(wxWindow* pParent);
    int ShowModal() override;

    int m_nCount = 0;   // valid rows collected

    static std::string CountText(int count);
    static constexpr int IDC_TEXT = 2483, IDC_HOME_PAGE = 1666;
};
