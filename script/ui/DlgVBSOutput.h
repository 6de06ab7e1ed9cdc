// "VBScript Oputput Dlg": the modal output box of a script with "OK" and "ｷｬﾝｾﾙ" above a
// read-only text box. It widens itself to the longest of the text's first hundred lines (at
// most to the width of the work area) and its box keeps its margins when the user resizes it.
// ShowModal gives 1 for "OK", 2 for "ｷｬﾝｾﾙ" and the close box.
#pragma once

#include <wx/dialog.h>

#include <functional>
#include <string>

class wxTextCtrl;

class CDlgVBSOutput : public wxDialog {
public:
    enum { IDC_TEXT = 2047, IDC_TEXT_MODELESS = 2048 };
    // Lines measured at most; a longer text is measured on its first lines only.
    static constexpr int kMeasuredLines = 100;

    explicit CDlgVBSOutput(wxWindow* pParent);
    int ShowModal() override;

    // The width of the widest line (lines end at CR LF) of the first hundred, plus 4 pixels.
    static int WidestLine(const std::string& strText, const std::function<int(const std::string&)>& measure);

    std::string m_strText;
    wxTextCtrl* GetTextBox() const { return m_pText; }

protected:
    // The modeless window passes its own text box id and buttons.
    CDlgVBSOutput(wxWindow* pParent, int nTextId);
    void BuildControls(int nTextId, bool bModeless);
    // Measures the text, widens the window to it and fills the box (before it is shown).
    void InitOutput();
    // How wide the window may grow: the work area's width.
    virtual int WidthLimit() const;

private:
    void OnSize(wxSizeEvent& event);

    wxTextCtrl* m_pText = nullptr;
    wxRect m_rcDialog;   // the window and the box as last laid out
    wxRect m_rcText;
};
