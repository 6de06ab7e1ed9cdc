// The board's slide show (command 32808): a modeless bar that pages the board on a timer. The
// document keeps the seconds and the bar's place for the next show.
#include "board/ZembraxView.h"

#include "app/MainFrame.h"
#include "app/ZembraxDoc.h"
#include "board/model/BordLayout.h"
#include "chart/DlgAutoPage.h"

namespace {

// The board's pages as the slide show steps through them.
class CBordPageTarget : public CAutoPageStepper::ITarget {
public:
    explicit CBordPageTarget(CZembraxView& view) : m_view(view) {}
    int Index() const override { return m_view.GetDocument()->m_nPage; }
    int Last() const override { return CBordLayout::LastPage(m_view.GetDocument()->m_NameCount); }
    bool IsBusy() const override { return false; }
    void Prev() override { m_view.PrevPage(); }
    void Next() override { m_view.NextPage(); }

private:
    CZembraxView& m_view;
};

} // namespace

void CZembraxView::OnSlideShow()
{
    if (m_pSlideShow) {
        m_pSlideShow->Raise();
        return;
    }
    CZembraxDoc* pDoc = GetDocument();
    m_pSlideTarget = std::make_unique<CBordPageTarget>(*this);
    const CZembraxDocData::SSlideRect& r = pDoc->m_rcSlide;
    m_pSlideShow = new CDlgAutoPage(m_pMainFrame, *m_pSlideTarget, pDoc->m_nSlideSec, pDoc->m_bSlideDefaultPos,
                                    wxRect(wxPoint(r.left, r.top), wxPoint(r.right, r.bottom)));
    m_pSlideShow->m_fnClosed = [this](CDlgAutoPage& bar) {
        CZembraxDoc* pBordDoc = GetDocument();
        pBordDoc->m_nSlideSec = bar.m_nSeconds;
        pBordDoc->m_rcSlide = {bar.m_rcLast.GetLeft(), bar.m_rcLast.GetTop(), bar.m_rcLast.GetRight(),
                               bar.m_rcLast.GetBottom()};
        pBordDoc->m_bSlideDefaultPos = false;
        m_pSlideShow = nullptr;
    };
    m_pSlideShow->Show();
}
