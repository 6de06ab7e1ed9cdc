// Resizable windows keep their place in WPos: over the work area when their bit is clear,
// at the stored place when it is set, clamped to the screen and to their minimum size, and
// saved when they close.
#include "app/WindowPlacer.h"
#include "app/model/ZembraxAppCore.h"
#include "platform/ProfileStore.h"
#include "platform/ui/ScreenMetrics.h"
#include "support/TempDir.h"
#include "support/StateWait.h"

#include <gtest/gtest.h>
#include <wx/wx.h>

#include <chrono>
#include <functional>

namespace {

void WaitUntil(const std::function<bool()>& done)
{
    for (const auto tWait = std::chrono::steady_clock::now(); !done() && zbtest::WithinStateWait(tWait);) {
        wxMilliSleep(10);
        wxYield();
    }
}

class WindowPlacerTest : public ::testing::Test {
protected:
    WindowPlacerTest() : m_home(true) { SetAppCore(&m_core); }
    ~WindowPlacerTest() override { SetAppCore(nullptr); }

    wxFrame* Open()
    {
        auto* pFrame = new wxFrame(nullptr, wxID_ANY, "placed", wxDefaultPosition, wxSize(300, 200));
        CWindowPlacer::Attach(pFrame, "Info", 1u << 7);
        // The window manager places a window before it maps it, and tells the program its place
        // on the way: until then the toolkit's figure is a guess.
        WaitUntil([pFrame] { return pFrame->IsShownOnScreen(); });
        return pFrame;
    }

    zbtest::CTempDir m_home;
    CZembraxAppCore m_core;
};

} // namespace

TEST_F(WindowPlacerTest, WithItsBitClearTheWindowCoversTheWorkArea)
{
    CProfileStore().WriteInt("WPos", "Infox", 50);
    wxFrame* pFrame = Open();
    const wxRect work = CScreenMetrics::WorkArea();
    EXPECT_EQ(pFrame->GetPosition(), work.GetTopLeft());
    EXPECT_EQ(pFrame->GetSize(), work.GetSize());
    EXPECT_EQ(pFrame->GetMinSize(), wxSize(300, 200));
    pFrame->Close(true);
    wxYield();
    EXPECT_EQ(CProfileStore().GetInt("WPos", "Infocx", -1), -1);  // nothing saved
}

TEST_F(WindowPlacerTest, StoredPlaceIsClampedAndTheLastPlaceSaved)
{
    m_core.m_settings.m_nWPosOpt = 1 << 7;
    CProfileStore store;
    // At the left edge: the window manager keeps a window as wide as the screen on it, and
    // would move one stored further right.
    store.WriteInt("WPos", "Infox", 0);
    store.WriteInt("WPos", "Infoy", 60);
    store.WriteInt("WPos", "Infocx", 100000);  // wider than the screen
    store.WriteInt("WPos", "Infocy", 50);      // lower than the minimum
    wxFrame* pFrame = Open();
    EXPECT_EQ(pFrame->GetPosition(), wxPoint(0, 60));
    EXPECT_EQ(pFrame->GetSize(), wxSize(CScreenMetrics::VirtualScreen().GetWidth(), 200));

    pFrame->SetSize(120, 130, 400, 300);
    WaitUntil([pFrame] { return pFrame->GetPosition() == wxPoint(120, 130); });
    pFrame->Close(true);
    wxYield();
    EXPECT_EQ(store.GetInt("WPos", "Infox", -1), 120);
    EXPECT_EQ(store.GetInt("WPos", "Infoy", -1), 130);
    EXPECT_EQ(store.GetInt("WPos", "Infocx", -1), 400);
    EXPECT_EQ(store.GetInt("WPos", "Infocy", -1), 300);
}

TEST_F(WindowPlacerTest, DialogEndingWithOkOrCancelSavesItsPlace)
{
    m_core.m_settings.m_nWPosOpt = 1 << 7;
    for (const int nEnd : {wxID_OK, wxID_CANCEL}) {
        CProfileStore store;
        store.DeleteValue("WPos", "Infox");
        wxDialog dlg(nullptr, wxID_ANY, "placed", wxDefaultPosition, wxSize(300, 200), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
        CWindowPlacer::Attach(&dlg, "Info", 1u << 7);
        wxTheApp->CallAfter([&dlg, nEnd] {
            // The user's move comes once the window manager has placed and mapped the dialog;
            // the manager tells the program once it has carried the move out.
            WaitUntil([&dlg] { return dlg.IsShownOnScreen(); });
            const wxPoint ptUsers(110 + nEnd % 7, 140);
            dlg.SetSize(ptUsers.x, ptUsers.y, 420, 310);
            WaitUntil([&dlg, ptUsers] { return dlg.GetPosition() == ptUsers; });
            dlg.EndModal(nEnd);
        });
        EXPECT_EQ(dlg.ShowModal(), nEnd);
        EXPECT_EQ(store.GetInt("WPos", "Infox", -1), 110 + nEnd % 7) << nEnd;
        EXPECT_EQ(store.GetInt("WPos", "Infoy", -1), 140) << nEnd;
        EXPECT_EQ(store.GetInt("WPos", "Infocx", -1), 420) << nEnd;
        EXPECT_EQ(store.GetInt("WPos", "Infocy", -1), 310) << nEnd;
    }
}
