// The modeless script output window of a chart view: the text of a script's message in a
// read-only box with one button "閉じる". It never closes itself: the button posts 1 and the
// close box or Escape posts 2 to its owner (m_fnClosed, called after the event), and the owner
// destroys the window. It may widen itself up to its parent's width and opens centred over
// the parent.
#pragma once

#include "script/ui/DlgVBSOutput.h"

class CDlgVBSOutput2 : public CDlgVBSOutput {
public:
    explicit CDlgVBSOutput2(wxWindow* pView);

    // Lays the window out for m_strText and shows it.
    bool Create(wxWindow* pParent);

    std::function<void(int nHow)> m_fnClosed;

protected:
    int WidthLimit() const override;

private:
    void Post(int nHow);
    void PlaceOverParent();

    wxWindow* m_pParentWindow;
};
