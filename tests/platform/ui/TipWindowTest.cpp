// The tooltip on the screen: wherever it was shown and hidden before, even too quickly for the
// X server to have put it there, it stands where it is shown next, as the X server has it; and
// inside the work area as it is when it shows, after a panel took a part of the screen.
#include "board/XDisplay.h"
#include "support/BottomPanel.h"
#include "support/StateWait.h"
#include "platform/ui/TipWindow.h"

#include <gtest/gtest.h>
#include <chrono>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/utils.h>

namespace {

void Pump(int nMs)
{
    for (int n = 0; n < nMs / 10; ++n) {
        wxYield();
        wxMilliSleep(10);
    }
}

// The tip's place on the screen once the X server shows it where the program put it (an empty
// rectangle when it never does).
wxRect ShownRect(CTipWindow& tip)
{
    for (const auto start = std::chrono::steady_clock::now(); zbtest::WithinStateWait(start);) {
        SyncServer();
        if (IsMappedForOthers(&tip) && ServerRect(&tip) == tip.GetScreenRect())
            return ServerRect(&tip);
        wxYield();
    }
    return {};
}

// The tip's place on the screen once the X server shows it, an empty point when it never does.
wxPoint ServerPlace(CTipWindow& tip)
{
    for (const auto start = std::chrono::steady_clock::now(); zbtest::WithinStateWait(start);) {
        SyncServer();
        const wxRect rc = ServerRect(&tip);
        if (!rc.IsEmpty())
            return rc.GetPosition();
        Pump(10);
    }
    return {};
}

const wxPoint kOffset(14, 20);   // the tip's corner from the pointer

struct SHiddenTip {
    const char* what;
    int nShownMs;   // how long events run while the tip shows at its first place
};

}  // namespace

TEST(TipWindowTest, ATipShownAgainStandsAtItsNewPlace)
{
    const SHiddenTip cases[] = {
        {"hidden at once, as over a window that shrinks under the pointer", 0},
        {"hidden after it showed", 200},
    };
    wxFrame owner(nullptr, wxID_ANY, "owner", wxPoint(0, 0), wxSize(300, 200));
    owner.Show();
    Pump(100);
    for (const SHiddenTip& hidden : cases) {
        SCOPED_TRACE(hidden.what);
        CTipWindow tip(&owner);
        tip.ShowTip({"始値 1000"}, wxPoint(900, 800), kOffset);
        Pump(hidden.nShownMs);
        tip.HideTip();
        Pump(100);
        tip.ShowTip({"始値 1000"}, wxPoint(300, 250) - kOffset, kOffset);
        const wxPoint pt = ServerPlace(tip);
        EXPECT_EQ(pt.x, 300);
        EXPECT_EQ(pt.y, 250);
        tip.HideTip();
    }
}

// A panel that comes after a tip was shown: the next tip for the same place of the pointer, just
// above the panel, stands above the pointer inside the work area that is left, not over the panel.
TEST(TipWindowTest, ATipShownAfterAPanelCameStaysInTheWorkAreaLeft)
{
    constexpr int kPanelHeight = 300;
    const wxSize screen = ServerScreenSize();
    const wxPoint ptPointer(300, screen.y - kPanelHeight - 10);
    wxFrame owner(nullptr, wxID_ANY, "owner", wxPoint(0, 0), wxSize(300, 200));
    owner.Show();
    CTipWindow tip(&owner);
    tip.ShowTip({"始値 1000", "終値 1010"}, ptPointer, kOffset);
    const wxRect rcBefore = ShownRect(tip);
    EXPECT_EQ(rcBefore.GetPosition(), ptPointer + kOffset) << "the tip stands beside the pointer on the whole screen";
    tip.HideTip();

    zbtest::CBottomPanel panel(kPanelHeight);
    ASSERT_TRUE(panel.WaitUntilOutOfWorkArea()) << "the window manager kept no room for the panel";
    // The program has heard everything the X server told it up to now.
    SyncServer();
    wxYield();
    tip.ShowTip({"始値 1000", "終値 1010"}, ptPointer, kOffset);
    const wxRect rcAfter = ShownRect(tip);
    ASSERT_FALSE(rcAfter.IsEmpty()) << "the tip did not show";
    EXPECT_TRUE(wxRect(0, 0, screen.x, screen.y - kPanelHeight).Contains(rcAfter))
        << "the tip at (" << rcAfter.x << ", " << rcAfter.y << ") " << rcAfter.width << "x" << rcAfter.height
        << " lies over the panel";
    EXPECT_FALSE(rcAfter.Contains(ptPointer));
    tip.HideTip();
}
