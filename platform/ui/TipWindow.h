// A tooltip of our own: a borderless popup beside the mouse, shown at once and updated on every
// move, wholly inside the work area of the pointer's monitor and never over the pointer, drawn in a fixed-pitch font so that right-aligned values stand in one column (the
// toolkit's own tooltips wait, and use a proportional font). The board shows the quote of the
// tile under the mouse in it, the charts the bar and value under the mouse. The pointer goes
// through it to the window below, as through a tooltip of the toolkit.
//
// A move changes a few characters of a few lines: the popup keeps its size when the text's
// extent stays, only the lines that changed are drawn again, and straight away rather than at
// the toolkit's next frame; a line's width is the sum of its characters' advances, each
// measured once.
#pragma once

#include <wx/popupwin.h>

#include <string>
#include <unordered_map>
#include <vector>

class CTipWindow : public wxPopupWindow {
public:
    explicit CTipWindow(wxWindow* pParent);

    // Shows the lines beside the pointer at the screen point: the tip's top left corner at the
    // pointer plus the offset, or above or left of the pointer where the tip would leave the
    // work area of the pointer's monitor.
    void ShowTip(const std::vector<std::string>& lines, const wxPoint& ptPointer, const wxPoint& offset);
    void HideTip();
    const std::vector<wxString>& GetLines() const { return m_lines; }
    // Where line n starts, in the tip's client coordinates.
    wxPoint LineOrigin(int nLine) const;
    // The width of a line in the tip's font.
    int LineWidth(const wxString& line);
    int m_nPaints = 0;   // paints of the whole tip so far

private:
    void OnPaint(wxPaintEvent& event);
    int LineHeight();
    // Where a tip of the size stands for the pointer, inside the work area of the pointer's
    // monitor as it is now.
    wxPoint PlaceBeside(const wxPoint& ptPointer, const wxPoint& offset, const wxSize& size);
    // Draws line n over a cleared row.
    void DrawLine(wxDC& dc, size_t nLine);

    std::vector<wxString> m_lines;
    int m_nLineHeight = 0;
    std::unordered_map<wxUniChar::value_type, int> m_advances;
};
