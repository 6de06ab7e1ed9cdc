// Copying list rows into the 5000 quote rows of the board or the chart list.
#pragma once

class CDownData;

namespace zb::lists {

inline constexpr int kMaxEntries = 5000;

// Resets all kMaxEntries rows, date texts included.
void ClearEntries(CDownData* entries);
// Tells the user how many rows did not fit (nothing when none).
void ReportDropped(int nDropped);

} // namespace zb::lists
