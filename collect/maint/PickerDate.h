// The day a date picker shows as the program's date (00:00), and back: the maintenance dialogs
// work on whole days and ignore the time of day.
#pragma once

#include "platform/DateTime.h"

#include <wx/datectrl.h>

inline CDateTime PickerDay(const wxDatePickerCtrlBase& picker)
{
    const wxDateTime date = picker.GetValue();
    return CDateTime(date.GetYear(), date.GetMonth() + 1, date.GetDay());
}

inline wxDateTime PickerDate(const CDateTime& day)
{
    return wxDateTime(day.GetDay(), wxDateTime::Month(day.GetMonth() - 1), day.GetYear());
}
