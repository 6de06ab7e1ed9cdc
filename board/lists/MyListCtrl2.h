// The recordset list: a virtual report list over the records of a CInfoDao's recordset, with
// the user's column order, number formats, row and sign colours, and sorting by a click on a
// heading (descending first). CZembraxList adds the context menu and the copy into quote rows.
#pragma once

#include "board/lists/ListCtrlBase.h"
#include "board/lists/model/RecordsetListModel.h"

#include <cstdint>
#include <memory>

class CZembraxDocData;
class wxMenu;
class wxStaticText;

class CMyListCtrl2 : public CVirtualListCtrl {
public:
    CMyListCtrl2(wxWindow* pParent, wxWindowID nId, CInfoDao* pInfo);

    bool ReadColumnOrder();
    bool MakeList_Dao();
    int GetFieldNoFromColumn(int nColumn) const { return m_model.GetFieldNoFromColumn(nColumn); }
    int FindColumnByTitle(const std::string& strTitle) const { return m_model.FindColumnByTitle(strTitle); }
    // The owner's static that shows the record count.
    void SetCountLabel(wxStaticText* pLabel) { m_pCountLabel = pLabel; }
    void ColumnSort(int nColumn);

    CRecordsetListModel& Model() { return m_model; }

protected:
    std::string CellText(int nRow, int nColumn) const override { return m_model.GetCellText(nRow, nColumn); }
    std::uint32_t CellColour(int nRow, int nColumn) const override { return m_model.GetCellColour(nRow, nColumn); }
    std::uint32_t RowBackground(int nRow) const override { return m_model.GetRowBackground(nRow); }
    std::string ColumnSample(int nColumn) const override;
    void SetModelSelected(int nRow, bool bSelected) override { m_model.SetSelected(nRow, bSelected); }
    bool IsModelSelected(int nRow) const override { return m_model.IsSelected(nRow); }

    void BuildColumns();

    CInfoDao* m_pInfo;
    CRecordsetListModel m_model;

private:
    wxStaticText* m_pCountLabel = nullptr;
};

class CZembraxList : public CMyListCtrl2 {
public:
    CZembraxList(wxWindow* pParent, wxWindowID nId, CInfoDao* pInfo);

    bool CopyToDownData(CDownData* entries, const std::string& strDate)
    {
        return m_model.CopyToDownData(entries, strDate);
    }
    void ShowContextMenu(const wxPoint& ptClient);
    // The menu for a point: notes the code of the row there (column "ｺｰﾄﾞ"); the chart items
    // are enabled over a row with a code.
    std::unique_ptr<wxMenu> MakeContextMenu(const wxPoint& ptClient);
    // A chart of the menu's row in period nMode (0 daily, 1 weekly, 2 monthly) that pages
    // through the list's records; the chart's title follows the owner's board title.
    void OpenChartForRow(int nMode);
    void OnArrayhead();

    std::string* m_pSearchText = nullptr;      // the owner's copy of the board title
    std::uint8_t* m_pSearchFlag = nullptr;     // the owner's copy of the group-shown flag
    int* m_pSearchMode = nullptr;              // 1: a chart from the list has no board title
    std::string m_strCode;                     // code of the row under the context menu
    CZembraxDocData* m_pDoc = nullptr;
    int* m_nFieldMap;                          // CRecordsetListModel::MAP_SIZE entries

private:
    void HandTitleToDoc();
};
