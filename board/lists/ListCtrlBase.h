// What the virtual report lists share: the row model reads cells on demand, rows and cells get
// their colours from it, columns are fitted to the rows on screen, and the selection goes to and
// from the model around a sort.
#pragma once

#include <wx/listctrl.h>

#include <cstdint>
#include <string>

class CVirtualListCtrl : public wxListCtrl {
public:
    CVirtualListCtrl(wxWindow* pParent, wxWindowID nId);

    // -1 selects every row, 0 none, 1 inverts the selection (a focused row counts as selected).
    void SelectAll(int nMode);
    // Column widths: the width sample when there is one, else the widest of the heading and
    // the cells of the rows on screen, each with "ZZ" added.
    void OptiColWidth();
    // The row at a point of the list's client area, -1 when none.
    long RowAt(const wxPoint& ptClient) const;

protected:
    // What the model answers.
    virtual std::string CellText(int nRow, int nColumn) const = 0;
    virtual std::uint32_t CellColour(int nRow, int nColumn) const = 0;
    virtual bool HasRowColours() const { return true; }
    virtual std::uint32_t RowBackground(int nRow) const = 0;
    virtual std::string ColumnSample(int nColumn) const = 0;
    virtual void SetModelSelected(int nRow, bool bSelected) = 0;
    virtual bool IsModelSelected(int nRow) const = 0;

    // The selection into the model, and back after the model's rows moved.
    void SaveSelection();
    void RestoreSelection();
    // The list's own width of a text, "ZZ" added.
    int TextWidth(const std::string& text) const;
    // Whether a context menu is asked for by the input that had one already. The toolkit makes
    // two context menu events of the first right click on a list with no current row (the
    // list's own and the window's): the second would pop the menu up again once its command ran,
    // holding the pointer, and a click on it would run the command twice.
    bool IsRepeatedContextMenu();

private:
    wxString OnGetItemText(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;
    wxItemAttr* OnGetItemColumnAttr(long item, long column) const override;

    mutable wxItemAttr m_attr;
    unsigned int m_nMenuInputTime = 0;   // the time stamp of the input of the last context menu
};

// COLORREF (0x00BBGGRR) to a colour.
wxColour FromColorref(std::uint32_t cr);
