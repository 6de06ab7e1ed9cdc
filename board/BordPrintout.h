// The printed board: one page with the grid drawn at the printer's resolution, scaled to fit
// inside the page margins.
#pragma once

#include <wx/print.h>

class CZembraxView;

class CBordPrintout : public wxPrintout {
public:
    explicit CBordPrintout(CZembraxView* pView);

    bool OnPrintPage(int nPage) override;
    bool HasPage(int nPage) override { return nPage == 1; }
    void GetPageInfo(int* pMinPage, int* pMaxPage, int* pFromPage, int* pToPage) override;

    // Margins used when the page set-up names none, in millimetres.
    static constexpr int kDefaultMarginMM = 10;

private:
    CZembraxView* m_pView;
};
