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

private:
    wxString OnGetItemText(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;
    wxItemAttr* OnGetItemColumnAttr(long item, long column) const override;

    mutable wxItemAttr m_attr;
};

// COLORREF (0x00BBGGRR) to a colour.
wxColour FromColorref(std::uint32_t cr);
