#include "tests/screen/RowMenu.h"

#include "board/XDisplay.h"
#include "support/StateWait.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

void Pump(int nMs)
{
    for (int n = 0; n < nMs / 10; ++n) {
        wxYield();
        wxMilliSleep(10);
    }
}

std::string PointArgs(const wxPoint& pt)
{
    return std::to_string(pt.x) + " " + std::to_string(pt.y);
}

} // namespace

wxPoint RowPoint(wxListCtrl& list, long nRow)
{
    wxRect rc;
    EXPECT_TRUE(list.GetItemRect(nRow, rc));
    return {rc.x + rc.width / 2, rc.y + rc.height / 2};
}

SRowMenuClick ClickFirstRowMenuItem(wxTopLevelWindow& dlg, wxListCtrl& list, long nRow, bool bHoverFirst)
{
    // The click comes from a timer: the menu runs a loop of its own while it is open. It opens
    // with its corner at the pointer, so its first item lies just right of and below it.
    struct SPopup {
        bool bDone = false;   // the handlers stay bound to the list: they ignore later menus
        bool bOpen = false, bChecked = false;
        SRowMenuClick result;
        wxTimer click, check, escape;
    };
    auto popup = std::make_shared<SPopup>();
    // The row's place on the screen is read once the window manager has framed and activated the
    // dialog: a dialog just shown moves down by the frame's title bar when it is framed, and a
    // place read before would put the click on the row above.
    GiveXFocus(&dlg);
    const wxPoint pt = list.ClientToScreen(RowPoint(list, nRow));
    popup->click.Bind(wxEVT_TIMER, [pt, bHoverFirst, popup = popup.get()](wxTimerEvent&) {
        const std::string strRest = bHoverFirst ? " sleep 0.2" : "";
        std::system(("xdotool mousemove " + PointArgs(pt + wxPoint(30, 12)) + strRest + " click 1").c_str());
        popup->check.StartOnce(1000);
    });
    popup->check.Bind(wxEVT_TIMER, [popup = popup.get()](wxTimerEvent&) {
        popup->result.bMapped = MappedPopupCount() != 0;
        popup->result.bGrabbed = PointerIsGrabbed();
        popup->bChecked = true;
    });
    popup->escape.Bind(wxEVT_TIMER, [popup = popup.get()](wxTimerEvent&) {
        if (popup->bOpen)
            std::system("xdotool key Escape");
    });
    list.Bind(wxEVT_MENU_OPEN, [popup](wxMenuEvent& e) {
        e.Skip();
        if (popup->bDone)
            return;
        if (!popup->result.bOpened) {
            popup->click.StartOnce(300);
            popup->escape.StartOnce(3000);
        }
        popup->result.bOpened = popup->bOpen = true;
    });
    list.Bind(wxEVT_MENU_CLOSE, [popup](wxMenuEvent& e) {
        e.Skip();
        popup->bOpen = false;
    });
    std::system(("xdotool mousemove " + PointArgs(pt)).c_str());
    Pump(60);
    std::system("xdotool click 3");
    for (const auto tWait = std::chrono::steady_clock::now(); !popup->result.bOpened && zbtest::WithinStateWait(tWait);)
        Pump(20);
    for (const auto tWait = std::chrono::steady_clock::now(); ((popup->bOpen || (popup->result.bOpened && !popup->bChecked))) && zbtest::WithinStateWait(tWait);)
        Pump(10);
    popup->bDone = true;
    popup->click.Stop();
    popup->check.Stop();
    popup->escape.Stop();
    return popup->result;
}
