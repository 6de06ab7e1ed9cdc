// The drawing-mode and drawn-object commands of a chart view without its window: turning the
// drawing mode on with the line or the text tool and off, the width and colour of new lines,
// deleting the line or text under the mouse or every line and text, saving the drawings, and
// the check marks and enabled states of their menu items.
#pragma once

#include "chart/draw/ChartMouseWindow.h"
#include "chart/draw/ChartViewData.h"

class CChartDrawCommands {
public:
    // The commands by their long-standing numbers.
    enum {
        SAVE_DRAWINGS = 32849, DELETE_SELECTED = 32850, DELETE_ALL = 32851, MODE_OFF = 32852, MODE_CYCLE = 32853, MODE_TEXT = 32854,
        MODE_LINE = 32858, LINE_BOLD = 32859, LINE_COLOUR = 32860, DELETE_LINES = 32891, DELETE_TEXTS = 32993,
    };

    CChartDrawCommands(CChartViewData& view, IChartMouseWindow& wnd);

    // Runs one of the commands; false for any other number.
    bool OnCommand(int nCommand);
    // The menu state of one of the commands; false for any other number.
    static bool CommandState(const CChartDocData& doc, int nCommand, bool& bEnable, bool& bCheck);

    void SetDrawMode(bool bOn, int nTool);
    bool DeleteSelectedDrawnLine();
    bool DeleteSelectedDrawnText();
    // Only with the drawing mode on and something to delete; true when something went.
    bool DeleteAllDrawnLines();
    bool DeleteAllDrawnTexts();

private:
    CChartDocData& Doc() { return m_view.Doc(); }
    void SetToolCursor();
    void OnDeleteSelected();
    void OnDeleteAll(bool bLines, bool bTexts);
    void OnLineColour();

    CChartViewData& m_view;
    IChartMouseWindow& m_wnd;
};
