// Asks what to do with a registration that already exists during a bulk registration:
// overwrite or skip, this one or every later one, or stop.
#pragma once

#include <wx/dialog.h>

#include <string>

class CDlgAddWarning2 : public wxDialog {
public:
    explicit CDlgAddWarning2(wxWindow* pParent);
    int ShowModal() override;

    int m_bAll = 0;   // the answer holds for the rest of the run
    int m_bSkip = 0;  // skip when set, overwrite when clear
    std::string m_strCode;

    static constexpr int IDC_OVERWRITE_ALL = 1602;
    static constexpr int IDC_OVERWRITE = 1601;
    static constexpr int IDC_SKIP_ALL = 2475;
    static constexpr int IDC_SKIP = 2474;
    static constexpr int IDC_CODE = 1897;

private:
    void Answer(int bAll, int bSkip);
};
