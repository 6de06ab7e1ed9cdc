#pragma once
// The headline window's document: the second document template of the program. It knows
// the board whose quotes it refreshes, the open charts that follow the board's quotes, and the
// board view it tells when the window closes, so that the board gives back the main window's
// close and clears its busy flag.

#include <wx/docview.h>
#include <wx/event.h>
#include <wx/weakref.h>

#include <functional>

class CChartSlots;
class CZembraxDocData;

// Posted to the board view when the headline window closes (possibly twice).
wxDECLARE_EVENT(EVT_DAYTIME_CLOSED, wxCommandEvent);

class CDaytimeDoc : public wxDocument {
    wxDECLARE_DYNAMIC_CLASS(CDaytimeDoc);

public:
    CDaytimeDoc();

    // Registers the template with the document manager (after the board's); it is not
    // offered by the manager's own new-document command.
    static wxDocTemplate* RegisterTemplate(wxDocManager* pManager);
    // Opens the headline window for a board; null when one is open already or the template
    // is missing.
    static CDaytimeDoc* Open(wxDocManager* pManager, wxEvtHandler* pBordView, CZembraxDocData* pBord,
                             CChartSlots* pCharts, wxWindow* pMainFrame, std::function<void()> repaintBord);
    static CDaytimeDoc* Find(wxDocManager* pManager);

    // Command 終了: the board is told, then the document and its window close.
    void OnEnd();
    void NotifyClosed();

    CZembraxDocData* Bord() const { return m_pBord; }
    CChartSlots* Charts() const { return m_pCharts; }
    void RepaintBord() const
    {
        if (m_fnRepaintBord && m_pBordView) m_fnRepaintBord();
    }
    wxWindow* MainFrame() const { return m_pMainFrame; }

private:
    wxWeakRef<wxEvtHandler> m_pBordView;
    CZembraxDocData* m_pBord = nullptr;
    CChartSlots* m_pCharts = nullptr;
    wxWindow* m_pMainFrame = nullptr;
    std::function<void()> m_fnRepaintBord;
};
