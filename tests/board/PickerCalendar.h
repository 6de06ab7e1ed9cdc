// A date picker's calendar as a user works it on the screen: a click on the drop-down button
// opens it; a click on a day or the arrow keys choose a day; a key or a click elsewhere, sent
// through the X server, closes it.
#pragma once

#include "support/PumpUntil.h"
#include "board/XDisplay.h"
#include "support/StateWait.h"

#include <gtest/gtest.h>
#include <wx/calctrl.h>
#include <wx/combo.h>
#include <wx/datectrl.h>
#include <wx/dialog.h>
#include <wx/utils.h>

#include <chrono>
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
    // The window manager places a new dialog: the toolkit knows where once it is on the screen.
    ASSERT_TRUE(PumpUntil([&] { return IsMappedOnScreen(wxGetTopLevelParent(pPicker)); })) << "the dialog is not shown";
    for (int n = 0; n < 10; ++n) {
        wxYield();
        wxMilliSleep(10);
    }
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

inline wxCalendarCtrlBase* OpenCalendarControl(wxWindow* pPicker)
{
    wxComboCtrl* pCombo = PickerCombo(pPicker);
    return pCombo && pCombo->GetPopupControl() ? dynamic_cast<wxCalendarCtrlBase*>(pCombo->GetPopupControl()->GetControl())
                                               : nullptr;
}

// The screen point at the middle of a day of the month the calendar shows, as the calendar's own
// hit test places it; (-1, -1) when no point shows that day.
inline wxPoint DayPoint(wxCalendarCtrlBase* pCalendar, int nDay)
{
    const wxSize size = pCalendar->GetClientSize();
    const wxDateTime::Month month = pCalendar->GetDate().GetMonth();
    long sumX = 0, sumY = 0, count = 0;
    for (int y = 0; y < size.y; y += 4)
        for (int x = 0; x < size.x; x += 4) {
            wxDateTime date;
            if (pCalendar->HitTest(wxPoint(x, y), &date) == wxCAL_HITTEST_DAY && date.GetDay() == nDay &&
                date.GetMonth() == month) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    if (count == 0)
        return wxPoint(-1, -1);
    return pCalendar->ClientToScreen(wxPoint(static_cast<int>(sumX / count), static_cast<int>(sumY / count)));
}

inline int PickerDayOfMonth(wxWindow* pPicker)
{
    return static_cast<int>(static_cast<wxDatePickerCtrlBase*>(pPicker)->GetValue().GetDay());
}

// Inside the dialog's modal loop: the calendar drops down in the dialog's font at least as large
// as it asks to be, with room for every day's number; a click on the 8th picks the 8th, the
// arrow keys move the day (Right and Left one, Down and Up a week); Escape then closes it alone.
// The picker starts on the 2nd of its month.
inline void PickDaysOnTheCalendar(wxDialog& dlg, wxWindow* pPicker)
{
    auto* pDate = static_cast<wxDatePickerCtrlBase*>(pPicker);
    wxDateTime start = pDate->GetValue();
    start.SetDay(2);
    pDate->SetValue(start);
    ASSERT_NO_FATAL_FAILURE(OpenCalendar(pPicker));
    wxCalendarCtrlBase* pCalendar = OpenCalendarControl(pPicker);
    ASSERT_NE(pCalendar, nullptr);
    EXPECT_EQ(pCalendar->GetFont(), dlg.GetFont()) << "the calendar is not in the dialog's font";
    const wxSize shown = pCalendar->GetSize();
    pCalendar->InvalidateBestSize();
    const wxSize asked = pCalendar->GetBestSize();
    EXPECT_GE(shown.x, asked.x) << "narrower than the calendar asks";
    EXPECT_GE(shown.y, asked.y) << "lower than the calendar asks";
    // Seven columns of two-digit days, each with a gap.
    EXPECT_GE(shown.x, 7 * (pCalendar->GetTextExtent("30").x + 6)) << "the days run together";

    const wxPoint pt = DayPoint(pCalendar, 8);
    ASSERT_NE(pt, wxPoint(-1, -1)) << "no point of the calendar shows the 8th";
    ASSERT_TRUE(XInput("mousemove " + std::to_string(pt.x) + " " + std::to_string(pt.y) + " click 1"));
    EXPECT_TRUE(PumpUntil([&] { return PickerDayOfMonth(pPicker) == 8; })) << "a click on the 8th picked the "
                                                                          << PickerDayOfMonth(pPicker) << "th";
    const struct {
        const char* key;
        int nDay;
    } kMoves[] = {{"Right", 9}, {"Down", 16}, {"Left", 15}, {"Up", 8}};
    for (const auto& m : kMoves) {
        ASSERT_TRUE(XInput(std::string("key ") + m.key));
        EXPECT_TRUE(PumpUntil([&] { return PickerDayOfMonth(pPicker) == m.nDay; }))
            << m.key << " left the " << PickerDayOfMonth(pPicker) << "th";
    }
    EXPECT_TRUE(CalendarShows(pPicker)) << "the calendar closed while the day moved";
    CloseCalendar(pPicker, ECalendarClose::Escape);
    for (int n = 0; n < 30; ++n) {
        wxYield();
        wxMilliSleep(10);
    }
    EXPECT_TRUE(dlg.IsModal()) << "Escape closed the dialog with the calendar";
}

// Inside the dialog's modal loop: the calendar opened and closed by `how` leaves the dialog
// open.
inline void CloseCalendarAlone(wxDialog& dlg, wxWindow* pPicker, ECalendarClose how)
{
    OpenCalendar(pPicker);
    CloseCalendar(pPicker, how);
    for (int n = 0; n < 30; ++n) {   // a key or click the dialog took late would end it meanwhile
        wxYield();
        wxMilliSleep(10);
    }
    ASSERT_TRUE(dlg.IsModal()) << NameOf(how) << " closed the dialog with the calendar";
}

// Inside the dialog's modal loop: the calendar opened and closed by `how` leaves the dialog
// open; Escape then cancels the dialog, the calendar just closed.
inline void CloseCalendarThenCancel(wxDialog& dlg, wxWindow* pPicker, ECalendarClose how)
{
    ASSERT_NO_FATAL_FAILURE(CloseCalendarAlone(dlg, pPicker, how));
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
