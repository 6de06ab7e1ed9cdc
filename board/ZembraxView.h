// The board view: the content of the main window, a board of stock tiles ten columns by five
// rows, 50 tiles a page, each showing one entry of the board document. It pages with wrap
// rules, paints into an offscreen bitmap (repainting only the tiles that changed) and prints
// the same picture.
#pragma once

#include "board/BordPainter.h"
#include "board/model/TileFace.h"

#include <wx/docview.h>

#include <array>
#include <string>

class CMainFrame;
class CZembraxDoc;

class CZembraxView : public wxView {
    wxDECLARE_DYNAMIC_CLASS(CZembraxView);

public:
    CZembraxView();
    ~CZembraxView() override;

    bool OnCreate(wxDocument* pDoc, long nFlags) override;
    bool OnClose(bool bDeleteWindow) override;
    void OnDraw(wxDC* pDC) override;
    void OnUpdate(wxView* pSender, wxObject* pHint) override;
    void OnChangeFilename() override {}

    CZembraxDoc* GetDocument() const;
    wxWindow* GetCanvas() const { return m_pCanvas; }

    // Shows page n: n when it exists, page 0 beyond the last page, the last page below 0.
    void SetPage(int n);
    // One page back, from page 0 to the last page.
    void PrevPage();
    // One page on, from the last page to page 0.
    void NextPage();

    std::string FormatTileItem(int nEntry, int nKind, int nBasis) const;
    int GetItemPoint(int nKind) const;
    static int TileFromPoint(int x, int y) { return CBordLayout::TileFromPoint(x, y); }

    // The faces of the page on show, as the next paint draws them.
    std::array<STileFace, CBordLayout::kTiles> MakeFaces() const;
    SBordLook MakeLook() const;
    // Brings the offscreen picture up to date; returns the number of tiles repainted.
    int UpdateBord();
    wxImage GetBordImage() { return m_painter.GetImage(); }
    // Paints the window's part rcUpdate (the first paint fits the main window to the board).
    void PaintCanvas(wxDC& dc, const wxRect& rcUpdate);
    // Asks the window to repaint the tiles whose faces changed since the last paint.
    void RefreshChangedTiles();

    int m_nTextPoint = 0;
    int m_nVolumePoint = 0;
    int m_nPricePoint = 0;
    bool m_bFirstDraw = true;
    int m_nPaints = 0;  // paints of the window so far

private:
    void OnInitialUpdate();
    void DrawPicture(wxDC& dc, const wxRect& rcUpdate);
    void FitFonts();
    int FitPoint(const wxString& strSample);
    void OnChangeBasis(wxCommandEvent& event);
    CMainFrame* FindMainFrame() const;

    CMainFrame* m_pMainFrame = nullptr;
    wxWindow* m_pCanvas = nullptr;
    CBordPainter m_painter;
};
