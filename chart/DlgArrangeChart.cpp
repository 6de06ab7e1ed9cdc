/*
 * Asks how chart windows are to be arranged: grid size, candle width, target rectangle and visible
 * bars. The rectangle comes either from a preset layout or from four edge fields, and one checkbox
 * switches between them. Leaving an edge field corrects it and narrows its partner's range, so
 * that the rectangle keeps a minimum size. The controls are read into members only on OK, and the
 * caller takes the answers from there after the dialog has closed.
 */
#include "chart/DlgArrangeChart.h"

#include "platform/Text.h"
#include "platform/ui/DialogFit.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <cstdlib>

namespace {

wxString U(const char* psz) { return wxString::FromUTF8(psz); }

// The order must follow the layout numbers in CArrangeLayout, because OnOK passes the selected
// index straight to LayoutRect.
const char* const kLayouts[] = {"全画面", "２分割(左)", "２分割(右)", "２分割(上)", "２分割(下)",
                                "４分割(上左)", "４分割(上右)", "４分割(下左)", "４分割(下右)"};

} // namespace

// wxRect's right and bottom are inclusive: a work area 1920 wide starting at 0 has right 1919. A
// quarter of the width, here 480, is the least distance between left and right; the height is
// treated alike.
CDlgArrangeChart::CDlgArrangeChart(wxWindow* pParent, const wxRect& workArea)
    : wxDialog(pParent, wxID_ANY, U("チャートの整列")),
      m_area{workArea.GetLeft(), workArea.GetTop(), workArea.GetRight(), workArea.GetBottom()},
      m_nQuarterW(workArea.GetWidth() / 4), m_nQuarterH(workArea.GetHeight() / 4)
{
    auto* pMain = new wxBoxSizer(wxVERTICAL);
    auto* pGrid = new wxFlexGridSizer(4, 6, 6);
    const auto spin = [this](int nId, int nMin, int nMax, int nValue) {
        return new wxSpinCtrl(this, nId, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, nMin,
                              nMax, nValue);
    };
    m_pRows = spin(IDC_ROWS, 1, CArrangeLayout::kMaxGrid, 2);
    m_pColumns = spin(IDC_COLUMNS, 1, CArrangeLayout::kMaxGrid, 2);
    pGrid->Add(new wxStaticText(this, wxID_ANY, U("行")), 0, wxALIGN_CENTER_VERTICAL);
    pGrid->Add(m_pRows);
    pGrid->Add(new wxStaticText(this, wxID_ANY, U("列")), 0, wxALIGN_CENTER_VERTICAL);
    pGrid->Add(m_pColumns);
    m_pHaba = new wxChoice(this, IDC_HABA);
    m_pHaba->Append(U("現状"));
    // The texts are bare numbers because GetCandleWidth parses the chosen text, not its index.
    for (int n = 3; n <= 15; ++n)
        m_pHaba->Append(wxString::Format("%d", n));
    m_pHaba->SetSelection(0);
    pGrid->Add(new wxStaticText(this, wxID_ANY, U("ローソク足の幅")), 0, wxALIGN_CENTER_VERTICAL);
    pGrid->Add(m_pHaba);
    m_pLayout = new wxChoice(this, IDC_LAYOUT);
    for (const char* psz : kLayouts)
        m_pLayout->Append(U(psz));
    m_pLayout->SetSelection(CArrangeLayout::LAYOUT_FULL);
    pGrid->Add(new wxStaticText(this, wxID_ANY, U("配置")), 0, wxALIGN_CENTER_VERTICAL);
    pGrid->Add(m_pLayout);
    pMain->Add(pGrid, 0, wxALL, 8);

    const wxString title = wxString::FromUTF8(
        zb::Sprintf("表示領域座標[(%d,%d) - (%d,%d)]", m_area.left, m_area.top, m_area.right, m_area.bottom));
    auto* pBox = new wxStaticBoxSizer(new wxStaticBox(this, IDC_AREA, title), wxVERTICAL);
    m_pCustom = new wxCheckBox(pBox->GetStaticBox(), IDC_CUSTOM, U("カスタム"));
    pBox->Add(m_pCustom, 0, wxALL, 3);
    auto* pEdges = new wxFlexGridSizer(4, 6, 6);
    const char* const labels[] = {"左上 x:", "左上 y:", "右下 x:", "右下 y:"};
    const int ids[] = {IDC_LEFT, IDC_TOP, IDC_RIGHT, IDC_BOTTOM};
    const int mins[] = {m_area.left, m_area.top, m_nQuarterW, m_nQuarterH};
    // Left and top stop a quarter short of the far side: with right 1919 and a quarter of 480,
    // left can reach 1439. These are starting ranges, which OnEdgeLeft tightens as the edges
    // change.
    const int maxs[] = {m_area.right - m_nQuarterW, m_area.bottom - m_nQuarterH, m_area.right, m_area.bottom};
    const int values[] = {m_area.left, m_area.top, m_area.right, m_area.bottom};
    for (int n = 0; n < 4; ++n) {
        pEdges->Add(new wxStaticText(pBox->GetStaticBox(), wxID_ANY, U(labels[n])), 0, wxALIGN_CENTER_VERTICAL);
        m_pEdge[n] = new wxSpinCtrl(pBox->GetStaticBox(), ids[n], wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    wxSP_ARROW_KEYS, mins[n], maxs[n], values[n]);
        pEdges->Add(m_pEdge[n]);
        // The edge number is captured by value, since the loop variable is gone when the event
        // comes. Skip lets the spin control do its own focus handling.
        m_pEdge[n]->Bind(wxEVT_KILL_FOCUS, [this, n](wxFocusEvent& e) {
            OnEdgeLeft(n);
            e.Skip();
        });
    }
    pBox->Add(pEdges, 0, wxALL, 3);
    pMain->Add(pBox, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    const char* const bars[] = {"ﾂｰﾙ・ｽﾃｰﾀｽﾊﾞｰの非・表示を一括指定", "ﾂｰﾙﾊﾞｰ1表示", "ﾂｰﾙﾊﾞｰ2表示", "ｽﾃｰﾀｽﾊﾞｰ表示"};
    const int barIds[] = {IDC_BARS, IDC_TOOLBAR1, IDC_TOOLBAR2, IDC_STATUSBAR};
    for (int n = 0; n < 4; ++n) {
        m_pBarCheck[n] = new wxCheckBox(this, barIds[n], U(bars[n]));
        pMain->Add(m_pBarCheck[n], 0, wxLEFT | wxTOP, n == 0 ? 8 : 24);
    }
    pMain->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pMain);
    // Called once by hand, because the initial state of the checkboxes sends no event.
    EnableCustom();
    EnableBars();
    m_pCustom->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { EnableCustom(); });
    m_pBarCheck[0]->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { EnableBars(); });
    // This handler does not skip the event, so wxDialog's own OK handling does not run and OnOK
    // must end the dialog. Cancel is left to wxDialog.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    CentreOnParent();
}

void CDlgArrangeChart::EnableCustom()
{
    // Only one source of the rectangle is open at a time: the edges when ticked, the preset layout
    // otherwise.
    const bool bCustom = m_pCustom->GetValue();
    for (wxSpinCtrl* pEdge : m_pEdge)
        pEdge->Enable(bCustom);
    m_pLayout->Enable(!bCustom);
}

void CDlgArrangeChart::EnableBars()
{
    for (int n = 1; n < 4; ++n)
        m_pBarCheck[n]->Enable(m_pBarCheck[0]->GetValue());
}

void CDlgArrangeChart::OnEdgeLeft(int nEdge)
{
    // Edges 0 and 2 run across, 1 and 3 down; the low edge's partner is two further on.
    const bool bLow = nEdge < 2;
    // Leaving the bottom field, edge 3, gives nLow 1: top and bottom are paired and the quarter
    // height applies.
    const int nLow = bLow ? nEdge : nEdge - 2;
    wxSpinCtrl* pLow = m_pEdge[nLow];
    wxSpinCtrl* pHigh = m_pEdge[nLow + 2];
    const bool bAcross = nLow == 0;
    const int quarter = bAcross ? m_nQuarterW : m_nQuarterH;
    const int areaLow = bAcross ? m_area.left : m_area.top;
    const int areaHigh = bAcross ? m_area.right : m_area.bottom;
    if (bLow) {
        // The edge just left is corrected first, and its partner's range then follows from the
        // corrected value. With a quarter of 480, a left edge of 200 lets the right edge start at
        // 680.
        pLow->SetValue(CArrangeLayout::FixLowEdge(pLow->GetValue(), pHigh->GetValue(), areaLow, quarter));
        pHigh->SetRange(pLow->GetValue() + quarter, areaHigh);
    } else {
        // The mirror case: a right edge of 1000 lets the left edge go no further than 520.
        pHigh->SetValue(CArrangeLayout::FixHighEdge(pLow->GetValue(), pHigh->GetValue(), areaHigh, quarter));
        pLow->SetRange(areaLow, pHigh->GetValue() - quarter);
    }
}

int CDlgArrangeChart::GetCandleWidth() const
{
    // Zero stands for "keep the present width", the meaning ArrangeFrame also gives it; "7"
    // becomes 7. The text is the one stored by OnOK.
    return m_strHaba == "現状" ? 0 : std::atoi(m_strHaba.c_str());
}

void CDlgArrangeChart::OnOK()
{
    m_nRows = m_pRows->GetValue();
    m_nColumns = m_pColumns->GetValue();
    if (m_pCustom->GetValue())
        m_rc = {m_pEdge[0]->GetValue(), m_pEdge[1]->GetValue(), m_pEdge[2]->GetValue(), m_pEdge[3]->GetValue()};
    else
        m_rc = CArrangeLayout::LayoutRect(m_pLayout->GetSelection(), m_area);
    m_strHaba = m_pHaba->GetStringSelection().utf8_string();
    // The three single ticks are copied even when their boxes are greyed, so they count only if
    // m_bBars is set.
    m_bBars = m_pBarCheck[0]->GetValue();
    m_bToolBar1 = m_pBarCheck[1]->GetValue();
    m_bToolBar2 = m_pBarCheck[2]->GetValue();
    m_bStatusBar = m_pBarCheck[3]->GetValue();
    EndModal(wxID_OK);
}
