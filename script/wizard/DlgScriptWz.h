// "シミュレーション用スクリプトウィザード": the modeless window in which a user puts a back-test
// together (up to three indicator areas with their signals, exits, the log) and runs it on the
// chart, exports it as a chart-script file or keeps its settings in a .swz file.
#pragma once

#include "core/ErrorReporter.h"
#include "script/wizard/model/ScriptWzData.h"

#include <wx/dialog.h>

#include <array>
#include <functional>
#include <string>

class wxButton;
class wxCheckBox;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

class CDlgScriptWz : public wxDialog, public CScriptWzData {
public:
    enum {
        IDD = 210,
        IDC_COL_BUY = 1622, IDC_COL_SELL = 1631, IDC_COL_AREA2 = 1628,   // 1628-1630
        IDC_SET2 = 1689, IDC_CLEAR2 = 1614, IDC_TITLE2 = 2569,           // areas 3, 4 follow
        IDC_MAX2 = 2075, IDC_MIN2 = 2080, IDC_STEP2 = 2054,
        IDC_TEST_ON = 1936, IDC_TEST_DAYS = 2124, IDC_HOLD_ON = 1866, IDC_HOLD_DAYS = 2015,
        IDC_COL_TERM = 1625, IDC_PROFIT_ON = 1865, IDC_COL_PROFIT = 1624,
        IDC_PROFIT_RATE_KIND = 2245, IDC_PROFIT_AMOUNT_KIND = 2246, IDC_PROFIT_USER_KIND = 2247,
        IDC_PROFIT_RATE = 2091, IDC_PROFIT_AMOUNT = 2090, IDC_PROFIT_USER = 1638,
        IDC_LOSS_ON = 1864, IDC_COL_LOSS = 1623,
        IDC_LOSS_RATE_KIND = 2242, IDC_LOSS_AMOUNT_KIND = 2243, IDC_LOSS_USER_KIND = 2244,
        IDC_LOSS_RATE = 2014, IDC_LOSS_AMOUNT = 2013, IDC_LOSS_USER = 1637,
        IDC_SIDE_BUY = 2239, IDC_SIDE_SELL = 2240, IDC_SIDE_BOTH = 2241,
        IDC_LOG_SUMMARY = 1889, IDC_LOG_USER = 1890, IDC_LOG_USER_EDIT = 1659, IDC_LOG_HISTORY = 1888,
        IDC_READ = 1681, IDC_WRITE = 1786, IDC_EXPORT = 32907,
    };

    explicit CDlgScriptWz(wxWindow* pParent);

    // Back to the settings of a new window; the user texts and routines stay.
    void Reset();
    // Takes the window's values into the settings; false after showing why and focusing the
    // field. Nothing runs, is exported or saved from values that failed.
    bool TakeValues();
    void PutValues();

    // Writes the script as a chart-script file (CP932, CR LF); false when nothing was written.
    bool SaveFile(const std::string& path);
    bool WriteSettings(const std::string& path);
    bool ReadSettings(const std::string& path);
    // Opens the signal dialog for area k (0-2).
    void SetCondition(int k);
    void ClearCondition(int k);

    // Hands a script to the chart to run; false when the chart refused it (a run is on).
    std::function<bool(const std::string&)> m_fnRun;
    // The user closed the window; its owner destroys it.
    std::function<void()> m_fnClosed;
    // A run puts the window out of sight without closing it; Restore brings it back as it was.
    bool IsSetAside() const { return m_bSetAside; }
    void Restore();
    // Fitted to the screen before it maps, so that the window manager never takes the size the
    // toolkit gave it from the frame it guessed.
    bool Show(bool show = true) override;
    std::string m_strPath;
    std::string m_strFolder;

private:
    void CreateControls();
    void BindEvents();
    void OnRun();
    void OnClosed();
    void OnExport();
    void OnWrite();
    void OnRead();
    void OnColour(int id);
    void EditUserText(int id);
    void EnableUserButtons();
    bool ScriptToUse(std::string& script);
    bool ConfirmUserCode();
    bool HasUserCode() const;
    std::string ChooseFile(bool save, const char* name, const char* ext);
    Colour* ColourOf(int id);
    void PaintColourButton(int id);

    // Where file errors go: the program's reporter, or the window's own without one.
    CErrorReporter& Reporter();

    CErrorReporter m_ownReporter;
    bool m_bAskUserCode = false;   // a loaded file carried user routines not yet confirmed
    bool m_bSetAside = false;      // hidden by a run, not closed
};
