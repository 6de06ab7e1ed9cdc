/*
 * Ties number checking and the input method to the focus events of a text control. Create binds
 * the handlers, so the behaviour starts there and not in the constructor; gaining the focus may
 * switch the input method, and losing it switches it back before the text is checked.
 */
#include "board/MyEdit.h"

#include "platform/UserServices.h"
#include "platform/ui/GtkInput.h"

#include <algorithm>

CMyEdit::CMyEdit(int nFlags) : m_bCheckNumber((nFlags & 2) != 0), m_bCloseIme((nFlags & 1) != 0) {}

bool CMyEdit::Create(wxWindow* pParent, wxWindowID nId, const wxString& strValue, const wxPoint& pos,
                     const wxSize& size, long nStyle)
{
    if (!wxTextCtrl::Create(pParent, nId, strValue, pos, size, nStyle))
        return false;
    // OnSetFocus is virtual, so this binding reaches the override of CMyEdit1 as well.
    Bind(wxEVT_SET_FOCUS, &CMyEdit::OnSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CMyEdit::OnKillFocus, this);
    // The first centring waits until the dialog has given the control its size.
    CallAfter([this] { CenterTextRect(); });
    return true;
}

bool CMyEdit::IsPlainNumber(const std::string& strText)
{
    bool bPoint = false;
    for (size_t n = 0; n < strText.size(); ++n) {
        const char c = strText[n];
        // "-1.5" passes, "1-5" and "1.2.3" fail; a sign or point without digits passes too.
        if ((c == '+' || c == '-') && n == 0)
            continue;
        if (c == '.' && !bPoint) {
            bPoint = true;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

void CMyEdit::OnSetFocus(wxFocusEvent& event)
{
    event.Skip();
    if (m_bCloseIme)
        m_bImeTaken = CGtkInput::SetNumberInput(this, true);
    CenterTextRect();
}

void CMyEdit::OnKillFocus(wxFocusEvent& event)
{
    event.Skip();
    if (m_bCloseIme && m_bImeTaken) {
        CGtkInput::SetNumberInput(this, false);
        m_bImeTaken = false;
    }
    if (m_bCheckNumber)
        CheckNumber();
}

void CMyEdit::CenterTextRect()
{
    if (!m_bCenterPending)
        return;
    m_bCenterPending = false;
    if (!IsMultiLine())
        return; // a single line is centred by the toolkit
    const int nClient = GetClientSize().GetHeight();
    const int nLine = GetCharHeight();
    // With a client height of 40 and a line of 16 the margin is 25 / 2 - 1 = 11.
    CGtkInput::SetTopMargin(this, std::max(0, (nClient - nLine + 1) / 2 - 1));
}

void CMyEdit::CheckNumber()
{
    const std::string strText = GetValue().utf8_string();
    if (IsPlainNumber(strText))
        return;
    UserServices().MessageBox(strText + "\nは半角又は実数ではありません。", "入力値の確認", MB_OK);
    ChangeValue(wxEmptyString);
    // The focus is asked back after the running focus change has ended.
    CallAfter([this] { SetFocus(); });
}

void CMyEdit1::OnSetFocus(wxFocusEvent& event)
{
    CMyEdit::OnSetFocus(event);
    m_strFocusText = GetValue().utf8_string();
}
