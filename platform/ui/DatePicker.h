// A date picker that shows and reads a day as year/month/day with two-digit month and day
// ("2024/12/13"), the short form a Japanese desktop uses for dates, whatever long form the C
// library's locale gives: the toolkit's own picker on this platform writes that long form
// ("2024年12月13日") and reads nothing else. An edit with a calendar that drops down, as the
// toolkit's picker (the calendar stays inside the work area of the picker's monitor); it sends
// wxEVT_DATE_CHANGED when the user changes the day.
#pragma once

#include <wx/compositewin.h>
#include <wx/containr.h>
#include <wx/datectrl.h>

class wxCalendarCtrlBase;
class wxComboCtrl;

class CDatePicker : public wxCompositeWindow<wxNavigationEnabled<wxDatePickerCtrlBase>> {
public:
    // An invalid date shows today.
    CDatePicker(wxWindow* pParent, wxWindowID id, const wxDateTime& date = wxDefaultDateTime);
    ~CDatePicker() override;

    // The form a day shows in and is typed in.
    static constexpr const char* kFormat = "%Y/%m/%d";
    // The day a text in that form gives; invalid unless the whole text is one.
    static wxDateTime ParseDay(const wxString& strText);

    // The day, without its time; an invalid date leaves the day as it is.
    void SetValue(const wxDateTime& date) override;
    wxDateTime GetValue() const override;
    // The days the user may choose; an invalid bound leaves that side open. The day moves
    // inside them.
    void SetRange(const wxDateTime& lower, const wxDateTime& upper) override;
    bool GetRange(wxDateTime* pLower, wxDateTime* pUpper) const override;

    // A day the user chose in the calendar: taken when the range holds it, with
    // wxEVT_DATE_CHANGED when it differs.
    void ChooseDay(const wxDateTime& day);

protected:
    wxSize DoGetBestSize() const override;

private:
    wxWindowList GetCompositeWindowParts() const override;
    bool InRange(const wxDateTime& day) const;
    // Makes day the picker's, telling the dialog when it differs.
    void TakeDay(const wxDateTime& day);
    void ShowDay();
    void OnText(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnEditKillFocus(wxFocusEvent& event);

    wxComboCtrl* m_pCombo = nullptr;
    wxCalendarCtrlBase* m_pCalendar = nullptr;
    wxDateTime m_day;
    wxDateTime m_lower;
    wxDateTime m_upper;
    bool m_bShowing = false;   // the program writes the edit: its text events are no typing
};
