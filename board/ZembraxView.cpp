#include "board/ZembraxView.h"

#include "app/MainFrame.h"
#include "app/ZembraxApp.h"
#include "app/ZembraxDoc.h"
#include "app/model/ZembraxAppCore.h"
#include "platform/Text.h"
#include "res/CommandIds.h"

#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/panel.h>
#include <wx/checkbox.h>
#include <wx/settings.h>

wxIMPLEMENT_DYNAMIC_CLASS(CZembraxView, wxView);

namespace {

const char* const kIntradayTitle = "日中モード";
const char* const kIntradayRssTitle = "日中モード(RSS)";
const char* const kBasisItems[] = {"前日終値", "当日始値", "当日安値", "当日高値"};

// Font sizes are fitted on these samples so that they just fit a tile's 59 pixels.
const char* const kTextSample = "あいうえ ";
const char* const kVolumeSample = "19,999,999";
const char* const kPriceSample = "999,999,999";
constexpr int kTileTextWidth = 59;

// The window of the board: it paints the view's offscreen picture.
class CBordCanvas : public wxWindow {
public:
    CBordCanvas(wxWindow* pParent, CZembraxView* pView)
        : wxWindow(pParent, wxID_ANY, wxDefaultPosition,
                   wxSize(CBordLayout::kClientWidth, CBordLayout::kClientHeight), wxWANTS_CHARS),
          m_pView(pView)
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetMinSize(wxSize(CBordLayout::kClientWidth, CBordLayout::kClientHeight));
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            m_pView->PaintCanvas(dc, GetUpdateRegion().GetBox());
        });
    }

private:
    CZembraxView* m_pView;
};

} // namespace

CZembraxView::CZembraxView()
{
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { PrevPage(); }, cmd::ID_PREV_PAGE);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { NextPage(); }, cmd::ID_NEXT_PAGE);
}

CZembraxView::~CZembraxView() = default;

CZembraxDoc* CZembraxView::GetDocument() const
{
    return static_cast<CZembraxDoc*>(wxView::GetDocument());
}

CMainFrame* CZembraxView::FindMainFrame() const
{
    wxDocManager* pManager = wxView::GetDocument()->GetDocumentManager();
    for (wxWindow* pWindow : wxTopLevelWindows) {
        auto* pFrame = dynamic_cast<CMainFrame*>(pWindow);
        if (pFrame && pFrame->GetDocumentManager() == pManager && !pFrame->IsBeingDeleted())
            return pFrame;
    }
    return nullptr;
}

bool CZembraxView::OnCreate(wxDocument* pDoc, long nFlags)
{
    if (!wxView::OnCreate(pDoc, nFlags))
        return false;
    m_pMainFrame = FindMainFrame();
    if (!m_pMainFrame)
        return false;
    SetFrame(m_pMainFrame);
    m_pCanvas = new CBordCanvas(m_pMainFrame, this);
    m_pMainFrame->SetBordCanvas(m_pCanvas);
    Activate(true);
    OnInitialUpdate();
    return true;
}

bool CZembraxView::OnClose(bool bDeleteWindow)
{
    if (!wxView::OnClose(bDeleteWindow))
        return false;
    Activate(false);
    if (m_pMainFrame && !m_pMainFrame->IsBeingDeleted()) {
        m_pMainFrame->SetBordCanvas(nullptr);
        m_pMainFrame->GetChangeBasisCombo()->Unbind(wxEVT_CHOICE, &CZembraxView::OnChangeBasis, this);
    }
    if (bDeleteWindow && m_pCanvas) {
        m_pCanvas->Destroy();
        m_pCanvas = nullptr;
    }
    SetFrame(nullptr);
    return true;
}

void CZembraxView::OnInitialUpdate()
{
    if (CZembraxAppCore* pCore = GetAppCore())
        m_pMainFrame->SetTitle(wxString::FromUTF8("Zembrax " + pCore->m_strVersion));

    wxChoice* pBasis = m_pMainFrame->GetChangeBasisCombo();
    pBasis->Clear();
    for (const char* pszItem : kBasisItems)
        pBasis->Append(wxString::FromUTF8(pszItem));
    pBasis->SetSelection(0);
    pBasis->Bind(wxEVT_CHOICE, &CZembraxView::OnChangeBasis, this);
    if (const CZembraxAppCore* pCore = GetAppCore()) {
        auto* pAddPaste = dynamic_cast<wxCheckBox*>(m_pMainFrame->GetDialogBar()->FindWindow(cmd::IDC_ADD_PASTE));
        pAddPaste->SetValue(pCore->m_settings.m_nAddPasteToBord != 0);
    }

    FitFonts();
}

int CZembraxView::FitPoint(const wxString& strSample)
{
    // Bounded, so that a missing font (zero widths) cannot loop for ever.
    constexpr int kLargest = 72;
    for (int n = 3; n <= kLargest; ++n) {
        if (m_painter.MeasureText(strSample, n).GetWidth() > kTileTextWidth)
            return n - 1;
    }
    return kLargest;
}

void CZembraxView::FitFonts()
{
    m_nTextPoint = FitPoint(wxString::FromUTF8(kTextSample));
    m_nVolumePoint = FitPoint(kVolumeSample);
    m_nPricePoint = FitPoint(kPriceSample);
}

void CZembraxView::OnChangeBasis(wxCommandEvent& event)
{
    if (m_pCanvas) {
        m_pCanvas->SetFocus();
        m_pCanvas->Refresh(true);
    }
    event.Skip();
}

void CZembraxView::OnUpdate(wxView*, wxObject*)
{
    RefreshChangedTiles();
}

void CZembraxView::SetPage(int n)
{
    CZembraxDoc* pDoc = GetDocument();
    if (pDoc->m_NameCount < 0) {
        pDoc->m_NameCount = 0;
        n = 0;
    }
    pDoc->m_nPage = CBordLayout::ClampPage(n, pDoc->m_NameCount);
    if (m_pCanvas)
        m_pCanvas->Refresh(false);
}

void CZembraxView::PrevPage()
{
    SetPage(GetDocument()->m_nPage - 1);
}

void CZembraxView::NextPage()
{
    SetPage(GetDocument()->m_nPage + 1);
}

std::string CZembraxView::FormatTileItem(int nEntry, int nKind, int nBasis) const
{
    return CTileFace::FormatTileItem(GetDocument()->m_BordData[nEntry], nKind, nBasis);
}

int CZembraxView::GetItemPoint(int nKind) const
{
    return CTileFace::ItemPoint(nKind, MakeLook());
}

SBordLook CZembraxView::MakeLook() const
{
    SBordLook look;
    look.nTextPoint = m_nTextPoint;
    look.nVolumePoint = m_nVolumePoint;
    look.nPricePoint = m_nPricePoint;
    look.nBasis = m_pMainFrame ? m_pMainFrame->GetChangeBasis() : 0;
    const std::string& strTitle = GetDocument()->m_strBordTitle;
    look.bIntraday = strTitle == kIntradayTitle || strTitle == kIntradayRssTitle;
    if (const CZembraxAppCore* pCore = GetAppCore()) {
        const CZembraxSettings& settings = pCore->m_settings;
        look.crBack = settings.m_crBordBackCol;
        look.nItems = {settings.m_nBordItem2, settings.m_nBordItem3, settings.m_nBordItem4};
        look.changeColor = [&settings](double dChange) { return settings.GetChangeColor(dChange); };
    } else {
        look.changeColor = [](double) { return BordColour{0}; };
    }
    return look;
}

std::array<STileFace, CBordLayout::kTiles> CZembraxView::MakeFaces() const
{
    const CZembraxDoc* pDoc = GetDocument();
    const SBordLook look = MakeLook();
    std::array<STileFace, CBordLayout::kTiles> faces;
    for (int t = 0; t < CBordLayout::kTiles; ++t) {
        const int nEntry = CBordLayout::EntryOfTile(pDoc->m_nPage, t);
        if (nEntry < CZembraxDocData::kMaxEntries)
            faces[t] = CTileFace::Make(pDoc->m_BordData[nEntry], t, look);
        else
            faces[t].crBack = look.crBack;
    }
    return faces;
}

int CZembraxView::UpdateBord()
{
    return m_painter.Update(MakeFaces());
}

void CZembraxView::PaintCanvas(wxDC& dc, const wxRect& rcUpdate)
{
    if (m_bFirstDraw) {
        m_pMainFrame->FitToBoard();
        m_bFirstDraw = false;
    }
    UpdateBord();
    DrawPicture(dc, rcUpdate);
    const CZembraxDoc* pDoc = GetDocument();
    m_pMainFrame->SetStatusText(2, zb::Sprintf("[%03d/%03d]", pDoc->m_nPage + 1,
                                               CBordLayout::LastPage(pDoc->m_NameCount) + 1));
    m_pMainFrame->SetStatusText(1, pDoc->m_strBordTitle);
    ++m_nPaints;
}

void CZembraxView::OnDraw(wxDC* pDC)
{
    UpdateBord();
    DrawPicture(*pDC, wxRect(0, 0, CBordLayout::kClientWidth, CBordLayout::kClientHeight));
}

void CZembraxView::RefreshChangedTiles()
{
    if (!m_pCanvas)
        return;
    for (int t : m_painter.ChangedTiles(MakeFaces())) {
        const SBordRect rc = CBordLayout::InnerRect(t);
        m_pCanvas->RefreshRect(wxRect(rc.left, rc.top, rc.Width(), rc.Height()), false);
    }
}

void CZembraxView::DrawPicture(wxDC& dc, const wxRect& rcUpdate)
{
    // Only the part that needs it goes to the window: copying the whole picture costs more
    // than painting a tile.
    wxDC* pDC = &dc;
    pDC->SetPen(*wxTRANSPARENT_PEN);
    pDC->SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    pDC->DrawRectangle(CBordLayout::kGridWidth, 0, CBordLayout::kClientWidth - CBordLayout::kGridWidth,
                       CBordLayout::kClientHeight);
    pDC->DrawRectangle(0, CBordLayout::kGridHeight, CBordLayout::kGridWidth,
                       CBordLayout::kClientHeight - CBordLayout::kGridHeight);
    const wxRect rc = rcUpdate.Intersect(wxRect(0, 0, CBordLayout::kGridWidth, CBordLayout::kGridHeight));
    if (!rc.IsEmpty())
        pDC->Blit(rc.GetX(), rc.GetY(), rc.GetWidth(), rc.GetHeight(), &m_painter.GetDC(), rc.GetX(), rc.GetY());
}
