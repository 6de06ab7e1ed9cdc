// The number SQLite reads from a cell, for code that holds the cell as a CJetValue: the answer a
// statement's sqlite3_column_double or sqlite3_column_int64 gives for the same stored value, so
// that a reader working through a recordset and one reading a statement's columns directly get
// the same numbers from any cell, also from text or a blob where a number belongs.
#pragma once

#include "platform/jet/JetValue.h"

#include <cstdint>

namespace zb::jet {

// Null 0, a whole number as a double, text and blobs by their leading decimal number.
double CellDouble(const CJetValue& cell);

// Null 0, a real truncated and held within the 64-bit range, text and blobs by their leading
// whole number (a fraction or an exponent ends it). Throws CDaoException when SQLite cannot
// work with memory.
int64_t CellInt64(const CJetValue& cell);

} // namespace zb::jet
