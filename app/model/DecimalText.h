// Reading numbers from profile and list texts the way the C library's atof/atoi read them,
// but independent of the process locale (profiles always use a decimal point).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zb {

// Leading blanks and one sign are skipped, then the longest decimal number is taken; a text that
// does not start with a number gives 0.0.
double AtofClassic(std::string_view text);

// The same for a whole number (atoi); 0 when the text does not start with digits.
int AtoiClassic(std::string_view text);
// The same for a 64-bit whole number; saturates beyond its range.
int64_t Atoi64Classic(std::string_view text);

// The value as printf's "%.Nf" writes it (N = decimals), with a decimal point whatever the
// process locale says; with bPlusSign a non-negative value gets a '+' as with "%+.Nf".
std::string FormatFixedClassic(double value, int decimals, bool bPlusSign = false);

} // namespace zb
