#include "platform/ui/DatePicker.h"

#include "platform/ui/DropDownCombo.h"

#include <wx/combo.h>
#include <wx/calctrl.h>
#include <wx/generic/calctrlg.h>
#include <wx/dateevt.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

// The keys that close an open calendar and do nothing else: the dialog around the picker must
// not take them as its own cancel or default button.
bool ClosesCalendar(const wxKeyEvent& event)
{
    const int nKey = event.GetKeyCode();
    return !event.HasModifiers() && (nKey == WXK_ESCAPE || nKey == WXK_RETURN || nKey == WXK_NUMPAD_ENTER);
}

// The calendar that drops down from the picker's edit: a day chosen there is the picker's. It
// calls the picker only for the user's choice; what the combo asks of it while it closes it
// answers by itself, since the combo may close it while the picker is going. It is the toolkit's
// own drawn calendar, not the platform's: that one takes no keys the combo hands on (the arrows
// did not move its day); this one moves the day by the arrow keys, and draws its days in the
// dialog's font at the size it measures for them.
class CDatePopup : public wxGenericCalendarCtrl, public wxComboPopup {
public:
    explicit CDatePopup(CDatePicker& picker) : m_picker(picker) {}

    bool Create(wxWindow* pParent) override
    {
        if (!wxGenericCalendarCtrl::Create(pParent, wxID_ANY, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                                           wxCAL_SEQUENTIAL_MONTH_SELECTION | wxCAL_SHOW_HOLIDAYS | wxBORDER_SUNKEN))
            return false;
        // In the dialog's font, as the edit it drops down from.
        SetFont(m_picker.GetFont());
        Bind(wxEVT_CALENDAR_SEL_CHANGED, [this](wxCalendarEvent&) { m_picker.ChooseDay(GetDate()); });
        Bind(wxEVT_CALENDAR_DOUBLECLICKED, [this](wxCalendarEvent&) {
            m_picker.ChooseDay(GetDate());
            Dismiss();
        });
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
            if (ClosesCalendar(event))
                Dismiss();
            else
                event.Skip();
        });
        return true;
    }
    wxWindow* GetControl() override { return this; }
    // The size the calendar asks for in its font, and no narrower than the edit.
    wxSize GetAdjustedSize(int nMinWidth, int, int) override
    {
        InvalidateBestSize();
        wxSize size = GetBestSize();
        size.IncTo(wxSize(nMinWidth, 0));
        return size;
    }

    // The combo hands the edit's text over when the calendar drops down, and writes back the
    // calendar's day when it closes. The calendar always shows the picker's day (the picker
    // sets it back after every choice), so a text that is no day leaves it there.
    void SetStringValue(const wxString& strText) override
    {
        const wxDateTime day = CDatePicker::ParseDay(strText);
        if (day.IsValid())
            SetDate(day);
    }
    wxString GetStringValue() const override { return GetDate().Format(CDatePicker::kFormat); }

private:
    CDatePicker& m_picker;
};

} // namespace

CDatePicker::CDatePicker(wxWindow* pParent, wxWindowID id, const wxDateTime& date)
{
    Create(pParent, id, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN | wxBORDER_NONE);
    InheritAttributes();
    m_pCombo = new CDropDownCombo(this, wxID_ANY);
    auto* pPopup = new CDatePopup(*this);
    m_pCombo->SetPopupControl(pPopup);
    m_pCalendar = pPopup;
    m_day = (date.IsValid() ? date : wxDateTime::Today()).GetDateOnly();
    ShowDay();

    Bind(wxEVT_TEXT, &CDatePicker::OnText, this);
    Bind(wxEVT_CHAR_HOOK, &CDatePicker::OnCharHook, this);
    m_pCombo->GetTextCtrl()->Bind(wxEVT_KILL_FOCUS, &CDatePicker::OnEditKillFocus, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent&) { m_pCombo->SetSize(GetClientSize()); });
    SetInitialSize();
}

CDatePicker::~CDatePicker()
{
    // The dialog may go with the calendar open (closed, cancelled): the calendar closes now,
    // while the picker is whole, and nothing the edit does while it goes reaches the picker.
    m_pCombo->GetTextCtrl()->Unbind(wxEVT_KILL_FOCUS, &CDatePicker::OnEditKillFocus, this);
    Unbind(wxEVT_TEXT, &CDatePicker::OnText, this);
    if (!m_pCombo->IsPopupWindowState(wxComboCtrl::Hidden))
        m_pCombo->HidePopup();
}

wxDateTime CDatePicker::ParseDay(const wxString& strText)
{
    const wxString strDay = wxString(strText).Trim(true).Trim(false);
    wxDateTime day;
    wxString::const_iterator end;
    if (!day.ParseFormat(strDay, kFormat, wxDateTime::Today(), &end) || end != strDay.end())
        return wxInvalidDateTime;
    return day.GetDateOnly();
}

void CDatePicker::SetValue(const wxDateTime& date)
{
    if (!date.IsValid())
        return;
    m_day = date.GetDateOnly();
    ShowDay();
}

wxDateTime CDatePicker::GetValue() const
{
    return m_day;
}

void CDatePicker::SetRange(const wxDateTime& lower, const wxDateTime& upper)
{
    m_lower = lower.IsValid() ? lower.GetDateOnly() : wxDateTime();
    m_upper = upper.IsValid() ? upper.GetDateOnly() : wxDateTime();
    m_pCalendar->SetDateRange(m_lower, m_upper);
    if (m_lower.IsValid() && m_day < m_lower)
        SetValue(m_lower);
    else if (m_upper.IsValid() && m_day > m_upper)
        SetValue(m_upper);
}

bool CDatePicker::GetRange(wxDateTime* pLower, wxDateTime* pUpper) const
{
    if (pLower)
        *pLower = m_lower;
    if (pUpper)
        *pUpper = m_upper;
    return m_lower.IsValid() || m_upper.IsValid();
}

void CDatePicker::ChooseDay(const wxDateTime& day)
{
    if (day.IsValid() && InRange(day.GetDateOnly()))
        TakeDay(day.GetDateOnly());
    ShowDay();
}

wxSize CDatePicker::DoGetBestSize() const
{
    // Room for the widest day the form writes, and the drop-down button.
    wxTextCtrl* pEdit = m_pCombo->GetTextCtrl();
    const int nText = pEdit->GetTextExtent("0000/00/00").x;
    wxSize size = m_pCombo->GetButtonSize();
    size.x += pEdit->GetSizeFromTextSize(nText + 1).x;
    size.y = std::max(size.y, m_pCombo->GetBestSize().y);
    return size;
}

wxWindowList CDatePicker::GetCompositeWindowParts() const
{
    wxWindowList parts;
    parts.push_back(m_pCombo);
    parts.push_back(m_pCalendar);
    return parts;
}

bool CDatePicker::InRange(const wxDateTime& day) const
{
    return (!m_lower.IsValid() || day >= m_lower) && (!m_upper.IsValid() || day <= m_upper);
}

void CDatePicker::ShowDay()
{
    m_bShowing = true;
    m_pCombo->SetValue(m_day.Format(kFormat));
    m_bShowing = false;
    m_pCalendar->SetDate(m_day);
}

void CDatePicker::TakeDay(const wxDateTime& day)
{
    if (day == m_day)
        return;
    m_day = day;
    wxDateEvent changed(this, m_day, wxEVT_DATE_CHANGED);
    GetEventHandler()->ProcessEvent(changed);
}

// Escape, Return or Enter with the calendar open close the calendar only.
void CDatePicker::OnCharHook(wxKeyEvent& event)
{
    if (ClosesCalendar(event) && !m_pCombo->IsPopupWindowState(wxComboCtrl::Hidden))
        m_pCombo->HidePopup(true);
    else
        event.Skip();
}

// A day typed whole is taken at once; the text in between is left to the user.
void CDatePicker::OnText(wxCommandEvent&)
{
    if (m_bShowing)
        return;
    const wxDateTime day = ParseDay(m_pCombo->GetValue());
    if (!day.IsValid() || !InRange(day))
        return;
    TakeDay(day);
    m_pCalendar->SetDate(m_day);
}

// Leaving the edit shows the day again: a text that is no day (or none the range allows) goes,
// a day typed short ("2025/1/6") shows in full.
void CDatePicker::OnEditKillFocus(wxFocusEvent& event)
{
    event.Skip();
    if (m_pCombo->GetValue() != m_day.Format(kFormat))
        ShowDay();
}
