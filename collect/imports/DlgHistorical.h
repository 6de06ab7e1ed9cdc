// "Historical Quotes": the user lists every stock or the board's stocks, selects rows, chooses
// the newest page of each ("直近20日") or a period, and starts the download (CHistoricalRun),
// which adds the fetched bars to the history files. Rows whose bars were added lose their
// selection, so the selection shows what is left. 中止, Escape and the close box stop a run (the
// window then closes once the run has stopped).
#pragma once

#include "collect/HistoricalRun.h"
#include "core/ParamHttp.h"

#include <wx/dialog.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class CMyListCtrl3;
class wxCheckBox;
class CDatePicker;
class wxStaticText;

class CDlgHistorical : public wxDialog, private IHistoricalRunView, private IHttpStatusWindow {
public:
    explicit CDlgHistorical(wxWindow* pParent);
    ~CDlgHistorical() override;
    int ShowModal() override;

    static constexpr int IDC_ALL_STOCKS = 1652;
    static constexpr int IDC_FROM_BOARD = 1653;
    static constexpr int IDC_SELECT_ALL = 1606;
    static constexpr int IDC_SELECT_NONE = 1665;
    static constexpr int IDC_INVERT = 1682;
    static constexpr int IDC_START_DATE = 1967;
    static constexpr int IDC_END_DATE = 1962;
    static constexpr int IDC_HANGUP = 1883;
    static constexpr int IDC_ADJUSTED = 1894;
    static constexpr int IDC_START = 1693;
    static constexpr int IDC_ABORT = 1604;
    static constexpr int IDC_LIST = 1989;
    static constexpr int IDC_STATUS = 2176;
    static constexpr int IDC_RECENT20 = 2618;

    std::string m_strDownFolder = "downfile";
    int m_nAddNewMode = -1;
    int m_nAddNewState = -1;
    bool m_bBoardHasRows = false;
    std::string m_strWorkTable = "historical";
    int m_nListKind = 50;
    std::atomic<bool> m_bAbort{false};
    CDateTime m_dtEnd;
    CDateTime m_dtStart;
    bool m_bHangUp = true;
    bool m_bAdjustedClose = false;
    bool m_bRecent20 = true;
    // Opened for the days an interrupted collection left incomplete: the list holds the stocks
    // that lack them, all selected.
    bool m_bLackingOnly = false;

    void EnableControls(bool bEnable);
    void LoadList(const std::string& strSelect);
    void OnBStart();
    void OnBAbort();
    CMyListCtrl3* GetList() const { return m_pListCtrl; }
    std::string StatusText() const;

private:
    bool OnInitDialog();
    void Build();
    void TakeValues();
    std::vector<SHistStock> SelectedStocks() const;

    // IHistoricalRunView
    void ShowStatus(const std::string& text) override;
    void ShowTitle(const std::string& text) override;
    void StockAdded(const std::string& code) override;
    IHttpStatusWindow* StatusWindow() override { return this; }
    // IHttpStatusWindow: the engine's progress goes to the status line.
    void SetWindowText(const std::string& text) override { ShowStatus(text); }

    CMyListCtrl3* m_pListCtrl = nullptr;
    CHistoricalRun* m_pRun = nullptr;   // the run in progress
    CDatePicker* m_pStart = nullptr;
    CDatePicker* m_pEnd = nullptr;
    wxCheckBox* m_pRecent20 = nullptr;
    wxStaticText* m_pStatus = nullptr;
    int m_nRemembered = 0;   // where the search for the next added stock's row starts
};
