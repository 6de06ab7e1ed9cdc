// The program's message box: a text, an optional icon and a row of buttons. Used for every
// message and question that code without windows asks through the user services, so that
// all of them look alike and tests can find and answer them as ordinary windows.
#pragma once

#include <wx/dialog.h>

#include <string>
#include <vector>

class CMessageDlg : public wxDialog {
public:
    // nIcon is one of the MB_ICON... values (0: none); nDefault the index of the default
    // button; bCanEscape: Esc and the close box answer -1 (else they do nothing).
    CMessageDlg(wxWindow* pParent, const std::string& strText, const std::string& strCaption,
                const std::vector<std::string>& buttons, int nDefault, int nIcon, bool bCanEscape);

    // The index of the pressed button, -1 when closed without an answer.
    int Run();

    // The window identifier of button n.
    static int ButtonId(int n) { return kFirstButtonId + n; }
    const std::string& GetText() const { return m_strText; }

private:
    static constexpr int kFirstButtonId = 28100;
    std::string m_strText;
    bool m_bCanEscape;
};
