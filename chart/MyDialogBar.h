// The dialog bar of a chart frame: "<<" and ">>" buttons before the chart controls (dialog
// 171), which scroll sideways when the window is too narrow to show them all.
#pragma once

#include <wx/panel.h>

class CChartFrame2;
class CDlgCombo;
class wxButton;

class CMyDialogBar : public wxPanel {
public:
    enum { IDC_SHIFT_LEFT = 1656, IDC_SHIFT_RIGHT = 1683 };

    // Makes the bar on the frame with its scroll buttons; MakeComboPiece then adds the embedded
    // controls a few at a time (true once they are all there and have recorded their step
    // offsets), the pieces of a window made in parts.
    bool CreateBar(CChartFrame2* pFrame);
    bool MakeComboPiece(CChartFrame2* pFrame);
    // "<<" is enabled while the candle-width combo's right edge (+5) reaches the frame's right
    // edge; ">>" while the controls are shifted.
    void UpdateScrollButtons();

    // A control of the bar has the focus and acts on the key itself (a button on Space and
    // Return, the chart controls as CDlgCombo::UsesKey says).
    bool UsesKey(const wxWindow* pFocus, int nKey) const;

    CDlgCombo* GetCombo() const { return m_pCombo; }
    wxButton* ShiftLeftButton() const { return m_pLeft; }
    wxButton* ShiftRightButton() const { return m_pRight; }

private:
    void OnShift(bool bRight);
    void OnCharHook(wxKeyEvent& event);

    CDlgCombo* m_pCombo = nullptr;
    wxButton* m_pLeft = nullptr;
    wxButton* m_pRight = nullptr;
};
