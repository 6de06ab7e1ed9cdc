// Resizable windows keep their place in WPos: over the work area when their bit is clear,
// at the stored place when it is set, clamped to the screen and to their minimum size, and
// saved when they close.
#include "app/WindowPlacer.h"
#include "app/model/ZembraxAppCore.h"
#include "platform/ProfileStore.h"
#include "platform/ui/ScreenMetrics.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/wx.h>

namespace {

class WindowPlacerTest : public ::testing::Test {
protected:
    WindowPlacerTest() : m_home(true) { SetAppCore(&m_core); }
    ~WindowPlacerTest() override { SetAppCore(nullptr); }

    wxFrame* Open()
    {
        auto* pFrame = new wxFrame(nullptr, wxID_ANY, "placed", wxDefaultPosition, wxSize(300, 200));
        CWindowPlacer::Attach(pFrame, "Info", 1u << 7);
        wxYield();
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
    store.WriteInt("WPos", "Infox", 40);
    store.WriteInt("WPos", "Infoy", 60);
    store.WriteInt("WPos", "Infocx", 100000);  // wider than the screen
    store.WriteInt("WPos", "Infocy", 50);      // lower than the minimum
    wxFrame* pFrame = Open();
    EXPECT_EQ(pFrame->GetPosition(), wxPoint(40, 60));
    EXPECT_EQ(pFrame->GetSize(), wxSize(CScreenMetrics::VirtualScreen().GetWidth(), 200));

    pFrame->SetSize(120, 130, 400, 300);
    wxYield();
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
            dlg.SetSize(110 + nEnd % 7, 140, 420, 310);
            wxYield();
            dlg.EndModal(nEnd);
        });
        EXPECT_EQ(dlg.ShowModal(), nEnd);
        EXPECT_EQ(store.GetInt("WPos", "Infox", -1), 110 + nEnd % 7) << nEnd;
        EXPECT_EQ(store.GetInt("WPos", "Infoy", -1), 140) << nEnd;
        EXPECT_EQ(store.GetInt("WPos", "Infocx", -1), 420) << nEnd;
        EXPECT_EQ(store.GetInt("WPos", "Infocy", -1), 310) << nEnd;
    }
}
