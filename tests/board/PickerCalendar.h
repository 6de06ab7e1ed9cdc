// A date picker's calendar as a user works it on the screen: a click on the drop-down button
// opens it; a key or a click elsewhere, sent through the X server, closes it.
#pragma once

#include "board/XDisplay.h"

#include <gtest/gtest.h>
#include <wx/combo.h>
#include <wx/dialog.h>
#include <wx/utils.h>

#include <cstdlib>
#include <string>

namespace zbtest {

// The edit with the drop-down button inside a date picker.
inline wxComboCtrl* PickerCombo(wxWindow* pPicker)
{
    for (wxWindow* pChild : pPicker->GetChildren())
        if (auto* pCombo = dynamic_cast<wxComboCtrl*>(pChild))
            return pCombo;
    return nullptr;
}

// Lets events run until `done` holds, for at most about two seconds; whether it held.
template <typename Done>
bool PumpUntil(Done done)
{
    for (int n = 0; n < 200; ++n) {
        if (done())
            return true;
        wxYield();
        wxMilliSleep(10);
    }
    return done();
}

inline bool XInput(const std::string& strArgs) { return std::system(("xdotool " + strArgs).c_str()) == 0; }

inline bool CalendarShows(wxWindow* pPicker)
{
    wxComboCtrl* pCombo = PickerCombo(pPicker);
    return pCombo && pCombo->IsPopupShown() && pCombo->GetPopupWindow() && IsMappedOnScreen(pCombo->GetPopupWindow());
}

inline bool CalendarGone(wxWindow* pPicker)
{
    wxComboCtrl* pCombo = PickerCombo(pPicker);
    return pCombo && pCombo->IsPopupWindowState(wxComboCtrl::Hidden) &&
           (!pCombo->GetPopupWindow() || !IsMappedOnScreen(pCombo->GetPopupWindow()));
}

// Clicks the picker's drop-down button and waits until its calendar is on the screen.
inline void OpenCalendar(wxWindow* pPicker)
{
    wxComboCtrl* pCombo = PickerCombo(pPicker);
    ASSERT_NE(pCombo, nullptr);
    const wxRect rc = pCombo->GetScreenRect();
    const int x = rc.GetRight() - pCombo->GetButtonSize().GetWidth() / 2;
    const int y = rc.GetTop() + rc.GetHeight() / 2;
    ASSERT_TRUE(XInput("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"));
    ASSERT_TRUE(PumpUntil([&] { return CalendarShows(pPicker); })) << "the calendar did not drop down";
}

// The gestures that close an open calendar.
enum class ECalendarClose { Escape, Return, ClickOutside };

inline const char* NameOf(ECalendarClose how)
{
    switch (how) {
    case ECalendarClose::Escape:
        return "Escape";
    case ECalendarClose::Return:
        return "Return";
    case ECalendarClose::ClickOutside:
        return "a click outside";
    }
    return "";
}

// A screen point of the dialog itself, away from its controls: a click there lands on no control.
inline wxPoint BarePoint(wxWindow* pDlg)
{
    const wxSize size = pDlg->GetClientSize();
    for (const wxPoint& pt : {wxPoint(2, 2), wxPoint(size.x - 3, 2), wxPoint(2, size.y - 3), wxPoint(size.x - 3, size.y - 3)}) {
        const wxPoint screen = pDlg->ClientToScreen(pt);
        if (wxFindWindowAtPoint(screen) == pDlg)
            return screen;
    }
    ADD_FAILURE() << "no bare corner in the dialog";
    return pDlg->ClientToScreen(wxPoint(2, 2));
}

// Closes the picker's open calendar by `how`.
inline void CloseCalendar(wxWindow* pPicker, ECalendarClose how)
{
    switch (how) {
    case ECalendarClose::Escape:
        ASSERT_TRUE(XInput("key Escape"));
        break;
    case ECalendarClose::Return:
        ASSERT_TRUE(XInput("key Return"));
        break;
    case ECalendarClose::ClickOutside: {
        const wxPoint pt = BarePoint(wxGetTopLevelParent(pPicker));
        ASSERT_TRUE(XInput("mousemove " + std::to_string(pt.x) + " " + std::to_string(pt.y) + " click 1"));
        break;
    }
    }
    EXPECT_TRUE(PumpUntil([&] { return CalendarGone(pPicker); })) << NameOf(how) << " left the calendar open";
}

// Inside the dialog's modal loop: the calendar opened and closed by `how` leaves the dialog
// open; Escape then cancels the dialog, the calendar just closed.
inline void CloseCalendarThenCancel(wxDialog& dlg, wxWindow* pPicker, ECalendarClose how)
{
    OpenCalendar(pPicker);
    CloseCalendar(pPicker, how);
    for (int n = 0; n < 30; ++n) {   // a key or click the dialog took late would end it meanwhile
        wxYield();
        wxMilliSleep(10);
    }
    ASSERT_TRUE(dlg.IsModal()) << NameOf(how) << " closed the dialog with the calendar";
    ASSERT_TRUE(XInput("key Escape"));
    if (!PumpUntil([&] { return !dlg.IsModal(); })) {
        ADD_FAILURE() << "Escape did not cancel the dialog";
        dlg.EndModal(wxID_CANCEL);
    }
}

// Inside the dialog's modal loop: the dialog closed (as its close box does) while the calendar
// is open.
inline void CloseWithCalendarOpen(wxDialog& dlg, wxWindow* pPicker)
{
    OpenCalendar(pPicker);
    dlg.Close();
    if (!PumpUntil([&] { return !dlg.IsModal(); })) {
        ADD_FAILURE() << "the dialog did not close";
        dlg.EndModal(wxID_CANCEL);
    }
}

} // namespace zbtest
