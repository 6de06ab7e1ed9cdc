// The board document: the toolkit's document of the board template around the board's state
// (CZembraxDocData). One instance lives with the main window; it serialises nothing.
#pragma once

#include "board/model/ZembraxDocData.h"

#include <wx/docview.h>

#include <functional>
#include <string>

class CChartSlots;
class CZembraxView;

class CZembraxDoc : public wxDocument, public CZembraxDocData {
    wxDECLARE_DYNAMIC_CLASS(CZembraxDoc);

public:
    CZembraxDoc();
    ~CZembraxDoc() override;

    bool OnNewDocument() override;
    bool IsModified() const override { return false; }

    // The board view (the document's first view), null while it has none.
    CZembraxView* GetBordView() const;

    // Command 32841: the intraday headline mode is no longer offered.
    void OnDayTime();
    // Command 32902: the exchange with the broker tool's files.
    void OnBrokerExchange();
    // The data maintenance dialogs, modal.
    void OnCollectCharts();
    void OnCompactDatabase();
    void OnDeleteData();
    void OnCorrectData();
    // Command 32917: the trade history of the table the settings name first.
    void OnTradeHistory();
    // Command 32805: tiles the open chart windows as the arrange dialog says; offered while 2 to
    // 16 charts are open (ZembraxDocCharts.cpp).
    void OnArrangeCharts();
    bool CanArrangeCharts() const;
    CChartSlots* GetChartSlots() const;
    // Command 32837: a daily chart of the quote file the user picks (ZembraxDocCharts.cpp).
    void OnCsvChart();
    // Asks for the quote file; an empty path when the user cancels.
    std::function<std::string(wxWindow* pParent)> m_fnChooseCsvFile;
    // Shows the chart in a window of the board view's chart slots.
    int OpenChart(int nSource, int nMode, const std::string& code, int nSelectedOnly) override;
};
