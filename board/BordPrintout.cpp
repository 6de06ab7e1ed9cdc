#include "board/BordPrintout.h"

#include "board/ZembraxView.h"
#include "board/model/BordLayout.h"

#include <wx/cmndata.h>
#include <wx/docview.h>

CBordPrintout::CBordPrintout(CZembraxView* pView) : wxPrintout("Zembrax"), m_pView(pView) {}

void CBordPrintout::GetPageInfo(int* pMinPage, int* pMaxPage, int* pFromPage, int* pToPage)
{
    *pMinPage = *pMaxPage = *pFromPage = *pToPage = 1;
}

bool CBordPrintout::OnPrintPage(int)
{
    wxDC* pDC = GetDC();
    if (!pDC)
        return false;
    wxPageSetupDialogData setup;
    if (wxDocManager* pManager = m_pView->GetDocumentManager())
        setup = pManager->GetPageSetupDialogData();
    if (setup.GetMarginTopLeft() == wxPoint(0, 0) && setup.GetMarginBottomRight() == wxPoint(0, 0)) {
        setup.SetMarginTopLeft(wxPoint(kDefaultMarginMM, kDefaultMarginMM));
        setup.SetMarginBottomRight(wxPoint(kDefaultMarginMM, kDefaultMarginMM));
    }
    // The grid keeps its proportions and fills the space inside the margins; everything is
    // drawn for the printer, so lines and letters are as sharp as the printer prints.
    FitThisSizeToPageMargins(wxSize(CBordLayout::kGridWidth, CBordLayout::kGridHeight), setup);
    m_pView->PrintBord(*pDC);
    return true;
}
