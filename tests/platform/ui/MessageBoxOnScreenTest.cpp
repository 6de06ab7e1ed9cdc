// Message boxes on a laptop's screen (ctest runs this at 1280x720 and 1024x768), asked through
// the user services as the program asks them: the box lies on the screen with every button,
// and every row of its text is shown, as another program (a user's screenshot) sees the box
// through a connection of its own to the X server. A text taller than the screen scrolls inside
// the box; a short one stays as it was written.
#include "board/XDisplay.h"
#include "db/MainDbRecovery.h"
#include "platform/ui/MessageDlg.h"
#include "platform/ui/WxUserServices.h"
#include "support/StateWait.h"

#include <gtest/gtest.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>
#include <wx/wx.h>

#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <string>

namespace {

const std::string kHome = "/home/yamada-taro/.local/share/zembrax/";

// A list far longer than any screen is high, as a result that names every stock it skipped.
std::string LongList()
{
    std::string text = "次の銘柄は株価を読み取れませんでした:\n";
    for (int n = 0; n < 80; ++n) {
        text += "  ";
        text += std::to_string(1301 + n);
        text += " 極洋 2024/12/13 の終値\n";
    }
    return text + "データ収集をやり直してください。";
}

struct SBox {
    const char* what;
    std::string text;
    std::vector<std::string> buttons;
    bool bScrolls;        // the text is taller than the screen
};

wxStaticText* LabelUnder(wxWindow* pParent)
{
    for (wxWindow* pChild : pParent->GetChildren()) {
        if (auto* pLabel = dynamic_cast<wxStaticText*>(pChild))
            return pLabel;
        if (wxStaticText* pLabel = LabelUnder(pChild))
            return pLabel;
    }
    return nullptr;
}

CMessageDlg* ShownBox()
{
    for (wxWindow* pWindow : wxTopLevelWindows)
        if (auto* pDlg = dynamic_cast<CMessageDlg*>(pWindow); pDlg && pDlg->IsShown())
            return pDlg;
    return nullptr;
}

// The height that the label's text needs in its font at the width the toolkit gave the label,
// its lines wrapped where they do not fit, as the toolkit draws them.
int NeededHeight(wxStaticText* pLabel)
{
    GtkWidget* pWidget = pLabel->GetHandle();
    PangoLayout* pLayout = gtk_widget_create_pango_layout(pWidget, pLabel->GetLabelText().utf8_str());
    pango_layout_set_width(pLayout, gtk_widget_get_allocated_width(pWidget) * PANGO_SCALE);
    pango_layout_set_wrap(pLayout, PANGO_WRAP_WORD_CHAR);
    int nWidth = 0, nHeight = 0;
    pango_layout_get_pixel_size(pLayout, &nWidth, &nHeight);
    g_object_unref(pLayout);
    return nHeight;
}

// The box as the user sees it: on the screen, its size the one the window manager gave it (the
// toolkit heard of it and laid the box out for it).
bool IsSettled(CMessageDlg& dlg)
{
    wxStaticText* pLabel = LabelUnder(&dlg);
    if (!pLabel || !IsMappedForOthers(&dlg) || ServerRect(&dlg).GetSize() != dlg.GetClientSize())
        return false;
    GtkWidget* pWidget = pLabel->GetHandle();
    return wxSize(gtk_widget_get_allocated_width(pWidget), gtk_widget_get_allocated_height(pWidget)) == pLabel->GetSize();
}

// Answers the box with its first button once it is settled (or the wait for that has ended),
// after `look` has seen it.
void LookAtTheBox(std::function<void(CMessageDlg&)> look, std::chrono::steady_clock::time_point start)
{
    wxTheApp->CallAfter([look, start] {
        CMessageDlg* pDlg = ShownBox();
        if (!pDlg || (!IsSettled(*pDlg) && zbtest::WithinStateWait(start))) {
            LookAtTheBox(look, start);
            return;
        }
        look(*pDlg);
        pDlg->EndModal(0);
    });
}

std::string Text(const wxRect& rc)
{
    std::string text = "(";
    text += std::to_string(rc.x);
    text += ", ";
    text += std::to_string(rc.y);
    text += ") ";
    text += std::to_string(rc.width);
    text += "x";
    text += std::to_string(rc.height);
    return text;
}

// Where the window lies on the screen, from the box's place as the X server has it.
wxRect OnScreen(CMessageDlg& dlg, wxWindow* pWindow)
{
    const wxPoint ptInBox = dlg.ScreenToClient(pWindow->GetScreenPosition());
    return wxRect(ServerRect(&dlg).GetPosition() + ptInBox, pWindow->GetSize());
}

void CheckTheBox(CMessageDlg& dlg, const SBox& box)
{
    const wxRect rcScreen(ServerScreenSize());
    const wxRect rcBox = ServerRect(&dlg);
    EXPECT_TRUE(rcScreen.Contains(rcBox)) << "the box at " << Text(rcBox);
    for (size_t n = 0; n < box.buttons.size(); ++n) {
        wxWindow* pButton = dlg.FindWindow(CMessageDlg::ButtonId(static_cast<int>(n)));
        ASSERT_NE(pButton, nullptr);
        const wxRect rcButton = OnScreen(dlg, pButton);
        EXPECT_TRUE(rcBox.Contains(rcButton) && rcScreen.Contains(rcButton))
            << box.buttons[n] << " at " << Text(rcButton) << ", the box at " << Text(rcBox);
    }
    wxStaticText* pLabel = LabelUnder(&dlg);
    ASSERT_NE(pLabel, nullptr);
    // Every row of the text lies in the label, and the label in the box, or in the part of the
    // box that scrolls, whole when it is scrolled through.
    const int nNeeded = NeededHeight(pLabel);
    EXPECT_GE(pLabel->GetSize().y, nNeeded) << "the text needs " << nNeeded << " px, the label has "
                                            << pLabel->GetSize().y << " at " << pLabel->GetSize().x << " px wide";
    auto* pScroller = dynamic_cast<wxScrolledWindow*>(pLabel->GetParent());
    EXPECT_EQ(pScroller != nullptr, box.bScrolls);
    wxWindow* pView = pScroller ? static_cast<wxWindow*>(pScroller) : pLabel;
    const wxRect rcView = OnScreen(dlg, pView);
    EXPECT_TRUE(rcBox.Contains(rcView)) << "the text at " << Text(rcView) << ", the box at " << Text(rcBox);
    if (pScroller) {
        EXPECT_GE(pScroller->GetVirtualSize().y, pLabel->GetPosition().y + pLabel->GetSize().y);
    }
}

} // namespace

TEST(MessageBoxOnScreen, EveryRowOfTheTextAndEveryButtonIsOnTheScreen)
{
    const SBox kBoxes[] = {
        {"the damaged main database's question, under a long home folder",
         CMainDbRecovery::QuestionText(kHome + "ZembraxJ.mdb", kHome + "ZembraxJ.mdb.damaged-20261218-030716"),
         {"終了する", "読み取れる内容で続ける"}, false},
        {"a list taller than the screen", LongList(), {"OK"}, true},
    };
    CWxUserServices services;
    for (const SBox& box : kBoxes) {
        SCOPED_TRACE(box.what);
        bool bLooked = false;
        LookAtTheBox(
            [&](CMessageDlg& dlg) {
                bLooked = true;
                EXPECT_TRUE(IsSettled(dlg)) << "the box did not settle on the screen";
                CheckTheBox(dlg, box);
            },
            std::chrono::steady_clock::now());
        if (box.buttons.size() == 1)
            services.MessageBox(box.text, "Zembrax", MB_OK | MB_ICONINFORMATION);
        else
            services.AskButtons(box.text, "Zembrax", box.buttons);
        EXPECT_TRUE(bLooked);
    }
}

// A short text shows as it was written, on one row; a name of a file in another encoding shows
// with the rest of the text around it.
TEST(MessageBoxOnScreen, AShortTextShowsAsWritten)
{
    const struct {
        const char* written;
        const char* shown;
    } kTexts[] = {
        {"データベース /home/yamada-taro/ZembraxJ.mdb を保存しました。",
         "データベース /home/yamada-taro/ZembraxJ.mdb を保存しました。"},
        {"ファイル /home/yamada-taro/\x93\xfa\x8co.csv を読めません。",
         "ファイル /home/yamada-taro/\uFFFD\uFFFD\uFFFDo.csv を読めません。"},
    };
    CWxUserServices services;
    for (const auto& t : kTexts) {
        std::string shown;
        LookAtTheBox([&](CMessageDlg& dlg) { shown = LabelUnder(&dlg)->GetLabelText().utf8_string(); },
                     std::chrono::steady_clock::now());
        services.MessageBox(t.written, "Zembrax", MB_OK);
        EXPECT_EQ(shown, t.shown);
    }
}
