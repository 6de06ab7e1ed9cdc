// The progress window: hidden after creation, two text fields laid out from the client size
// and the line height, the parent's font taken over.
#include "platform/ui/InDirectDlgProgress.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/wx.h>

// The expected places are worked out from the client size and the caption's own height, not from
// fixed pixels, so the test holds for any font height.
TEST(InDirectDlgProgress, LaysOutTheTaskLineAndTheSunkenProgressField)
{
    auto* pParent = new wxFrame(nullptr, wxID_ANY, "owner");
    // Set before Create(), which takes the font over from the parent.
    pParent->SetFont(wxFont(wxFontInfo(14)));
    auto* pDlg = new CInDirectDlgProgress;
    ASSERT_TRUE(pDlg->Create(pParent));
    EXPECT_FALSE(pDlg->IsShown());
    EXPECT_EQ(pDlg->GetFont().GetPointSize(), 14);
    pDlg->Show();
    pDlg->SetCaption("7203のEDINETコードを取得中...");
    pDlg->SetProgress("50%");

    const wxSize client = pDlg->GetClientSize();
    const wxRect caption = pDlg->GetCaptionText()->GetRect();
    const wxRect progress = pDlg->GetProgressText()->GetRect();
    EXPECT_EQ(caption.GetLeft(), 10);
    EXPECT_EQ(caption.GetTop(), 10);
    // GetRight() is the last column inside the rectangle, hence the + 1: in a client 300 wide the
    // field covers columns 10 to 289.
    EXPECT_EQ(caption.GetRight() + 1, client.GetWidth() - 10);
    EXPECT_EQ(progress.GetLeft(), 10);
    EXPECT_EQ(progress.GetTop(), caption.GetBottom() + 1 + 5);
    EXPECT_EQ(progress.GetRight() + 1, client.GetWidth() - 10);
    EXPECT_EQ(progress.GetBottom() + 1, client.GetHeight() - 15);
    EXPECT_TRUE(pDlg->GetProgressText()->HasFlag(wxBORDER_SUNKEN));
    EXPECT_EQ(pDlg->GetCaptionText()->GetLabel().utf8_string(), "7203のEDINETコードを取得中...");
    pDlg->Destroy();
    pParent->Destroy();
    // Destroy() on a top-level window only queues its deletion; the yield lets it happen before
    // the next test.
    wxYield();
}

TEST(InDirectDlgProgress, WithoutParentKeepsTheSystemFont)
{
    auto* pDlg = new CInDirectDlgProgress;
    ASSERT_TRUE(pDlg->Create(nullptr));
    EXPECT_EQ(pDlg->GetFont(), wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    // The progress field gets the height the caption and margins leave, which must not shrink to
    // nothing.
    EXPECT_GT(pDlg->GetProgressText()->GetRect().GetHeight(), 0);
    pDlg->Destroy();
    wxYield();
}
