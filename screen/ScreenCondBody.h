// The conditions of a screening dialog, in a window of their own between the dialog's title and
// its row of buttons. Where the screen has room it takes the conditions' whole size and looks as
// a plain part of the dialog; where it has not, it takes the room it is given and its scroll bars
// bring every condition into view (the keyboard's focus too), while the buttons and the result
// list stay in the window.
#pragma once

#include <wx/scrolwin.h>

class CScreenCondBody : public wxScrolledWindow {
public:
    explicit CScreenCondBody(wxWindow* pParent);

    // The most room the body may take in the dialog: wider or higher conditions scroll.
    void SetRoom(const wxSize& room);
    // The size of the conditions laid out whole.
    wxSize Need() const;
    // The conditions' whole size where it fits the room, else the room, with a scroll bar's room
    // beside conditions that scroll the other way.
    wxSize GetMinSize() const override;
    // Before the dialog shows: the body shows its start, its top left, and the keyboard's focus
    // goes to its first control there. The toolkit would otherwise focus the topmost control,
    // which may lie at the far right, and scroll the first conditions and their names out of view.
    void OpenAtStart();

private:
    // The first control under pParent, in the order Tab goes through them, that takes the focus
    // and lies in the body's view as it opens; null when none does.
    wxWindow* FirstInView(wxWindow* pParent) const;

    wxSize m_room;
};
