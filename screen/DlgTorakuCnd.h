// The price pair dialog: a base price ① and a target price ② among the five price points of a
// stock's day. The caller sets the title, the formula text and both numbers, and reads the
// numbers back after OK, which needs two different choices.
#pragma once

#include <wx/dialog.h>

#include <array>
#include <string>

class wxRadioButton;
class wxStaticText;

class CDlgTorakuCnd : public wxDialog {
public:
    enum { IDD = 217, IDC_BASE0 = 2304, IDC_TARGET0 = 2362, IDC_FORMULA = 2430 };
    static const std::array<const char*, 5> kPointTexts;

    explicit CDlgTorakuCnd(wxWindow* pParent = nullptr);
    int ShowModal() override;

    int m_nBase = -1;
    int m_nTarget = -1;
    int m_nBaseSaved = -1;
    int m_nTargetSaved = -1;
    std::string m_strCaption;
    std::string m_strFormula;

    void OnOK();
    void OnCancel();

private:
    bool OnInitDialog();

    std::array<wxRadioButton*, 5> m_pBase{};
    std::array<wxRadioButton*, 5> m_pTarget{};
    wxRadioButton* m_pBaseNone = nullptr;
    wxRadioButton* m_pTargetNone = nullptr;
    wxStaticText* m_pFormula = nullptr;
};
