// A tooltip of our own: a borderless popup beside the mouse, shown at once and updated on every
// move, drawn in a fixed-pitch font so that right-aligned values stand in one column (the
// toolkit's own tooltips wait, and use a proportional font). The board shows the quote of the
// tile under the mouse in it, the charts the bar and value under the mouse.
#pragma once

#include <wx/popupwin.h>

#include <string>
#include <vector>

class CTipWindow : public wxPopupWindow {
public:
    explicit CTipWindow(wxWindow* pParent);

    // Shows the lines with the tip's top left corner at the screen point.
    void ShowTip(const std::vector<std::string>& lines, const wxPoint& ptScreen);
    void HideTip();
    const std::vector<wxString>& GetLines() const { return m_lines; }
    // Where line n starts, in the tip's client coordinates.
    wxPoint LineOrigin(int nLine) const;

private:
    void OnPaint(wxPaintEvent& event);

    std::vector<wxString> m_lines;
    int m_nLineHeight = 0;
};
