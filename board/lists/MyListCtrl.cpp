/*
 * Paints the rows of a report list in place of the control. A paint event clears the damaged box,
 * then takes the visible rows that touch it; for each, the bounds, column widths, texts and item
 * state go into CTotalsRowLayout::Plan, and the returned plan is drawn step by step. Geometry and
 * colour choice stay in the layout class, while this code supplies measurements and turns the plan
 * into wx calls. Nothing is cached between paints, so a changed mode or state needs only a
 * refresh.
 */
#include "board/lists/MyListCtrl.h"

#include "board/lists/ListCtrlBase.h"

#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>

namespace {

using Layout = CTotalsRowLayout;

// Layout rectangles have exclusive right and bottom edges, so a size is a plain difference: left
// 10 and right 60 give width 50.
wxRect ToWx(const Layout::SRect& rc) { return {rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top}; }

int TextAlignment(wxListColumnFormat format)
{
    if (format == wxLIST_FORMAT_RIGHT)
        return wxALIGN_RIGHT;
    return format == wxLIST_FORMAT_CENTRE ? wxALIGN_CENTRE_HORIZONTAL : wxALIGN_LEFT;
}

// One line, vertically centred, cut with an ellipsis where the box is too narrow.
void DrawCellText(wxDC& dc, const wxString& text, const wxRect& box, int nAlign)
{
    // A column dragged to zero width leaves no room even for the ellipsis.
    if (text.empty() || box.width <= 0)
        return;
    const wxString shown = wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, box.width, wxELLIPSIZE_FLAGS_NONE);
    dc.DrawLabel(shown, box, nAlign | wxALIGN_CENTRE_VERTICAL);
}

} // namespace

CMyListCtrl::CMyListCtrl(wxWindow* pParent, wxWindowID nId, bool bShowSelAlways)
    : wxListCtrl(pParent, nId, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxBORDER_SUNKEN),
      m_bShowSelAlways(bShowSelAlways)
{
    m_colours.Read();
    // The rows live in the list's main window: it is painted here, all of it, background too.
    wxWindow* pMain = GetTargetWindow();
    pMain->SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The list repaints its focused and selected rows itself when the focus comes or goes;
    // the paint extends them to the full width.
    pMain->Bind(wxEVT_PAINT, &CMyListCtrl::OnPaint, this);
}

void CMyListCtrl::SetColorMode(int nMode)
{
    // The field is public, but writing it directly does not repaint the rows; this setter does.
    m_nColorMode = nMode;
    Refresh();
}

CTotalsRowStyle::SRow CMyListCtrl::RowTexts(long nRow) const
{
    const int nColumns = GetColumnCount();
    // Columns the list does not have read as empty text, so the rules also work on a list with
    // fewer than seven columns.
    auto text = [&](int c) { return c < nColumns ? GetItemText(nRow, c).utf8_string() : std::string(); };
    return {text(0), text(1), text(5), text(6)};
}

CTotalsRowLayout::SListState CMyListCtrl::ListState() const
{
    Layout::SListState list;
    list.bHasFocus = GetTargetWindow()->HasFocus();
    list.bShowSelAlways = m_bShowSelAlways;
    list.nHighlightMode = m_nHighlightMode;
    list.nColorMode = m_nColorMode;
    list.nClientRight = GetTargetWindow()->GetClientSize().GetWidth();
    // The offset is two spaces wide in the list's font, so it grows with the font.
    list.nOffset = 2 * GetTextExtent(" ").GetWidth();
    return list;
}

wxRect CMyListCtrl::RowBounds(long nRow) const
{
    wxRect rc, top;
    GetItemRect(nRow, rc);
    // Both rectangles must come from existing items, so callers make sure the list is not empty.
    // With the top row at y 25 and rows 20 high, the second row below it moves from 65 to 40.
    GetItemRect(std::max(0L, GetTopItem()), top);
    // Item rectangles count from the list's top, the heading and a gap included; the rows are
    // drawn in the window below the heading, which scrolls by whole rows: the top one starts at 0.
    rc.Offset(-GetTargetWindow()->GetPosition().x, -top.y);
    return rc;
}

CTotalsRowLayout::SPlan CMyListCtrl::RowPlan(long nRow) const
{
    const wxRect bounds = RowBounds(nRow);
    Layout::SRow row;
    // wxRect's right and bottom are the last pixels inside, so one is added for the layout's
    // exclusive edges: left 0 and width 100 give right 99, passed as 100.
    row.bounds = {bounds.GetLeft(), bounds.GetTop(), bounds.GetRight() + 1, bounds.GetBottom() + 1};
    for (int c = 0; c < GetColumnCount(); ++c)
        row.widths.push_back(GetColumnWidth(c));
    row.nLabelTextWidth = GetTextExtent(GetItemText(nRow)).GetWidth();
    row.texts = RowTexts(nRow);
    const long nState = GetItemState(nRow, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED | wxLIST_STATE_DROPHILITED);
    row.state.bSelected = (nState & wxLIST_STATE_SELECTED) != 0;
    row.state.bFocused = (nState & wxLIST_STATE_FOCUSED) != 0;
    row.state.bDropHilited = (nState & wxLIST_STATE_DROPHILITED) != 0;
    return Layout::Plan(row, ListState(), m_colours);
}

wxColour CMyListCtrl::Ink(const CTotalsRowLayout::SInk& ink) const
{
    // System colours are looked up at each call, so a theme change shows at the next paint.
    switch (ink.kind) {
    case Layout::EInk::Window:
        return wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    case Layout::EInk::WindowText:
        return wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    case Layout::EInk::Highlight:
        return wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    case Layout::EInk::HighlightText:
        return wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    // This kind names no system colour; the ink carries its own value, converted after the switch.
    case Layout::EInk::Rule:
        break;
    }
    return FromColorref(ink.rule);
}

void CMyListCtrl::OnPaint(wxPaintEvent&)
{
    wxWindow* pMain = GetTargetWindow();
    wxPaintDC dc(pMain);
    const wxRect clip = pMain->GetUpdateRegion().GetBox();
    // Only mode 2 carries the highlight past the last column, so only then can that strip go
    // stale.
    if (m_nHighlightMode == 2)
        RefreshBeyondColumns(clip);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(clip);
    dc.SetFont(GetFont());
    const long nCount = GetItemCount();
    // Adding the full page count takes in the partly visible row at the bottom: top row 10 with 20
    // per page draws up to row 30. An empty list gives -1 and the loop does not run.
    const long nLast = std::min(nCount - 1, GetTopItem() + GetCountPerPage());
    for (long r = std::max(0L, GetTopItem()); r <= nLast; ++r) {
        if (RowBounds(r).Intersects(clip))
            DrawItem(dc, r);
    }
}

// The list refreshes a row only as wide as its columns: the full-width highlight beyond them
// would keep its old colour.
void CMyListCtrl::RefreshBeyondColumns(const wxRect& clip)
{
    if (GetItemCount() == 0 || clip.IsEmpty())
        return;
    // Row 0 serves for any row here, as only the right edge is used, and that is the same for all
    // of them.
    const int nRowsRight = RowBounds(0).GetRight() + 1;
    const int nClientRight = GetTargetWindow()->GetClientSize().GetWidth();
    // A clip that already reaches the right edge asks for nothing more. The refresh below reaches
    // that edge itself, so the paint it causes ends here instead of requesting another one
    // endlessly.
    if (nRowsRight >= nClientRight || clip.GetRight() + 1 >= nClientRight)
        return;
    // With columns ending at 300, a client width of 500 and a clip starting at 40, the strip runs
    // from 40 to 500.
    const int nLeft = std::min(nRowsRight - 1, clip.GetLeft());
    GetTargetWindow()->RefreshRect(wxRect(nLeft, clip.GetTop(), nClientRight - nLeft, clip.GetHeight()), false);
}

void CMyListCtrl::DrawItem(wxDC& dc, long nRow)
{
    const Layout::SPlan plan = RowPlan(nRow);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(Ink(plan.fill)));
    dc.DrawRectangle(ToWx(plan.highlight));
    if (plan.bottom) {
        dc.SetPen(wxPen(FromColorref(plan.bottomColour)));
        dc.DrawLine(plan.bottom->left, plan.bottom->top, plan.bottom->right, plan.bottom->top);
    }
    // The cells go over the row's fill, and the focus rectangle comes last so that no cell
    // background covers it.
    DrawCells(dc, nRow, plan);
    if (plan.bFocusRect)
        wxRendererNative::Get().DrawFocusRect(GetTargetWindow(), dc, ToWx(plan.highlight),
                                              plan.bHighlighted ? int{wxCONTROL_SELECTED} : 0);
}

void CMyListCtrl::DrawCells(wxDC& dc, long nRow, const CTotalsRowLayout::SPlan& plan)
{
    const wxPen rule(FromColorref(plan.ruleColour));
    wxListItem column;
    // GetColumn fills in only what the mask asks for, and the alignment is all that is used.
    column.SetMask(wxLIST_MASK_FORMAT);
    for (size_t c = 0; c < plan.cells.size(); ++c) {
        const int nColumn = static_cast<int>(c);
        // Column 0 has neither a background nor a rule of its own, so the row's fill shows
        // through. The rule before cell c is rules[c - 1]: three cells use rules 0 and 1.
        if (c > 0) {
            if (plan.bFillCells) {
                dc.SetPen(*wxTRANSPARENT_PEN);
                dc.SetBrush(wxBrush(Ink({Layout::EInk::Window})));
                dc.DrawRectangle(ToWx(plan.cells[c]));
            }
            // The pen is set again for each cell because filling the background leaves a
            // transparent one.
            dc.SetPen(rule);
            const Layout::SRect& line = plan.rules[c - 1];
            dc.DrawLine(line.left, line.top, line.left, line.bottom);
        }
        GetColumn(nColumn, column);
        dc.SetTextForeground(Ink(c == 0 ? plan.labelText : plan.cellText));
        // Each text keeps to its column, column 0's label always left-aligned.
        wxDCClipper clipper(dc, ToWx(plan.cells[c]));
        // The clipper ends with each pass of the loop, so the next cell's background and rule are
        // not cut off.
        const int nAlign = c == 0 ? wxALIGN_LEFT : TextAlignment(column.GetAlign());
        DrawCellText(dc, GetItemText(nRow, nColumn), ToWx(plan.texts[c]), nAlign);
    }
}
