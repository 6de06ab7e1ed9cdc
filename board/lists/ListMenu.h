// The lists' context menu: daily, weekly and monthly charts of the row, and the column order.
#pragma once

#include <wx/menu.h>

#include <functional>
#include <string>

class CZembraxDocData;
class wxWindow;

// The chart items are greyed unless bCharts.
wxMenu* MakeListMenu(bool bCharts);

// A chart needs a row with a code and the board document that shows charts.
bool CanChartRow(long nRow, const std::string& strCode, const CZembraxDocData* pDoc);

// The menu's three chart commands on the list: open(0) daily, open(1) weekly, open(2) monthly.
void BindChartCommands(wxWindow& list, const std::function<void(int nMode)>& open);
