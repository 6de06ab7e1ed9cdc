// Input settings of text controls that the toolkit does not offer but GTK does: the input
// purpose (a number field asks the input method for direct input, the counterpart of switching
// the input method off) and the top margin of a multi-line text.
#pragma once

class wxTextCtrl;

class CGtkInput {
public:
    // Marks the control as a number field (true) or free text (false); false when GTK could
    // not be asked.
    static bool SetNumberInput(wxTextCtrl* pText, bool bNumber);
    static bool IsNumberInput(wxTextCtrl* pText);
    // The space above the first line of a multi-line text, in pixels.
    static bool SetTopMargin(wxTextCtrl* pText, int nPixels);
    static int GetTopMargin(wxTextCtrl* pText);
};
