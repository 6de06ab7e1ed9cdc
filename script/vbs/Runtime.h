#pragma once
// Internals of the engine shared by the compiler, the executable nodes and the built-ins:
// global entries, compiled procedures and classes, call frames and the run-time context.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/vbs/Ast.h"
#include "script/vbs/Error.h"
#include "script/vbs/Variant.h"

namespace zb::vbs {

class CVbsRuntime;
class CBlockCode;
struct SClassCode;
struct SProcCode;
class CVbsEngine;

using CCtx = CVbsRuntime;

enum class EFlow : uint8_t { Normal, ExitDo, ExitFor, ExitProc };

// A position in the script: block, 1-based line, 0-based column.
struct SVbsPosition {
  int nBlock = 0;
  int nLine = 0;
  int nColumn = 0;
};

class CExpr {
public:
  virtual ~CExpr() = default;
  virtual void Eval(CCtx& c, CVbsVariant& out) = 0;
  // Storage of a variable, for ByRef arguments and in-place changes; null for other values.
  virtual CVbsVariant* Ref(CCtx&) { return nullptr; }
  // The value in place when reading it has no effect (literals, declared variables); else null.
  virtual const CVbsVariant* Peek(CCtx&) { return nullptr; }
  // Storage of an array element (a(i), x(0)(1)), its array added to locks; null for others.
  virtual CVbsVariant* ElementRef(CCtx&, CVbsArrayLocks&) { return nullptr; }
  virtual void Assign(CCtx& c, CVbsVariant& value, bool isSet);
  // Run as a call statement.
  virtual void Exec(CCtx& c) {
    CVbsVariant tmp;
    Eval(c, tmp);
  }
  bool m_bLiteral = false;
};
using ExprPtr = std::unique_ptr<CExpr>;

class CStmt {
public:
  virtual ~CStmt() = default;
  virtual EFlow Exec(CCtx& c) = 0;
  int m_nLine = 0;
  int m_nColumn = 0;
};
using StmtPtr = std::unique_ptr<CStmt>;

class CStmtList {
public:
  EFlow Exec(CCtx& c) const;
  std::vector<StmtPtr> m_stmts;
};

// A global name of the shared scope: a variable, constant, procedure or class.
struct SGlobal {
  enum EKind : uint8_t { Undeclared, Var, Const, Proc, Class };
  std::string name;
  EKind kind = Undeclared;
  CVbsVariant value;
  const SProcCode* proc = nullptr;
  const SClassCode* cls = nullptr;
  std::shared_ptr<const CBlockCode> owner;  // keeps the code of proc/cls alive
};

struct SArrayInit {
  int nSlot;                   // slot (local, field) it initialises
  std::vector<int32_t> uppers;  // empty: a dynamic array without elements
};

struct SProcCode {
  std::string name;
  EProcKind kind = EProcKind::Sub;
  bool bPublic = true;
  bool bDefault = false;
  int nParams = 0;
  std::vector<bool> byVal;
  std::vector<std::string> slotNames;  // slot 0 is the return value
  int nSlots = 1;
  std::vector<SArrayInit> arrayInits;
  // Slots of names the body uses without declaring them: each means the global of that name
  // while one is declared, else the slot (see CGlobalOrLocalExpr).
  std::unordered_map<int, SGlobal*> implicitSlots;
  CStmtList body;
  const SClassCode* cls = nullptr;
  int nBlock = 0;
  int nLine = 0;
};

struct SClassMember {
  enum EKind : uint8_t { Field, Method, Property };
  EKind kind = Field;
  bool bPublic = true;
  int nField = -1;
  const SProcCode* method = nullptr;
  const SProcCode* get = nullptr;
  const SProcCode* let = nullptr;
  const SProcCode* set = nullptr;
};

struct SClassCode {
  // Unlike that of any class made before: a call site that remembers a member by its class never
  // takes a class made later where a freed one lay in memory for it.
  const uint64_t nSerial = NextSerial();
  std::string name;
  std::vector<std::string> fieldNames;
  std::vector<SArrayInit> arrayInits;
  std::unordered_map<std::string, SClassMember> members;  // lower-case name
  std::vector<std::unique_ptr<SProcCode>> procs;
  const SProcCode* init = nullptr;
  const SProcCode* term = nullptr;
  const SClassMember* defaultMember = nullptr;
  const SClassMember* Find(std::string_view name) const;

private:
  static uint64_t NextSerial() {
    static std::atomic<uint64_t> s_next{0};
    return ++s_next;
  }
};

// What a block declares in the shared scope when it starts.
struct SBlockDecl {
  SGlobal* global;
  SGlobal::EKind kind;
  CVbsVariant value;  // constant value
  const SProcCode* proc = nullptr;
  const SClassCode* cls = nullptr;
  bool bArray = false;
  std::vector<int32_t> uppers;
};

// A variable that Execute text declares in the procedure it runs in: a name the procedure used
// without declaring it (its slot) or a new one.
struct SLocalDecl {
  int nSlot = -1;
  std::string key;  // lower-case name of a new variable
  bool bArray = false;
  std::vector<int32_t> uppers;
};

class CBlockCode {
public:
  static constexpr uint64_t kUnbound = ~uint64_t(0);

  int m_nBlock = 0;
  bool m_bExplicit = false;
  int m_nSlots = 0;  // hidden slots of the block's own code (With objects), a head's included
  std::vector<SBlockDecl> m_decls;
  // As a text others may continue: its lower-case names -> index in m_decls.
  std::unordered_map<std::string, size_t> m_declNames;
  std::vector<size_t> m_valueDecls;  // the variables and constants among m_decls
  // Text that continues another runs the head's statements before its own, in one frame.
  std::shared_ptr<CBlockCode> m_pHead;
  int m_nNextLine = 0;  // the line a continuing text starts on; 0: none can follow this text
  // As a head: the count of scope changes at which its procedures and classes were bound.
  uint64_t m_nBoundAt = kUnbound;
  std::vector<SLocalDecl> m_localDecls;
  std::vector<std::unique_ptr<SProcCode>> m_procs;
  std::vector<std::unique_ptr<SClassCode>> m_classes;
  CStmtList m_body;
  std::vector<std::string> m_lines;  // for the debugger
  CVbsCharge m_charge;  // code a script made (Execute, ExecuteGlobal), on the engine's meter
};

// The variables Execute text declared in one call of a procedure; they end with that call.
struct SExecLocals {
  std::vector<std::string> keys;    // lower-case names of values[i]
  std::deque<CVbsVariant> values;   // a deque: ByRef arguments keep pointing at them
  std::vector<int> declaredSlots;   // implicit slots a Dim made the procedure's own
  size_t nBytes = 0;                // what the new variables take
  CVbsCharge charge;                // nBytes, on the engine's meter
  bool Declares(int slot) const;
  int Find(std::string_view key) const;  // index in values, or -1
};

struct SFrame {
  CVbsVariant* vars = nullptr;
  CVbsVariant** refs = nullptr;
  class CVbsClassInstance* me = nullptr;
  const SProcCode* proc = nullptr;
  const CStmt* cur = nullptr;
  SFrame* parent = nullptr;
  // Shared by the procedure's frame and the frames of Execute text run in it; made by the
  // first such text.
  std::shared_ptr<SExecLocals> execLocals;
  int nBlock = 0;
  int nSlots = 0;
  bool bResumeNext = false;
};

// An instance of a script Class.
class CVbsClassInstance : public CVbsObject {
public:
  CVbsClassInstance(CVbsRuntime* rt, const SClassCode* cls, std::shared_ptr<const CBlockCode> owner,
                    std::shared_ptr<bool> alive);
  const CVbsClassInfo* GetClassInfo() const override { return nullptr; }
  std::string GetTypeName() const override { return m_pClass->name; }
  bool IsScriptClass() const override { return true; }
  bool GetDefaultValue(CVbsVariant& out) override;
  int FindMember(std::string_view name) const override;
  void Invoke(int id, EVbsInvoke kind, const SVbsArgs& args, CVbsVariant& result) override;

  const SClassCode* m_pClass;
  std::vector<CVbsVariant> m_fields;
  bool m_bTerminated = false;
  int m_nGeneration = 0;  // how many Class_Terminate routines made it, one inside the other
  CVbsCharge m_charge;    // the instance and its fields' slots, on the engine's meter

protected:
  void OnFinalRelease() override;

private:
  CVbsRuntime* m_pRuntime;
  std::shared_ptr<const CBlockCode> m_owner;
  std::shared_ptr<bool> m_alive;
};

// The Err object.
class CVbsErrObject : public CVbsObject {
public:
  const CVbsClassInfo* GetClassInfo() const override;
  std::string GetTypeName() const override { return "ErrObject"; }
  int FindMember(std::string_view name) const override;
  void Invoke(int id, EVbsInvoke kind, const SVbsArgs& args, CVbsVariant& result) override;
  void Set(const CVbsRuntimeError& e);
  void Clear();

  long m_nNumber = 0;
  std::string m_strDescription;
  std::string m_strSource;
  std::string m_strHelpFile;
  long m_nHelpContext = 0;

protected:
  void OnFinalRelease() override {}

private:
  [[noreturn]] void Raise(const SVbsArgs& args) const;
};

// What a call site remembers of the last member it found.
struct SMemberCache {
  const void* cls = nullptr;  // the class of a host object
  uint64_t nClass = 0;        // the serial of a script class (0: none)
  int id = -1;
  const SClassMember* member = nullptr;
};

struct SNamedItem {
  std::string name;
  CVbsObject* obj;
  bool bGlobalMembers;
};

class IVbsDebugger;

// The run-time state of one engine.
class CVbsRuntime {
public:
  static constexpr int kStackSlots = 1 << 16;
  // Stack kept free below the deepest call: what one procedure's statements, expressions
  // and built-ins need at most (sanitizers make frames several times larger).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  static constexpr size_t kStackReserve = size_t(2) << 20;
#else
  static constexpr size_t kStackReserve = size_t(512) << 10;
#endif
  static constexpr size_t kMaxString = size_t(1) << 26;   // bytes
  static constexpr size_t kMaxArray = size_t(1) << 24;    // elements

  // PEND_AT_CALL: the interrupt was asked for on the script's own thread, by what it called.
  enum EPending : uint32_t { PEND_INTERRUPT = 1, PEND_ABORT = 2, PEND_DEBUG = 4, PEND_BREAK = 8, PEND_AT_CALL = 16 };

  CVbsRuntime();
  ~CVbsRuntime();

  // Globals.
  SGlobal* FindGlobal(std::string_view name);
  SGlobal* GetGlobal(std::string_view name);  // creates an undeclared entry
  std::deque<SGlobal> m_globals;
  std::unordered_map<std::string, SGlobal*> m_globalIndex;
  size_t m_nGlobalBytes = 0;   // what the entries of both take
  CVbsCharge m_globalsCharge;  // m_nGlobalBytes, on the engine's meter while a script runs
  std::vector<SNamedItem> m_namedItems;
  // Releases the values of the globals while the runtime still works (Class_Terminate runs),
  // then marks it gone and lets the code the globals bind go.
  void ReleaseGlobals();
  // A fresh runtime takes global entries that a compile made elsewhere (what they take in
  // `bytes`); GiveGlobals hands back the first n entries as that compile made them (names
  // only), the runtime's later ones dropped. The entries stay where they are in memory.
  void TakeGlobals(std::deque<SGlobal>& globals, std::unordered_map<std::string, SGlobal*>& index, size_t bytes);
  void GiveGlobals(size_t n, std::deque<SGlobal>& globals, std::unordered_map<std::string, SGlobal*>& index);
  // Enters what a block declares into the shared scope.
  void DeclareBlock(const std::shared_ptr<CBlockCode>& block);
  // The same for the head of continuing text, run again and again: its procedures and classes
  // are bound once and stay bound while no other block declares anything; its variables and
  // constants start anew every time, as DeclareBlock gives them.
  void DeclareHead(const std::shared_ptr<CBlockCode>& head);
  uint64_t m_nScopeChanges = 0;  // blocks that declared something so far
  size_t m_nBinds = 0;           // procedures and classes bound to their names so far
  void Declare(const SBlockDecl& d, const std::shared_ptr<CBlockCode>& block);

  // Frames and the slot stack.
  SFrame* m_pFrame = nullptr;
  int m_nDepth = 0;
  // Room for kStackSlots values, each made when a frame first reaches it: an engine whose
  // scripts use a few slots (one per screening search) never touches the rest of the memory.
  struct SFreeRoom {
    void operator()(CVbsVariant* p) const { ::operator delete(p); }
  };
  std::unique_ptr<CVbsVariant, SFreeRoom> m_stack;
  int m_nMade = 0;  // slots made, from the bottom
  std::unique_ptr<CVbsVariant*[]> m_refStack;
  int m_nTop = 0;
  void PushFrame(SFrame& f, int nSlots);
  void PopFrame(SFrame& f, int base);
  // A call starts and ends: raises 28 when the thread's stack could not take another one.
  void EnterCall() {
    if (reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < m_nStackLimit) VbsThrow(VBSERR_OUT_OF_STACK);
    ++m_nDepth;
  }
  void LeaveCall() { --m_nDepth; }
  // Measures the stack of the calling thread (at the start of every run).
  void SetStackLimit();
  uintptr_t m_nStackLimit = 0;

  // Calls of script procedures: args are expressions of the caller (ByRef needs them).
  void CallProc(const SProcCode* p, CVbsClassInstance* me, const ExprPtr* args, int n, const CVbsVariant* extra,
                CVbsVariant* out);
  // The same with values (host-side calls, default members).
  void CallProcValues(const SProcCode* p, CVbsClassInstance* me, const SVbsArgs& args, const CVbsVariant* extra,
                      CVbsVariant* out);
  CVbsVariant NewInstance(const SClassCode* cls, const std::shared_ptr<const CBlockCode>& owner);
  void Terminate(CVbsClassInstance* inst);
  static constexpr int kMaxTerminateGenerations = 10000;
  int m_nTerminateGeneration = 0;
  // Raises a run-time error at the next statement (from where no error can be thrown).
  void RaiseLater(long number);

  // Member access on an object value.
  void InvokeMember(CVbsObject* obj, std::string_view name, SMemberCache& cache, EVbsInvoke kind,
                    const ExprPtr* args, int n, const CVbsVariant* extra, CVbsVariant& out);
  // The value of an object used where a value is needed (its default member).
  void DefaultValue(const CVbsVariant& obj, CVbsVariant& out);
  // The value a Let gives a member that is no Property Let: an object's default value (kept
  // in `held`, `value` then pointing there).
  void LetValue(const CVbsVariant*& value, CVbsVariant& held);

  // Pending requests from other threads and the debugger.
  std::atomic<uint32_t> m_pending{0};
  std::mutex m_mutex;
  std::string m_strInterruptDesc;
  long m_nInterruptNumber = VBSERR_INTERRUPT_DEFAULT;
  std::string m_strAbortDesc;
  void OnPending(const CStmt* s);
  // At a loop iteration or a step of a long built-in: interrupts and aborts only.
  void CheckLoop() {
    if (m_pending.load(std::memory_order_relaxed) & (PEND_INTERRUPT | PEND_ABORT)) OnPending(nullptr);
  }
  // After a host object's method: with m_bStopAtCall, an interrupt the method asked for (the
  // object stopping its script) is raised there, in the statement that made the call.
  bool m_bStopAtCall = false;
  void AfterHostCall() {
    if (m_bStopAtCall && (m_pending.load(std::memory_order_relaxed) & PEND_AT_CALL)) OnPending(nullptr);
  }
  void UpdateDebugFlag();

  // Debugging.
  IVbsDebugger* m_pDebugger = nullptr;
  std::function<void(const SVbsPosition&)> m_statementHook;
  bool m_bBreakNext = false;
  std::vector<std::pair<int, int>> m_breakpoints;  // block, line
  CVbsEngine* m_pEngine = nullptr;

  // Err, Rnd and the host's message box.
  CVbsErrObject m_err;
  uint32_t m_nRndSeed = 0x50000;
  std::function<int(const std::string&, int, const std::string&)> m_msgBox;

  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  int m_nCurBlock = 0;
};

// The interface a debugger implements: called on the script's thread when it stops.
class IVbsDebugger {
public:
  enum class EAction { Continue, Step, Abort };
  virtual ~IVbsDebugger() = default;
  virtual EAction OnBreak(CVbsEngine& engine, const SVbsPosition& where) = 0;
};

[[noreturn]] void VbsThrowUndefined(const std::string& name);

}  // namespace zb::vbs
