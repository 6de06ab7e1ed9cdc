// The window user services: message boxes as real dialogs answered by their buttons, event
// pumps that keep user input away from every window but the one allowed, the busy cursor, and
// the window a box belongs to.
#include "platform/ui/MessageDlg.h"
#include "platform/ui/WxUserServices.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/wx.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Returns the first shown CMessageDlg among the top-level windows, or nullptr. Hidden ones are
// passed over because a dialog that was already answered may still be in the list while it waits
// for deletion.
CMessageDlg* FindMessageDlg()
{
    for (wxWindow* pWindow : wxTopLevelWindows) {
        if (auto* pDlg = dynamic_cast<CMessageDlg*>(pWindow); pDlg && pDlg->IsShown())
            return pDlg;
    }
    return nullptr;
}

// Answers the next message box from inside its modal loop.
void AnswerNextBox(std::function<void(CMessageDlg&)> answer)
{
    // CallAfter merely queues the lambda, so this has to come before the call that asks the box:
    // that call blocks, and its modal loop runs the queue. Whatever the answer captured by
    // reference must live until then.
    wxTheApp->CallAfter([answer] {
        CMessageDlg* pDlg = FindMessageDlg();
        ASSERT_NE(pDlg, nullptr);
        answer(*pDlg);
    });
}

// Answers the first message box that appears, however late it is shown.
void AnswerWhenShown(std::function<void(CMessageDlg&)> answer)
{
    // A try that finds no box queues itself again, with no limit, so the caller must be sure that
    // a box will be asked.
    wxTheApp->CallAfter([answer] {
        if (CMessageDlg* pDlg = FindMessageDlg())
            answer(*pDlg);
        else
            AnswerWhenShown(answer);
    });
}

// Runs the button's handler at once, before returning, where QueueClick leaves the click for a
// pump. n counts the buttons from 0.
void Press(CMessageDlg& dlg, int n)
{
    wxWindow* pButton = dlg.FindWindow(CMessageDlg::ButtonId(n));
    ASSERT_NE(pButton, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, pButton->GetId());
    // An event made by hand has no source window until it is set here.
    click.SetEventObject(pButton);
    pButton->GetEventHandler()->ProcessEvent(click);
}

// A click on the button, as the toolkit reports one, to be delivered at the next pump.
void QueueClick(wxButton* pButton)
{
    // wxQueueEvent takes ownership of the event, so it is allocated here and not deleted.
    auto* pEvent = new wxCommandEvent(wxEVT_BUTTON, pButton->GetId());
    pEvent->SetEventObject(pButton);
    wxQueueEvent(pButton, pEvent);
}

// The button must exist, as the result of FindWindow is used unchecked. The label keeps its &
// mnemonic, so "はい(&Y)" compares as written.
std::string Label(CMessageDlg& dlg, int n)
{
    return dlg.FindWindow(CMessageDlg::ButtonId(n))->GetLabel().utf8_string();
}

} // namespace

TEST(WxUserServices, MessageBoxShowsTheTextAndAnswersWithThePressedButton)
{
    CWxUserServices services;
    struct Case { int style; int press; int answer; std::vector<std::string> labels; };
    // Each row gives the style, the index to press, the expected answer and the labels in index
    // order: MB_YESNOCANCEL with 2 presses "キャンセル" and expects IDCANCEL.
    const Case cases[] = {
        {MB_OK, 0, IDOK, {"OK"}},
        {MB_YESNO | MB_ICONQUESTION, 1, IDNO, {"はい(&Y)", "いいえ(&N)"}},
        {MB_YESNOCANCEL, 2, IDCANCEL, {"はい(&Y)", "いいえ(&N)", "キャンセル"}},
        {MB_OKCANCEL | MB_ICONWARNING, 0, IDOK, {"OK", "キャンセル"}},
        {MB_ABORTRETRYIGNORE | MB_ICONERROR, 1, IDRETRY, {"中止(&A)", "再試行(&R)", "無視(&I)"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> seen;
        std::string text;
        AnswerNextBox([&](CMessageDlg& dlg) {
            text = dlg.GetText();
            for (size_t n = 0; n < c.labels.size(); ++n)
                seen.push_back(Label(dlg, static_cast<int>(n)));
            // The labels are read before this, since the press ends the box.
            Press(dlg, c.press);
        });
        // The % and the & must reach the box as plain characters, neither as a format nor as a
        // mnemonic.
        EXPECT_EQ(services.MessageBox("100%の株価 & 出来高", "", c.style), c.answer);
        EXPECT_EQ(text, "100%の株価 & 出来高");
        EXPECT_EQ(seen, c.labels);
    }
}

// A box belongs to the window the user acted in; within an owner scope it belongs to the scope's
// window unless the user acted in that window or in one it owns.
TEST(WxUserServices, AnOwnerScopeKeepsTheBoxWithItsWindowUnlessTheUserActedInIt)
{
    CWxUserServices services;
    IUserServices* pBefore = SetUserServices(&services);   // as the program runs them
    auto* pBoard = new wxFrame(nullptr, wxID_ANY, "board");
    auto* pChart = new wxFrame(nullptr, wxID_ANY, "chart");
    // A child of the chart, for the case of a window that the scope's window owns.
    auto* pTool = new wxDialog(pChart, wxID_ANY, "tool");
    for (wxTopLevelWindow* pWindow : {static_cast<wxTopLevelWindow*>(pBoard), static_cast<wxTopLevelWindow*>(pChart),
                                      static_cast<wxTopLevelWindow*>(pTool)})
        pWindow->Show();
    const auto actIn = [](wxWindow* pWindow) {
        wxMouseEvent click(wxEVT_LEFT_DOWN);
        click.SetEventObject(pWindow);
        pWindow->GetEventHandler()->ProcessEvent(click);
    };
    // The parent is read while the box is up; the answer runs inside MessageBox, so pOwner is set
    // before it is returned.
    const auto ownerOfTheBox = [&] {
        wxWindow* pOwner = nullptr;
        AnswerNextBox([&](CMessageDlg& dlg) {
            pOwner = dlg.GetParent();
            Press(dlg, 0);
        });
        services.MessageBox("!", "", MB_OK);
        return pOwner;
    };
    // {pBoard, true, pChart}: the click was in the board, but the scope gives the box to the
    // chart. {pTool, true, pTool}: the tool belongs to the chart, so it keeps its own box. The
    // last row repeats the first to show that an ended scope leaves nothing behind.
    const struct {
        wxWindow* pActedIn;
        bool bScope;
        wxWindow* pOwner;
    } kCases[] = {
        {pBoard, false, pBoard}, {pBoard, true, pChart}, {pChart, true, pChart}, {pTool, true, pTool}, {pBoard, false, pBoard},
    };
    for (const auto& c : kCases) {
        actIn(c.pActedIn);
        if (c.bScope) {
            CWxUserServices::COwnerScope scope(pChart);
            EXPECT_EQ(ownerOfTheBox(), c.pOwner) << "acted in " << c.pActedIn->GetLabel() << ", scope";
        } else {
            EXPECT_EQ(ownerOfTheBox(), c.pOwner) << "acted in " << c.pActedIn->GetLabel();
        }
    }
    // The tool goes first because deleting the chart would take its children along.
    pTool->Destroy();
    pChart->Destroy();
    pBoard->Destroy();
    // `services` dies with this function, so the earlier services must be back in place before it
    // returns.
    SetUserServices(pBefore);
}

TEST(WxUserServices, EscapeAnswersCancelOnlyWhereTheBoxOffersIt)
{
    CWxUserServices services;
    const auto escape = [](CMessageDlg& dlg) {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(&dlg);
        dlg.GetEventHandler()->ProcessEvent(key);
    };
    AnswerNextBox(escape);
    EXPECT_EQ(services.MessageBox("?", "", MB_OKCANCEL), IDCANCEL);
    AnswerNextBox(escape);
    // With OK as the single button there is no cancel to answer, and Esc gives IDOK.
    EXPECT_EQ(services.MessageBox("!", "", MB_OK), IDOK);
    // A yes/no question must be answered: Esc does nothing, then "いいえ" is pressed.
    AnswerNextBox([&](CMessageDlg& dlg) {
        escape(dlg);
        // Still modal means that Esc did not end the box; without the press that follows,
        // MessageBox would not return.
        EXPECT_TRUE(dlg.IsModal());
        Press(dlg, 1);
    });
    EXPECT_EQ(services.MessageBox("?", "", MB_YESNO), IDNO);
}

TEST(WxUserServices, AskButtonsAnswersTheIndexOrMinusOneWhenClosed)
{
    CWxUserServices services;
    AnswerNextBox([](CMessageDlg& dlg) { Press(dlg, 2); });
    EXPECT_EQ(services.AskButtons("どうしますか", "警告", {"上書き", "スキップ", "中止"}), 2);
    // Closing presses no button, and -1 cannot be mistaken for an index, which starts at 0.
    AnswerNextBox([](CMessageDlg& dlg) { dlg.Close(); });
    EXPECT_EQ(services.AskButtons("どうしますか", "警告", {"上書き", "スキップ"}), -1);
}

TEST(WxUserServices, AWorkersQuestionIsAskedOnTheInterfaceThread)
{
    CWxUserServices services;
    std::atomic<int> answer{0};
    std::atomic<bool> asked{false};
    std::thread worker([&] {
        services.SetStatusText("worker status");
        services.BeginBusy();
        services.PumpEvents();
        services.EndBusy();
        answer = services.MessageBox("from a worker", "", MB_YESNO);
        // Set after the answer is stored, so the waiting loop cannot end before the answer is
        // there.
        asked = true;
    });
    std::atomic<bool> onInterfaceThread{false};
    // The worker may not have asked yet at the first pump, where AnswerNextBox would already fail.
    AnswerWhenShown([&](CMessageDlg& dlg) {
        onInterfaceThread = wxIsMainThread();
        Press(dlg, 1);
    });
    // The interface thread has to keep handling events until the question is answered; joining the
    // worker straight away would leave both threads waiting for each other.
    while (!asked)
        wxTheApp->Yield(true);
    worker.join();
    EXPECT_TRUE(onInterfaceThread);
    EXPECT_EQ(answer, IDNO);
}

TEST(WxUserServices, PumpRunsQueuedWorkButKeepsInputAwayFromOtherWindows)
{
    CWxUserServices services;
    auto* pFrame = new wxFrame(nullptr, wxID_ANY, "work");
    auto* pOther = new wxButton(pFrame, wxID_ANY, "other");
    auto* pCancel = new wxDialog(pFrame, wxID_ANY, "progress");
    auto* pCancelButton = new wxButton(pCancel, wxID_CANCEL, "cancel");
    int nOther = 0;
    int nCancel = 0;
    int nQueued = 0;
    pOther->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++nOther; });
    pCancelButton->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++nCancel; });

    {
        // Without a run of its own a window takes no input in a pump either.
        QueueClick(pCancelButton);
        services.PumpEvents();
        EXPECT_EQ(nCancel, 0);
        // Names pCancel as the window whose input passes; the stop callback is empty because this
        // test counts the button's own clicks.
        const CWxUserServices::CRunScope run(pCancel, [] {});
        QueueClick(pOther);
        QueueClick(pCancelButton);
        wxTheApp->CallAfter([&] { ++nQueued; });
        services.PumpEvents();
        EXPECT_EQ(nQueued, 1);
        // One, not two: the click queued before the run was dropped by its pump, not kept for
        // later.
        EXPECT_EQ(nCancel, 1);
        EXPECT_EQ(nOther, 0);
    }

    // Outside a pump the same click arrives.
    QueueClick(pOther);
    // The click dropped in the pump does not come back, so this one brings the count to 1.
    wxYield();
    EXPECT_EQ(nOther, 1);
    pFrame->Destroy();
    // Destroy defers the deletion; the yield lets it happen while the counters used by the
    // handlers still exist.
    wxYield();
}

TEST(WxUserServices, EscapeAndTheCloseBoxOfTheRunsWindowStopTheRunWhichClosesItAfterwards)
{
    CWxUserServices services;
    auto* pFrame = new wxFrame(nullptr, wxID_ANY, "work");
    auto* pDialog = new wxDialog(pFrame, wxID_ANY, "run");
    auto* pButton = new wxButton(pDialog, wxID_ANY, "中止");
    int nFrameCloses = 0;
    int nDialogCloses = 0;
    // The veto keeps the frame alive and makes Close return false, so the test can go on using it.
    pFrame->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& e) {
        ++nFrameCloses;
        e.Veto();
    });
    // Counts without calling Skip, so the default close handling does not run.
    pDialog->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent&) { ++nDialogCloses; });
    const auto escape = [](wxWindow* pTarget, int nModifiers) {
        auto* pKey = new wxKeyEvent(wxEVT_CHAR_HOOK);
        pKey->m_keyCode = WXK_ESCAPE;
        pKey->SetControlDown(nModifiers != 0);
        pKey->SetEventObject(pTarget);
        wxQueueEvent(pTarget, pKey);
    };

    int nStops = 0;
    {
        const CWxUserServices::CRunScope run(pDialog, [&] { ++nStops; });
        escape(pButton, 0);
        escape(pButton, 1);   // Ctrl+Escape is no stop
        escape(pFrame, 0);    // nor Escape in another window
        services.PumpEvents();
        // Of the three keys queued, the plain Escape in the run's window is the one that counts.
        EXPECT_EQ(nStops, 1);
        // A close box asked during the run stops it; the window stays until the run has ended.
        EXPECT_FALSE(pDialog->Close());
        // The frame is not the run's window: its close reaches its own handler and adds no stop.
        EXPECT_FALSE(pFrame->Close());
        EXPECT_EQ(nStops, 2);
        EXPECT_EQ(nFrameCloses, 1);
        services.PumpEvents();
        EXPECT_EQ(nDialogCloses, 0);
    }
    // Leaving the scope does not close the dialog on the spot; the postponed close is delivered by
    // the yield below and is not counted as another stop.
    EXPECT_EQ(nDialogCloses, 0);
    wxYield();
    EXPECT_EQ(nDialogCloses, 1);
    EXPECT_EQ(nStops, 2);
    EXPECT_EQ(CWxUserServices::CRunScope::RunWindow(), nullptr);
    pFrame->Destroy();
    wxYield();
}

TEST(WxUserServices, BusyCursorNestsAndIsReleasedWithTheServices)
{
    {
        CWxUserServices services;
        services.BeginBusy();
        services.BeginBusy();
        EXPECT_TRUE(wxIsBusy());
        services.EndBusy();
        // Two begins and one end leave one level open, which the destructor has to release at the
        // end of the block.
        EXPECT_TRUE(wxIsBusy());
    }
    EXPECT_FALSE(wxIsBusy());
    // 12 is padded with zeros to the four digits of 3800; with a total of 0 the counter is left
    // out.
    EXPECT_EQ(CWxUserServices::ProgressText("取込中", 12, 3800), "取込中 [0012/3800]");
    EXPECT_EQ(CWxUserServices::ProgressText("取込中", 0, 0), "取込中");
}
