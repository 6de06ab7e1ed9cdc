/*
 * Runs the drawing commands against the chart's document data and tells the window what to
 * repaint. Mode changes go through SetDrawMode, which keeps the document, the frame's choice
 * buttons and the pointer shape in step. Deleting one object relies on the selection the hover
 * left in the document: a hit kind, a flag and an iterator, which must be reset together once the
 * object is gone. CommandState reads the same fields for the menu.
 */
#include "chart/draw/ChartDrawCommands.h"

#include "chart/model/ChartFrameLink.h"
#include "platform/ProfileStore.h"

CChartDrawCommands::CChartDrawCommands(CChartViewData& view, IChartMouseWindow& wnd) : m_view(view), m_wnd(wnd) {}

bool CChartDrawCommands::OnCommand(int nCommand)
{
    CChartDocData& doc = Doc();
    switch (nCommand) {
    // Switching off passes the current tool on, so m_nDrawTool outlives the mode.
    case MODE_OFF: SetDrawMode(false, doc.m_nDrawTool); break;
    case MODE_LINE: SetDrawMode(true, 1); break;
    case MODE_TEXT: SetDrawMode(true, 2); break;
    // The mode flag is tested before the tool because the tool number is left over when the mode
    // is off: off with tool 2 goes to the line, not to off again.
    case MODE_CYCLE:   // off, line, text, off
        if (!doc.m_bDrawMode)
            SetDrawMode(true, 1);
        else if (doc.m_nDrawTool == 1)
            SetDrawMode(true, 2);
        else
            SetDrawMode(false, doc.m_nDrawTool);
        break;
    case LINE_BOLD:
        doc.m_param.m_nDrawLineBold = doc.m_param.m_nDrawLineBold ? 0 : 1;
        CProfileStore().WriteInt("Draw", "LineBold", doc.m_param.m_nDrawLineBold);
        break;
    case LINE_COLOUR: OnLineColour(); break;
    case DELETE_SELECTED: OnDeleteSelected(); break;
    case DELETE_ALL: OnDeleteAll(true, true); break;
    case DELETE_LINES: OnDeleteAll(true, false); break;
    case DELETE_TEXTS: OnDeleteAll(false, true); break;
    case SAVE_DRAWINGS:
        // Outside the drawing mode nothing is saved, yet the command still counts as handled.
        if (doc.m_bDrawMode)
            doc.OnSaveDrawData();
        break;
    default: return false;
    }
    return true;
}

bool CChartDrawCommands::CommandState(const CChartDocData& doc, int nCommand, bool& bEnable, bool& bCheck)
{
    const bool on = doc.m_bDrawMode;
    // Both outputs are set before the number is looked at, so they are overwritten even when the
    // answer is false.
    bEnable = true;
    bCheck = false;
    switch (nCommand) {
    case MODE_OFF: bCheck = !on; break;
    case MODE_LINE: bCheck = on && doc.m_nDrawTool == 1; break;
    case MODE_TEXT: bCheck = on && doc.m_nDrawTool == 2; break;
    // The cases that return here skip the last rule, which disables a checked item; bold must stay
    // selectable while checked so that it can be turned off.
    case LINE_BOLD: bCheck = doc.m_param.m_nDrawLineBold != 0; return true;
    // Kinds 1 to 3 are a drawn line and 4 a drawn text; 5 and above are pane edges, which cannot
    // be deleted.
    case DELETE_SELECTED: bEnable = on && !doc.m_bMouseDown && doc.m_nHitKind >= 1 && doc.m_nHitKind <= 4; return true;
    case DELETE_ALL: bEnable = on && (!doc.m_lines.empty() || !doc.m_texts.empty()); return true;
    case DELETE_LINES: bEnable = on && !doc.m_lines.empty(); return true;
    case DELETE_TEXTS: bEnable = on && !doc.m_texts.empty(); return true;
    case SAVE_DRAWINGS: bEnable = on; return true;
    case MODE_CYCLE:
    case LINE_COLOUR: return true;
    default: return false;
    }
    bEnable = !bCheck;   // the active mode's item is marked and cannot be chosen again
    return true;
}

void CChartDrawCommands::SetDrawMode(bool bOn, int nTool)
{
    CChartDocData& doc = Doc();
    doc.m_bDrawMode = bOn;
    doc.m_nDrawTool = nTool;
    // The hit belongs to the mode being left, where the same field may name a pane edge instead of
    // a drawn object.
    doc.m_nHitKind = 0;
    doc.UpdateDrawIcon();
    if (doc.m_pFrame) {
        doc.m_pFrame->SetChoiceButton(MODE_OFF, !bOn);
        doc.m_pFrame->SetChoiceButton(MODE_LINE, bOn && nTool == 1);
        doc.m_pFrame->SetChoiceButton(MODE_TEXT, bOn && nTool == 2);
    }
    if (!bOn)
        m_wnd.SetCursorShape(IChartMouseWindow::CURSOR_ARROW);
    else
        SetToolCursor();
}

void CChartDrawCommands::SetToolCursor()
{
    m_wnd.SetCursorShape(Doc().m_nDrawTool == 1 ? IChartMouseWindow::CURSOR_LINE : IChartMouseWindow::CURSOR_TEXT);
}

void CChartDrawCommands::OnLineColour()
{
    CChartDocData& doc = Doc();
    CanvasColour cr = doc.m_param.m_crDrawLine;
    if (!m_wnd.ChooseColour(cr))
        return;
    doc.m_param.m_crDrawLine = cr;
    CProfileStore().WriteInt("Draw", "LineCol", static_cast<int>(cr));
}

void CChartDrawCommands::OnDeleteSelected()
{
    const CChartDocData& doc = Doc();
    if (!doc.m_bDrawMode)
        return;
    // Both flags can be set at once, since a hover that finds a text leaves the line's flag as it
    // was; the hit kind decides which object goes.
    if (doc.m_nHitKind >= 1 && doc.m_nHitKind <= 3 && doc.m_bSelLine)
        DeleteSelectedDrawnLine();
    else if (doc.m_nHitKind == 4 && doc.m_bSelText)
        DeleteSelectedDrawnText();
    SetToolCursor();
}

void CChartDrawCommands::OnDeleteAll(bool bLines, bool bTexts)
{
    // Two separate statements, so that the texts are deleted even when lines were, followed by one
    // repaint for both.
    const bool lines = bLines && DeleteAllDrawnLines();
    const bool texts = bTexts && DeleteAllDrawnTexts();
    if (lines || texts)
        m_wnd.RefreshFrameViews();
    SetToolCursor();
}

bool CChartDrawCommands::DeleteSelectedDrawnLine()
{
    CChartDocData& doc = Doc();
    if (!doc.m_bSelLine)
        return false;
    // The rectangle and the width are read before the erase, which ends the iterator.
    const SCanvasRect rc = m_view.DrawnLineRect(*doc.m_posSelLine);
    const double grow = doc.m_posSelLine->m_nWidth;
    doc.m_lines.erase(doc.m_posSelLine);
    doc.m_bSelLine = false;
    doc.m_nHitKind = 0;
    doc.m_bDrawModified = true;
    m_wnd.Invalidate({rc.left - grow, rc.top - grow, rc.right + grow, rc.bottom + grow});
    m_wnd.RefreshFrameViews();
    return true;
}

bool CChartDrawCommands::DeleteSelectedDrawnText()
{
    CChartDocData& doc = Doc();
    if (!doc.m_bSelText)
        return false;
    const SCanvasRect rc = m_view.DrawnTextRect(*doc.m_posSelText);
    doc.m_texts.erase(doc.m_posSelText);
    doc.m_bSelText = false;
    doc.m_nHitKind = 0;
    doc.m_bDrawModified = true;
    m_wnd.Invalidate({rc.left - 1, rc.top - 1, rc.right + 1, rc.bottom + 1});
    m_wnd.RefreshFrameViews();
    return true;
}

bool CChartDrawCommands::DeleteAllDrawnLines()
{
    CChartDocData& doc = Doc();
    if (!doc.m_bDrawMode || doc.m_lines.empty())
        return false;
    // Clearing the list ends the selection's iterator too, so the flag that guards it is dropped
    // with it.
    doc.m_lines.clear();
    doc.m_bSelLine = false;
    doc.m_nHitKind = 0;
    doc.m_bDrawModified = true;
    return true;
}

bool CChartDrawCommands::DeleteAllDrawnTexts()
{
    CChartDocData& doc = Doc();
    if (!doc.m_bDrawMode || doc.m_texts.empty())
        return false;
    doc.m_texts.clear();
    doc.m_bSelText = false;
    doc.m_nHitKind = 0;
    doc.m_bDrawModified = true;
    return true;
}
