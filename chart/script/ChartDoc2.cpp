/*
 * Runs a chart's script on a worker thread while the interface thread waits for it. VBSStart loads
 * the text and VBSStart3 carries the run through a fixed order: reset, start, wait, forced end,
 * join, result box, finish. The threads meet in atomic flags: the worker sets m_bWorkerDone, the
 * script's error path sets m_bCloseDialog, and the wait loops poll them. Requests to close, exit
 * or rerun that arrive during a run are kept as flags or a stored call, which FinishRun acts on.
 */
#include "chart/script/ChartDoc2.h"

#include "platform/UserServices.h"
#include "script/host/ZbcReader.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <system_error>

namespace {

constexpr const char* kStopMessage = "強制中断による終了";
constexpr const char* kAskWait =
    "デバッガーが終了していません。デバッガーを終了させてください。\n後10秒待機します[はい/いいえ(強制終了)]";

// The search restarts at the front after each erase, so a match formed by the erase itself goes
// too. An empty `what` is found every time and would never let the loop end.
void EraseAll(std::string& text, const std::string& what)
{
    for (size_t pos; (pos = text.find(what)) != std::string::npos;)
        text.erase(pos, what.size());
}

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

}  // namespace

CChartDoc2::CChartDoc2()
{
    m_script.SetMarshaller(&m_noWindow);
    m_script.SetScriptObject(CVornScript::OBJ_CHART, &m_objChart);
}

CChartDoc2::CChartDoc2(const CProfileStore& profile) : CChartDocData(profile)
{
    m_script.SetMarshaller(&m_noWindow);
    m_script.SetScriptObject(CVornScript::OBJ_CHART, &m_objChart);
}

CChartDoc2::~CChartDoc2()
{
    // The worker's lambda holds `this`, so it must have ended before the members are destroyed.
    AbortAndJoin();
}

void CChartDoc2::SetRunUi(IChartRunUi* pUi)
{
    m_pUi = pUi;
    // Marshaller() picks between window and fallback, so a null pUi puts the host back on
    // m_noWindow.
    m_script.SetMarshaller(&Marshaller());
}

// ---- starting a run

bool CChartDoc2::VBSStart(const std::string& path)
{
    if (IsScriptRunning()) {
        Refuse("CChartDoc2::VBSStart");
        return false;
    }
    // The file goes into a local first: a failed read leaves the previous m_strScriptText in
    // place.
    std::string text, error;
    if (!CZbcReader::ReadFile(path, text, error)) {
        Reporter().Report(ZB_HERE, "CChartDoc2::VBSStart", "File name :" + path + "\n" + error, true);
        return false;
    }
    m_strScriptText = std::move(text);
    return VBSStart3();
}

void CChartDoc2::Refuse(const char* func)
{
    Reporter().Report(ZB_HERE, func, "このチャートではスクリプトを実行中です。終了してから実行してください。", true);
}

bool CChartDoc2::VBSStart3()
{
    m_script.m_pOuterReporter = &Reporter();
    // m_pWorker is tested too, because StartWorker would otherwise replace a thread object that
    // has not been joined.
    if (IsScriptRunning() || m_pWorker) {
        Refuse("CChartDoc2::VBSStart3");
        return false;
    }
    if (m_strScriptText.empty()) {
        Reporter().Report(ZB_HERE, "CChartDoc2::VBSStart3", "スクリプトが空です。", true);
        return false;
    }
    m_bScriptOn = true;
    InitScriptRun();
    BeginScriptRun();
    if (m_bDebugMode)
        OpenDebug();
    if (!StartWorker()) {
        // A failed start still needs this: the debugger window may be open and BeginScriptRun has
        // already been called.
        FinishRun();
        return false;
    }
    WaitForRun();
    ForcedEnd();
    m_pWorker->Join();
    m_pWorker.reset();
    m_script.PassReports();
    m_bRunActive = false;
    // The result box comes before FinishRun, which posts the close or the exit call; the user sees
    // the error first.
    ShowResult();
    FinishRun();
    return true;
}

bool CChartDoc2::InitScriptRun()
{
    m_bFuncError = false;
    m_strFuncError.clear();
    if (m_bScriptDrawn) {
        m_bScriptDrawn = false;
        CChartDocData::RedrawViews();
    }
    ClearScriptObjects();
    std::lock_guard lock(m_scriptMutex);
    for (bool& area : m_bAreaByScript)
        area = false;
    return true;
}

bool CChartDoc2::StartWorker()
{
    // Both flags are reset before the thread exists. Reset afterwards, they could wipe out the end
    // of a very short script, and ForcedEnd would wait for good.
    m_bWorkerDone = false;
    m_bCloseDialog = false;
    m_bRunActive = true;
    m_script.BeginRun(m_bDebugMode);
    try {
        // The text and the debug flag are captured as copies, so the worker does not depend on
        // members that the interface thread may change.
        m_pWorker = std::make_unique<zb::vbs::CVbsScriptThread>(
            [this, text = m_strScriptText, debug = m_bDebugMode] { VBScriptThread3(text, debug); });
    } catch (const std::system_error& e) {
        m_bRunActive = false;
        m_bWorkerDone = true;
        m_script.ReleaseAll(false);
        Reporter().ReportException(&e, ZB_HERE, "CChartDoc2::VBSStart3", "");
        return false;
    }
    return true;
}

// The worker: the whole run on the host. It never touches a window; its end is a flag the
// interface thread's wait loops read.
void CChartDoc2::VBScriptThread3(const std::string& text, bool debug)
{
    m_script.RunScript(text, debug, CVornScript::OBJ_CHART);
    // This stays the last statement: the interface thread takes the flag as the sign that it may
    // join.
    m_bWorkerDone = true;
}

// ---- waiting

bool CChartDoc2::RunDialogDone() const
{
    // All but the first of these can be true while the script is still running; ForcedEnd then
    // deals with the worker.
    return m_bWorkerDone || m_bCloseDialog || m_bCloseAfterRun || m_bStopForExit;
}

void CChartDoc2::WaitForRun()
{
    if (!m_bDebugMode) {
        if (m_pUi)
            m_pUi->RunDialogModal([this] { return RunDialogDone(); });
        return;
    }
    DebugWaitLoop();
}

// The debugger window comes before the worker, so that the script's first statement finds it.
void CChartDoc2::OpenDebug()
{
    m_bDebugRunning = true;
    if (m_pUi) {
        m_pUi->EnableFrameControls(false);
        m_pUi->OpenDebugger(m_script, m_strScriptText);
    }
}

// Runs beside the debugger window until the window is closed (also after the script has
// ended), the run failed, was stopped, or the chart is to close.
void CChartDoc2::DebugWaitLoop()
{
    for (;;) {
        if (m_pUi)
            m_pUi->PumpFor(10);
        // Read once per turn, so that both tests below judge the same state.
        const int state = m_script.m_nState;
        if (m_bWorkerDone &&
            (state == CVornScript::STATE_IDLE || m_script.m_bInterrupted || !m_script.IsDebuggerRunning()))
            return;
        if (state == CVornScript::STATE_DEBUG_CLOSED || m_bCloseAfterRun || m_bStopForExit)
            return;
    }
}

// The script still runs after the dialog or the debugger went: interrupt it, and when it does
// not end, ask every m_nStopAskMs whether to wait on; "いいえ" aborts it. The wait goes on
// until the worker has ended.
void CChartDoc2::ForcedEnd()
{
    if (m_bWorkerDone)
        return;
    // A closing chart or program uses the abort, which the script cannot trap; otherwise the
    // script first gets an error it may handle.
    if (m_bCloseAfterRun || m_bStopForExit)
        m_script.AbortScript(kStopMessage);
    else
        m_script.RaiseScriptError(kStopMessage, false);
    Clock::time_point start = Clock::now();
    while (!m_bWorkerDone) {
        if (m_pUi)
            m_pUi->PumpFor(10);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (m_bDebugMode && m_script.IsDebuggerRunning()) {
            // While the debugger is open the clock keeps restarting, so the waiting time counts
            // only from its closing.
            start = Clock::now();
            continue;
        }
        // With m_nStopAskMs at 10000, a wait of exactly 10000 ms goes on and the first turn beyond
        // it asks. The flag is read again because the script may have ended during the pump.
        if (m_bWorkerDone || MsSince(start) <= m_nStopAskMs)
            continue;
        if (Marshaller().MessageBox(kAskWait, "", MB_YESNO | MB_ICONQUESTION) == IDNO)
            m_script.AbortScript(kStopMessage);
        // Restarted after the answer, so the time the box stood open does not count and either
        // answer gives the script another full period.
        start = Clock::now();
    }
}

void CChartDoc2::ShowResult()
{
    if (m_bCloseAfterRun)
        return;
    if (m_script.m_bObjChartError) {
        const int n = std::max(m_script.m_nErrLine - 1, 1);
        Marshaller().MessageBox("Line " + std::to_string(n) + ":" + m_script.GetScriptLine(n) + "\n\n" + m_strFuncError,
                   "ZB関数エラー", MB_OK);
    } else if (m_script.m_bScriptError) {
        const int n = std::max(m_script.m_nErrLine, 1);
        Marshaller().MessageBox("Line " + std::to_string(n) + ":" + m_script.GetScriptLine(n) + "\n\n" + m_script.m_strErrDesc +
                       "\n",
                   "スクリプトエラー", MB_OK);
    }
}

void CChartDoc2::FinishRun()
{
    if (m_bDebugMode) {
        m_bDebugRunning = false;
        if (m_pUi) {
            m_pUi->CloseDebugger();
            m_pUi->EnableFrameControls(true);
        }
    }
    EndScriptRun();
    // Left set, it would make RunDialogDone true at once in the next run.
    m_bStopForExit = false;
    if (m_fnAfterRun) {
        if (m_pUi)
            m_pUi->Post(std::move(m_fnAfterRun));
        // A moved-from std::function has no defined content, so it is emptied explicitly;
        // otherwise the next run might call it again.
        m_fnAfterRun = nullptr;
    }
    if (m_bCloseAfterRun) {
        if (m_pUi)
            m_pUi->Post([ui = m_pUi] { ui->CloseFrame(); });
        // A pending rerun is not started for a chart that is about to close.
        return;
    }
    if (m_bRerunPending) {
        // Cleared before the rerun is posted, so a request during that rerun can set it anew.
        // Several requests in one run end in a single rerun.
        m_bRerunPending = false;
        if (m_pUi)
            m_pUi->Post([this] { RerunScript(); });
    }
}

// ---- after new data, closing

void CChartDoc2::RerunScript()
{
    if (!m_bScriptOn)
        return;
    if (IsScriptRunning()) {
        m_bRerunPending = true;
        return;
    }
    // The file takes precedence and is read again, so a rerun picks up changes saved to it since.
    if (!m_strScriptFile.empty())
        VBSStart(m_strScriptFile);
    else if (!m_strScriptText.empty())
        VBSStart3();
    else
        m_bScriptOn = false;
}

bool CChartDoc2::CloseDuringRun()
{
    if (!IsScriptRunning())
        return false;
    m_bCloseAfterRun = true;
    m_script.AbortScript(kStopMessage);
    return true;
}

// When this returns false, fnEnded is neither kept nor called, and the caller must go on by
// itself.
bool CChartDoc2::StopRunForExit(std::function<void()> fnEnded)
{
    if (!IsScriptRunning())
        return false;
    m_fnAfterRun = std::move(fnEnded);
    m_bStopForExit = true;
    m_script.AbortScript(kStopMessage);
    return true;
}

void CChartDoc2::AbortAndJoin()
{
    if (!m_pWorker)
        return;
    // Without the abort, the join would last as long as the script cares to run.
    m_script.AbortScript(kStopMessage);
    m_pWorker->Join();
    m_pWorker.reset();
}

// ---- the error path of the script functions (script thread)

void CChartDoc2::ScriptFuncError(const std::string& function, const std::string& message)
{
    if (!m_bRunActive)
        return;
    std::string name = function;
    // The class prefix is cut for the message: "CMyScriptObject3::Foo" is shown as "Foo".
    EraseAll(name, "CMyScriptObject3::");
    EraseAll(name, "COleHistQuote::");
    m_strFuncError = name + "\n" + message;
    // Set after the text is complete, so a thread that sees the flag also sees the whole message.
    m_bFuncError = true;
    if (m_bDebugMode) {
        m_script.m_bObjChartError = true;
        m_script.RaiseScriptError(m_strFuncError, true);
        return;
    }
    m_script.RaiseScriptError(m_strFuncError, false);
    // Closes only the dialog; the script may still be running, and ForcedEnd waits for it.
    m_bCloseDialog = true;
}

IScriptMarshaller& CChartDoc2::Marshaller()
{
    if (m_pUi)
        return *m_pUi;
    return m_noWindow;
}
