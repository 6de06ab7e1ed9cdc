// The five screenings on the screen the test runs on (a large desktop's, or a laptop's that
// ZB_SCREEN names), each opened through the main window's command: the dialog lies inside the
// screen's work area, the frame's buttons and the result list show inside it, no control is given
// less room than its text needs, and every condition control shows whole or is brought whole
// into view by the scroll bars of the conditions' body (on a screen as large as the dialog needs,
// without scrolling). Tab shows the control it moves to. The list and the buttons follow a resize.
#include "board/BordWindow.h"
#include "board/InModal.h"
#include "board/lists/MyListCtrl3.h"
#include "chart/ChartFixture.h"
#include "platform/ProfileStore.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/ScreenMetrics.h"
#include "platform/ui/WmFrame.h"
#include "res/CommandIds.h"
#include "screen/DlgScreenFrame.h"
#include "screen/DlgScreenTec.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/scrolwin.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

namespace {

struct SScreening {
    const char* pszName;
    int nCommand;
};

const SScreening kScreenings[] = {
    {"ｽｸﾘｰﾆﾝｸﾞ", cmd::ID_SEARCH},
    {"ｽｸﾘｰﾆﾝｸﾞ[騰落率]", cmd::ID_SEARCH_RATE},
    {"ｽｸﾘｰﾆﾝｸﾞ[ﾃｸﾆｶﾙ]", cmd::ID_SEARCH_TECHNICAL},
    {"ｽｸﾘｰﾆﾝｸﾞ[ﾄﾚﾝﾄﾞ]", cmd::ID_SEARCH_TREND},
    {"ｽｸﾘｰﾆﾝｸﾞ[ｽｸﾘﾌﾟﾄ]", cmd::ID_SEARCH_SCRIPT},
};

void Pump()
{
    wxYield();
    wxMilliSleep(10);
}

std::string Describe(wxWindow* pWindow)
{
    std::ostringstream text;
    text << wxString(pWindow->GetClassInfo()->GetClassName()).utf8_string() << " " << pWindow->GetId();
    if (const wxString label = pWindow->GetLabel(); !label.empty())
        text << " \"" << label.utf8_string() << "\"";
    const wxRect rc = pWindow->GetScreenRect();
    text << " at " << rc.x << "," << rc.y << " " << rc.width << "x" << rc.height;
    return text.str();
}

std::string Text(const wxRect& rc)
{
    return std::to_string(rc.x) + "," + std::to_string(rc.y) + " " + std::to_string(rc.width) + "x" +
           std::to_string(rc.height);
}

// The room a window shows its contents in, on the screen.
wxRect ClientOnScreen(wxWindow* pWindow)
{
    return wxRect(pWindow->ClientToScreen(wxPoint(0, 0)), pWindow->GetClientSize());
}

// The controls of a dialog: every control shown, in the group boxes and panels that hold them
// (a control's own inner windows are its own).
void Controls(wxWindow* pParent, std::vector<wxWindow*>& controls)
{
    for (wxWindow* pChild : pParent->GetChildren()) {
        if (pChild->IsTopLevel() || !pChild->IsShown())
            continue;
        if (dynamic_cast<wxControl*>(pChild))
            controls.push_back(pChild);
        if (!dynamic_cast<wxControl*>(pChild) || dynamic_cast<wxStaticBox*>(pChild))
            Controls(pChild, controls);
    }
}

// The scrolled window between a control and its dialog, if any.
wxScrolledWindow* ScrolledBody(wxWindow* pControl)
{
    for (wxWindow* pWindow = pControl->GetParent(); pWindow && !pWindow->IsTopLevel(); pWindow = pWindow->GetParent())
        if (auto* pBody = dynamic_cast<wxScrolledWindow*>(pWindow))
            return pBody;
    return nullptr;
}

// Where the control is seen: its rectangle on the screen, cut by the room of every window
// that holds it.
bool ShowsWhole(wxWindow* pControl)
{
    const wxRect rc = pControl->GetScreenRect();
    for (wxWindow* pWindow = pControl->GetParent(); pWindow; pWindow = pWindow->GetParent()) {
        if (!ClientOnScreen(pWindow).Contains(rc))
            return false;
        if (pWindow->IsTopLevel())
            break;
    }
    return true;
}

// Moves the body's scroll bars as a user drags them, by the least that shows the control whole;
// waits until the body's contents have moved there.
void ScrollTo(wxScrolledWindow* pBody, wxWindow* pControl)
{
    const wxRect rc(pBody->ScreenToClient(pControl->GetScreenPosition()), pControl->GetSize());
    const wxPoint virt = pBody->CalcUnscrolledPosition(rc.GetTopLeft());
    const wxSize client = pBody->GetClientSize();
    int nUnitX = 0, nUnitY = 0;
    pBody->GetScrollPixelsPerUnit(&nUnitX, &nUnitY);
    const auto units = [](int nPixels, int nUnit) { return nUnit > 0 ? (std::max(nPixels, 0) + nUnit - 1) / nUnit : 0; };
    const int nX = rc.x >= 0 && rc.GetRight() < client.x ? pBody->GetViewStart().x
                                                          : units(virt.x + rc.width - client.x, nUnitX);
    const int nY = rc.y >= 0 && rc.GetBottom() < client.y ? pBody->GetViewStart().y
                                                           : units(virt.y + rc.height - client.y, nUnitY);
    pBody->Scroll(nX, nY);
    const auto moved = [&] {
        return pBody->ScreenToClient(pControl->GetScreenPosition()) == pBody->CalcScrolledPosition(virt);
    };
    for (const auto start = std::chrono::steady_clock::now(); !moved() && zbtest::WithinStateWait(start);)
        Pump();
}

// The faults of a dialog laid out on the screen: bScroll says whether its conditions may need
// scrolling to be seen.
std::vector<std::string> Faults(wxDialog& dlg, bool bScroll)
{
    std::vector<std::string> faults;
    const wxRect work = CScreenMetrics::WorkArea();
    wxRect frame;
    if (!CWmFrame::Rect(&dlg, frame))
        return {"not on the screen"};
    if (!work.Contains(frame))
        faults.push_back("the window " + Text(frame) + " lies outside the work area " + Text(work));
    if (!work.Contains(ClientOnScreen(&dlg)))
        faults.push_back("the window's room " + Text(ClientOnScreen(&dlg)) + " lies outside the work area");
    std::vector<wxWindow*> controls;
    Controls(&dlg, controls);
    for (wxWindow* pControl : controls) {
        const wxSize need = zbui::TextFitSize(pControl);
        const wxSize size = pControl->GetSize();
        if (size.x < need.x || size.y < need.y)
            faults.push_back("cut (needs " + std::to_string(need.x) + "x" + std::to_string(need.y) +
                             "): " + Describe(pControl));
        if (ShowsWhole(pControl))
            continue;
        wxScrolledWindow* pBody = ScrolledBody(pControl);
        if (!pBody) {
            faults.push_back("outside its window, nothing scrolls to it: " + Describe(pControl));
            continue;
        }
        if (!bScroll) {
            faults.push_back("needs scrolling where the screen has room: " + Describe(pControl));
            continue;
        }
        ScrollTo(pBody, pControl);
        if (!ShowsWhole(pControl))
            faults.push_back("not shown whole by scrolling its body: " + Describe(pControl));
        pBody->Scroll(0, 0);
    }
    return faults;
}

// Waits until the window manager has framed the dialog and the program knows its place and size.
void WaitUntilPlaced(wxDialog& dlg)
{
    const auto placed = [&] {
        wxRect frame;
        return IsMappedOnScreen(&dlg) && CWmFrame::Rect(&dlg, frame) && frame == dlg.GetRect() &&
               gtk_widget_get_allocated_width(dlg.GetHandle()) == dlg.GetClientSize().x &&
               gtk_widget_get_allocated_height(dlg.GetHandle()) >= dlg.GetClientSize().y;
    };
    for (const auto start = std::chrono::steady_clock::now(); !placed() && zbtest::WithinStateWait(start);)
        Pump();
    // The sizers lay the dialog out at the size the toolkit took.
    for (int n = 0; n < 5; ++n)
        Pump();
}

// A screen as large as a desktop's has room for every screening as it was designed.
bool LargeScreen()
{
    const wxRect work = CScreenMetrics::WorkArea();
    return work.width >= 1600 && work.height >= 1000;
}

class ScreenFitTest : public ::testing::Test {
protected:
    ScreenFitTest()
        : m_home(true), m_board(60, [this](CZembraxAppCore& core) { m_pHist = zbtest::TwoStocksHistory(core); })
    {
        m_board.ShowStocks();
    }
    ~ScreenFitTest() override { m_board.m_pCore->m_pHistDB = nullptr; }

    void Open(int nCommand, std::function<void(CDlgScreenFrame&)> action)
    {
        InModal<CDlgScreenFrame>(std::move(action));
        m_board.Command(nCommand);
    }

    zbtest::CTempDir m_home;
    std::unique_ptr<CHistDB> m_pHist;
    zbtest::CBordWindow m_board;
};

} // namespace

TEST_F(ScreenFitTest, EveryScreeningFitsTheScreenAndShowsEveryControl)
{
    const wxSize screen = ServerScreenSize();
    SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
    for (const SScreening& s : kScreenings) {
        SCOPED_TRACE(s.pszName);
        Open(s.nCommand, [](CDlgScreenFrame& dlg) {
            WaitUntilPlaced(dlg);
            for (const std::string& fault : Faults(dlg, !LargeScreen()))
                ADD_FAILURE() << "\"" << dlg.GetTitle().utf8_string() << "\": " << fault;
            dlg.EndModal(wxID_CANCEL);
        });
    }
}

// A screening's conditions open at their start, the top left of their body: the technical
// screening's check boxes, each with its indicator's name, lie across in the body's view, the
// first one whole, not scrolled out of it to the left (on a narrow screen the body scrolls).
TEST_F(ScreenFitTest, TheConditionsOpenAtTheirStart)
{
    for (const SScreening& s : kScreenings) {
        SCOPED_TRACE(s.pszName);
        Open(s.nCommand, [](CDlgScreenFrame& dlg) {
            WaitUntilPlaced(dlg);
            for (wxWindow* pChild : dlg.GetChildren()) {
                if (auto* pBody = dynamic_cast<wxScrolledWindow*>(pChild)) {
                    EXPECT_EQ(pBody->GetViewStart(), wxPoint(0, 0)) << "the conditions open scrolled";
                }
            }
            wxWindow* pFirst = dlg.FindWindow(CDlgScreenTec::kIndicatorIds[0][0]);
            if (dynamic_cast<CDlgScreenTec*>(&dlg) && pFirst && ScrolledBody(pFirst)) {
                const wxRect view = ClientOnScreen(ScrolledBody(pFirst));
                for (const auto& ids : CDlgScreenTec::kIndicatorIds) {
                    const wxRect check = dlg.FindWindow(ids[0])->GetScreenRect();
                    EXPECT_TRUE(check.x >= view.x && check.GetRight() <= view.GetRight())
                        << "out of the body's view " << Text(view) << ": " << Describe(dlg.FindWindow(ids[0]));
                }
                EXPECT_TRUE(ShowsWhole(pFirst)) << Describe(pFirst);
            }
            dlg.EndModal(wxID_CANCEL);
        });
    }
}

// Tab from a lower bound to the upper bound beside it, the rightmost box of the technical
// screening, brings that box into view.
TEST_F(ScreenFitTest, TabShowsTheBoxItMovesTo)
{
    Open(cmd::ID_SEARCH_TECHNICAL, [](CDlgScreenFrame& dlg) {
        WaitUntilPlaced(dlg);
        const size_t nLast = CDlgScreenTec::kIndicatorIds.size() - 1;
        wxWindow* pLower = dlg.FindWindow(CDlgScreenTec::kIndicatorIds[nLast][1]);
        wxWindow* pUpper = dlg.FindWindow(CDlgScreenTec::kIndicatorIds[nLast][2]);
        ASSERT_TRUE(pLower && pUpper);
        pLower->SetFocus();
        for (const auto start = std::chrono::steady_clock::now();
             wxWindow::FindFocus() != pLower && zbtest::WithinStateWait(start);)
            Pump();
        ASSERT_EQ(std::system("xdotool key Tab"), 0);
        for (const auto start = std::chrono::steady_clock::now();
             (wxWindow::FindFocus() != pUpper || !ShowsWhole(pUpper)) && zbtest::WithinStateWait(start);)
            Pump();
        EXPECT_EQ(wxWindow::FindFocus(), pUpper);
        EXPECT_TRUE(ShowsWhole(pUpper)) << Describe(pUpper);
        dlg.EndModal(wxID_CANCEL);
    });
}

// A dialog made larger by its border: the list grows by the change, the buttons move with the
// right edge, the conditions keep their place and take the new width.
TEST_F(ScreenFitTest, ListAndButtonsFollowAResize)
{
    m_board.m_pCore->m_settings.m_nWPosOpt = 0x10;
    CProfileStore store;
    for (const char* pszKey : {"S3x", "S3y", "S3cx", "S3cy"})
        store.WriteInt("WPos", pszKey, 0);
    Open(cmd::ID_SEARCH_TECHNICAL, [](CDlgScreenFrame& dlg) {
        WaitUntilPlaced(dlg);
        const wxRect work = CScreenMetrics::WorkArea();
        const wxSize before = dlg.GetSize();
        const wxSize grow(std::min(120, work.width - before.x), std::min(90, work.height - before.y));
        wxWindow* pList = dlg.GetList();
        wxWindow* pCancel = dlg.FindWindow(wxID_CANCEL);
        const wxRect list = pList->GetRect();
        const wxPoint cancel = pCancel->GetPosition();
        ResizeThroughServer(&dlg, before.x + grow.x, before.y + grow.y);
        const auto followed = [&] { return pList->GetSize() == list.GetSize() + grow; };
        for (const auto start = std::chrono::steady_clock::now(); !followed() && zbtest::WithinStateWait(start);)
            Pump();
        EXPECT_EQ(pList->GetSize(), list.GetSize() + grow);
        EXPECT_EQ(pCancel->GetPosition(), cancel + wxPoint(grow.x, 0));
        for (const std::string& fault : Faults(dlg, !LargeScreen()))
            ADD_FAILURE() << "after the resize: " << fault;
        dlg.EndModal(wxID_CANCEL);
    });
}
