// Small helpers of dialogs and property pages: the vertically centred single-line edit, the
// repaint of one control's area, the colour button and its colour dialog, and the fillers of
// the indicator and candle-width lists.
#pragma once

#include <wx/window.h>

#include <cstdint>

class wxComboBox;
class wxItemContainer;
class wxTextCtrl;

// Centres the single line of an edit vertically (the toolkit's single-line edits already are).
void VCenterEditText(wxTextCtrl* pEdit);
// Repaints, with erasing, the part of the dialog covered by control nId.
void InvalidateDlgItem(wxWindow* pDialog, int nId);

// The option panes' indicators "表示しない" ... "MACD" (index = the Opt setting); false when the
// list is missing.
bool SetIndicatorCombo(wxItemContainer* pList);
// The candle widths "3" ... "15".
bool SetNumberCombo(wxItemContainer* pList);

// Shows the colour dialog; the chosen colour on OK, else crCurrent (COLORREF values).
std::uint32_t PickColor(wxWindow* pParent, std::uint32_t crCurrent);

// A button that shows nothing but its colour; a click lets the user choose another one.
class CColourButton : public wxWindow {
public:
    CColourButton(wxWindow* pParent, int nId, std::uint32_t* pColour);
    std::uint32_t GetColour() const { return *m_pColour; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnClick(wxMouseEvent& event);

    std::uint32_t* m_pColour;
};
