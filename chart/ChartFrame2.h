// A chart window: the dialog bar with the stock and indicator selectors, a splitter holding
// one or two chart views, and a status bar. It keeps its place per chart slot in profile
// section WPos (keys C<slot>x, y, cx, cy) and is the document's link to its window.
#pragma once

#include "app/model/WindowPos.h"
#include "chart/model/ChartFrameLink.h"
#include "chart/model/ChartSlots.h"

#include <wx/frame.h>

#include <functional>
#include <memory>
#include <string>

class CChartDocData;
class CChartDoc2;
class CChartScriptUi;
class CChartView2;
class CMyDialogBar;
class CMySplitterWnd;

class CChartFrame2 : public wxFrame, public IChartFrameLink {
public:
    // WPos / Opt bit of the chart windows.
    static constexpr unsigned kWPosMask = 1u << 1;
    // The bar commands (59396, 59392, 59393 where they came from) moved below the toolkit's
    // highest menu id.
    enum { ID_TOOLBAR1 = 30396, ID_TOOLBAR2 = 30392, ID_STATUSBAR = 30393 };

    // A window without a chart: its menu, toolbar, dialog bar and status bar, hidden.
    CChartFrame2();
    // A hidden window without a chart whose parts are made a piece at a time by MakeNextPart
    // (a menu, a few toolbar buttons, a few of the dialog bar's controls), so that a window
    // made while the program is idle never holds it up for long.
    struct SInParts {};
    explicit CChartFrame2(SInParts);
    // Makes the next piece of a window made in parts; false once every part is whole.
    bool MakeNextPart();
    bool IsWhole() const { return m_nPartsMade == kParts; }
    CChartFrame2(CChartDocData& doc, int nSlot);
    ~CChartFrame2() override;
    // Makes the window the window of a chart in a slot: its view, its title and its place.
    void Attach(CChartDocData& doc, int nSlot);
    // Only a window with a chart keeps the program running.
    bool ShouldPreventAppExit() const override { return m_pDoc != nullptr; }
    void OnInternalIdle() override;

    // The window maker of a set of chart slots: a hidden frame for a loaded chart, which frees
    // its slot when it closes.
    static CChartSlots::FrameMaker Maker(CChartSlots& slots);
    // Where the window of a chart slot opens: its stored place when the WPos option keeps
    // chart places, else the work area shifted by one caption height per slot.
    static CWindowPos::SPlace PlaceFor(int nSlot, int nWPosOpt, const CWindowPos::SScreen& screen);
    // Closes the window of every open chart as the program ends. With bCanVeto every unsaved
    // drawing is asked about first, and a cancel keeps every chart open (false).
    static bool CloseAll(CChartSlots& slots, bool bCanVeto);
    // Meets the first-use costs of a chart window (the toolkit's theme, the classes of its
    // controls, their fonts, the toolbar pictures, the chart's label font) with a hidden window
    // that is thrown away, so that the user's first chart opens about as fast as the later
    // ones. The program runs it once its main window is up.
    static void WarmUp();

    // ---- what the document, the view and the scripts use
    bool InitDialogBar(CChartDocData& doc, int nReadMode, const std::string& strBordMode);
    void FillCodeCombo(CChartDocData& doc);
    void SelectCodeEntry(int nIndex);
    void UpdateIndicatorCombos(CChartDocData& doc);
    void SelectBarWidth(int nWidth);
    void SetStatusText(int nPane, const std::string& strText);
    void EnableFrameControls(bool bEnable);
    void ShowBars(bool bStatus, bool bReBar, bool bDialogBar);
    CChartView2* GetOtherView(CChartView2* pView) const;
    void ToggleSplit(int x);
    void FocusCodeCombo();
    void FocusViewFromCombo();
    void FocusView();
    // The older bars of the chart's history (CHistoryReadSteps): one step of the read once the
    // view has painted the new series (or the window is not on the screen), true when a step was
    // taken; the whole rest at once.
    bool IsHistoryReadPending() const;
    bool HistoryStepWhenPainted();
    void FinishHistoryRead();
    // Whether the labels of the axes shown now fit the label column of the views.
    bool LabelsFit() const;
    void SetMouseView(CChartView2* pView) { m_pMouseView = pView; }
    // Toolbar buttons: pressed or released; enabled and released, or disabled and pressed.
    void CheckButton(int nId, bool bPressed);
    void EnableButton(int nId, bool bEnable);

    // ---- IChartFrameLink
    void SelectListEntry(int index) override { SelectCodeEntry(index); }
    void ShowAreaKinds() override { UpdateIndicatorCombos(*m_pDoc); }
    void SetButtonIcon(int command, int icon) override;
    void SetChoiceButton(int command, bool active) override;
    void UpdateViews(int hint) override;
    void ShowTitle(const std::string& title) override { SetTitle(wxString::FromUTF8(title)); }

    CChartView2* GetView(int n) const;
    CMyDialogBar* GetDialogBar() const { return m_wndDlgBar; }
    CMySplitterWnd* GetSplitter() const { return m_wndSplitter; }

    CMySplitterWnd* m_wndSplitter = nullptr;
    CMyDialogBar* m_wndDlgBar = nullptr;
    bool m_bActivated = false;   // the window has been active before
    CWindowPos::SRect m_rcWindow;
    int m_nFrameNo = 0;
    bool m_bSizing = false;
    // Runs when the window is gone (the chart's slot is freed).
    std::function<void()> m_fnClosed;
    // The slots of the open charts, for the commands that act on every chart.
    CChartSlots* m_pSlots = nullptr;
    // Asks where the series is exported (a save dialog); empty when cancelled.
    std::function<std::string(const std::string& strDefaultName)> m_fnChooseExportPath;

    // The view's print, compare, area-saving and slide-show commands (ChartFrame2Commands.cpp).
    void BindViewCommands();
    CChartView2* ActiveView() const;
    // ---- chart scripts (ChartFrameScript.cpp)
    // The documents chart windows are made for: with script runs.
    static CChartSlots::DocFactory DocMaker();
    // The chart's document with its script runs (null for a plain document).
    CChartDoc2* ScriptDoc() const;
    CChartScriptUi* GetScriptUi() const { return m_pScriptUi.get(); }
    // Asks for the chart-script file to run; empty when the user cancelled.
    std::function<std::string(wxWindow*)> m_fnChooseScript;

private:
    // ---- menu 247, its toolbar and the document's commands (ChartFrameMenu.cpp)
    // A piece of the window made in parts: each says whether its part is whole.
    bool MakeMenuPiece();      // the menu bar, a menu at a time
    bool MakeToolBarPiece();   // the toolbar, a few buttons at a time
    void BindMenuCommands();
    void BindDocCommands();
    void OnDocCommand(wxCommandEvent& event);
    void OnUpdateDocCommand(wxUpdateUIEvent& event);
    void OnExportSeries();
    void OnRegistGroup(int nGroup);
    void OnGroupDelUpdate();
    void OnCopyToBord(bool bAppend);
    void AfterListRemoval();
    void AllCharts(int nCode);
    std::string ChooseExportPath(const std::string& strDefaultName);

    void BindScriptCommands();
    void OnScriptOnOff();
    void OnScriptFile();
    void OnDebugMode();
    void ShowDebugTitle();
    void OnClose(wxCloseEvent& event);
    // The window's keys reach the view whichever control has the focus, except while the
    // user types in the stock combo.
    void OnCharHook(wxKeyEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMove(wxMoveEvent& event);
    void RememberRect();
    void SavePlace();
    // The view shows a new series: the rest of its history is read once it is painted.
    void ReadHistoryAfterPaint();

    // The window's parts in the order they are made (ChartFrame2.cpp): status bar, menu bar,
    // toolbar, dialog bar, then the layout with the splitter, the window's events and commands.
    bool MakeStatusBar();
    bool MakeDialogBarPiece();
    bool MakeLayout();
    static constexpr int kParts = 5;
    int m_nPartsMade = 0;

    CChartDocData* m_pDoc;   // null until the window is attached to a chart
    CChartView2* m_pView = nullptr;
    CChartView2* m_pMouseView = nullptr;
    int m_nPaintsAtLoad = 0;   // the view's paints when it was given its series
    std::unique_ptr<CChartScriptUi> m_pScriptUi;
};
