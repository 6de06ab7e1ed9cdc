/*
 * Builds the context menu of the lists, decides whether a row can be charted, and routes the chart
 * commands to a callback. One table of command ids and modes drives both the greying and the
 * binding.
 */
#include "board/lists/ListMenu.h"

#include "board/lists/MyListCtrl3.h"

#include <wx/window.h>

namespace {

constexpr struct {
    int nId, nMode;
} kChartItems[] = {
    {CMyListCtrl3::ID_DAY_CHART, 0},
    {CMyListCtrl3::ID_WEEK_CHART, 1},
    {CMyListCtrl3::ID_MONTH_CHART, 2},
};

} // namespace

wxMenu* MakeListMenu(bool bCharts)
{
    auto* pMenu = new wxMenu;
    pMenu->Append(CMyListCtrl3::ID_DAY_CHART, wxString::FromUTF8("日足チャート"));
    pMenu->Append(CMyListCtrl3::ID_WEEK_CHART, wxString::FromUTF8("週足チャート"));
    pMenu->Append(CMyListCtrl3::ID_MONTH_CHART, wxString::FromUTF8("月足チャート"));
    pMenu->AppendSeparator();
    pMenu->Append(CMyListCtrl3::ID_ARRAYHEAD, wxString::FromUTF8("ﾍｯﾀﾞの並替え"));
    // Enable finds items by id, so a chart put in the table must be appended above too.
    for (const auto& item : kChartItems)
        pMenu->Enable(item.nId, bCharts);
    return pMenu;
}

bool CanChartRow(long nRow, const std::string& strCode, const CZembraxDocData* pDoc)
{
    return nRow >= 0 && !strCode.empty() && pDoc != nullptr;
}

void BindChartCommands(wxWindow& list, const std::function<void(int nMode)>& open)
{
    // Each handler keeps its own copy of open; whatever open captures must live as long as the
    // list's bindings.
    for (const auto& item : kChartItems)
        list.Bind(wxEVT_MENU, [open, nMode = item.nMode](wxCommandEvent&) { open(nMode); }, item.nId);
}
