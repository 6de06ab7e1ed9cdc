// The result list of the screening dialogs and the historical download: a virtual report list
// over a work table (CResultListModel). A click on a heading sorts by that column, the context
// menu offers charts of the row and the column order dialog, and the rows can be exported to a
// CSV or HTML file or copied into quote rows.
#pragma once

#include "board/lists/ListCtrlBase.h"
#include "board/lists/model/ResultListModel.h"

#include <memory>

class CZembraxDocData;
class wxMenu;
class wxStaticText;

class CMyListCtrl3 : public CVirtualListCtrl {
public:
    enum { ID_DAY_CHART = 32819, ID_MONTH_CHART = 32827, ID_WEEK_CHART = 32830, ID_ARRAYHEAD = 32806 };

    CMyListCtrl3(wxWindow* pParent, wxWindowID nId);

    // Once, when the owner's dialog opens. False for an unknown kind (no table, no columns).
    bool Init(int count, const SInfoFields* fields, const std::string& strTable, int kind, CZembraxDocData* pDoc,
              wxStaticText* pCount);
    bool CreateHeader();
    bool DoQuery(const std::string& strCondition, const std::vector<CJetValue>& params = {});
    bool ColumnSort(int f);
    int GetFieldNoFromColumn(int nColumn) const { return m_model.GetFieldNoFromColumn(nColumn); }
    int FindFieldByDataId(int nDataNo) const { return m_model.FindFieldByDataId(nDataNo); }

    // The user's export command: asks for the file, then writes it.
    void ExportFile(const std::string& strDefaultName);
    // Writes CSV, or HTML for a path ending in ".html" or ".htm" (any case), with every window's
    // input disabled meanwhile; tells the user where it was saved.
    bool ExportTo(const std::string& strPath);
    bool CopyToDownData(CDownData* entries, const std::string& strDate)
    {
        return m_model.CopyToDownData(entries, strDate);
    }

    // The column order dialog; stores the order and rebuilds the header on OK.
    void OnArrayhead();
    // The context menu at a point of the list's client area.
    void ShowContextMenu(const wxPoint& ptClient);
    // The menu for a point: notes the code of the row there; the chart items are enabled over
    // a row with a code. None for the historical download's list.
    std::unique_ptr<wxMenu> MakeContextMenu(const wxPoint& ptClient);
    // A chart of the menu's row in period nMode (0 daily, 1 weekly, 2 monthly) that pages
    // through every row of the list, in the list's order.
    void OpenChartForRow(int nMode);

    CResultListModel& Model() { return m_model; }
    const std::string& GetMenuCode() const { return m_strCode; }

protected:
    std::string CellText(int nRow, int nColumn) const override { return m_model.GetCellText(nRow, nColumn); }
    std::uint32_t CellColour(int nRow, int nColumn) const override { return m_model.GetCellColour(nRow, nColumn); }
    bool HasRowColours() const override { return m_model.m_iKind != CResultListModel::KIND_HISTORICAL; }
    std::uint32_t RowBackground(int nRow) const override { return m_model.GetRowBackground(nRow); }
    std::string ColumnSample(int nColumn) const override;
    void SetModelSelected(int nRow, bool bSelected) override { m_model.SetSelected(nRow, bSelected); }
    bool IsModelSelected(int nRow) const override { return m_model.IsSelected(nRow); }

private:
    void BuildColumns();
    void SetCountText(const std::string& text);
    void OnColumnClick(wxListEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);

    CResultListModel m_model;
    CZembraxDocData* m_pDoc = nullptr;
    wxStaticText* m_hWndCount = nullptr;
    std::string m_strCode;
};
