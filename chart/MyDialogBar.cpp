/*
 * Hosts the chart controls behind two scroll buttons and steers Tab between the buttons, the
 * controls and the view. CreateBar comes first, then MakeComboPiece until it returns true;
 * UpdateScrollButtons does nothing until the controls' offsets are recorded. A click goes through
 * OnShift, which moves the controls and then sets both buttons anew.
 */
#include "chart/MyDialogBar.h"

#include "chart/ChartFrame2.h"
#include "chart/DlgCombo.h"
#include "platform/ui/EntryCombo.h"

#include <wx/button.h>

#include <algorithm>

bool CMyDialogBar::CreateBar(CChartFrame2* pFrame)
{
    if (!Create(pFrame, 172))
        return false;
    // The buttons' height as the toolkit measured it for the first bar of the process.
    static wxSize s_button(28, -1);
    m_pLeft = new wxButton(this, IDC_SHIFT_LEFT, "<<", wxPoint(0, 0), s_button, wxBU_EXACTFIT);
    m_pRight = new wxButton(this, IDC_SHIFT_RIGHT, ">>", wxPoint(28, 0), s_button, wxBU_EXACTFIT);
    s_button = m_pLeft->GetSize();
    m_pLeft->SetToolTip(wxString::FromUTF8("ダイアログバーを左にスクロールします"));
    m_pRight->SetToolTip(wxString::FromUTF8("ダイアログバーを右にスクロールします"));
    // The flag runs against the arrows: "<<" passes true for bRight and ">>" passes false.
    m_pLeft->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnShift(true); });
    m_pRight->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnShift(false); });
    Bind(wxEVT_CHAR_HOOK, &CMyDialogBar::OnCharHook, this);
    return true;
}

bool CMyDialogBar::MakeComboPiece(CChartFrame2* pFrame)
{
    if (!m_pCombo)
        m_pCombo = new CDlgCombo(this, pFrame);
    // MakeNextPart returns true while parts remain, so the answer is turned round here: false asks
    // the caller to call again.
    if (m_pCombo->MakeNextPart())
        return false;
    // The controls start 5 pixels right of ">>".
    m_pCombo->Move(m_pRight->GetRect().GetRight() + 1 + 5, 0);
    m_pCombo->SaveControlOffsets();
    SetMinSize(wxSize(-1, std::max(m_pCombo->GetSize().y, m_pLeft->GetSize().y)));
    return true;
}

void CMyDialogBar::OnShift(bool bRight)
{
    m_pCombo->ShiftControls(bRight);
    UpdateScrollButtons();
}

void CMyDialogBar::UpdateScrollButtons()
{
    if (!m_pCombo || !m_pCombo->HasOffsets())
        return;
    const wxWindow* pWidth = m_pCombo->WidthCombo();
    // In the bar's own coordinates: the bar spans the frame's client width, and asking the frame
    // for that measures its menu bar and toolbar all over again.
    const int rightEdge = m_pCombo->GetPosition().x + pWidth->GetPosition().x + pWidth->GetSize().x;
    // In a bar 800 wide, a right edge at 796 gives 801 and enables "<<"; at 790 it gives 795 and
    // disables it.
    m_pLeft->Enable(rightEdge + 5 >= GetClientSize().x);
    m_pRight->Enable(m_pCombo->m_nShiftStep > 0);
}

bool CMyDialogBar::UsesKey(const wxWindow* pFocus, int nKey) const
{
    if (pFocus && (pFocus == m_pLeft || pFocus == m_pRight))
        return nKey == WXK_SPACE || nKey == WXK_RETURN || nKey == WXK_NUMPAD_ENTER;
    return m_pCombo && m_pCombo->UsesKey(pFocus, nKey);
}

void CMyDialogBar::OnCharHook(wxKeyEvent& event)
{
    wxWindow* pFocus = FindFocus();
    // Only the moves that leave the button pair are handled here. A disabled button cannot take
    // the focus, so Tab from "<<" skips a disabled ">>" and Shift+Tab from ">>" skips a disabled
    // "<<". Moves between two enabled buttons are left to the toolkit through Skip.
    if (event.GetKeyCode() == WXK_TAB && (pFocus == m_pLeft || pFocus == m_pRight)) {
        const bool shift = event.ShiftDown();
        if (pFocus == m_pLeft && shift) {
            m_pCombo->SetFocusToView();
            return;
        }
        if (pFocus == m_pLeft && !m_pRight->IsEnabled()) {
            m_pCombo->CodeCombo()->SetFocus();
            return;
        }
        if (pFocus == m_pRight && shift && !m_pLeft->IsEnabled()) {
            m_pCombo->SetFocusToView();
            return;
        }
        if (pFocus == m_pRight && !shift) {
            m_pCombo->CodeCombo()->SetFocus();
            return;
        }
    }
    event.Skip();
}
