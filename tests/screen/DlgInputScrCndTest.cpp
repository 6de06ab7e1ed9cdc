// Dialog 192 on the virtual display: the name is limited to 50 CP932 bytes, OK hands it over,
// an empty name is refused, cancel gives nothing, Return in the name box moves on to OK.
#include "screen/DlgInputScrCnd.h"

#include "db/ScrCndUi.h"
#include "platform/ScriptedUserServices.h"
#include "platform/Text.h"
#include "platform/ui/WxUserServices.h"
#include "board/XDisplay.h"
#include "support/StateWait.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

CDlgInputScrCnd* OpenDialog() { return dynamic_cast<CDlgInputScrCnd*>(wxWindow::FindWindowById(CDlgInputScrCnd::IDD)); }

void Press(wxDialog* dlg, int id)
{
    wxCommandEvent ev(wxEVT_BUTTON, id);
    ev.SetEventObject(dlg->FindWindow(id));
    dlg->FindWindow(id)->GetEventHandler()->ProcessEvent(ev);
}

// Asks through the installed asker; `drive` runs on the open dialog inside its modal loop.
bool AskWith(std::string& name, std::function<void(CDlgInputScrCnd*)> drive)
{
    wxTheApp->CallAfter([drive] {
        CDlgInputScrCnd* dlg = OpenDialog();
        ASSERT_NE(dlg, nullptr);
        drive(dlg);
    });
    return AskScrCndName(name);
}

wxTextCtrl* Edit(CDlgInputScrCnd* dlg) { return dynamic_cast<wxTextCtrl*>(dlg->FindWindow(CDlgInputScrCnd::IDC_NAME)); }

// Lets events run until `done` holds or the state wait is over.
bool PumpUntil(const std::function<bool()>& done)
{
    for (const auto tWait = std::chrono::steady_clock::now(); !done() && zbtest::WithinStateWait(tWait);) {
        wxYield();
        wxMilliSleep(10);
    }
    return done();
}

void XDo(const std::string& strArgs) { ASSERT_EQ(std::system(("xdotool " + strArgs).c_str()), 0) << strArgs; }

} // namespace

TEST(DlgInputScrCnd, LimitsTheNameAndHandsItOverOnOK)
{
    CScriptedUserServices ui;
    CDlgInputScrCnd::Install();
    std::string name;
    std::string shown, caption;
    const bool ok = AskWith(name, [&](CDlgInputScrCnd* dlg) {
        caption = dlg->GetTitle().utf8_string();
        // 30 double-byte characters are 60 bytes: 25 of them fit.
        std::string text;
        for (int i = 0; i < 30; ++i)
            text += "株";
        Edit(dlg)->SetValue(wxString::FromUTF8(text));
        shown = Edit(dlg)->GetValue().utf8_string();
        Press(dlg, wxID_OK);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(caption, "検索条件名の入力");
    EXPECT_EQ(zb::Cp932Length(shown), 50u);
    EXPECT_EQ(name, shown);
    SetScrCndNameAsker(nullptr);
}

TEST(DlgInputScrCnd, EmptyNameIsRefusedAndCancelGivesNothing)
{
    CScriptedUserServices ui;
    CDlgInputScrCnd::Install();
    std::string name = "unchanged";
    bool stillOpen = false;
    const bool ok = AskWith(name, [&](CDlgInputScrCnd* dlg) {
        Press(dlg, wxID_OK); // empty: refused, the dialog stays
        stillOpen = dlg->IsModal();
        Edit(dlg)->SetValue("abc");
        Press(dlg, wxID_CANCEL);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(ok);
    EXPECT_EQ(name, "unchanged");
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0], "検索条件名を入力して下さい");
    SetScrCndNameAsker(nullptr);
}

// Return pressed in the name box moves the focus on to OK and hands nothing over yet; Return
// pressed again, on OK, hands the name over.
TEST(DlgInputScrCnd, ReturnInTheNameBoxMovesOnToOK)
{
    CWxUserServices boxes;
    IUserServices* pBefore = SetUserServices(&boxes);
    CDlgInputScrCnd::Install();
    std::string name;
    bool bStayed = false;
    int nFocusAfter = wxID_NONE;
    const bool ok = AskWith(name, [&](CDlgInputScrCnd* dlg) {
        Edit(dlg)->SetValue("abc");
        ASSERT_TRUE(PumpUntil([&] { return HoldsXFocus(dlg) && wxWindow::FindFocus() == Edit(dlg); }));
        XDo("key Return");
        PumpUntil([&] { return wxWindow::FindFocus() != Edit(dlg) || !dlg->IsModal(); });
        bStayed = dlg->IsModal();
        nFocusAfter = wxWindow::FindFocus() ? wxWindow::FindFocus()->GetId() : wxID_NONE;
        if (!bStayed)
            return;
        XDo("key Return");
        if (!PumpUntil([&] { return !dlg->IsModal(); }))
            Press(dlg, wxID_CANCEL);
    });
    EXPECT_TRUE(bStayed) << "Return in the name box pressed OK";
    EXPECT_EQ(nFocusAfter, wxID_OK);
    EXPECT_TRUE(ok);
    EXPECT_EQ(name, "abc");
    SetScrCndNameAsker(nullptr);
    SetUserServices(pBefore);
}

// Asked after a click on a window other than the main one, the dialog belongs to the window
// clicked, as the window manager has it.
TEST(DlgInputScrCnd, BelongsToTheWindowTheUserActedIn)
{
    CWxUserServices boxes;
    IUserServices* pBefore = SetUserServices(&boxes);
    CDlgInputScrCnd::Install();
    auto* pMain = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(500, 100), wxSize(300, 200));
    pMain->Show();
    auto* pFrame = new wxFrame(nullptr, wxID_ANY, "list", wxPoint(100, 100), wxSize(300, 200));
    pFrame->Show();
    for (const auto tWait = std::chrono::steady_clock::now(); !IsActiveWindow(pFrame) && zbtest::WithinStateWait(tWait);) {
        wxYield();
        wxMilliSleep(10);
    }
    const wxPoint pt = pFrame->GetScreenRect().GetPosition() + wxPoint(150, 100);
    ASSERT_EQ(std::system(("xdotool mousemove " + std::to_string(pt.x) + " " + std::to_string(pt.y) + " click 1").c_str()), 0);
    for (int n = 0; n < 20; ++n) {
        wxYield();
        wxMilliSleep(10);
    }
    bool bOwned = false;
    std::string name;
    AskWith(name, [&](CDlgInputScrCnd* dlg) {
        for (const auto tWait = std::chrono::steady_clock::now(); !IsMappedOnScreen(dlg) && zbtest::WithinStateWait(tWait);) {
            wxYield();
            wxMilliSleep(10);
        }
        bOwned = IsTransientFor(dlg, pFrame);
        Press(dlg, wxID_CANCEL);
    });
    EXPECT_TRUE(bOwned) << "the dialog is not owned by the window clicked";
    SetScrCndNameAsker(nullptr);
    SetUserServices(pBefore);
    pFrame->Destroy();
    pMain->Destroy();
}
