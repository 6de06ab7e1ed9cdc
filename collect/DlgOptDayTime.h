#pragma once
// The headline window's settings: which sources a polling cycle visits and how many seconds
// it waits between cycles. The dialog only edits the two values; its caller keeps them.

#include <wx/dialog.h>

#include <array>
#include <cstdint>

class wxCheckBox;
class wxSpinCtrl;

class CDlgOptDayTime : public wxDialog {
public:
    static constexpr int IDC_SPIN1 = 2584;
    struct SBox {
        int id;
        const char* text;
        uint32_t bit;
        bool hidden;   // carried through unchanged; the user cannot change it
    };
    static const std::array<SBox, 9> kBoxes;

    explicit CDlgOptDayTime(wxWindow* pParent = nullptr);

    // In before ShowModal, out after OK.
    uint32_t m_nMask = 0;
    int m_nWait = 180;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    wxCheckBox* Box(int id) const;
    wxSpinCtrl* Spin() const { return m_pSpin; }

private:
    std::array<wxCheckBox*, 9> m_boxes{};
    wxSpinCtrl* m_pSpin = nullptr;
};
