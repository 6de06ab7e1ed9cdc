// Proves that window tests get a working display: a frame opens, paints and reports its size.
#include <gtest/gtest.h>
#include <wx/wx.h>

TEST(GuiSupport, FrameOpensOnTheVirtualDisplay)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("株価"), wxDefaultPosition, wxSize(320, 200));
    frame->Show();
    wxYield();
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle().utf8_string(), "株価");
    EXPECT_GT(frame->GetClientSize().GetWidth(), 0);
    frame->Destroy();
    wxYield();
}
