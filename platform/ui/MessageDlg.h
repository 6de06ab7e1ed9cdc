// The program's message box: a text, an optional icon and a row of buttons. Used for every
// message and question that code without windows asks through the user services, so that
// all of them look alike and tests can find and answer them as ordinary windows.
//
// The box fits the work area of the screen it opens on: a line wider than the room for it wraps
// (between words, between Japanese characters, inside a long path), and a text taller than the
// room scrolls inside the box above its buttons. A text that fits keeps its lines as written.
#pragma once

#include <wx/dialog.h>

#include <string>
#include <vector>

class wxStaticText;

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
    // The text with a line break wherever a line would be wider than nWidth pixels in the
    // label's font.
    static wxString WrapToWidth(wxWindow* pLabel, const std::string& strText, int nWidth);

private:
    static constexpr int kFirstButtonId = 28100;

    // The room for the text in the work area the box opens in, beside the icon of the width and
    // above the buttons of the height.
    wxSize TextRoom(int nIconWidth, int nButtonsHeight);
    // The label itself, or a pane that scrolls a label of its text where it is taller than
    // nHeight (the label measured then goes).
    wxWindow* TextView(wxStaticText* pLabel, int nHeight);

    std::string m_strText;
    bool m_bCanEscape;
};
