// The script host: runs VBScript text on the program's interpreter for the two kinds of script,
// chart scripts (kind 1, one whole run on an engine of its own, on the chart's worker thread)
// and screening scripts (kind 2, an engine that stays and runs one block per stock). The
// object of the kind answers the named item "ZembraxScript", whose members are global to the
// script. The host records the script error (1-based line, column, description) for its owner,
// lets a failing function or the user stop the running script, and runs scripts under the
// debugger window in debug mode.
//
// Threads: RunScript runs on the worker; RaiseScriptError, AbortScript, ResumeDebug,
// CloseDebugger and SetBreakpoints may be called from any thread. The engine is published
// under m_cs, which is never held across a call to a window.
#pragma once

#include "core/ErrorReporter.h"
#include "script/host/ScriptDebugView.h"
#include "script/host/ScriptMarshaller.h"
#include "script/vbs/Engine.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

class CVornScript : public zb::vbs::IVbsDebugger {
public:
    // What answers the named item.
    enum { OBJ_CHART = 1, OBJ_SEARCH = 2 };
    // Run states the owners read (m_nState).
    enum {
        STATE_IDLE = 0, STATE_PARSING = 5, STATE_RUNNING = 6, STATE_DEBUG_STOPPED = 10, STATE_LEFT = 11,
        STATE_DEBUG_CLOSED = 13,
    };
    static constexpr const char* kItemName = "ZembraxScript";
    // The search object that screening scripts see, with the hooks this host carries out
    // (script/search/MyScriptObject2_.h).
    class CMyScriptObject2_;

    CVornScript();
    ~CVornScript() override;
    CVornScript(const CVornScript&) = delete;
    CVornScript& operator=(const CVornScript&) = delete;

    // The object that answers "ZembraxScript" for scripts of a kind; the host keeps a
    // reference. Null: scripts of that kind see no such item.
    void SetScriptObject(int kind, zb::vbs::CVbsObject* obj);
    // Where message boxes of the script (VBScript's MsgBox, the function-error box) go; null:
    // the user services of the calling thread.
    void SetMarshaller(IScriptMarshaller* pMarshaller) { m_pMarshaller = pMarshaller; }
    // The debugger window of debug runs.
    void SetDebugView(IScriptDebugView* pView);
    // How long the scripts of this host have waited, in all, for the user to answer one of
    // their boxes, the box still open included: time that is the user's, not the script's.
    // Any thread.
    std::chrono::steady_clock::duration UserWaitTime() const;

    // A text that the engine that stays runs again and again (a screening row, for every
    // stock): it is compiled at its first run on an engine and from then on run by its block,
    // so no run copies, hashes or compares the text. The text stays as given.
    class CProgram {
    public:
        explicit CProgram(std::string text) : m_pText(std::make_shared<const std::string>(std::move(text))) {}
        // The head's text followed by `tail` (the function file and a screening row): the head,
        // shared by the programs that follow it, is compiled once on an engine and its
        // procedures bound once; each program compiles only its tail. Runs, errors and lines are
        // those of the joined text, and so is the compile when the tail cannot go on alone.
        CProgram(std::shared_ptr<CProgram> pHead, const std::string& tail)
            : m_pText(std::make_shared<const std::string>(pHead->Text() + tail)), m_pHead(std::move(pHead)),
              m_nTail(m_pHead->Text().size())
        {
        }
        const std::string& Text() const { return *m_pText; }

    private:
        friend class CVornScript;
        std::shared_ptr<const std::string> m_pText;
        std::shared_ptr<CProgram> m_pHead;
        size_t m_nTail = 0;       // where the tail starts in the text
        std::shared_ptr<zb::vbs::CBlockCode> m_pCode;
        unsigned m_nEngine = 0;   // the engine the block was compiled on (0: none yet)
    };

    // ---- an engine that stays (screening)
    bool CreateScriptEngine(int kind);
    // Runs text as a new block on that engine: its globals stay for later blocks. False when
    // the block failed; a syntax error also releases the engine (state 0).
    bool RunScript0(const std::string& text);
    // The same for a program: the same block, errors, lines and states as RunScript0 of its text.
    bool RunScript0(CProgram& program);
    void ReleaseScript();

    // ---- one whole run (chart scripts, debug runs) on the calling thread
    // The owner of a run on a worker calls this before the worker starts: from then on the run
    // counts as begun (state 5), so a stop request that comes before the script's first
    // statement is kept and ends it there.
    void BeginRun(bool debug);
    bool RunScript(const std::string& text, bool debug, int kind);
    void ReleaseAll(bool keepState);
    bool IsEngineCreated() const;
    // A block or run is executing on the engine (a function of a script object is being called).
    bool IsScriptRunning() const;
    // Texts the engine that stays has compiled so far (a text run again is not compiled again).
    size_t GetCompileCount() const;
    // Procedures and classes that engine has bound to their names so far.
    size_t GetBindCount() const;

    // Line n (from 1; 1 or less gives the first) of the current text, without its line end;
    // also the last line when no line feed ends it; empty beyond the end.
    std::string GetScriptLine(int n) const;

    // Stops the running script with the message as a trappable run-time error; in a debug run
    // with `show`, the message is shown first. A request that comes before the script's first
    // statement stops it there. Nothing happens outside a run or after a delivered interrupt.
    bool RaiseScriptError(const std::string& message, bool show);
    // Marks the run stopped for good and wakes a waiting debugger; caller holds m_cs.
    void StopAllLocked(const std::string& message);
    // Stops the running script for good (On Error cannot trap it); also a stopped debugger.
    void AbortScript(const std::string& message);
    // A debug run only: shows the message, then the debugger stops at the script's next
    // statement. Nothing happens outside a debug run.
    void Break(const std::string& message, const std::string& caption);

    // ---- debugging
    bool IsDebuggerRunning() const;
    void ReleaseDebugger();
    // The debugger window's answer to a break: Continue, Step (into) or Abort.
    void ResumeDebug(EAction action);
    // The user closed the debugger window: the script goes on without breaks (state 13).
    void CloseDebugger();
    // Breakpoints by 1-based line; applied at the next break, only on lines that hold a
    // statement (see ExecutableLines).
    void SetBreakpoints(const std::set<int>& lines);
    // The lines of a text that hold a statement the debugger can stop at; empty when the
    // text does not compile.
    static std::set<int> ExecutableLines(const std::string& text);

    // zb::vbs::IVbsDebugger, on the script thread.
    EAction OnBreak(zb::vbs::CVbsEngine& engine, const zb::vbs::SVbsPosition& where) override;

    // The error of the last run, read by the owner after it.
    std::atomic<bool> m_bScriptError{false};
    int m_nErrLine = 0;                 // 1-based
    int m_nErrColumn = 0;               // 0-based
    long m_nErrNumber = 0;
    std::string m_strErrDesc;
    std::string m_strScript;            // text of the current run, unless it is a program's
    std::atomic<int> m_nState{STATE_IDLE};
    std::atomic<bool> m_bInterrupted{false};
    // The chart object's error flag: set by the chart's error path in debug runs, cleared
    // when the host raises the error into the script.
    std::atomic<bool> m_bObjChartError{false};
    std::atomic<bool> m_bDebug{false};
    int m_iScriptObjNo = OBJ_CHART;
    CErrorReporter m_reporter;
    // Where the host's reports go on: those made since the last pass are appended to it by
    // PassReports, which the owner calls between runs on the outer reporter's thread, and by
    // the destructor.
    CErrorReporter* m_pOuterReporter = nullptr;
    void PassReports();

private:
    size_t m_nPassed = 0;   // reports already appended to the outer reporter
    std::unique_ptr<zb::vbs::CVbsEngine> MakeEngine(int kind);
    template <class TBlock>
    bool RunBlock(zb::vbs::CVbsEngine& engine, const TBlock& block);
    // The program's block on the engine: its tail after its head when it has one and the tail
    // goes on alone, else its whole text; null when that does not compile.
    std::shared_ptr<zb::vbs::CBlockCode> Compile(zb::vbs::CVbsEngine& engine, CProgram& program);
    // The engine that stays, with the run's stop state reset; null when there is none.
    zb::vbs::CVbsEngine* EngineForBlock();
    // After a failed block on the engine that stays: a syntax error releases the engine.
    void AfterFailedBlock(zb::vbs::CVbsEngine& engine);
    // The text of the current run: the program's, or m_strScript.
    const std::string& ScriptText() const { return m_pProgramText ? *m_pProgramText : m_strScript; }
    void TakeError(const zb::vbs::SVbsErrorInfo& error);
    int ShowBox(const std::string& text, const std::string& caption, int style);
    void ApplyBreakpoints(zb::vbs::CVbsEngine& engine);
    void Publish(std::unique_ptr<zb::vbs::CVbsEngine> engine);
    // The debugger window while it is open; the window is never destroyed during a run.
    IScriptDebugView* DebugView() const;

    mutable std::mutex m_cs;            // guards m_pEngine and the stop request
    std::unique_ptr<zb::vbs::CVbsEngine> m_pEngine;
    unsigned m_nEngine = 0;             // counts the engines published, so a program knows its own
    std::shared_ptr<const std::string> m_pProgramText;   // the text of a program's run
    // The syntax trees of the texts the engines that stay compile, kept from one engine to the
    // next with the code of each engine's first text: a screening's function file is parsed and
    // compiled once, not in every search.
    std::shared_ptr<zb::vbs::CVbsSyntaxCache> m_pSyntax = std::make_shared<zb::vbs::CVbsSyntaxCache>();
    bool m_bInRun = false;
    std::string m_strPendingStop;       // the message of a stop that no error handler may trap
    // A stop that ends the run for good: before the first statement, while the debugger holds
    // the script, or after the user refused to wait.
    std::atomic<bool> m_bStopAll{false};
    zb::vbs::CVbsObject* m_pObjects[3] = {};

    IScriptMarshaller* m_pMarshaller = nullptr;
    IScriptDebugView* m_pDebugView = nullptr;

    // The user's time: the answered boxes' waits, and when the open box (if any) was shown.
    mutable std::mutex m_waitMutex;
    std::chrono::steady_clock::duration m_userWait{};
    std::optional<std::chrono::steady_clock::time_point> m_boxShown;

    // The debugger's wait: one condition, signalled by the window's answers and every stop.
    mutable std::mutex m_debugMutex;
    std::condition_variable m_debugCv;
    bool m_bAnswered = false;
    EAction m_answer = EAction::Continue;
    bool m_bDebuggerClosed = false;
    std::atomic<bool> m_bDebugStopped{false};
    std::set<int> m_breakLines;
    bool m_bBreaksChanged = false;
    std::set<int> m_appliedLines;
};
