// The main window with its board as the program builds it, on the program folder that
// ZEMBRAX_HOME names, with its main database and default settings, for window tests.
#pragma once

#include "app/MainFrame.h"
#include "app/ZembraxDoc.h"
#include "board/StockFixture.h"
#include "board/ZembraxView.h"
#include "board/XDisplay.h"
#include "platform/ScriptedUserServices.h"
#include "support/StateWait.h"

#include <wx/display.h>
#include <wx/docview.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>

namespace zbtest {

class CBordWindow {
public:
    // prepare: runs on the started databases and settings before the board opens.
    explicit CBordWindow(int nStocks, const std::function<void(CZembraxAppCore&)>& prepare = {})
        : m_pCore(std::make_unique<CZembraxAppCore>())
    {
        // Without a folder of the test's own the board would open the user's real data.
        if (!std::getenv("ZEMBRAX_HOME"))
            throw std::logic_error("a board window test needs ZEMBRAX_HOME (a CTempDir made the program folder)");
        SetAppCore(m_pCore.get());
        m_nStatus = StartDatabases(*m_pCore);
        FillStocks(m_pCore->m_strMdbPath, nStocks);
        if (prepare)
            prepare(*m_pCore);
        m_pTemplate = new wxDocTemplate(&m_manager, "Zembrax", "*.*", "", "", "CZembraxDoc", "CZembraxView",
                                        wxCLASSINFO(CZembraxDoc), wxCLASSINFO(CZembraxView));
        m_pFrame = new CMainFrame(&m_manager);
        m_manager.CreateNewDocument();
        m_pDoc = dynamic_cast<CZembraxDoc*>(m_manager.GetCurrentDocument());
        m_pView = m_pDoc ? m_pDoc->GetBordView() : nullptr;
        // Window tests of other folders run on the same display, mostly in its middle: the
        // board keeps to the bottom right corner.
        const wxRect work = wxDisplay(0u).GetClientArea();
        m_pFrame->Move(work.GetRight() + 1 - m_pFrame->GetSize().GetWidth(),
                       work.GetBottom() + 1 - m_pFrame->GetSize().GetHeight());
        m_pFrame->Show();
        m_pFrame->Raise();
    }
    ~CBordWindow()
    {
        m_manager.CloseDocuments(true);
        m_pFrame->Destroy();
        // Gone from the screen before the next test's window takes its place.
        WaitUntil([this] { return !wxTopLevelWindows.Find(m_pFrame); }, 2);
        SetAppCore(nullptr);
    }

    // Reloads the board with every stock and shows page n.
    void ShowStocks(int nPage = 0)
    {
        m_pDoc->ReseachNameCount();
        m_pView->SetPage(nPage);
        Settle();
    }
    // Lets pending size changes happen and waits for the board's next paint.
    void Settle()
    {
        const int nPaints = m_pView->m_nPaints;
        m_pView->GetCanvas()->Refresh(false);
        if (m_pView->GetCanvas()->IsShownOnScreen())
            WaitUntil([&] { return m_pView->m_nPaints != nPaints; }, 5);
        // The window's picture reaches the X server after the paint handler returns.
        wxYield();
        SyncServer();
    }
    // Lets events run until pred holds, a pause of nPauseMs between looks; whether it holds.
    template <class Pred>
    static bool WaitUntil(Pred pred, int nPauseMs = 10)
    {
        const auto start = std::chrono::steady_clock::now();
        while (!pred() && WithinStateWait(start)) {
            wxYield();
            wxMilliSleep(nPauseMs);
        }
        return pred();
    }
    // What the screen shows of the board window, read from the X server. A window of another
    // test that covers the board is waited out: the tile frames, the same on every page,
    // must show at the corners of the grid.
    wxImage Screenshot() const
    {
        wxWindow* pCanvas = m_pView->GetCanvas();
        const wxSize size = pCanvas->GetClientSize();
        wxImage img;
        WaitUntil(
            [&] {
                m_pFrame->Raise();
                wxYield();
                img = ScreenImage(wxRect(pCanvas->ClientToScreen(wxPoint(0, 0)), size));
                return ShowsTileFrames(img);
            },
            50);
        return img;
    }
    // The screenshot once it shows what shows() looks for (the last one read when it never does).
    template <class Pred>
    wxImage ScreenshotWhen(Pred shows) const
    {
        wxImage img;
        WaitUntil([&] { return shows(img = Screenshot()); });
        return img;
    }
    static bool ShowsTileFrames(const wxImage& img)
    {
        for (int t : {0, 9, 40, 49}) {
            const SBordRect cell = CBordLayout::CellRect(t);
            if (img.GetRed(cell.left, cell.top) != 134 || img.GetRed(cell.left + 1, cell.top + 1) != 4 ||
                img.GetRed(cell.right - 2, cell.bottom - 2) != 255)
                return false;
        }
        return true;
    }
    void Command(int nId)
    {
        wxCommandEvent event(wxEVT_MENU, nId);
        event.SetEventObject(m_pFrame);
        m_pFrame->GetEventHandler()->ProcessEvent(event);
        Settle();
    }
    std::string PagePane() const { return m_pFrame->GetStatusTextUtf8(2); }

    CScriptedUserServices m_ui;
    std::unique_ptr<CZembraxAppCore> m_pCore;
    int m_nStatus = 0;
    wxDocManager m_manager;
    wxDocTemplate* m_pTemplate = nullptr;
    CMainFrame* m_pFrame = nullptr;
    CZembraxDoc* m_pDoc = nullptr;
    CZembraxView* m_pView = nullptr;
};

} // namespace zbtest
