// The board's tooltip: a small popup beside the mouse with the quote of the tile under it,
// drawn in a fixed-pitch font so that the right-aligned values stand in one column (the
// toolkit's own tooltips use a proportional font).
#pragma once

#include <wx/popupwin.h>

#include <string>
#include <vector>

class CBordTip : public wxPopupWindow {
public:
    explicit CBordTip(wxWindow* pParent);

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
