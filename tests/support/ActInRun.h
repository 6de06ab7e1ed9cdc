// Acting as the user does while a run works in a window test: a real click of the pointer, and
// an act made once from the run's own events when the run has come where the test acts.
#pragma once

#include "board/XDisplay.h"
#include "support/StateWait.h"

#include <gtest/gtest.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

namespace zbtest {

// The pointer pressed and released on the middle of a window, as the user clicks: the toolkit
// learns of it from the X server. The click waits until the window manager has put the window
// where it stays: a dialog just shown may not be there yet on a busy machine.
inline void ClickOnScreen(wxWindow* pWindow)
{
    auto* pTop = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(pWindow));
    EXPECT_TRUE(pTop && WaitUntilWmFrames(pTop)) << "the window manager never framed the window clicked on";
    const wxRect rc = pWindow->GetScreenRect();
    const std::string at = std::to_string(rc.x + rc.width / 2) + " " + std::to_string(rc.y + rc.height / 2);
    EXPECT_EQ(std::system(("xdotool mousemove " + at + " click 1").c_str()), 0);
}

// Acts once, from the events of a run, as soon as `ready` holds; when it does not hold, or the
// run goes on after the act, within the tests' wait for a state, `giveUp` ends what keeps the
// run going, so that the test fails rather than hangs.
class CActInRun {
public:
    CActInRun(std::function<bool()> ready, std::function<void()> act, std::function<void()> giveUp)
    {
        const auto start = std::chrono::steady_clock::now();
        m_timer.Bind(wxEVT_TIMER, [this, ready, act, giveUp, start](wxTimerEvent&) {
            if (!m_bActed && ready()) {
                m_bActed = true;
                act();
            } else if (!zbtest::WithinStateWait(start)) {
                m_timer.Stop();
                ADD_FAILURE() << (m_bActed ? "the run did not stop" : "the run did not come where the test acts");
                giveUp();
            }
        });
        m_timer.Start(20);
    }

private:
    wxTimer m_timer;
    bool m_bActed = false;
};

} // namespace zbtest
