// The main window: the frame of the board around the board view. It has a fixed size that
// gives the board its 650 x 360 grid, a toolbar, a dialog bar with the board's search fields
// and a three-pane status bar (framework messages, what the board shows, the page indicator).
#pragma once

#include <wx/accel.h>
#include <wx/docview.h>

#include <memory>
#include <string>
#include <vector>

class wxChoice;
class wxPanel;
class CChartSlots;
class CHelpBook;

class CMainFrame : public wxDocParentFrame {
public:
    // Where the frame opens, from the work area, the virtual screen and the stored corner.
    struct SPlacement {
        int nOpt = 0;          // WPos/Opt; bit 0: the board window keeps its place
        int nStoredX = -1;     // WPos/Bx, -1 when absent
        int nStoredY = -1;     // WPos/By
        wxRect rcWork;         // work area of the primary screen
        wxSize szVirtual;      // the virtual screen
        int nCaption = 0;      // caption height
        wxSize szFrame;        // the frame's outer size
    };

    // A key of the frame's own accelerator table.
    struct SAccelerator {
        int nFlags;
        int nKey;
        int nId;
    };

    explicit CMainFrame(wxDocManager* pManager);
    ~CMainFrame() override;

    static wxPoint InitialPosition(const SPlacement& place);
    // The keys the frame adds to those its menu items show (Ctrl+O, Ctrl+Shift+F1).
    static std::vector<SAccelerator> FrameAccelerators();
    // The status-bar prompt of a command; empty when it has none.
    static std::string PromptOf(int nId);

    using wxDocParentFrame::SetStatusText;
    // Pane 1 (what the board shows) widens to the larger of its sample and the text.
    void SetStatusText(int nPane, const std::string& strText);
    std::string GetStatusTextUtf8(int nPane) const;

    // Sizes the frame so that the board view gets a client area of exactly 653 x 363.
    void FitToBoard();
    // The board view's window, placed below the dialog bar.
    void SetBordCanvas(wxWindow* pCanvas);

    wxPanel* GetDialogBar() const { return m_pDlgBar; }
    wxChoice* GetChangeBasisCombo() const { return m_pBasis; }
    int GetChangeBasis() const;
    wxRect GetNormalRect() const { return m_rcNormal; }

    // Command 32872: the help pages. bWorkArea: over the whole work area (the first start).
    bool OpenHelp(bool bWorkArea = false);

private:
    void CreateMainMenu();
    void CreateMainToolBar();
    void CreateDialogBar();
    void CreateMainStatusBar();
    // Widens pane 1 to show the text whole, keeping at least the width of its sample.
    void FitTitlePane(const wxString& text);
    void PlaceAtStart();
    // On closing, WPos/Bx and WPos/By take the frame's corner when bit 0 of WPos/Opt is set
    // and the Shift rule of bit 31 allows it.
    void SavePosition();
    void OnMove(wxMoveEvent& event);
    void OnClose(wxCloseEvent& event);
    // The charts opened from the board; null without a board.
    CChartSlots* ChartSlots() const;

    wxPanel* m_pDlgBar = nullptr;
    wxChoice* m_pBasis = nullptr;
    wxWindow* m_pCanvas = nullptr;
    wxRect m_rcNormal;
    int m_nTitleSampleWidth = 0;
    std::unique_ptr<CHelpBook> m_pHelp;
};
