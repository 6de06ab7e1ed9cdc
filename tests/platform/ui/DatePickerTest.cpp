// The date picker: a day shows as year/month/day, a day typed in that form is taken, the
// calendar that drops down chooses one, and the range the dialog sets bounds them all.
#include "platform/ui/DatePicker.h"

#include <gtest/gtest.h>
#include <wx/calctrl.h>
#include <wx/combo.h>
#include <wx/dateevt.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

namespace {

wxDateTime Day(int nYear, wxDateTime::Month month, int nDay)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(nDay), month, nYear);
}

std::string Text(const wxDateTime& day)
{
    return day.IsValid() ? day.Format("%Y-%m-%d").utf8_string() : "(invalid)";
}

// A picker on a frame, counting the day changes it tells its parent.
class DatePickerTest : public ::testing::Test {
protected:
    DatePickerTest()
    {
        m_pFrame->Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent& event) {
            ++m_nChanges;
            m_told = event.GetDate();
        });
        m_pFrame->Show();
        wxYield();
    }
    ~DatePickerTest() override { m_pFrame->Destroy(); }

    wxComboCtrl& Combo()
    {
        for (wxWindow* pChild : m_pPicker->GetChildren())
            if (auto* pCombo = dynamic_cast<wxComboCtrl*>(pChild))
                return *pCombo;
        throw std::runtime_error("no edit");
    }
    wxTextCtrl& Edit() { return *Combo().GetTextCtrl(); }
    // The user leaves the edit.
    void LeaveEdit()
    {
        wxFocusEvent leave(wxEVT_KILL_FOCUS, Edit().GetId());
        leave.SetEventObject(&Edit());
        Edit().GetEventHandler()->ProcessEvent(leave);
    }

    wxFrame* m_pFrame = new wxFrame(nullptr, wxID_ANY, "picker");
    CDatePicker* m_pPicker = new CDatePicker(m_pFrame, wxID_ANY, Day(2024, wxDateTime::Dec, 13));
    int m_nChanges = 0;
    wxDateTime m_told;
};

} // namespace

TEST_F(DatePickerTest, ShowsTheDayAsYearMonthDay)
{
    const struct {
        wxDateTime date;
        const char* pszShown;
    } cases[] = {
        {Day(2024, wxDateTime::Dec, 13), "2024/12/13"},
        {Day(2025, wxDateTime::Jan, 6), "2025/01/06"},
        {wxDateTime(6, wxDateTime::Jan, 2025, 15, 30), "2025/01/06"},   // the time of day is no part
        {Day(1990, wxDateTime::Feb, 28), "1990/02/28"},
    };
    for (const auto& c : cases) {
        m_pPicker->SetValue(c.date);
        EXPECT_EQ(Edit().GetValue().utf8_string(), c.pszShown);
        EXPECT_EQ(m_pPicker->GetValue(), c.date.GetDateOnly()) << c.pszShown;
    }
    EXPECT_EQ(m_nChanges, 0);   // the program's own setting is no user's change
    // An invalid date leaves the day as it is.
    m_pPicker->SetValue(wxInvalidDateTime);
    EXPECT_EQ(Text(m_pPicker->GetValue()), "1990-02-28");
    // Room for the whole day and the drop-down button.
    EXPECT_GE(m_pPicker->GetBestSize().x,
              Edit().GetTextExtent("2024/12/13").x + Combo().GetButtonSize().x);
}

TEST_F(DatePickerTest, TakesADayTypedInItsForm)
{
    m_pPicker->SetRange(Day(2000, wxDateTime::Jan, 1), Day(2030, wxDateTime::Dec, 31));
    const struct {
        const char* pszTyped;
        const char* pszDay;     // the picker's day after typing
        const char* pszShown;   // the edit's text once the user leaves it
    } cases[] = {
        {"2025/01/06", "2025-01-06", "2025/01/06"},
        {"2025/1/7", "2025-01-07", "2025/01/07"},
        {" 2026/03/31 ", "2026-03-31", "2026/03/31"},
        {"2026年04月01日", "2026-03-31", "2026/03/31"},   // the C library's long form is not this picker's
        {"2026/13/01", "2026-03-31", "2026/03/31"},
        {"2026/02/30", "2026-03-31", "2026/03/31"},
        {"2026/04", "2026-03-31", "2026/03/31"},
        {"1999/12/31", "2026-03-31", "2026/03/31"},       // before the range
        {"2031/01/01", "2026-03-31", "2026/03/31"},       // after it
        {"", "2026-03-31", "2026/03/31"},
        {"2030/12/31", "2030-12-31", "2030/12/31"},
    };
    int nChanges = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszTyped);
        const wxDateTime before = m_pPicker->GetValue();
        Edit().SetValue(wxString::FromUTF8(c.pszTyped));   // with the text events typing sends
        EXPECT_EQ(Text(m_pPicker->GetValue()), c.pszDay);
        if (m_pPicker->GetValue() != before) {
            ++nChanges;
            EXPECT_EQ(m_told, m_pPicker->GetValue());
        }
        EXPECT_EQ(m_nChanges, nChanges);
        LeaveEdit();
        EXPECT_EQ(Edit().GetValue().utf8_string(), c.pszShown);
    }
}

TEST_F(DatePickerTest, TheCalendarChoosesADayInsideTheRange)
{
    m_pPicker->SetRange(Day(2024, wxDateTime::Dec, 1), Day(2024, wxDateTime::Dec, 20));
    wxDateTime lower, upper;
    ASSERT_TRUE(m_pPicker->GetRange(&lower, &upper));
    EXPECT_EQ(Text(lower), "2024-12-01");
    EXPECT_EQ(Text(upper), "2024-12-20");

    Combo().Popup();
    wxYield();
    auto* pCalendar = dynamic_cast<wxCalendarCtrlBase*>(Combo().GetPopupControl()->GetControl());
    ASSERT_NE(pCalendar, nullptr);
    EXPECT_EQ(Text(pCalendar->GetDate()), "2024-12-13");   // the calendar opens on the picker's day

    const struct {
        wxDateTime chosen;
        wxEventType type;
        const char* pszShown;
    } cases[] = {
        {Day(2024, wxDateTime::Dec, 5), wxEVT_CALENDAR_SEL_CHANGED, "2024/12/05"},
        {Day(2024, wxDateTime::Dec, 25), wxEVT_CALENDAR_SEL_CHANGED, "2024/12/05"},   // after the range
        {Day(2024, wxDateTime::Dec, 19), wxEVT_CALENDAR_DOUBLECLICKED, "2024/12/19"},  // and closes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszShown);
        pCalendar->SetDate(c.chosen);
        wxCalendarEvent chosen(pCalendar, c.chosen, c.type);
        pCalendar->GetEventHandler()->ProcessEvent(chosen);
        wxYield();
        EXPECT_EQ(Edit().GetValue().utf8_string(), c.pszShown);
        EXPECT_EQ(m_pPicker->GetValue().Format(CDatePicker::kFormat).utf8_string(), c.pszShown);
        EXPECT_EQ(m_told, m_pPicker->GetValue());
    }
    EXPECT_EQ(m_nChanges, 2);
    EXPECT_FALSE(Combo().IsPopupShown());

    // A range set later moves the day inside it.
    m_pPicker->SetRange(Day(2025, wxDateTime::Jan, 1), wxInvalidDateTime);
    EXPECT_EQ(Edit().GetValue().utf8_string(), "2025/01/01");
}

// A window that goes while the picker's calendar is open (a dialog cancelled or closed with it
// dropped down) takes the picker and its calendar with it, with the edit focused too; the
// calendar answers the combo by itself meanwhile.
TEST(DatePickerGoing, AWindowClosedWithTheCalendarOpenTakesThePickerCleanly)
{
    auto* pFrame = new wxFrame(nullptr, wxID_ANY, "picker");
    auto* pPicker = new CDatePicker(pFrame, wxID_ANY, Day(2024, wxDateTime::Dec, 13));
    pFrame->Show();
    wxYield();
    wxComboCtrl* pCombo = nullptr;
    for (wxWindow* pChild : pPicker->GetChildren())
        if (auto* p = dynamic_cast<wxComboCtrl*>(pChild))
            pCombo = p;
    ASSERT_NE(pCombo, nullptr);
    pCombo->GetTextCtrl()->SetFocus();
    pCombo->Popup();
    wxYield();
    ASSERT_TRUE(pCombo->IsPopupShown());
    EXPECT_EQ(pCombo->GetPopupControl()->GetStringValue().utf8_string(), "2024/12/13");
    delete pFrame;
    wxYield();
}
