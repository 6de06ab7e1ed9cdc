/*
 * Runs VBScript text on an interpreter engine, either as one whole run (RunScript) or block by
 * block on an engine that stays (CreateScriptEngine, then RunScript0 for each block, then
 * ReleaseScript). Both ways build the engine in MakeEngine, hand it to Publish and execute through
 * RunBlock, which moves m_nState and records a failure. Stop requests from other threads reach the
 * run through flags and the engine pointer under m_cs, while the debugger's wait in OnBreak uses
 * m_debugMutex. The two locks are taken one after the other, not nested.
 */
#include "script/host/VornScript.h"

#include "platform/UserServices.h"
#include "script/vbs/Error.h"
#include "script/vbs/Parser.h"

#include <functional>

using zb::vbs::CVbsEngine;
using zb::vbs::CVbsObject;

namespace {

// The lines of every statement of a body that runs, nested bodies included.
void CollectLines(const zb::vbs::AstBody& body, std::set<int>& lines)
{
    using zb::vbs::EAstStmt;
    for (const auto& s : body) {
        switch (s->kind) {
        case EAstStmt::Proc:
            CollectLines(s->proc->body, lines);
            continue;
        case EAstStmt::Class:
            for (const auto& proc : s->cls->procs)
                CollectLines(proc->body, lines);
            continue;
        case EAstStmt::Dim:
        case EAstStmt::Const:
            continue;   // declarations: nothing runs there
        default:
            break;
        }
        lines.insert(s->nLine);
        for (const auto& inner : s->bodies)
            CollectLines(inner, lines);
        for (const auto& c : s->cases)
            CollectLines(c.body, lines);
    }
}

}  // namespace

CVornScript::CVornScript() = default;

// The engine goes first, while the host still holds its references to the objects the engine was
// given. Reports are passed last, so those made during the release go out too; an outer reporter,
// when set, must still exist here.
CVornScript::~CVornScript()
{
    ReleaseAll(true);
    for (CVbsObject*& obj : m_pObjects)
        if (obj) {
            obj->Release();
            obj = nullptr;
        }
    PassReports();
}

// m_nPassed marks how far the reports have gone: with three reports and m_nPassed at 2, only index
// 2 is appended. Without an outer reporter the mark stays put, so one set later still receives the
// earlier reports.
void CVornScript::PassReports()
{
    if (!m_pOuterReporter)
        return;
    const std::vector<std::string>& reports = m_reporter.m_arrReport;
    for (; m_nPassed < reports.size(); ++m_nPassed)
        m_pOuterReporter->m_arrReport.push_back(reports[m_nPassed]);
}

void CVornScript::SetScriptObject(int kind, CVbsObject* obj)
{
    // Other kinds are ignored, which keeps the index inside m_pObjects; slot 0 stays null because
    // kinds start at 1.
    if (kind != OBJ_CHART && kind != OBJ_SEARCH)
        return;
    // The new reference is taken before the old one is dropped: if the same object is set again,
    // releasing first could destroy it.
    if (obj)
        obj->AddRef();
    if (m_pObjects[kind])
        m_pObjects[kind]->Release();
    m_pObjects[kind] = obj;
}

void CVornScript::SetDebugView(IScriptDebugView* pView)
{
    std::lock_guard lock(m_debugMutex);
    m_pDebugView = pView;
}

int CVornScript::ShowBox(const std::string& text, const std::string& caption, int style)
{
    using Clock = std::chrono::steady_clock;
    {
        // Only the time stamp is written under the lock. Holding it while the box is open would
        // block UserWaitTime until the user answers.
        std::lock_guard lock(m_waitMutex);
        m_boxShown = Clock::now();
    }
    const int answer =
        m_pMarshaller ? m_pMarshaller->MessageBox(text, caption, style) : UserServices().MessageBox(text, caption, style);
    std::lock_guard lock(m_waitMutex);
    m_userWait += Clock::now() - *m_boxShown;
    m_boxShown.reset();
    return answer;
}

std::chrono::steady_clock::duration CVornScript::UserWaitTime() const
{
    std::lock_guard lock(m_waitMutex);
    // Answered waits plus the open box so far: 4 s from earlier boxes and a box shown 3 s ago give
    // 7 s.
    return m_userWait + (m_boxShown ? std::chrono::steady_clock::now() - *m_boxShown : std::chrono::steady_clock::duration{});
}

// Builds an engine that other threads cannot see yet; the caller completes its settings and then
// calls Publish. The message-box handler captures this, so the engine must not outlive the host.
std::unique_ptr<CVbsEngine> CVornScript::MakeEngine(int kind)
{
    auto engine = std::make_unique<CVbsEngine>();
    m_iScriptObjNo = kind;
    if (kind >= OBJ_CHART && kind <= OBJ_SEARCH && m_pObjects[kind])
        engine->AddNamedItem(kItemName, m_pObjects[kind], true);
    // VBScript's own MsgBox shows a real message box with the script's buttons and answers
    // as the system's box does (vbOK .. vbNo are the box's button ids).
    engine->SetMsgBoxHandler([this](const std::string& text, int buttons, const std::string& title) {
        return ShowBox(text, title, buttons);
    });
    return engine;
}

// The former engine is destroyed after m_cs is released, because old is declared outside the
// locked block. Raising m_nEngine makes blocks compiled on earlier engines count as outdated. A
// stop requested before any engine existed is handed over here, so the new engine starts out
// aborted.
void CVornScript::Publish(std::unique_ptr<CVbsEngine> engine)
{
    std::unique_ptr<CVbsEngine> old;
    {
        std::lock_guard lock(m_cs);
        old = std::move(m_pEngine);
        m_pEngine = std::move(engine);
        ++m_nEngine;
        if (m_pEngine && m_bStopAll)
            m_pEngine->Abort(m_strPendingStop);
    }
}

// This and the three queries below hold m_cs so that the script thread cannot replace or release
// the engine in the middle of the call.
bool CVornScript::IsEngineCreated() const
{
    std::lock_guard lock(m_cs);
    return m_pEngine != nullptr;
}

bool CVornScript::IsScriptRunning() const
{
    std::lock_guard lock(m_cs);
    return m_pEngine && m_pEngine->IsRunning();
}

size_t CVornScript::GetCompileCount() const
{
    std::lock_guard lock(m_cs);
    return m_pEngine ? m_pEngine->GetCompileCount() : 0;
}

size_t CVornScript::GetBindCount() const
{
    std::lock_guard lock(m_cs);
    return m_pEngine ? m_pEngine->GetBindCount() : 0;
}

void CVornScript::TakeError(const zb::vbs::SVbsErrorInfo& error)
{
    m_nErrLine = error.nLine;        // the engine's lines already count from 1
    m_nErrColumn = error.nColumn;
    m_nErrNumber = error.nNumber;
    m_strErrDesc = error.strDescription;
    // Set last: a thread that reads this atomic as true also sees the fields written above.
    m_bScriptError = true;
}

template <class TBlock>
bool CVornScript::RunBlock(CVbsEngine& engine, const TBlock& block)
{
    // The engine says when the block compiled (or came from its cache): the state turns to
    // running there, and a syntax error leaves it parsing, as the error below reports.
    m_nState = STATE_PARSING;
    engine.SetRunStartHook([this] { m_nState = STATE_RUNNING; });
    const bool ok = engine.Run(block);
    // States beyond the debugger stop are kept: 5, 6 or 10 becomes 11 here, while 13, set by
    // CloseDebugger, stays.
    if (m_nState <= STATE_DEBUG_STOPPED)
        m_nState = STATE_LEFT;
    if (!ok)
        TakeError(engine.GetError());
    return ok;
}

// m_bInRun stays true from here until ReleaseScript, so stop requests are accepted between blocks
// too. The flags are reset before Publish, which would abort the new engine if m_bStopAll were
// left over from an earlier run.
bool CVornScript::CreateScriptEngine(int kind)
{
    m_bScriptError = false;
    m_nErrLine = 0;
    m_nErrColumn = 0;
    m_bDebug = false;
    {
        std::lock_guard lock(m_cs);
        m_bInRun = true;
        m_bStopAll = false;
        m_bInterrupted = false;
    }
    std::unique_ptr<CVbsEngine> engine = MakeEngine(kind);
    engine->SetSyntaxCache(m_pSyntax);
    Publish(std::move(engine));
    return true;
}

CVbsEngine* CVornScript::EngineForBlock()
{
    std::lock_guard lock(m_cs);
    // Each block is a run of its own: an interrupt delivered to an earlier block (a function
    // that stopped its script) must not keep later blocks from being stopped.
    if (!m_bStopAll)
        m_bInterrupted = false;
    // The engine stays held by this thread's owner; only ReleaseScript, on the same thread,
    // takes it away.
    return m_pEngine.get();
}

// Only a syntax error costs the engine; after a run-time error it stays for the next block.
// ReleaseAll destroys the object that engine refers to, so callers must return without touching it
// again.
void CVornScript::AfterFailedBlock(CVbsEngine& engine)
{
    if (engine.GetError().bCompile) {
        m_reporter.Report(ZB_HERE, "CVornScript::RunScript0", "err:ParseScriptText " + m_strErrDesc, false);
        ReleaseAll(false);
    }
}

bool CVornScript::RunScript0(const std::string& text)
{
    m_strScript = text;
    // ScriptText prefers a program's text, so without this reset GetScriptLine would read lines of
    // the previous program.
    m_pProgramText.reset();
    CVbsEngine* engine = EngineForBlock();
    if (!engine)
        return false;
    if (RunBlock(*engine, std::string_view(text)))
        return true;
    AfterFailedBlock(*engine);
    return false;
}

bool CVornScript::RunScript0(CProgram& program)
{
    m_pProgramText = program.m_pText;
    CVbsEngine* engine = EngineForBlock();
    if (!engine)
        return false;
    // A compiled block belongs to one engine, so a different count means compiling anew. The first
    // published engine is number 1, so 0 matches none, and a program that failed to compile is
    // tried again at its next run.
    if (program.m_nEngine != m_nEngine) {
        program.m_pCode = Compile(*engine, program);
        program.m_nEngine = program.m_pCode ? m_nEngine : 0;
    }
    // A text that does not compile goes the way of RunScript0's: the engine reports it.
    const bool ok = program.m_pCode ? RunBlock(*engine, program.m_pCode) : RunBlock(*engine, std::string_view(*program.m_pText));
    if (ok)
        return true;
    AfterFailedBlock(*engine);
    return false;
}

// Reuses the head's block and compiles only the tail where it can: with a head of 100 bytes,
// m_nTail is 100 and the tail is the text from offset 100. A head that fails to compile is still
// marked with the engine's number, so it is tried once per engine and not again for each program
// sharing it.
std::shared_ptr<zb::vbs::CBlockCode> CVornScript::Compile(CVbsEngine& engine, CProgram& program)
{
    if (CProgram* head = program.m_pHead.get()) {
        if (head->m_nEngine != m_nEngine) {
            head->m_pCode = engine.Prepare(head->Text());
            head->m_nEngine = m_nEngine;   // null: the head does not compile alone on this engine
        }
        if (head->m_pCode)
            if (auto code = engine.PrepareAfter(head->m_pCode, std::string_view(program.Text()).substr(program.m_nTail)))
                return code;
    }
    return engine.Prepare(program.Text());
}

void CVornScript::ReleaseScript()
{
    // Declared before the lock: locals are destroyed in reverse order, so the engine's destructor
    // runs once m_cs is free.
    std::unique_ptr<CVbsEngine> old;
    std::lock_guard lock(m_cs);
    old = std::move(m_pEngine);
    m_bInRun = false;
}

void CVornScript::BeginRun(bool debug)
{
    ReleaseDebugger();
    m_bDebug = debug;
    std::lock_guard lock(m_cs);
    m_bInRun = true;
    m_bInterrupted = false;
    m_bStopAll = false;
    m_strPendingStop.clear();
    m_nState = STATE_PARSING;
}

// With keepState the owner can still read how the run ended; without it the state returns to 0, as
// after a syntax error.
void CVornScript::ReleaseAll(bool keepState)
{
    ReleaseScript();
    if (m_bDebug)
        ReleaseDebugger();
    if (!keepState)
        m_nState = STATE_IDLE;
}

// False covers both kinds of failure, and m_nState tells them apart: 0 after a syntax error,
// otherwise 11, or 13 when the debugger window was closed during the run.
bool CVornScript::RunScript(const std::string& text, bool debug, int kind)
{
    m_bDebug = debug;
    m_strScript = text;
    m_pProgramText.reset();
    m_bScriptError = false;
    m_bObjChartError = false;
    m_nErrLine = 0;
    m_nErrColumn = 0;
    bool begun;
    {
        std::lock_guard lock(m_cs);
        begun = m_bInRun;
    }
    // A run already begun by its owner is not begun again, since BeginRun would wipe a stop
    // request that arrived in between.
    if (!begun)
        BeginRun(debug);
    std::unique_ptr<CVbsEngine> engine = MakeEngine(kind);
    if (debug) {
        engine->SetDebugger(this);
        engine->SetBreakAtFirstStatement(true);
        {
            std::lock_guard lock(m_debugMutex);
            // This engine has no breakpoints yet, and ApplyBreakpoints returns at once unless the
            // flag is set, even if the user changed nothing since the last run.
            m_bBreaksChanged = true;
        }
        ApplyBreakpoints(*engine);
    }
    // A chart function that fails stops its script in the statement that called it, the last
    // one included; a screening row's function only costs the row its value, and its row runs
    // to its end.
    engine->SetStopAtHostCall(kind == OBJ_CHART);
    // The raw pointer stays valid after the move because m_pEngine owns the engine until the
    // release at the end, so the compile flag is read before that.
    CVbsEngine* pEngine = engine.get();
    Publish(std::move(engine));
    const bool ok = RunBlock(*pEngine, text);
    const bool compileError = !ok && pEngine->GetError().bCompile;
    if (IScriptDebugView* view = debug ? DebugView() : nullptr)
        view->OnScriptLeft();
    if (compileError) {
        m_reporter.Report(ZB_HERE, "CVornScript::RunScript", "err:ParseScriptText " + m_strErrDesc, false);
        ReleaseAll(false);
        return false;
    }
    ReleaseScript();
    return ok;
}

std::string CVornScript::GetScriptLine(int n) const
{
    const std::string& script = ScriptText();
    size_t pos = 0;
    for (int line = 1; line < n; ++line) {
        const size_t lf = script.find('\n', pos);
        if (lf == std::string::npos)
            return {};
        pos = lf + 1;
    }
    if (pos >= script.size())
        return {};
    const size_t lf = script.find('\n', pos);
    std::string line = script.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Once a request has been taken, m_bInterrupted turns later ones into no-ops until it is cleared
// for the next block or run. The result is true on every path, also where nothing was done, so it
// does not tell whether the script was stopped.
bool CVornScript::RaiseScriptError(const std::string& message, bool show)
{
    {
        std::lock_guard lock(m_cs);
        if (!m_bInRun || m_bInterrupted)
            return true;
    }
    if (m_bDebug && show) {
        m_bScriptError = false;
        m_bObjChartError = false;
        ShowBox(message, "Zembrax関数エラー", MB_OK);
        // After CloseDebugger the box is all that happens: the error is not raised into the
        // script.
        if (m_nState == STATE_DEBUG_CLOSED)
            return true;
    }
    {
        // Tested again because m_cs was free while the box was open, and the run may have ended or
        // been stopped meanwhile.
        std::lock_guard lock(m_cs);
        if (!m_bInRun || m_bInterrupted)
            return true;
        m_bInterrupted = true;
        if (m_pEngine && m_pEngine->IsRunning() && !m_bDebugStopped && m_pEngine->Interrupt(message))
            return true;
        // Before the first statement, or with the script held by the debugger: nothing could
        // trap it there, so the request ends the run.
        StopAllLocked(message);
    }
    ResumeDebug(EAction::Abort);
    return true;
}

// The message is stored as well as passed on: Publish needs it for an engine that does not exist
// yet, and OnBreak when it wakes from its wait.
void CVornScript::StopAllLocked(const std::string& message)
{
    m_strPendingStop = message;
    m_bStopAll = true;
    if (m_pEngine)
        m_pEngine->Abort(message);
}

// Unlike RaiseScriptError, this does not test m_bInterrupted, so an abort still takes effect after
// a trappable error was delivered.
void CVornScript::AbortScript(const std::string& message)
{
    {
        std::lock_guard lock(m_cs);
        if (!m_bInRun)
            return;
        m_bInterrupted = true;
        StopAllLocked(message);
    }
    ResumeDebug(EAction::Abort);
}

void CVornScript::Break(const std::string& message, const std::string& caption)
{
    if (!m_bDebug)
        return;
    // Shown before m_cs is taken; the engine is looked up only afterwards, as the run may end
    // while the box is open.
    ShowBox(message, caption, MB_OK);
    std::lock_guard lock(m_cs);
    if (m_pEngine && m_bInRun)
        m_pEngine->RequestBreak();
}

// ---- debugging

bool CVornScript::IsDebuggerRunning() const
{
    std::lock_guard lock(m_debugMutex);
    return m_bDebug && m_pDebugView && !m_bDebuggerClosed && m_nState != STATE_IDLE;
}

// m_breakLines is kept, so the user's breakpoints carry over to the next run. m_appliedLines
// describes the former engine and must be emptied.
void CVornScript::ReleaseDebugger()
{
    {
        std::lock_guard lock(m_debugMutex);
        m_bAnswered = false;
        m_bDebuggerClosed = false;
        m_bDebugStopped = false;
        m_appliedLines.clear();
    }
    m_bInterrupted = false;
}

// An answer counts only while the script is held, so an early one is not taken for the next break.
// The lock matters even with nothing to answer: a stop flag set before this call cannot fall
// between the waiter's test and its sleep, so the wake-up is not lost.
void CVornScript::ResumeDebug(EAction action)
{
    {
        std::lock_guard lock(m_debugMutex);
        if (m_bDebugStopped) {
            m_answer = action;
            m_bAnswered = true;
        }
    }
    m_debugCv.notify_all();   // a stop also wakes a debugger that is about to wait
}

// Lets a waiting break continue; from then on DebugView gives null and OnBreak passes later breaks
// at once, until ReleaseDebugger clears the flag.
void CVornScript::CloseDebugger()
{
    {
        std::lock_guard lock(m_debugMutex);
        m_bDebuggerClosed = true;
        m_answer = EAction::Continue;
        m_bAnswered = true;
    }
    if (m_bDebug)
        m_nState = STATE_DEBUG_CLOSED;
    m_debugCv.notify_all();
}

void CVornScript::SetBreakpoints(const std::set<int>& lines)
{
    std::lock_guard lock(m_debugMutex);
    m_breakLines = lines;
    m_bBreaksChanged = true;
}

std::set<int> CVornScript::ExecutableLines(const std::string& text)
{
    std::set<int> lines;
    try {
        const zb::vbs::SAstBlock block = zb::vbs::CVbsParser::Parse(text);
        CollectLines(block.body, lines);
    } catch (const zb::vbs::CVbsCompileError&) {
        lines.clear();
    }
    return lines;
}

void CVornScript::ApplyBreakpoints(CVbsEngine& engine)
{
    std::set<int> wanted;
    {
        std::lock_guard lock(m_debugMutex);
        if (!m_bBreaksChanged)
            return;
        m_bBreaksChanged = false;
        wanted = m_breakLines;
    }
    const std::set<int> executable = ExecutableLines(ScriptText());
    // A chart run is one block on a fresh engine: block 1.
    const int block = engine.GetLastBlock() ? engine.GetLastBlock() : 1;
    for (int line : m_appliedLines)
        engine.SetBreakpoint(block, line, false);
    m_appliedLines.clear();
    for (int line : wanted)
        if (executable.count(line)) {
            engine.SetBreakpoint(block, line, true);
            m_appliedLines.insert(line);
        }
}

IScriptDebugView* CVornScript::DebugView() const
{
    std::lock_guard lock(m_debugMutex);
    return m_bDebuggerClosed ? nullptr : m_pDebugView;
}

CVornScript::EAction CVornScript::OnBreak(CVbsEngine& engine, const zb::vbs::SVbsPosition& where)
{
    IScriptDebugView* view = DebugView();
    if (!view)
        return EAction::Continue;
    ApplyBreakpoints(engine);
    SScriptBreak at;
    at.nLine = where.nLine;
    at.stack = engine.GetCallStack();
    if (!at.stack.empty())
        at.locals = engine.GetLocals(0);
    {
        std::lock_guard lock(m_debugMutex);
        // Set before the view is told, with any old answer cleared, so that an answer given from
        // within OnScriptBreak is accepted and kept.
        m_bDebugStopped = true;
        m_bAnswered = false;
    }
    if (m_nState < STATE_DEBUG_STOPPED)
        m_nState = STATE_DEBUG_STOPPED;
    view->OnScriptBreak(at);
    EAction action;
    {
        std::unique_lock lock(m_debugMutex);
        m_debugCv.wait(lock, [this] { return m_bAnswered || m_bStopAll; });
        // A stop request wins over the window's answer, even when both arrived.
        action = m_bStopAll ? EAction::Abort : m_answer;
        m_bDebugStopped = false;
        m_bAnswered = false;
    }
    // Picks up breakpoints the user changed while the script was held.
    ApplyBreakpoints(engine);
    if (action == EAction::Abort) {
        std::lock_guard lock(m_cs);
        // A stop request brings its own message; the fixed text is for an Abort chosen in the
        // debugger window.
        engine.Abort(m_bStopAll ? m_strPendingStop : std::string("強制中断による終了"));
    }
    return action;
}
