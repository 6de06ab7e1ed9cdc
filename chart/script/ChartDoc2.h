// The chart document with its script runs: the script host, the text of the next run and the
// run itself. A run reads the text (a .zbc file or a text given to it), resets what the last
// run drew, runs the script on a worker thread with a stack of its own and waits for it while
// the interface stays alive: the run dialog, or in debug mode a loop beside the debugger
// window. Stopping first interrupts the script (a trappable error); when it still runs after
// the stop-ask time, the user is asked whether to wait on, and "いいえ" aborts it (not
// trappable). No thread is ever killed: the worker is joined before a run ends, before the
// chart closes and before the document goes.
//
// While a run is on, loads and period switches of the chart wait (CChartDocData), a further run
// request is refused (RerunScript keeps one for after the run), closing the chart stops the
// run and closes it afterwards, and the program's end stops it, shows its box and then ends.
#pragma once

#include "chart/model/ChartDocData.h"
#include "chart/script/ChartRunUi.h"
#include "script/chart/MyScriptObject3.h"
#include "script/host/ChartScriptRun.h"
#include "script/host/VornScript.h"
#include "script/vbs/ScriptThread.h"

#include <atomic>
#include <memory>
#include <string>

class CChartDoc2 : public CChartDocData, public IChartScriptRun {
public:
    static constexpr int kStopAskMs = 10000;

    CChartDoc2();
    explicit CChartDoc2(const CProfileStore& profile);
    ~CChartDoc2() override;

    // The chart's windows; null while it has none.
    void SetRunUi(IChartRunUi* pUi);
    IChartRunUi* GetRunUi() const { return m_pUi; }

    // Reads the .zbc file into m_strScriptText and runs it.
    bool VBSStart(const std::string& path);
    // Runs m_strScriptText and waits for the run; shows its result. False when it did not run.
    bool VBSStart3();
    // Reset before a run: what the last run drew and its error.
    bool InitScriptRun();
    // After new data: runs again when script display is on; during a run, once after it.
    void RerunScript();
    // The chart is to close: stops a running script (the window closes once the run has
    // ended). False when no run is on and the window may close now.
    bool CloseDuringRun() override;
    // The program is to end: stops a running script for good, as "強制中断" does, and calls
    // fnEnded once the run (with its result box) is over.
    bool StopRunForExit(std::function<void()> fnEnded) override;
    // Waits for a worker that is still running to end, stopping it for good first.
    void AbortAndJoin();

    // ---- IChartScriptRun (script thread)
    bool IsRunActive() const override { return m_bRunActive; }
    bool IsFuncError() const override { return m_bFuncError; }
    void ScriptFuncError(const std::string& function, const std::string& message) override;
    IScriptMarshaller& Marshaller() override;

    CMyScriptObject3 m_objChart{*this, *this};   // what chart scripts see as "ZembraxScript"
    CVornScript m_script;
    std::string m_strScriptFile;
    std::string m_strScriptText;        // UTF-8, every line ended by "\n"
    bool m_bDebugRunning = false;
    std::atomic<bool> m_bFuncError{false};
    std::string m_strFuncError;
    int m_nStopAskMs = kStopAskMs;      // how long a stopped script is waited for before asking

private:
    void VBScriptThread3(const std::string& text, bool debug);
    bool StartWorker();
    void WaitForRun();
    void OpenDebug();
    void DebugWaitLoop();
    void ForcedEnd();
    void ShowResult();
    void FinishRun();
    bool RunDialogDone() const;
    void Refuse(const char* func);

    IChartRunUi* m_pUi = nullptr;
    CNoWindowMarshaller m_noWindow;
    std::unique_ptr<zb::vbs::CVbsScriptThread> m_pWorker;
    std::atomic<bool> m_bRunActive{false};
    std::atomic<bool> m_bWorkerDone{true};
    std::atomic<bool> m_bCloseDialog{false};
    bool m_bCloseAfterRun = false;
    bool m_bStopForExit = false;
    std::function<void()> m_fnAfterRun;   // for the program's end, once the run is over
    bool m_bRerunPending = false;
};
