/*
 * Compiles script texts into blocks, runs them on one runtime and turns failures into a single
 * error record for the host. Prepare compiles, Run hands the block to Execute, and both first
 * clear the error left by the step before. Compiled blocks may be cached by their text, and the
 * code of an engine's first text can pass through m_pSyntax to a later engine with the same named
 * items. The remaining calls set pending bits that ask a script to stop, set debugging options, or
 * describe frames and variables.
 */
#include "script/vbs/Engine.h"

#include <new>

#include "script/vbs/Compiler.h"
#include "script/vbs/Convert.h"
#include "script/vbs/Nodes.h"
#include "script/vbs/Parser.h"

namespace zb::vbs {

CVbsEngine::CVbsEngine()
    : m_rt(std::make_unique<CVbsRuntime>()), m_pMeter(new CVbsMemoryMeter(kDefaultMemoryBudget)) {
  m_rt->m_pEngine = this;
  // Filled in advance, because building these texts could itself fail once memory has run out.
  m_outOfMemory.nNumber = VBSERR_OUT_OF_MEMORY;
  m_outOfMemory.strDescription = VbsErrorText(VBSERR_OUT_OF_MEMORY);
  m_outOfMemory.strSource = VBS_SOURCE_RUNTIME;
  m_strCompileSource = VBS_SOURCE_COMPILE;
}

CVbsEngine::~CVbsEngine() {
  m_cache.clear();
  // The kept code takes its globals back out of the runtime, so this has to come before the
  // runtime is destroyed. The meter is closed last, after the runtime.
  if (m_pFirstCode) GiveBackCode();
  m_rt.reset();
  m_pMeter->Close();
}

void CVbsEngine::AddNamedItem(const std::string& name, CVbsObject* obj, bool globalMembers) {
  // The list holds a reference of its own, apart from the caller's.
  obj->AddRef();
  m_rt->m_namedItems.push_back(SNamedItem{name, obj, globalMembers});
  m_cache.clear();  // names compiled before may now mean the item's members
}

bool CVbsEngine::RunOnce(std::string_view text, const std::vector<std::pair<std::string, CVbsObject*>>& items,
                         SVbsErrorInfo* error) {
  // A throwaway engine: no globals or cached code outlive the call. Each item's members are
  // offered as global names.
  CVbsEngine engine;
  for (const auto& it : items) engine.AddNamedItem(it.first, it.second, true);
  bool ok = engine.Run(text);
  if (error) *error = std::move(engine.m_error);  // a copy could fail after a shortage of memory
  return ok;
}

void CVbsEngine::SetError(long number, const std::string& desc, const std::string& source, int block, int line,
                          int col) {
  m_error.bError = true;
  m_error.nNumber = number;
  m_error.strDescription = desc;
  m_error.strSource = source;
  m_error.nBlock = block;
  m_error.nLine = line;
  m_error.nColumn = col;
}

void CVbsEngine::SetOutOfMemory(bool compile, int block, int line, int col) noexcept {
  if (!m_bOutOfMemoryShown) {
    // Swapping needs no memory. The usual record is parked in m_outOfMemory meanwhile, and the
    // flag stops a second call from swapping it back into view.
    std::swap(m_error, m_outOfMemory);
    m_bOutOfMemoryShown = true;
  }
  // m_strCompileSource holds whichever source text is not on show, so the two trade places only
  // when the wanted kind differs from the one shown.
  if (compile != m_bCompileSourceShown) {
    m_error.strSource.swap(m_strCompileSource);
    m_bCompileSourceShown = compile;
  }
  m_error.bError = true;
  m_error.bCompile = compile;
  m_error.bAborted = false;
  m_error.nBlock = block;
  m_error.nLine = line;
  m_error.nColumn = col;
}

void CVbsEngine::ClearError() noexcept {
  // Undoes SetOutOfMemory in reverse: the source goes back while the prepared record is still in
  // m_error, then the records trade places. Both must happen before the texts below are cleared,
  // or the prepared ones would be wiped.
  if (m_bCompileSourceShown) m_error.strSource.swap(m_strCompileSource);
  if (m_bOutOfMemoryShown) std::swap(m_error, m_outOfMemory);
  m_bOutOfMemoryShown = m_bCompileSourceShown = false;
  m_error.bError = m_error.bCompile = m_error.bAborted = false;
  m_error.nNumber = 0;
  m_error.strDescription.clear();
  m_error.strSource.clear();
  m_error.nBlock = m_error.nLine = m_error.nColumn = 0;
}

// False when an item has no class info; the code of the first text is then neither taken from nor
// kept for another engine.
bool CVbsEngine::CompiledItems(std::vector<CVbsSyntaxCache::SItem>& items) const {
  for (const SNamedItem& it : m_rt->m_namedItems) {
    const CVbsClassInfo* info = it.obj->GetClassInfo();
    if (!info) return false;
    items.push_back(CVbsSyntaxCache::SItem{it.name, it.obj, info, it.bGlobalMembers});
  }
  return true;
}

std::shared_ptr<CBlockCode> CVbsEngine::TakeKeptCode(std::string_view text,
                                                     const std::vector<CVbsSyntaxCache::SItem>& items) {
  std::unique_ptr<CVbsSyntaxCache::SCode> code = m_pSyntax->TakeCode(text, items);
  if (!code) return nullptr;
  m_strFirstText = text;  // the last step that may fail: nothing of the code is taken before it
  // Counted before TakeGlobals gets the list; GiveBackCode later uses this number to tell the
  // first text's globals from those added since.
  m_nFirstGlobals = code->globals.size();
  m_rt->TakeGlobals(code->globals, code->index, code->nGlobalBytes);
  code->block->m_nBoundAt = CBlockCode::kUnbound;  // bound on this engine at its first run as a head
  // Numbering goes on from the kept block, so the next text compiled gets the number after it.
  m_nBlocks = code->block->m_nBlock;
  m_pFirstCode = std::move(code);
  return m_pFirstCode->block;
}

// Called right after the first compile, while the globals are still just those of that text. The
// code stays with this engine until its destructor gives it back.
void CVbsEngine::KeepCompiledCode(std::string_view text, const std::shared_ptr<CBlockCode>& block,
                                  std::vector<CVbsSyntaxCache::SItem> items) {
  auto code = std::make_unique<CVbsSyntaxCache::SCode>();
  code->block = block;
  code->nGlobalBytes = m_rt->m_nGlobalBytes;
  code->items = std::move(items);
  m_nFirstGlobals = m_rt->m_globals.size();
  m_strFirstText = text;
  m_pFirstCode = std::move(code);
}

// The code's globals and index are filled only now, since the runtime works with them as long as
// the engine lives.
void CVbsEngine::GiveBackCode() {
  m_rt->ReleaseGlobals();
  CVbsSyntaxCache::SCode& code = *m_pFirstCode;
  m_rt->GiveGlobals(m_nFirstGlobals, code.globals, code.index);
  m_pSyntax->KeepCode(m_strFirstText, std::move(m_pFirstCode));
}

std::shared_ptr<CBlockCode> CVbsEngine::Compile(std::string_view text) {
  std::string key(text);
  if (auto it = m_cache.find(key); it != m_cache.end()) return it->second;
  // The first text of a fresh engine compiles the same on every engine with the same named
  // items (outside a run, where nothing is charged): its code may come from an engine before.
  std::vector<CVbsSyntaxCache::SItem> items;
  // CompiledItems stands last because it fills items, which is wasted work unless the other
  // conditions hold.
  const bool first = m_pSyntax && m_nBlocks == 0 && m_rt->m_globals.empty() && !CVbsMemoryMeter::Current() &&
                     CompiledItems(items);
  std::shared_ptr<CBlockCode> block = first ? TakeKeptCode(text, items) : nullptr;
  if (!block) {
    // The parsed tree can come from m_pSyntax, but compiling is done against this engine's own
    // runtime.
    const std::shared_ptr<const SAstBlock> ast =
        m_pSyntax ? m_pSyntax->Parse(text) : std::make_shared<const SAstBlock>(CVbsParser::Parse(text));
    block = CVbsCompiler::Compile(*m_rt, *ast, ++m_nBlocks);
    ++m_nCompiles;
    if (first) KeepCompiledCode(text, block, std::move(items));
  }
  if (m_nCacheLimit) {
    // A full cache is dropped whole, not entry by entry: with a limit of 100, the 101st text
    // empties it and is then the only one in it. Blocks still held elsewhere live on through their
    // shared pointers. A limit of 0 stores nothing.
    if (m_cache.size() >= m_nCacheLimit) m_cache.clear();
    m_cache.emplace(std::move(key), block);
  }
  return block;
}

// Runs the block in a new outermost frame. A run-time error, an abort or a lack of memory raised
// by the script's code ends up in m_error.
void CVbsEngine::Execute(const std::shared_ptr<CBlockCode>& block) {
  CVbsRuntime& rt = *m_rt;
  SFrame f;
  f.nBlock = block->m_nBlock;
  int base = rt.m_nTop;
  struct SGuard {
    CVbsRuntime& rt;
    SFrame& f;
    int base;
    bool pushed = false;
    // An error may leave from deep inside nested calls, so the frame pointer and depth are reset
    // outright. The frame is popped only if it was pushed.
    ~SGuard() {
      rt.m_pFrame = nullptr;
      rt.m_nDepth = 0;
      if (pushed) rt.PopFrame(f, base);
    }
  } guard{rt, f, base};
  rt.SetStackLimit();
  struct SMeter {
    CVbsMemoryMeter* old;
    // Enter hands back the meter that was active on this thread, so a run started inside another
    // engine's run leaves that engine's meter in force afterwards.
    ~SMeter() { CVbsMemoryMeter::Enter(old); }
  } restoreMeter{CVbsMemoryMeter::Enter(m_pMeter)};
  rt.PushFrame(f, block->m_nSlots);
  guard.pushed = true;
  rt.m_pFrame = &f;
  rt.m_nCurBlock = block->m_nBlock;
  try {
    // A block made by PrepareAfter brings its head along. The head is declared and run first, in
    // the same frame, so the tail sees what it left behind.
    if (const std::shared_ptr<CBlockCode>& head = block->m_pHead) {
      rt.DeclareHead(head);
      head->m_body.Exec(rt);
    }
    rt.DeclareBlock(block);
    block->m_body.Exec(rt);
  } catch (CVbsRuntimeError& e) {
    // A position set closer to the error is kept; otherwise the current statement of this frame is
    // used. f.cur is null until a statement has been reached.
    if (!e.m_bHasPos && f.cur) {
      e.m_bHasPos = true;
      e.m_nBlock = f.nBlock;
      e.m_nLine = f.cur->m_nLine;
      e.m_nColumn = f.cur->m_nColumn;
    }
    // Copying the texts can run out of memory too. The prepared record then replaces the script's
    // error but keeps its position.
    try {
      rt.m_err.Set(e);
      SetError(e.m_nNumber, e.m_strDescription, e.m_strSource, e.m_nBlock, e.m_nLine, e.m_nColumn);
    } catch (const std::bad_alloc&) {
      SetOutOfMemory(false, e.m_nBlock, e.m_nLine, e.m_nColumn);
    }
  } catch (CVbsAbort& e) {
    if (!e.m_bHasPos && f.cur) {
      e.m_bHasPos = true;
      e.m_nBlock = f.nBlock;
      e.m_nLine = f.cur->m_nLine;
      e.m_nColumn = f.cur->m_nColumn;
    }
    try {
      std::string desc;
      {
        // Abort may write this text from another thread, so it is copied under the same lock.
        std::lock_guard<std::mutex> lock(rt.m_mutex);
        desc = rt.m_strAbortDesc;
      }
      SetError(VBSERR_INTERRUPT_DEFAULT, desc, VBS_SOURCE_RUNTIME, e.m_nBlock, e.m_nLine, e.m_nColumn);
    } catch (const std::bad_alloc&) {
      SetOutOfMemory(false, e.m_nBlock, e.m_nLine, e.m_nColumn);
    }
    // Set after both paths above, because SetOutOfMemory turns the flag off.
    m_error.bAborted = true;
  } catch (const std::bad_alloc&) {
    SetOutOfMemory(false, f.nBlock, f.cur ? f.cur->m_nLine : 0, f.cur ? f.cur->m_nColumn : 0);
  }
}

// Returns null on a compile error or a lack of memory, with the reason in m_error.
std::shared_ptr<CBlockCode> CVbsEngine::Prepare(std::string_view text) {
  ClearError();
  try {
    return Compile(text);
  } catch (const CVbsCompileError& e) {
    try {
      SetError(e.m_nNumber, e.m_strDescription, VBS_SOURCE_COMPILE, m_nBlocks + 1, e.m_nLine, e.m_nColumn);
    } catch (const std::bad_alloc&) {
      SetOutOfMemory(true, m_nBlocks + 1, e.m_nLine, e.m_nColumn);
    }
    // SetError leaves this flag alone, so it is set here for both ways of recording the error.
    m_error.bCompile = true;
  } catch (const std::bad_alloc&) {
    SetOutOfMemory(true, m_nBlocks + 1, 0, 0);
  }
  return nullptr;
}

// Compiles tail as a continuation of head. Null means that it cannot be done this way and leaves
// m_error clear, so callers must not look there for a reason.
std::shared_ptr<CBlockCode> CVbsEngine::PrepareAfter(const std::shared_ptr<CBlockCode>& head, std::string_view tail) {
  ClearError();
  // Heads do not chain: a block that already has a head cannot serve as one.
  if (!head->m_nNextLine || head->m_pHead) return nullptr;
  try {
    // Lines are counted on from the head, so positions in the tail are those of the joined text.
    SAstBlock ast = CVbsParser::Parse(tail, head->m_nNextLine);
    if (ast.bOptionExplicit) return nullptr;  // only the joined text can tell what that means
    std::shared_ptr<CBlockCode> block = CVbsCompiler::CompileAfter(*m_rt, ast, m_nBlocks + 1, head);
    if (!block->m_decls.empty()) return nullptr;
    // Counted only on success; a refused tail leaves its block number free for the next text.
    ++m_nBlocks;
    ++m_nCompiles;
    return block;
  } catch (const CVbsCompileError&) {
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

bool CVbsEngine::Run(std::string_view text) {
  const std::shared_ptr<CBlockCode> block = Prepare(text);
  return block && Run(block);
}

bool CVbsEngine::Run(const std::shared_ptr<CBlockCode>& block) {
  ClearError();
  m_nLastBlock = block->m_nBlock;
  if (m_runStartHook) m_runStartHook();
  if (m_bBreakAtFirst) {
    // Makes the runtime stop at the next statement, here the first one; UpdateDebugFlag has to
    // follow a change like this.
    m_rt->m_bBreakNext = true;
    m_rt->UpdateDebugFlag();
  }
  // Stored before m_bRunning is set, because Interrupt reads it once it sees a run in progress.
  m_runThread = std::this_thread::get_id();
  m_bRunning = true;
  Execute(block);
  m_bRunning = false;
  // Requests that came too late to be acted on are dropped here, so that they do not hit the next
  // run.
  m_rt->m_pending.fetch_and(~static_cast<uint32_t>(CVbsRuntime::PEND_INTERRUPT | CVbsRuntime::PEND_ABORT |
                                                   CVbsRuntime::PEND_BREAK | CVbsRuntime::PEND_AT_CALL));
  m_rt->m_bBreakNext = false;
  m_rt->UpdateDebugFlag();
  return !m_error.bError;
}

// False when nothing runs or an earlier interrupt is still pending; in that case the earlier
// description and number stay.
bool CVbsEngine::Interrupt(const std::string& description, long number) {
  if (!m_bRunning.load()) return false;
  std::lock_guard<std::mutex> lock(m_rt->m_mutex);
  if (m_rt->m_pending.load() & CVbsRuntime::PEND_INTERRUPT) return false;
  m_rt->m_strInterruptDesc = description;
  m_rt->m_nInterruptNumber = number;
  // On the running thread itself, the request can only come from inside a call the script has
  // made, and it is marked with PEND_AT_CALL.
  const bool atCall = std::this_thread::get_id() == m_runThread;
  // The bit is set after the text and number are stored, so whoever sees it finds them ready.
  m_rt->m_pending.fetch_or(atCall ? CVbsRuntime::PEND_INTERRUPT | CVbsRuntime::PEND_AT_CALL : CVbsRuntime::PEND_INTERRUPT);
  return true;
}

// Unlike Interrupt, this does not ask whether a script is running, and a later call replaces the
// text of an earlier one.
void CVbsEngine::Abort(const std::string& description) {
  std::lock_guard<std::mutex> lock(m_rt->m_mutex);
  m_rt->m_strAbortDesc = description;
  m_rt->m_pending.fetch_or(CVbsRuntime::PEND_ABORT);
}

void CVbsEngine::SetStopAtHostCall(bool on) { m_rt->m_bStopAtCall = on; }

void CVbsEngine::RequestBreak() { m_rt->m_pending.fetch_or(CVbsRuntime::PEND_BREAK); }

void CVbsEngine::SetDebugger(IVbsDebugger* debugger) { m_rt->m_pDebugger = debugger; }

void CVbsEngine::SetBreakAtFirstStatement(bool on) { m_bBreakAtFirst = on; }

void CVbsEngine::SetBreakpoint(int block, int line, bool on) {
  auto& bps = m_rt->m_breakpoints;
  // Setting a breakpoint twice keeps one entry, and clearing one that is not there changes
  // nothing.
  auto it = std::find(bps.begin(), bps.end(), std::make_pair(block, line));
  if (on && it == bps.end()) bps.emplace_back(block, line);
  if (!on && it != bps.end()) bps.erase(it);
  m_rt->UpdateDebugFlag();
}

void CVbsEngine::SetStatementHook(std::function<void(const SVbsPosition&)> hook) {
  m_rt->m_statementHook = std::move(hook);
  m_rt->UpdateDebugFlag();
}

void CVbsEngine::SetMsgBoxHandler(std::function<int(const std::string&, int, const std::string&)> handler) {
  m_rt->m_msgBox = std::move(handler);
}

// Innermost frame first. The procedure name stays empty for code at block level and reads
// "Class.Method" inside a class.
std::vector<SVbsStackFrame> CVbsEngine::GetCallStack() const {
  std::vector<SVbsStackFrame> out;
  for (const SFrame* f = m_rt->m_pFrame; f; f = f->parent) {
    SVbsStackFrame sf;
    if (f->proc) sf.strProc = f->proc->cls ? f->proc->cls->name + "." + f->proc->name : f->proc->name;
    sf.pos.nBlock = f->nBlock;
    if (f->cur) {
      sf.pos.nLine = f->cur->m_nLine;
      sf.pos.nColumn = f->cur->m_nColumn;
    }
    out.push_back(std::move(sf));
  }
  return out;
}

namespace {
SVbsVariableInfo DescribeValue(const std::string& name, const CVbsVariant& v) {
  SVbsVariableInfo info;
  info.strName = name;
  switch (v.Type()) {
    case EVbsType::Empty: info.strType = "Empty"; break;
    case EVbsType::Null: info.strType = "Null"; break;
    case EVbsType::Array: info.strType = "Variant()"; break;
    // An object variable without an object shows as Nothing. Arrays and objects get a type but no
    // value text.
    case EVbsType::Object: info.strType = v.GetObject() ? v.GetObject()->GetTypeName() : "Nothing"; break;
    default: {
      // Keyed by the numeric value of EVbsType; a type not listed gets an empty name.
      static const std::unordered_map<int, const char*> names = {
          {2, "Integer"}, {3, "Long"}, {4, "Single"}, {5, "Double"}, {6, "Currency"}, {7, "Date"},
          {8, "String"}, {10, "Error"}, {11, "Boolean"}, {17, "Byte"}};
      auto it = names.find(static_cast<int>(v.Type()));
      info.strType = it == names.end() ? "" : it->second;
      // A value that cannot be turned into text still appears, with its type and an empty value.
      try {
        info.strValue = VbsToString(v);
      } catch (const CVbsRuntimeError&) {
      }
    }
  }
  return info;
}
}  // namespace

std::vector<SVbsVariableInfo> CVbsEngine::GetLocals(size_t frame) const {
  const SFrame* f = m_rt->m_pFrame;
  // Frame 0 is the innermost, and each step goes to the caller. Going past the last frame, or
  // landing on block-level code, gives an empty list.
  for (size_t i = 0; f && i < frame; ++i) f = f->parent;
  std::vector<SVbsVariableInfo> out;
  if (!f || !f->proc) return out;
  const SProcCode* p = f->proc;
  for (size_t i = 0; i < p->slotNames.size() && static_cast<int>(i) < f->nSlots; ++i) {
    if (p->slotNames[i].empty()) continue;
    // Slot 0 holds the return value, so it is shown only for the kinds of procedure that return
    // one.
    if (i == 0 && p->kind != EProcKind::Function && p->kind != EProcKind::PropGet) continue;
    const CVbsVariant* v = &f->vars[i];
    // Parameters start at slot 1 while byVal and refs start at 0: the second parameter is slot 2,
    // byVal[1] and refs[1]. One passed by reference is read through refs, where its current value
    // is.
    if (i >= 1 && static_cast<int>(i) <= p->nParams && !p->byVal[i - 1]) v = f->refs[i - 1];
    out.push_back(DescribeValue(p->slotNames[i], *v));
  }
  // Inside a method the fields of the instance follow the locals, prefixed with "Me." to tell them
  // apart from locals of the same name.
  if (f->me) {
    const SClassCode* cls = f->me->m_pClass;
    for (size_t i = 0; i < cls->fieldNames.size(); ++i)
      out.push_back(DescribeValue("Me." + cls->fieldNames[i], f->me->m_fields[i]));
  }
  return out;
}

// Lists variables and constants; globals of other kinds, such as procedures, are left out.
std::vector<SVbsVariableInfo> CVbsEngine::GetGlobals() const {
  std::vector<SVbsVariableInfo> out;
  for (const SGlobal& g : m_rt->m_globals)
    if (g.kind == SGlobal::Var || g.kind == SGlobal::Const) out.push_back(DescribeValue(g.name, g.value));
  return out;
}

}  // namespace zb::vbs
