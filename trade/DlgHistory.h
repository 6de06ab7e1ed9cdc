// Dialog 185 "売買履歴": the trades of one portfolio table with subtotals, totals and the open
// positions valued at the latest close; adding, correcting and deleting trades, three views,
// two periods, file output, charts of the listed stocks, and a bulk-edit mode that copies,
// moves or deletes many trades at once. It works on a connection of its own, whose TEMP views
// hold the portfolio query while it is open.
#pragma once

#include "platform/DateTime.h"
#include "platform/jet/DaoDatabase.h"
#include "res/CommandIds.h"
#include "trade/model/TradeListModel.h"

#include <wx/dialog.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDlgHistoryEdit;
class CMyListCtrl;
class CZembraxDocData;
class wxCheckBox;
class wxChoice;
class CDatePicker;
class wxMenu;
class wxRadioButton;
class wxStaticText;

class CDlgHistory : public wxDialog {
public:
    enum {
        IDD = 185,
        IDC_FILE_OUT = 1644, IDC_VIEW_STOCK = 2271, IDC_VIEW_MONTH = 2270, IDC_VIEW_DAY = 2269,
        IDC_PERIOD_ALL = 2367, IDC_PERIOD_GIVEN = 2368, IDC_PERIOD_START = 2588, IDC_BULK = 1876,
        IDC_TABLE = 1923, IDC_STATUS = 2482, IDC_LIST = 2150, IDC_OLD_FORMAT = 2618,
        ID_COPY_TO_FIRST = 2202, ID_DELETE_SELECTION = 2212, ID_MOVE_TO_FIRST = 2213,
    };
    static constexpr int ID_ADD = cmd::Command(32800);
    static constexpr int ID_EDIT = cmd::Command(32856);
    static constexpr int ID_DELETE = cmd::Command(32846);

    // The chart opener: period mode (0 daily, 1 weekly, 2 monthly) and code; the document's
    // secondary list already holds the listed stocks. Without one the chart items are greyed.
    using ChartOpener = std::function<void(int nMode, const std::string& code)>;

    explicit CDlgHistory(wxWindow* pParent = nullptr);
    ~CDlgHistory() override;

    int ShowModal() override;

    // Rebuild-and-refill; refill without rebuilding the views.
    void RebuildAndRefill();
    void Refill();
    bool MakeQuery();
    void MakeList();

    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnFileOutput();
    // Writes the list to strPath (HTML for .html/.htm, else CSV) and says where it went.
    bool ExportTo(const std::string& strPath);
    void OnBulkToggle();
    void ShowChart(int nMode);
    void SelectAll();
    void SelectNone();
    void InvertSelection();
    void CopyToTable(int nTable);
    void MoveToTable(int nTable);
    void DeleteSelection();
    // The context menu of list row nRow (null for a total row): 258 outside bulk-edit mode,
    // 259 in it, with the current table's copy and move items greyed.
    std::unique_ptr<wxMenu> MakeContextMenu(long nRow);

    const std::vector<STradeListRow>& Rows() const { return m_rows; }
    CMyListCtrl* GetList() const { return m_pList; }
    CDlgHistoryEdit& Entry();

    std::string m_strTable = "0";   // current table number, "0" to "9"
    CZembraxDocData* m_pDoc = nullptr;
    ChartOpener m_fnOpenChart;
    std::function<CDateTime()> m_fnToday = [] { return CDateTime::Today(); };
    CDateTime m_periodStart = CDateTime::Now();
    std::string m_strChartCode;

private:
    void CreateControls();
    void BindEvents();
    void FillTableChoice();
    void ReadControls();
    void OnView(int nView);
    void OnPeriod(int nMode);
    void OnTableChanged();
    void OnContextMenu(long nRow);
    // The selected row, -1 when none.
    long SelectedRow() const;
    std::vector<long> SelectedRows() const;
    void SetStatus(const std::string& text);
    int TableNumber() const;
    // Reports a database error of an operation.
    void ReportDb(const std::exception& e, const char* pszFunction);

    CDaoDatabase m_db;
    std::unique_ptr<CDlgHistoryEdit> m_pEntry;
    std::vector<STradeListRow> m_rows;
    STradeListOptions m_options;
    int m_nPeriodMode = 0;
    std::vector<std::string> m_tableNames;

    CMyListCtrl* m_pList = nullptr;
    wxChoice* m_pTable = nullptr;
    wxRadioButton* m_pView[3] = {};
    wxRadioButton* m_pPeriodAll = nullptr;
    wxRadioButton* m_pPeriodGiven = nullptr;
    CDatePicker* m_pStart = nullptr;
    wxCheckBox* m_pBulk = nullptr;
    wxCheckBox* m_pOldFormat = nullptr;
    wxStaticText* m_pStatus = nullptr;
};
