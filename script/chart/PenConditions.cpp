/*
 * Tests a pen's drawing conditions one after another, handing each refusal to the caller's
 * callback and storing nothing itself.
 */
#include "script/chart/PenConditions.h"

#include "platform/Text.h"

namespace zb::chartscript {

// Pattern 4 with style 1 gives two reports and then false, leaving width and mode untested.
bool CheckPenConditions(int area, std::optional<int> pattern, int style, int width, int mode,
                        const std::function<void(const std::string&)>& report)
{
    if (area < -1 || area > 5) {
        report(zb::Sprintf("area_noが不正です(%d)", area));
        return false;
    }
    if (pattern && (*pattern < 1 || *pattern > 3))
        report(zb::Sprintf("patternが不正です(%d)", *pattern));
    if (style != 0 && style != 2) {
        report(zb::Sprintf("styleが不正です(%d)", style));
        return false;
    }
    if (width < 1 || width > 15) {
        report(zb::Sprintf("width(0-15)が不正です(%d)", width));
        return false;
    }
    if (mode != 3 && mode != 5 && mode != 8 && mode != 9 && mode != 13)
        report(zb::Sprintf("modeが不正です(%d)", mode));
    return true;
}

} // namespace zb::chartscript
