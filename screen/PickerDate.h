// Dates between the date pickers and the program's dates (whole days).
#pragma once

#include "platform/DateTime.h"

#include <wx/datetime.h>

// An invalid date or a day number of zero or less becomes today. The toolkit counts months from 0,
// so March goes in as 2.
inline wxDateTime ToPickerDate(const CDateTime& date)
{
    if (!date.IsValid() || date.GetDate() <= 0)
        return wxDateTime::Today();
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(date.GetDay()),
                      static_cast<wxDateTime::Month>(date.GetMonth() - 1), date.GetYear());
}

// Adds the month back, 2 becoming 3; an invalid picker date gives today.
inline CDateTime FromPickerDate(const wxDateTime& date)
{
    return date.IsValid() ? CDateTime(date.GetYear(), date.GetMonth() + 1, date.GetDay()) : CDateTime::Today();
}
