// Windows given a place after another window was hidden and let go by the window manager, which
// then says that the hidden window's frame is nothing: they open framed at their place, with
// their size, and the place the program reads back is the frame's.
#include "board/XDisplay.h"
#include "support/StateWait.h"
#include "platform/ui/WmFrame.h"

#include <gtest/gtest.h>
#include <chrono>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/utils.h>

namespace {

void Pump(int nMs)
{
    for (int n = 0; n < nMs / 10; ++n) {
        wxYield();
        wxMilliSleep(10);
    }
}

// Lets events run until the window manager has framed the window on the screen.
bool WaitUntilFramed(wxTopLevelWindow* pWindow)
{
    wxRect rc;
    for (const auto start = std::chrono::steady_clock::now(); zbtest::WithinStateWait(start);) {
        wxYield();
        if (IsMappedOnScreen(pWindow) && CWmFrame::Rect(pWindow, rc))
            return true;
        wxMilliSleep(10);
    }
    return false;
}

} // namespace

TEST(FrameExtentsGuardTest, AWindowHiddenAndKeptLeavesOtherWindowsAtTheirPlaces)
{
    wxDialog kept(nullptr, wxID_ANY, "kept");
    wxDialog moved(nullptr, wxID_ANY, "moved");
    kept.Show();
    moved.Show();
    ASSERT_TRUE(WaitUntilFramed(&kept));
    ASSERT_TRUE(WaitUntilFramed(&moved));
    kept.Hide();
    ASSERT_TRUE(WaitUntilWmReleases(&kept));
    Pump(100);

    // Moved, a window is placed by the window manager, who tells the program where it put it:
    // the program reads that back as the frame's place, as it keeps it for the next time.
    moved.Move(120, 130);
    EXPECT_TRUE(WaitUntilFramedAt(&moved, wxPoint(120, 130)));
    SyncServer();
    Pump(100);
    EXPECT_EQ(moved.GetPosition(), wxPoint(120, 130));

    // A new window given a place and a size opens there, framed to that size.
    wxDialog placed(nullptr, wxID_ANY, "placed");
    placed.SetSize(40, 50, 300, 200);
    placed.Show();
    wxRect rc;
    EXPECT_TRUE(WaitUntilFramedAt(&placed, wxPoint(40, 50)))
        << "framed at x " << (CWmFrame::Rect(&placed, rc) ? rc.x : -1) << ", the program has x "
        << placed.GetPosition().x;
    ASSERT_TRUE(CWmFrame::Rect(&placed, rc));
    EXPECT_EQ(rc.GetWidth(), 300);
    EXPECT_EQ(rc.GetHeight(), 200);
}
