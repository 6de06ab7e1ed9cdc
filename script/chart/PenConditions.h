// The checks both pens make on their drawing conditions.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zb::chartscript {

// Runs the checks of a pen's area, pattern (line pens have none), style, width and mode in order,
// reporting each refusal; false when the area, style or width refuses the conditions (a bad
// pattern or mode is reported and still stored).
bool CheckPenConditions(int area, std::optional<int> pattern, int style, int width, int mode,
                        const std::function<void(const std::string&)>& report);

} // namespace zb::chartscript
