// Edit controls for numeric input in dialogs with Japanese text input. By their flags they
// ask for direct (number) input instead of the input method while they have the focus, and
// check when the focus leaves that the text is a plain half-width decimal number. A
// multi-line control centres its line vertically once. Only the variants CMyEdit1 (input
// method off, keeps the text it had when it got the focus) and CMyEdit2 (input method off
// and the number check) are created.
#pragma once

#include <wx/textctrl.h>

#include <string>

class CMyEdit : public wxTextCtrl {
public:
    // Bit 0: input method off while focused; bit 1: check the number when the focus leaves.
    explicit CMyEdit(int nFlags);

    bool Create(wxWindow* pParent, wxWindowID nId, const wxString& strValue = wxEmptyString,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long nStyle = 0);

    // The number rule: an optional leading sign, digits and at most one point; empty passes.
    static bool IsPlainNumber(const std::string& strText);

    bool m_bCenterPending = true;
    bool m_bCheckNumber = false;
    bool m_bCloseIme = false;
    std::string m_strFocusText;

protected:
    virtual void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void CenterTextRect();
    // Refuses a text that is no plain number: message, empty edit, focus back.
    void CheckNumber();

private:
    bool m_bImeTaken = false;
};

class CMyEdit1 : public CMyEdit {
public:
    CMyEdit1() : CMyEdit(1) {}

protected:
    void OnSetFocus(wxFocusEvent& event) override;
};

class CMyEdit2 : public CMyEdit {
public:
    CMyEdit2() : CMyEdit(3) {}
};
