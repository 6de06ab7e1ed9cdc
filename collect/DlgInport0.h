// "インターネットからのデータ収集": the dialog from which the user starts the day's collection at
// once or at a reserved time, watches its captions, clocks and status lines, and cancels it.
// The run itself is CCollectRun; the reservation waits on CReserveTimer's thread.
//
// While a reservation waits the dialog cannot be closed (戻る, Escape and the window manager are
// refused); while a run works, Escape and the window manager's close stop it as 中断 does, and
// the dialog closes once it has stopped. The main window's close asks to cancel first.
#pragma once

#include "collect/model/CollectRun.h"
#include "collect/model/ReserveTimer.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <array>
#include <memory>
#include <string>

class CZembraxDocData;
class wxButton;
class wxCheckBox;
class wxSpinCtrl;
class wxStaticText;

class CDlgInport0 : public wxDialog, public ICollectRunOwner {
public:
    // The board that a run clears and fills again, and the call that shows its first page.
    CDlgInport0(wxWindow* pParent, CZembraxDocData* pDoc, std::function<void()> showBoard);
    ~CDlgInport0() override;

    // Control ids of the dialog.
    static constexpr int IDC_BACK = 1, IDC_START = 1990, IDC_ABORT = 1604, IDC_SAVE = 1684;
    static constexpr int IDC_STOCK = 1874, IDC_CHART = 1873, IDC_VERCHECK = 1875, IDC_TIMER = 2275;
    static constexpr int IDC_HOUR = 2494, IDC_MINUTE = 2512, IDC_USEVORN = 2620, IDC_THREADS = 2572;
    static constexpr int IDC_WAIT = 2584, IDC_START_TIME = 2567, IDC_ELAPSED = 2568;
    static constexpr int IDC_STATUS1 = 2561, IDC_STATUS2 = 2562, IDC_STATUS3 = 2563;

    // Start (button 1990) and 中断 (button 1604).
    void OnStart();
    void OnBAbort();
    void OnSave();
    // The reserved time has come (on the interface thread).
    void OnReservedTime();
    // Idle: every control but 中断; otherwise only 中断.
    void EnableControls(bool bIdle);
    // A run or a reservation is under way.
    bool IsBusy() const { return m_run->IsRunning() || m_bReserved; }

    CCollectRun& Run() { return *m_run; }
    CReserveTimer& Reserve() { return m_reserve; }
    wxSpinCtrl* m_spinHour = nullptr;
    wxSpinCtrl* m_spinMinute = nullptr;
    wxCheckBox* m_chkTimer = nullptr;
    wxCheckBox* m_chkStock = nullptr;
    wxCheckBox* m_chkChart = nullptr;
    wxCheckBox* m_chkVerCheck = nullptr;
    wxStaticText* m_pStatus[3] = {};

    // ICollectRunOwner
    void SetCaption(const std::string& text) override;
    void RunStarted(const CDateTime& start) override;
    void StopClock() override;
    void RunEnded() override;
    void ClearBoard() override;
    void ReloadBoard() override;
    void ShowTooFew(int count) override;
    void ShowNewVersion(const std::string& used, const std::string& published) override;
    void OfferHistorical(const std::string& text) override;

private:
    class CStatusLine;
    void Build();
    void LoadSettings();
    // `bReserved`: started by the reservation, with nobody to answer questions.
    void StartRun(bool bReserved = false);
    void OnClock();
    void GuardMainWindow(bool bOn);

    CZembraxDocData* m_pDoc;
    std::function<void()> m_fnShowBoard;
    std::array<std::unique_ptr<CStatusLine>, 3> m_lines;
    std::unique_ptr<CCollectRun> m_run;
    CReserveTimer m_reserve;
    bool m_bReserved = false;   // a reservation waits or has fired and not yet started the run
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
    wxTimer m_clock;
    std::string m_strElapsed;
    wxButton* m_btnAbort = nullptr;
    wxSpinCtrl* m_spinThreads = nullptr;
    wxSpinCtrl* m_spinWait = nullptr;
    wxCheckBox* m_chkUseVorn = nullptr;
    wxStaticText* m_txtStart = nullptr;
    wxStaticText* m_txtElapsed = nullptr;
};
