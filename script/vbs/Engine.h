#pragma once
// The VBScript engine a host talks to. One engine holds one global scope: every text given to
// Run is a new block on it (procedures, classes and variables of later blocks replace those of
// earlier ones; Option Explicit and On Error belong to each block). A block with a syntax
// error runs nothing. Interrupt and Abort may be called from any thread while a block runs.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "script/vbs/Error.h"
#include "script/vbs/MemoryMeter.h"
#include "script/vbs/Object.h"
#include "script/vbs/Runtime.h"
#include "script/vbs/SyntaxCache.h"

namespace zb::vbs {

// The error of the last run.
struct SVbsErrorInfo {
  bool bError = false;
  bool bCompile = false;  // a syntax error: nothing of the block ran
  bool bAborted = false;  // stopped by Abort
  long nNumber = 0;
  std::string strDescription;
  std::string strSource;
  int nBlock = 0;
  int nLine = 0;    // 1-based, in the block's text
  int nColumn = 0;  // 0-based character position in that line
};

struct SVbsStackFrame {
  std::string strProc;  // empty for a block's own code
  SVbsPosition pos;
};

struct SVbsVariableInfo {
  std::string strName;
  std::string strType;   // TypeName of the value
  std::string strValue;  // its text, or empty when it has none
};

class CVbsEngine {
public:
  CVbsEngine();
  ~CVbsEngine();
  CVbsEngine(const CVbsEngine&) = delete;
  CVbsEngine& operator=(const CVbsEngine&) = delete;

  // A named item: the script reaches the object by its name and, with globalMembers, its
  // methods by their bare names. The engine keeps a reference until it is destroyed.
  void AddNamedItem(const std::string& name, CVbsObject* obj, bool globalMembers = true);

  // Compiles text as a new block and runs it; false when a compile or run-time error (or an
  // abort) ended it, with the details in GetError().
  bool Run(std::string_view text);
  // The two halves of Run for a text that runs again and again: Prepare compiles it (from the
  // cache when the same text was compiled before) and gives the block, or null with the
  // compile error in GetError(); Run(block) runs that block as Run(text) would, with no text
  // to copy, hash or compare. A block belongs to the engine that compiled it.
  std::shared_ptr<CBlockCode> Prepare(std::string_view text);
  bool Run(const std::shared_ptr<CBlockCode>& block);
  // A text that goes on after a head's text and runs again and again (a screening row after the
  // function file, for every stock): compiled as the continuation of the head (a block from
  // Prepare), its lines counted on from the head's; its block runs the head's statements and
  // then its own in one frame, as the joined text would. The head's procedures and classes are
  // bound to their names at its first run and stay bound while no other block declares
  // anything; its variables and constants start anew on every run. Null, with no error
  // recorded, when the tail does not compile on its own, declares names of its own, or the
  // head does not end with a line of its own: the joined text, given to Prepare, then tells
  // its error or runs as one block.
  std::shared_ptr<CBlockCode> PrepareAfter(const std::shared_ptr<CBlockCode>& head, std::string_view tail);
  // One whole run on an engine of its own.
  static bool RunOnce(std::string_view text, const std::vector<std::pair<std::string, CVbsObject*>>& items,
                      SVbsErrorInfo* error = nullptr);
  const SVbsErrorInfo& GetError() const { return m_error; }
  bool IsRunning() const { return m_bRunning.load(); }
  int GetLastBlock() const { return m_nLastBlock; }

  // From any thread. Interrupt raises a trappable run-time error at the next statement
  // boundary or loop iteration; false when no block runs or one is already pending.
  bool Interrupt(const std::string& description, long number = VBSERR_INTERRUPT_DEFAULT);
  // Abort stops the running block (or the next one) at the next statement, loop iteration or
  // step of a long built-in; On Error cannot trap it.
  void Abort(const std::string& description);
  // With `on`, an interrupt that a host object's method asks for itself, on the block's thread
  // (the object stopping its script), is raised as the method returns, in the statement that
  // called it: the statement goes no further, and the last statement of a block is stopped too.
  // Interrupts from other threads keep to statements and loops.
  void SetStopAtHostCall(bool on);
  void RequestBreak();

  // Debugging.
  void SetDebugger(IVbsDebugger* debugger);
  void SetBreakAtFirstStatement(bool on);
  void SetBreakpoint(int block, int line, bool on);
  void SetStatementHook(std::function<void(const SVbsPosition&)> hook);
  // Called once per Run, after the block compiled (or came from the cache) and before its
  // first statement, on the thread that runs it; never for a block with a syntax error.
  void SetRunStartHook(std::function<void()> hook) { m_runStartHook = std::move(hook); }
  std::vector<SVbsStackFrame> GetCallStack() const;          // innermost first
  std::vector<SVbsVariableInfo> GetLocals(size_t frame) const;  // of GetCallStack()[frame]
  std::vector<SVbsVariableInfo> GetGlobals() const;

  // The host's MsgBox (text, buttons, title) -> answer; without one MsgBox raises error 5.
  void SetMsgBoxHandler(std::function<int(const std::string&, int, const std::string&)> handler);

  // The most memory the engine's texts and arrays may take together, in bytes; a built-in or
  // operation that would go past it raises error 7 before it builds its value.
  void SetMemoryBudget(size_t bytes) { m_pMeter->SetBudget(bytes); }
  size_t GetMemoryUsed() const { return m_pMeter->Used(); }
  static constexpr size_t kDefaultMemoryBudget = size_t(256) << 20;

  // Compiled blocks are kept by their exact text; a repeated text is not parsed again.
  void SetCacheLimit(size_t blocks) { m_nCacheLimit = blocks; }
  // Where the texts given to Prepare and Run take their syntax trees, shared with the engines
  // made before and after this one; null: each text is parsed here. The first text of an engine
  // takes its code from there too, when an engine before compiled it first with the same named
  // items (not counted by GetCompileCount); the engine gives that code back when it goes.
  void SetSyntaxCache(std::shared_ptr<CVbsSyntaxCache> cache) { m_pSyntax = std::move(cache); }
  size_t GetCompileCount() const { return m_nCompiles; }
  // Procedures and classes bound to their names so far, by the blocks that declare them.
  size_t GetBindCount() const { return m_rt->m_nBinds; }

private:
  std::shared_ptr<CBlockCode> Compile(std::string_view text);
  // The named items as compiled code sees them; false when one has no class of its own.
  bool CompiledItems(std::vector<CVbsSyntaxCache::SItem>& items) const;
  // The first text of this engine: its code taken from the syntax cache (null when none is
  // kept), or kept for the cache once compiled.
  std::shared_ptr<CBlockCode> TakeKeptCode(std::string_view text, const std::vector<CVbsSyntaxCache::SItem>& items);
  void KeepCompiledCode(std::string_view text, const std::shared_ptr<CBlockCode>& block,
                        std::vector<CVbsSyntaxCache::SItem> items);
  // Gives the first text's code back to the syntax cache, with its global entries as its
  // compile made them; the scope's values are released first.
  void GiveBackCode();
  void Execute(const std::shared_ptr<CBlockCode>& block);
  void SetError(long number, const std::string& desc, const std::string& source, int block, int line, int col);
  // Error 7 from the texts made when the engine was, so that reporting a shortage of memory
  // allocates nothing; ClearError takes them back for the next shortage.
  void SetOutOfMemory(bool compile, int block, int line, int col) noexcept;
  void ClearError() noexcept;
  std::vector<SVbsVariableInfo> Describe(const std::vector<std::string>& names, const SFrame* f) const;

  std::unique_ptr<CVbsRuntime> m_rt;
  SVbsErrorInfo m_error;
  SVbsErrorInfo m_outOfMemory;        // error 7's record while m_error does not hold it
  std::string m_strCompileSource;     // its source as a compile error, likewise
  bool m_bOutOfMemoryShown = false;   // m_error holds the record (and m_bCompileSourceShown its source)
  bool m_bCompileSourceShown = false;
  std::atomic<bool> m_bRunning{false};
  std::atomic<std::thread::id> m_runThread{};  // the thread of the block running or last run
  bool m_bBreakAtFirst = false;
  int m_nBlocks = 0;
  int m_nLastBlock = 0;
  std::unordered_map<std::string, std::shared_ptr<CBlockCode>> m_cache;
  size_t m_nCacheLimit = 64;
  std::shared_ptr<CVbsSyntaxCache> m_pSyntax;
  // The code of this engine's first text, given back to m_pSyntax when the engine goes.
  std::unique_ptr<CVbsSyntaxCache::SCode> m_pFirstCode;
  std::string m_strFirstText;
  size_t m_nFirstGlobals = 0;  // the global entries that text's compile made
  size_t m_nCompiles = 0;
  std::function<void()> m_runStartHook;
  CVbsMemoryMeter* m_pMeter;   // shared with the values charged to it
};

}  // namespace zb::vbs
