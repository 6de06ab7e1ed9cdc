// The chart window's document commands that need no window: the chart-list steps, the period,
// the display switches of the price and volume panes, the price and volume axes, the mouse
// switches, the area-ratio reset, removing the current
// chart-list entry, exporting the series to a chosen file and copying the chart list onto
// the board. Each command has an update rule (enabled, checked) that the menu and the toolbar
// show alike. Views hear of changes through the document's window link.
#pragma once

#include <string>

class CChartDocData;
class CZembraxDocData;

class CChartDocCommands {
public:
    struct SState {
        bool bEnabled = true;
        bool bChecked = false;
    };

    explicit CChartDocCommands(CChartDocData& doc) : m_doc(doc) {}

    // True for the commands Run carries out.
    static bool Handles(int nId);
    SState GetState(int nId) const;
    // Carries out a command; false when it was refused or failed (the chart then shows what it
    // showed).
    bool Run(int nId);

    // The export's default file name: the code, or the file's base name for a CSV chart.
    std::string DefaultExportName() const;
    // Writes the series newest bar first with its header row: HTML for ".html"/".htm" in any
    // letter case, CSV otherwise; then tells the user what was written where. True when saved.
    bool ExportSeries(const std::string& strPath);
    // Removes the current entry from the chart list (after the save question; cancel keeps
    // it) and shows the entry now current.
    bool RemoveListEntry();
    // Writes the chart list into table bord in one unit of work (append: after the board's
    // shown codes), each code once, and fills the board from it in that order; false, with
    // the board as it was, when the database fails or none of the codes is a known stock.
    bool CopyToBord(CZembraxDocData& board, bool bAppend);
    // The price axis one grid step up or down; down is refused below 0.
    bool ScaleUp();
    bool ScaleDown();

private:
    bool ToggleDisplay(int nId);
    bool SetVolumeMode(int nMode);
    bool ToggleSplitAdjust();
    bool Rescale(bool bToggleAuto);
    bool CyclePeriod();
    bool CanScaleDown() const;
    bool IsChecked(int nId) const;
    void Hint(int nHint) const;

    CChartDocData& m_doc;
};
