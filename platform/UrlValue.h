#pragma once
// A value put into an address's query.

#include <string>
#include <string_view>

namespace zb {

// Every byte outside the unreserved set (letters, digits, "-._~") as "%XX".
std::string EncodeUrlValue(std::string_view value);

} // namespace zb
