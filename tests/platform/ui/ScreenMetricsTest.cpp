// The work areas that placement asks for at every tip: asked again while the screen stays as it
// is, they cost the X server no request (on a remote display each round trip is a wait).
#include "platform/ui/ScreenMetrics.h"

#include <gtest/gtest.h>

#include <gdk/gdkx.h>
#include <X11/Xlib.h>

#include <functional>

TEST(ScreenMetricsTest, AWorkAreaAskedAgainSendsTheXServerNoRequest)
{
    Display* pDisplay = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    const struct {
        const char* what;
        std::function<wxRect()> ask;
    } kAsks[] = {
        {"the primary monitor's", [] { return CScreenMetrics::WorkArea(); }},
        {"the one at a point", [] { return CScreenMetrics::WorkAreaAt(wxPoint(200, 100)); }},
    };
    for (const auto& a : kAsks) {
        SCOPED_TRACE(a.what);
        const wxRect rcFirst = a.ask();
        EXPECT_FALSE(rcFirst.IsEmpty());
        const unsigned long nBefore = XNextRequest(pDisplay);
        EXPECT_EQ(a.ask(), rcFirst);
        EXPECT_EQ(XNextRequest(pDisplay) - nBefore, 0u) << "requests sent";
    }
}
