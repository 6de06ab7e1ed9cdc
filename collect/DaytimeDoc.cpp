/*
 * Opens the headline window as a wxWidgets document and tells the board view when it closes. Open
 * builds the document by hand, so the board's pointers are set before the view exists, and refuses
 * while Find still sees one.
 */
#include "collect/DaytimeDoc.h"

#include "collect/DaytimeHtmlView.h"

wxDEFINE_EVENT(EVT_DAYTIME_CLOSED, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(CDaytimeDoc, wxDocument);

CDaytimeDoc::CDaytimeDoc() = default;

wxDocTemplate* CDaytimeDoc::RegisterTemplate(wxDocManager* pManager)
{
    return new wxDocTemplate(pManager, "Head Lines", "", "", "", "CDaytimeDoc", "CDaytimeHtmlView",
                             wxCLASSINFO(CDaytimeDoc), wxCLASSINFO(CDaytimeHtmlView), wxTEMPLATE_INVISIBLE);
}

CDaytimeDoc* CDaytimeDoc::Find(wxDocManager* pManager)
{
    for (wxObject* pObject : pManager->GetDocuments())
        if (auto* pDoc = wxDynamicCast(pObject, CDaytimeDoc)) return pDoc;
    return nullptr;
}

CDaytimeDoc* CDaytimeDoc::Open(wxDocManager* pManager, wxEvtHandler* pBordView, CZembraxDocData* pBord,
                               CChartSlots* pCharts, wxWindow* pMainFrame, std::function<void()> repaintBord)
{
    if (Find(pManager)) return nullptr;
    for (wxObject* pObject : pManager->GetTemplates()) {
        auto* pTemplate = static_cast<wxDocTemplate*>(pObject);
        if (pTemplate->GetDocClassInfo() != wxCLASSINFO(CDaytimeDoc)) continue;
        // The board's view and document are known before the view opens its window.
        auto* pDoc = new CDaytimeDoc;
        pDoc->m_pBordView = pBordView;
        pDoc->m_pBord = pBord;
        pDoc->m_pCharts = pCharts;
        pDoc->m_pMainFrame = pMainFrame;
        pDoc->m_fnRepaintBord = std::move(repaintBord);
        pDoc->SetDocumentTemplate(pTemplate);
        pManager->AddDocument(pDoc);
        pDoc->SetCommandProcessor(pDoc->OnCreateCommandProcessor());
        if (!pDoc->OnNewDocument() || !pTemplate->CreateView(pDoc, wxDOC_NEW)) {
            // The forced close also takes the document off the manager and deletes it, so pDoc
            // must not be used afterwards.
            pManager->CloseDocument(pDoc, true);
            return nullptr;
        }
        return pDoc;
    }
    return nullptr;
}

void CDaytimeDoc::NotifyClosed()
{
    // The event is queued, so the board handles it later, outside the closing code. The weak
    // reference turns null when the board view is destroyed first.
    if (m_pBordView) wxQueueEvent(m_pBordView.get(), new wxCommandEvent(EVT_DAYTIME_CLOSED));
}

void CDaytimeDoc::OnEnd()
{
    // The notice goes first because CloseDocument can delete this document; no member may be
    // touched after it.
    NotifyClosed();
    if (wxDocManager* pManager = GetDocumentManager()) pManager->CloseDocument(this, false);
}
