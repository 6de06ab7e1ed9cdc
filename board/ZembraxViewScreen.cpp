// The board view's screening and search commands: each dialog runs modally over the board's
// document and the board shows what it left there.
#include "board/ZembraxView.h"

#include "app/MainFrame.h"
#include "app/ZembraxDoc.h"
#include "app/model/ZembraxAppCore.h"
#include "board/model/BordFill.h"
#include "screen/DlgSarch.h"
#include "screen/DlgScreenTec.h"
#include "screen/DlgSearchToraku.h"
#include "screen/DlgSearchTrend.h"
#include "screen/DlgSerchRosoku.h"
#include "screen/DlgSearchBunkatu.h"
#include "screen/DlgSearchMemo.h"

void CZembraxView::RunScreenDialog(CDlgScreenFrame& dlg)
{
    CZembraxDoc* pDoc = GetDocument();
    // The target of the stocks on the board reads table bord.
    pDoc->m_NameCount = GetAppCore()->ListupDaoBord(pDoc->m_BordData.data());
    dlg.m_pDoc = pDoc;
    dlg.m_strBoardTitle = pDoc->m_strBordTitle;
    dlg.m_bKeepTitle = pDoc->m_bGroupBord;
    const int nResult = dlg.ShowModal();
    pDoc->m_strBordTitle = dlg.m_strBoardTitle;
    pDoc->m_bGroupBord = dlg.m_bKeepTitle;
    if (nResult != wxID_OK)
        return;
    if (pDoc->m_NameCount < 1) {
        pDoc->m_bGroupBord = false;
        return;
    }
    if (!pDoc->m_bGroupBord)
        pDoc->m_strBordTitle = dlg.Kind().pszBoardTitle;
    SetPage(0);
}

void CZembraxView::OnSarch()
{
    CDlgSarch dlg(m_pMainFrame);
    RunScreenDialog(dlg);
}

// Every kind is owned by the board's frame and modal to it alone: the charts opened from its
// result list stay whole windows, in front of it and taking keys.
void CZembraxView::OnScreenTec()
{
    CDlgScreenTec dlg(m_pMainFrame);
    RunScreenDialog(dlg);
}

void CZembraxView::OnSearchToraku()
{
    CDlgSearchToraku dlg(m_pMainFrame);
    RunScreenDialog(dlg);
}

void CZembraxView::OnSearchTrend()
{
    CDlgSearchTrend dlg(m_pMainFrame);
    RunScreenDialog(dlg);
}

void CZembraxView::OnSearchRosoku()
{
    CDlgSerchRosoku dlg(m_pMainFrame);
    RunScreenDialog(dlg);
}

void CZembraxView::OnSearchMemo()
{
    CZembraxDoc* pDoc = GetDocument();
    pDoc->m_NameCount = GetAppCore()->ListupDaoBord(pDoc->m_BordData.data());
    CDlgSearchMemo dlg(m_pMainFrame);
    dlg.m_pDoc = pDoc;
    dlg.m_strBoardTitle = pDoc->m_strBordTitle;
    dlg.m_bKeepTitle = pDoc->m_bGroupBord ? 1 : 0;
    dlg.ShowModal();
    // The dialog never changes the shown board; its chart commands use the chart list.
    if (pDoc->m_NameCount >= 1)
        SetPage(0);
    else
        pDoc->m_bGroupBord = false;
}

void CZembraxView::OnDispBunkatu()
{
    CDlgSearchBunkatu dlg(m_pMainFrame);
    if (dlg.ShowModal() != wxID_OK)
        return;
    const CDateTime dtFrom = dlg.m_nRange == 1 ? dlg.m_date.DatePart() : CDateTime::Invalid();
    ShowSearchResult(static_cast<int>(CBordFill(*GetDocument()).SearchBunkatu(dtFrom)));
}
