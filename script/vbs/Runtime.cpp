/*
 * Runs compiled script code: it binds the names that blocks declare, makes call frames on one slot
 * stack, reaches members of script and host objects, and keeps the Err object. A call goes through
 * CallProc, which pushes a frame, places the arguments and hands the body to CStmtList::Exec,
 * which looks for pending requests before each statement. Instances come back here when their last
 * reference goes, so a plain clearing of a value can run script code. Much of the order of steps
 * below follows from that. Errors travel as C++ exceptions, and a guard object unwinds the call's
 * frame.
 */
#include "script/vbs/Runtime.h"

#include <pthread.h>

#include <algorithm>

#include "script/vbs/Convert.h"
#include "script/vbs/Nodes.h"

namespace zb::vbs {

// The description names the variable, as Windows shows it: "変数が定義されていません。: 'x'".
void VbsThrowUndefined(const std::string& name) {
  throw CVbsRuntimeError(VBSERR_UNDEFINED, VbsErrorText(VBSERR_UNDEFINED) + ": '" + name + "'");
}

// The result points into the map's own node. Call sites keep it in their SMemberCache, so the
// members must not change once the class is in use.
const SClassMember* SClassCode::Find(std::string_view name) const {
  auto it = members.find(VbsLowerName(name));
  return it == members.end() ? nullptr : &it->second;
}

namespace {
void SetPos(bool& has, int& block, int& line, int& col, const SFrame& f) {
  if (has || !f.cur) return;
  has = true;
  block = f.nBlock;
  line = f.cur->m_nLine;
  col = f.cur->m_nColumn;
}
}  // namespace

EFlow CStmtList::Exec(CCtx& c) const {
  SFrame* f = c.m_pFrame;
  for (const StmtPtr& sp : m_stmts) {
    CStmt* s = sp.get();
    f->cur = s;
    EFlow flow;
    // Read anew for each statement, since the statement before may have switched it.
    if (!f->bResumeNext) {
      // A relaxed load is enough to choose the slow path, because OnPending loads the flags again
      // itself.
      if (c.m_pending.load(std::memory_order_relaxed)) c.OnPending(s);
      flow = s->Exec(c);
    } else {
      try {
        if (c.m_pending.load(std::memory_order_relaxed)) c.OnPending(s);
        flow = s->Exec(c);
      } catch (CVbsRuntimeError& e) {
        // An interrupt raised by OnPending lands here like an error of the statement itself: Err
        // takes it, this statement is skipped and the next one runs.
        c.m_err.Set(e);
        continue;
      }
    }
    // An Exit statement ends this list too; the flow value goes up until the loop or call it is
    // meant for takes it.
    if (flow != EFlow::Normal) return flow;
  }
  return EFlow::Normal;
}

// Only raw memory is taken for the slots; PushFrame constructs them. The entries of m_refStack
// start without a value, so a frame must fill a ref before it is read.
CVbsRuntime::CVbsRuntime()
    : m_stack(static_cast<CVbsVariant*>(::operator new(sizeof(CVbsVariant) * kStackSlots))),
      m_refStack(new CVbsVariant*[kStackSlots]) {}

// Globals go first, while the stack and the rest still work for any Class_Terminate. The slots are
// destroyed by hand because the deleter of m_stack frees memory only, and just the first m_nMade
// were ever constructed.
CVbsRuntime::~CVbsRuntime() {
  ReleaseGlobals();
  for (SNamedItem& it : m_namedItems) it.obj->Release();
  for (int i = 0; i < m_nMade; ++i) m_stack.get()[i].~CVbsVariant();
}

// Two passes, because a Class_Terminate run by the first may still call procedures bound to other
// globals, whose code the owners keep alive. Once m_alive is false, an instance released later is
// deleted without running script code.
void CVbsRuntime::ReleaseGlobals() {
  for (SGlobal& g : m_globals) g.value.Clear();
  *m_alive = false;
  for (SGlobal& g : m_globals) g.owner.reset();
}

// Swapping deques leaves their elements in place, so the SGlobal pointers in the index and in
// compiled code stay valid.
void CVbsRuntime::TakeGlobals(std::deque<SGlobal>& globals, std::unordered_map<std::string, SGlobal*>& index,
                              size_t bytes) {
  m_globals.swap(globals);
  m_globalIndex.swap(index);
  m_nGlobalBytes = bytes;
  m_globalsCharge.Set(bytes);
}

void CVbsRuntime::GiveGlobals(size_t n, std::deque<SGlobal>& globals,
                              std::unordered_map<std::string, SGlobal*>& index) {
  while (m_globals.size() > n) {
    // The index entry goes first, as its key is made from the name that pop_back destroys. With 12
    // entries and n = 10, the last two are dropped this way.
    m_globalIndex.erase(VbsLowerName(m_globals.back().name));
    m_globals.pop_back();
  }
  for (SGlobal& g : m_globals) {
    g.kind = SGlobal::Undeclared;
    g.value.Clear();
    g.proc = nullptr;
    g.cls = nullptr;
    g.owner.reset();
  }
  m_globals.swap(globals);
  m_globalIndex.swap(index);
}

SGlobal* CVbsRuntime::FindGlobal(std::string_view name) {
  auto it = m_globalIndex.find(VbsLowerName(name));
  return it == m_globalIndex.end() ? nullptr : it->second;
}

SGlobal* CVbsRuntime::GetGlobal(std::string_view name) {
  std::string key = VbsLowerName(name);
  auto it = m_globalIndex.find(key);
  if (it != m_globalIndex.end()) return it->second;
  // Code a script makes (ExecuteGlobal) may declare names without end: each entry is charged
  // before it is made.
  const size_t bytes = sizeof(SGlobal) + 3 * kVbsHeapBlock + 2 * sizeof(void*) + sizeof(std::string) + 2 * key.size();
  // Set takes the new total, not the increase. m_nGlobalBytes grows only afterwards, so a refused
  // charge leaves the count as it was.
  m_globalsCharge.Set(m_nGlobalBytes + bytes);
  m_nGlobalBytes += bytes;
  // A deque keeps earlier entries where they are when it grows at the end; pointers handed out
  // before depend on this.
  m_globals.emplace_back();
  SGlobal* g = &m_globals.back();
  g->name = std::string(name);
  m_globalIndex.emplace(std::move(key), g);
  return g;
}

void CVbsRuntime::Declare(const SBlockDecl& d, const std::shared_ptr<CBlockCode>& block) {
  SGlobal* g = d.global;
  if (d.kind == SGlobal::Proc || d.kind == SGlobal::Class) ++m_nBinds;
  // Code bound over code (a function file run ahead of every screening row): the global
  // holds no value, so only the binding changes.
  if ((d.kind == SGlobal::Proc || d.kind == SGlobal::Class) && g->kind == d.kind && g->value.IsEmpty()) {
    g->proc = d.proc;
    g->cls = d.cls;
    // Skips the reference counting when the same block is bound again.
    if (g->owner.get() != block.get()) g->owner = block;
    return;
  }
  CVbsVariant old = std::move(g->value);  // released after the entry is consistent again
  g->kind = d.kind;
  g->proc = d.proc;
  g->cls = d.cls;
  // Only code needs its block kept alive; a variable or constant lets go of the block bound
  // before.
  g->owner = (d.proc || d.cls) ? block : nullptr;
  g->value.Clear();
  if (d.kind == SGlobal::Const) {
    g->value = d.value;
  } else if (d.kind == SGlobal::Var && d.bArray) {
    g->value = VbsDimArray(d.uppers);
  }
}

void CVbsRuntime::DeclareBlock(const std::shared_ptr<CBlockCode>& block) {
  // A block without declarations must not raise the count, or a bound head would be bound again
  // for nothing.
  if (block->m_decls.empty()) return;
  ++m_nScopeChanges;
  for (const SBlockDecl& d : block->m_decls) Declare(d, block);
}

void CVbsRuntime::DeclareHead(const std::shared_ptr<CBlockCode>& head) {
  // Equal counts mean no block has declared anything since this head was bound. With the count at
  // 7, the first run binds everything and sets both to 8; the next run finds 8 and renews only
  // variables and constants; a block declaring in between makes it 9, and the head binds in full
  // again.
  if (head->m_nBoundAt == m_nScopeChanges) {
    for (size_t i : head->m_valueDecls) Declare(head->m_decls[i], head);
    return;
  }
  // Counted before the entries change: a declaration made while they do (by a Class_Terminate
  // of a value let go) binds the head again next time.
  head->m_nBoundAt = ++m_nScopeChanges;
  for (const SBlockDecl& d : head->m_decls) Declare(d, head);
}

bool SExecLocals::Declares(int slot) const {
  return std::find(declaredSlots.begin(), declaredSlots.end(), slot) != declaredSlots.end();
}

// The key must already be lower case, as the stored ones are. The index found serves for values
// too.
int SExecLocals::Find(std::string_view key) const {
  auto it = std::find(keys.begin(), keys.end(), key);
  return it == keys.end() ? -1 : static_cast<int>(it - keys.begin());
}

void CVbsRuntime::PushFrame(SFrame& f, int nSlots) {
  // Checked before anything changes, so a refused frame needs no PopFrame. With m_nTop at 65530,
  // 10 slots would end at 65540, past the 65536 there are, and raise error 28.
  if (m_nTop + nSlots > kStackSlots) VbsThrow(VBSERR_OUT_OF_STACK);
  // Slots once made stay constructed and are used again. With m_nTop 20, nSlots 5 and m_nMade 22,
  // only slots 22 to 24 are made.
  for (; m_nMade < m_nTop + nSlots; ++m_nMade) new (m_stack.get() + m_nMade) CVbsVariant();
  f.vars = m_stack.get() + m_nTop;
  f.refs = &m_refStack[m_nTop];
  f.nSlots = nSlots;
  m_nTop += nSlots;
}

void CVbsRuntime::PopFrame(SFrame& f, int base) {
  // Cleared while m_nTop still covers them: letting a value go may run Class_Terminate, whose own
  // frame must lie above these slots. Clearing also gives the next frame empty slots.
  for (int i = 0; i < f.nSlots; ++i) f.vars[i].Clear();
  m_nTop = base;
}

namespace {
// The thread's stack (its lowest address and size). Asked once per thread: on the main thread
// the answer comes from reading /proc/self/maps, which costs more than running a short block,
// and a screening runs thousands of blocks.
struct SThreadStack {
  void* addr = nullptr;
  size_t size = 0;
  // If the query fails, both fields stay zero and SetStackLimit falls back on an assumed size.
  SThreadStack() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      pthread_attr_getstack(&attr, &addr, &size);
      pthread_attr_destroy(&attr);
    }
  }
};
}  // namespace

// Works out the lowest address a call's frame may have, for a stack that grows downwards. The
// bounds hold for the calling thread alone, so a run on another thread has to measure again.
void CVbsRuntime::SetStackLimit() {
  uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  thread_local const SThreadStack stack;
  const void* addr = stack.addr;
  const size_t size = stack.size;
  uintptr_t low = reinterpret_cast<uintptr_t>(addr);
  // Without a usable answer assume the smallest stack a thread commonly has.
  if (!addr || size == 0 || here <= low || here - low > (size_t(1) << 30)) low = here - (size_t(1) << 20);
  // With an 8 MB stack and a reserve of 512 KB, calls may use about 7.5 MB. If less than the
  // reserve is left already, the limit is the present position and deeper calls raise error 28.
  m_nStackLimit = here - low > kStackReserve ? low + kStackReserve : here;
}

namespace {
// Ends a call on return and on exception alike. For an entered call the caller's frame is current
// again before the slots are cleared, because a Class_Terminate run by that clearing takes
// m_pFrame as its parent. The instance is released last, after the locals of its method.
struct SCallGuard {
  CVbsRuntime& rt;
  SFrame& f;
  SFrame* prev;
  int base;
  bool entered = false;
  ~SCallGuard() {
    if (entered) {
      rt.m_pFrame = prev;
      rt.LeaveCall();
    }
    rt.PopFrame(f, base);
    if (f.me) f.me->Release();
  }
};
}  // namespace

// Runs a procedure in a new frame. Slot 0 holds the return value, parameter i lives in slot 1 + i,
// and refs[i] points to its storage, which is the caller's own for ByRef. extra is the value of a
// property assignment and becomes the last parameter; out is written only when the body ends
// without an exception.
void CVbsRuntime::CallProc(const SProcCode* p, CVbsClassInstance* me, const ExprPtr* args, int n,
                           const CVbsVariant* extra, CVbsVariant* out) {
  // For obj.Item(3) = v, n is 1 and extra counts as one more, so the Property Let must have two
  // parameters.
  if (n + (extra ? 1 : 0) != p->nParams) VbsThrow(VBSERR_WRONG_ARGS);
  if (reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < m_nStackLimit) VbsThrow(VBSERR_OUT_OF_STACK);
  SFrame f;
  f.proc = p;
  f.nBlock = p->nBlock;
  f.parent = m_pFrame;
  int base = m_nTop;
  CVbsArrayLocks locks;  // arrays of elements passed ByRef, until the call ends
  PushFrame(f, p->nSlots);
  SCallGuard guard{*this, f, m_pFrame, base};
  if (me) {
    // The body may drop the last other reference to its own object, so the frame holds one.
    me->AddRef();
    f.me = me;
  }
  // Arguments are evaluated while m_pFrame is still the caller's, so names in them mean the
  // caller's variables. For S x, 1 + 2 with two ByRef parameters, refs[0] points to x itself and
  // refs[1] to slot 2, which holds 3.
  for (int i = 0; i < n; ++i) {
    CVbsVariant& slot = f.vars[1 + i];
    if (p->byVal[static_cast<size_t>(i)]) {
      args[i]->Eval(*this, slot);
      f.refs[i] = &slot;
    } else if (CVbsVariant* r = args[i]->Ref(*this)) {
      f.refs[i] = r;
    } else if (CVbsVariant* e = args[i]->ElementRef(*this, locks)) {
      f.refs[i] = e;
    } else {
      args[i]->Eval(*this, slot);
      f.refs[i] = &slot;
    }
  }
  if (extra) {
    f.vars[1 + n] = *extra;
    f.refs[n] = &f.vars[1 + n];
  }
  VbsInitArrays(f.vars, p->arrayInits);
  m_pFrame = &f;
  EnterCall();
  guard.entered = true;
  try {
    p->body.Exec(*this);
  } catch (CVbsRuntimeError& e) {
    // f.cur still names the statement that was running, as Exec sets it before each one.
    SetPos(e.m_bHasPos, e.m_nBlock, e.m_nLine, e.m_nColumn, f);
    throw;
  } catch (CVbsAbort& e) {
    SetPos(e.m_bHasPos, e.m_nBlock, e.m_nLine, e.m_nColumn, f);
    throw;
  }
  // Moved out before the guard clears the slots.
  if (out) *out = std::move(f.vars[0]);
}

// CallProc takes expressions, so each value is wrapped in a literal node; lits owns the nodes
// until the call is over.
void CVbsRuntime::CallProcValues(const SProcCode* p, CVbsClassInstance* me, const SVbsArgs& args,
                                 const CVbsVariant* extra, CVbsVariant* out) {
  std::vector<ExprPtr> lits;
  lits.reserve(static_cast<size_t>(args.nCount));
  for (int i = 0; i < args.nCount; ++i) lits.push_back(std::make_unique<CLiteralExpr>(args[i], false));
  CallProc(p, me, lits.data(), args.nCount, extra, out);
}

CVbsVariant CVbsRuntime::NewInstance(const SClassCode* cls, const std::shared_ptr<const CBlockCode>& owner) {
  auto* inst = new CVbsClassInstance(this, cls, owner, m_alive);
  inst->m_nGeneration = m_nTerminateGeneration;
  CVbsVariant v = CVbsVariant::Object(inst);
  // Drops the creator's reference, leaving v as the owner. If Class_Initialize raises an error
  // below, v lets the instance go on the way out.
  inst->Release();
  inst->m_fields.resize(cls->fieldNames.size());
  VbsInitArrays(inst->m_fields.data(), cls->arrayInits);
  if (cls->init) CallProc(cls->init, inst, nullptr, 0, nullptr, nullptr);
  return v;
}

void CVbsRuntime::RaiseLater(long number) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_strInterruptDesc = VbsErrorText(number);
  m_nInterruptNumber = number;
  // The flag is raised after text and number are stored, and under the mutex OnPending reads them
  // with, so the two belong together. A later request replaces one not yet raised.
  m_pending.fetch_or(PEND_INTERRUPT);
}

void CVbsRuntime::Terminate(CVbsClassInstance* inst) {
  // Releases run one after another, so a Class_Terminate that makes and drops an instance of
  // its own class would go on for ever: each generation of such instances counts as a level
  // of calls, and too many of them end the script with error 28 at its next statement.
  const int saved = m_nTerminateGeneration;
  // An instance made at top level has generation 0 and is terminated at level 1; one made in that
  // routine gets generation 1 and is terminated at level 2, and so on up to 10000.
  m_nTerminateGeneration = inst->m_nGeneration + 1;
  // Runs inside a release, often from a destructor such as that of SCallGuard, so no exception may
  // leave.
  try {
    if (m_nTerminateGeneration > kMaxTerminateGenerations) VbsThrow(VBSERR_OUT_OF_STACK);
    CallProc(inst->m_pClass->term, inst, nullptr, 0, nullptr, nullptr);
  } catch (const CVbsRuntimeError& e) {
    // Other errors inside Class_Terminate end only the terminate routine.
    if (e.m_nNumber == VBSERR_OUT_OF_STACK) RaiseLater(VBSERR_OUT_OF_STACK);
  } catch (...) {
  }
  m_nTerminateGeneration = saved;
}

// Gets, lets or sets a member, or calls it. Script classes are handled here by kind of member,
// while host objects get an id and their own Invoke. An empty name means the default member. For a
// Let or Set, extra must hold the new value.
void CVbsRuntime::InvokeMember(CVbsObject* obj, std::string_view name, SMemberCache& cache, EVbsInvoke kind,
                               const ExprPtr* args, int n, const CVbsVariant* extra, CVbsVariant& out) {
  if (obj->IsScriptClass()) {
    auto* inst = static_cast<CVbsClassInstance*>(obj);
    const SClassMember* m;
    // Serials start at 1, so a fresh cache with 0 matches no class. A name not found is remembered
    // too, as a null member.
    if (cache.nClass == inst->m_pClass->nSerial) {
      m = cache.member;
    } else {
      m = name.empty() ? inst->m_pClass->defaultMember : inst->m_pClass->Find(name);
      cache.nClass = inst->m_pClass->nSerial;
      cache.member = m;
    }
    if (!m) VbsThrow(VBSERR_NO_MEMBER);
    // Private means private to the class, not the instance: a method may reach private members of
    // another object of its own class.
    if (!m->bPublic && !(m_pFrame && m_pFrame->me && m_pFrame->me->m_pClass == inst->m_pClass))
      VbsThrow(VBSERR_NO_MEMBER);
    CVbsVariant letValue;
    // A Property Let receives the object itself; other members get its default value.
    if (kind == EVbsInvoke::Let && m->kind != SClassMember::Property) LetValue(extra, letValue);
    switch (m->kind) {
      case SClassMember::Field: {
        CVbsVariant& fv = inst->m_fields[static_cast<size_t>(m->nField)];
        if (kind == EVbsInvoke::Get) {
          if (n == 0) {
            out = fv;
          } else if (fv.IsArray()) {
            std::vector<int32_t> ix;
            CVbsVariant tmp;
            for (int i = 0; i < n; ++i) {
              args[i]->Eval(*this, tmp);
              ix.push_back(VbsToLong(tmp));
            }
            out = inst->m_fields[static_cast<size_t>(m->nField)].GetArray()->At(ix.data(), n);
          } else {
            VbsThrow(VBSERR_NO_MEMBER);  // a field is no method: it takes no arguments
          }
          return;
        }
        if (n == 0) {
          fv = *extra;
          return;
        }
        std::vector<int32_t> ix;
        CVbsVariant tmp;
        for (int i = 0; i < n; ++i) {
          args[i]->Eval(*this, tmp);
          ix.push_back(VbsToLong(tmp));
        }
        // Looked up and tested after the indexes are evaluated, since their expressions can run
        // script code that changes the field.
        CVbsVariant& target = inst->m_fields[static_cast<size_t>(m->nField)];
        if (!target.IsArray()) VbsThrow(VBSERR_TYPE_MISMATCH);
        target.MutableArray()->At(ix.data(), n) = *extra;
        return;
      }
      case SClassMember::Method:
        if (kind != EVbsInvoke::Get) VbsThrow(VBSERR_ILLEGAL_ASSIGN);
        CallProc(m->method, inst, args, n, nullptr, &out);
        return;
      case SClassMember::Property: {
        const SProcCode* p = kind == EVbsInvoke::Get   ? m->get
                             : kind == EVbsInvoke::Let ? (m->let ? m->let : nullptr)
                                                       : (m->set ? m->set : nullptr);
        // A property without Let counts as not assignable, while a missing Get or Set counts as no
        // such member.
        if (!p) VbsThrow(kind == EVbsInvoke::Let ? VBSERR_ILLEGAL_ASSIGN : VBSERR_NO_MEMBER);
        CallProc(p, inst, args, n, kind == EVbsInvoke::Get ? nullptr : extra, kind == EVbsInvoke::Get ? &out : nullptr);
        return;
      }
    }
    return;
  }
  int id;
  const CVbsClassInfo* ci = obj->GetClassInfo();
  // A host object without class info never matches the cache and is looked up by name on each
  // call.
  if (ci && cache.cls == ci) {
    id = cache.id;
  } else {
    id = name.empty() ? (ci ? ci->GetDefaultMember() : -1) : obj->FindMember(name);
    cache.cls = ci;
    cache.id = id;
  }
  if (id < 0) VbsThrow(VBSERR_NO_MEMBER);
  CVbsVariant letValue;
  if (kind == EVbsInvoke::Let) LetValue(extra, letValue);
  CArgValues vals(*this, args, n, kind == EVbsInvoke::Get ? nullptr : extra);
  obj->Invoke(id, kind, vals.Args(), out);
  AfterHostCall();
}

// Redirects the caller's pointer instead of copying plain values, so held has to live as long as
// value is used.
void CVbsRuntime::LetValue(const CVbsVariant*& value, CVbsVariant& held) {
  if (!value || !value->IsObject()) return;
  DefaultValue(*value, held);
  value = &held;
}

void CVbsRuntime::DefaultValue(const CVbsVariant& obj, CVbsVariant& out) {
  if (!obj.IsObject()) {
    out = obj;
    return;
  }
  if (!obj.GetObject()) VbsThrow(VBSERR_OBJECT_NOT_SET);
  // Keeps the object alive during the call, even if the member's code overwrites the variable obj
  // refers to.
  CVbsVariant hold = obj;
  SMemberCache cache;
  InvokeMember(hold.GetObject(), std::string_view(), cache, EVbsInvoke::Get, nullptr, 0, nullptr, out);
  // Only one step is taken: a default member that yields another object is a type mismatch.
  if (out.IsObject()) VbsThrow(VBSERR_TYPE_MISMATCH);
}

// Must run after a change to any of its three inputs. With none of them set the bit is off, and a
// statement costs one load of m_pending.
void CVbsRuntime::UpdateDebugFlag() {
  bool on = m_bBreakNext || !m_breakpoints.empty() || static_cast<bool>(m_statementHook);
  if (on) m_pending.fetch_or(PEND_DEBUG);
  else m_pending.fetch_and(~static_cast<uint32_t>(PEND_DEBUG));
}

// Serves requests in order of weight: abort, interrupt, then debugging. Callers inside a statement
// pass null for s, and then break and debug requests wait for the next statement.
void CVbsRuntime::OnPending(const CStmt* s) {
  uint32_t p = m_pending.load();
  // The bit stays set here, so an abort swallowed in Terminate is thrown again at the next check.
  if (p & PEND_ABORT) throw CVbsAbort();
  if (p & PEND_INTERRUPT) {
    std::string desc;
    long number;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      desc = m_strInterruptDesc;
      number = m_nInterruptNumber;
      m_pending.fetch_and(~static_cast<uint32_t>(PEND_INTERRUPT | PEND_AT_CALL));
    }
    throw CVbsRuntimeError(number, desc);
  }
  if (!s) return;
  if (p & PEND_BREAK) {
    m_pending.fetch_and(~static_cast<uint32_t>(PEND_BREAK));
    // Turns a one-time request into a stop at this very statement, as brk is read from the flag
    // below.
    m_bBreakNext = true;
  }
  if (!(p & (PEND_DEBUG | PEND_BREAK))) return;
  SVbsPosition pos{m_pFrame ? m_pFrame->nBlock : 0, s->m_nLine, s->m_nColumn};
  if (m_statementHook) m_statementHook(pos);
  bool brk = m_bBreakNext;
  if (!brk) {
    for (const auto& bp : m_breakpoints)
      if (bp.first == pos.nBlock && bp.second == pos.nLine) brk = true;
  }
  if (brk && m_pDebugger && m_pEngine) {
    // Cleared before the debugger is asked, so Continue runs on; Step sets it again and stops at
    // the next statement.
    m_bBreakNext = false;
    IVbsDebugger::EAction a = m_pDebugger->OnBreak(*m_pEngine, pos);
    if (a == IVbsDebugger::EAction::Step) m_bBreakNext = true;
    if (a == IVbsDebugger::EAction::Abort) {
      UpdateDebugFlag();
      throw CVbsAbort();
    }
  } else {
    m_bBreakNext = false;
  }
  UpdateDebugFlag();
}

// ---- class instances ----
CVbsClassInstance::CVbsClassInstance(CVbsRuntime* rt, const SClassCode* cls, std::shared_ptr<const CBlockCode> owner,
                                     std::shared_ptr<bool> alive)
    : m_pClass(cls), m_pRuntime(rt), m_owner(std::move(owner)), m_alive(std::move(alive)) {
  // Charged before the fields are made: a script that makes instances without end stops with
  // error 7 here, the instance never built.
  m_charge.Set(kVbsHeapBlock + sizeof(CVbsClassInstance) +
               (cls->fieldNames.empty() ? 0 : kVbsHeapBlock + cls->fieldNames.size() * sizeof(CVbsVariant)));
}

// Unused by InvokeMember, which finds members of script classes through SClassCode::Find; so no id
// is ever valid and Invoke refuses them all.
int CVbsClassInstance::FindMember(std::string_view) const { return -1; }

bool CVbsClassInstance::GetDefaultValue(CVbsVariant& out) {
  // Once the runtime is marked gone, m_pRuntime must not be used.
  if (!m_pClass->defaultMember || !*m_alive) return false;
  m_pRuntime->DefaultValue(CVbsVariant::Object(this), out);
  return true;
}

void CVbsClassInstance::Invoke(int, EVbsInvoke, const SVbsArgs&, CVbsVariant&) { VbsThrow(VBSERR_NO_MEMBER); }

// Class_Terminate runs at most once. The flag is set first, and the extra reference keeps uses of
// the object inside the routine from bringing the count to zero again. An object stored elsewhere
// by the routine lives on and is deleted without a second run when that reference goes.
void CVbsClassInstance::OnFinalRelease() {
  if (*m_alive && m_pClass->term && !m_bTerminated) {
    m_bTerminated = true;
    AddRef();
    m_pRuntime->Terminate(this);
    if (DropRef() > 0) return;  // the terminate routine stored a reference to the object
  }
  delete this;
}

// ---- Err ----
namespace {
// The order must match names in FindMember, whose index is the id: "source" is at index 2, which
// is ERR_SOURCE.
enum EErrMember { ERR_NUMBER, ERR_DESCRIPTION, ERR_SOURCE, ERR_CLEAR, ERR_RAISE, ERR_HELPFILE, ERR_HELPCONTEXT };
}

const CVbsClassInfo* CVbsErrObject::GetClassInfo() const {
  // Err read as a value is its Number ("If Err <> 0 Then").
  static const CVbsClassInfo info = [] {
    CVbsClassInfo i("ErrObject");
    i.SetDefaultMember(ERR_NUMBER);
    return i;
  }();
  return &info;
}

int CVbsErrObject::FindMember(std::string_view name) const {
  static const char* const names[] = {"number", "description", "source", "clear", "raise", "helpfile", "helpcontext"};
  std::string lower = VbsLowerName(name);
  for (int i = 0; i < 7; ++i)
    if (lower == names[i]) return i;
  return -1;
}

void CVbsErrObject::Invoke(int id, EVbsInvoke kind, const SVbsArgs& args, CVbsVariant& result) {
  // Let and Set are treated alike, with the new value as the only argument. Clear and Raise cannot
  // be assigned to and reach the default case.
  if (kind != EVbsInvoke::Get) {
    if (args.nCount != 1) VbsThrow(VBSERR_WRONG_ARGS);
    const CVbsVariant& v = args[0];
    switch (id) {
      case ERR_NUMBER: m_nNumber = VbsToLong(v); return;
      case ERR_DESCRIPTION: m_strDescription = VbsToString(v); return;
      case ERR_SOURCE: m_strSource = VbsToString(v); return;
      case ERR_HELPFILE: m_strHelpFile = VbsToString(v); return;
      case ERR_HELPCONTEXT: m_nHelpContext = VbsToLong(v); return;
      default: VbsThrow(VBSERR_ILLEGAL_ASSIGN);
    }
  }
  switch (id) {
    case ERR_NUMBER:
      if (args.nCount) VbsThrow(VBSERR_WRONG_ARGS);
      result = CVbsVariant::Long(static_cast<int32_t>(m_nNumber));
      return;
    case ERR_DESCRIPTION:
      if (args.nCount) VbsThrow(VBSERR_WRONG_ARGS);
      result = CVbsVariant::String(m_strDescription);
      return;
    case ERR_SOURCE:
      if (args.nCount) VbsThrow(VBSERR_WRONG_ARGS);
      result = CVbsVariant::String(m_strSource);
      return;
    case ERR_HELPFILE: result = CVbsVariant::String(m_strHelpFile); return;
    case ERR_HELPCONTEXT: result = CVbsVariant::Long(static_cast<int32_t>(m_nHelpContext)); return;
    case ERR_CLEAR:
      if (args.nCount) VbsThrow(VBSERR_WRONG_ARGS);
      Clear();
      result.Clear();
      return;
    // Raise never returns, so control does not run on into the default case.
    case ERR_RAISE: Raise(args);
    default:
      VbsThrow(VBSERR_NO_MEMBER);
  }
}

// What Err.Raise leaves out comes from what Err holds until it is cleared: a later
// "Err.Raise 5" keeps the source and description of the error before.
void CVbsErrObject::Raise(const SVbsArgs& args) const {
  if (args.nCount < 1 || args.nCount > 5) VbsThrow(VBSERR_WRONG_ARGS);
  int32_t number = VbsToLong(args[0]);
  // Negative numbers pass, as scripts build their own from vbObjectError; 0 and anything from
  // 65536 up are refused.
  if (number == 0 || number > 65535) VbsThrow(VBSERR_INVALID_CALL);
  auto given = [&](int i) { return args.nCount > i && !args[i].IsEmpty(); };
  // Script order is number, source, description, but the exception takes the description first,
  // hence index 2 before 1. An argument passed as Empty counts as left out.
  CVbsRuntimeError e(number, given(2) ? VbsToString(args[2]) : m_strDescription,
                     given(1) ? VbsToString(args[1]) : m_strSource);
  e.m_strHelpFile = given(3) ? VbsToString(args[3]) : m_strHelpFile;
  e.m_nHelpContext = given(4) ? VbsToLong(args[4]) : m_nHelpContext;
  // Err itself is unchanged here; it takes these values through Set when a statement list under
  // Resume Next catches the error.
  throw e;
}

// Every field is overwritten, so nothing of an earlier error remains beside the new one.
void CVbsErrObject::Set(const CVbsRuntimeError& e) {
  m_nNumber = e.m_nNumber;
  m_strDescription = e.m_strDescription;
  m_strSource = e.m_strSource;
  m_strHelpFile = e.m_strHelpFile;
  m_nHelpContext = e.m_nHelpContext;
}

void CVbsErrObject::Clear() {
  m_nNumber = 0;
  m_strDescription.clear();
  m_strSource.clear();
  m_strHelpFile.clear();
  m_nHelpContext = 0;
}

}  // namespace zb::vbs
