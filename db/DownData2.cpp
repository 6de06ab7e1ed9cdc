/*
 * Resets the row by assigning a freshly constructed one, which puts kMissingValue back into the
 * margin fields.
 */
#include "db/DownData2.h"

void CDownData2::Clear() { *this = CDownData2(); }
