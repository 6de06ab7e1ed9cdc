/*
 * Runs a parsed script by walking its tree: statements are carried out by Exec, expressions are
 * computed by Eval. Exec returns an EFlow, which a loop or body uses to go on, stop or pass the
 * exit outwards. An expression may also give its place: Peek to read a value without a copy, Ref
 * for a variable, ElementRef for an element inside a locked array; null means there is no such
 * place, and callers then fall back to Eval or raise an error. The nodes share the CCtx, with its
 * running frame and its Err object. Script errors travel as C++ exceptions, which HeadOrResume
 * turns into a record in Err under On Error Resume Next.
 */
#include "script/vbs/Nodes.h"

#include <array>
#include <new>

#include "script/vbs/Convert.h"
#include "script/vbs/Ops.h"
#include "script/vbs/RegExp.h"

namespace zb::vbs {

namespace {

// Sizes the fixed buffer in SIndexes. CReDimStmt::Exec tests the same limit as a written-out 60,
// so the two have to change together.
constexpr int kMaxDims = 60;

// Subscripts of an index expression, evaluated before the indexed variable is read.
struct SIndexes {
  // Entries from n on are never set, so a reader has to pass n along with the data.
  std::array<int32_t, kMaxDims> v;
  int n = 0;
  SIndexes(CCtx& c, const ExprList& args) {
    // The buffer cannot grow, so the count is refused before a subscript is evaluated or stored.
    if (args.size() > kMaxDims) VbsThrow(VBSERR_SUBSCRIPT);
    CVbsVariant tmp;
    for (const ExprPtr& a : args) {
      a->Eval(c, tmp);
      v[static_cast<size_t>(n++)] = VbsToLong(tmp);
    }
  }
};

// A member of Nothing, Empty or a plain value.
[[noreturn]] void ThrowNotObject() { VbsThrow(VBSERR_OBJECT_REQUIRED); }

// Runs head; under On Error Resume Next an error there is recorded in Err and onError gives the
// statement's result instead (where Windows goes on: the body of a loop, the Case that erred).
template <class Head, class OnError>
auto HeadOrResume(CCtx& c, Head head, OnError onError) -> decltype(head()) {
  // Without Resume Next the exception is left to travel up to whoever handles it.
  if (!c.m_pFrame->bResumeNext) return head();
  try {
    return head();
  } catch (CVbsRuntimeError& e) {
    // Err is filled before onError runs, because CForEachStmt reads the error number back from it
    // there.
    c.m_err.Set(e);
  }
  // Called after the catch block has ended, so an error thrown by onError itself is not caught
  // here.
  return onError();
}

// After an error in its header a loop's body runs once; reaching its end raises atEnd, which
// On Error Resume Next records in turn.
EFlow BodyOnceAfterError(CCtx& c, const CStmtList& body, long atEnd) {
  EFlow f = body.Exec(c);
  if (f == EFlow::ExitFor || f == EFlow::ExitDo) return EFlow::Normal;
  if (f != EFlow::Normal) return f;
  // The flag is read again after the body, which may have run an On Error statement of its own. If
  // that switched Resume Next off, the end-of-loop error is thrown and not just recorded.
  if (!c.m_pFrame->bResumeNext) VbsThrow(atEnd);
  c.m_err.Set(CVbsRuntimeError(atEnd));
  return EFlow::Normal;
}

bool CondTrue(CCtx& c, CExpr* e) {
  CVbsVariant v;
  e->Eval(c, v);
  // Null counts as false: an If skips its branch, a Do While ends and a Do Until goes on.
  if (v.IsNull()) return false;
  if (v.Type() == EVbsType::Boolean) return v.GetBool();
  if (v.IsObject()) {
    CVbsVariant d;
    c.DefaultValue(v, d);
    return VbsToBool(d);
  }
  return VbsToBool(v);
}

// Element read of an array or default member of an object held in base.
void IndexValue(CCtx& c, const CVbsVariant& base, const ExprList& args, CVbsVariant& out) {
  if (base.IsArray()) {
    // Subscripts are script code and may call procedures that assign to the very variable base
    // refers to, hence the second IsArray test and the fetch of the array only after it.
    SIndexes ix(c, args);
    if (!base.IsArray()) VbsThrow(VBSERR_TYPE_MISMATCH);  // the subscripts' code changed the variable
    out = base.GetArray()->At(ix.v.data(), ix.n);
    return;
  }
  if (base.IsObject()) {
    if (!base.GetObject()) VbsThrow(VBSERR_OBJECT_NOT_SET);
    // The copy keeps the object held during the call, since the code of its default member may
    // assign something else to the variable behind base.
    CVbsVariant hold = base;
    SMemberCache cache;
    c.InvokeMember(hold.GetObject(), std::string_view(), cache, EVbsInvoke::Get, args.data(),
                   static_cast<int>(args.size()), nullptr, out);
    return;
  }
  VbsThrow(VBSERR_TYPE_MISMATCH);
}

// The element of the array held in *base, its array locked; null when base holds no array.
CVbsVariant* LockedElement(CCtx& c, CVbsVariant* base, const ExprList& args, CVbsArrayLocks& locks) {
  // Null is an answer here and not an error: callers go on to try another kind of target.
  if (!base || !base->IsArray()) return nullptr;
  SIndexes ix(c, args);
  if (!base->IsArray()) return nullptr;  // the subscripts' code changed the variable
  CVbsArray* a = base->MutableArray();
  CVbsVariant& e = a->At(ix.v.data(), ix.n);
  // The lock is taken after At, so a subscript out of range throws with nothing locked. While
  // locks lives, ReDim and Erase refuse this array, which keeps the returned pointer valid.
  locks.Add(a);
  return &e;
}

// Stores v in an element of the array in *base, or passes it to the default member of the object
// there. A null base means the target is no variable. The array path moves v away, so the caller
// must not use it afterwards.
void IndexAssign(CCtx& c, CVbsVariant* base, const ExprList& args, CVbsVariant& v, bool isSet) {
  if (!base) VbsThrow(VBSERR_ILLEGAL_ASSIGN);
  if (base->IsArray()) {
    SIndexes ix(c, args);
    if (!base->IsArray()) VbsThrow(VBSERR_TYPE_MISMATCH);  // the subscripts' code changed the variable
    base->MutableArray()->At(ix.v.data(), ix.n) = std::move(v);
    return;
  }
  if (base->IsObject()) {
    if (!base->GetObject()) VbsThrow(VBSERR_TYPE_MISMATCH);  // Nothing has no elements
    CVbsVariant hold = *base, dummy;
    SMemberCache cache;
    c.InvokeMember(hold.GetObject(), std::string_view(), cache, isSet ? EVbsInvoke::Set : EVbsInvoke::Let,
                   args.data(), static_cast<int>(args.size()), &v, dummy);
    return;
  }
  VbsThrow(VBSERR_TYPE_MISMATCH);
}

// Integer, Long and Double: the subtypes of the fast arithmetic paths.
inline bool IsFastNumber(EVbsType t) { return t == EVbsType::Integer || t == EVbsType::Long || t == EVbsType::Double; }
// Call it just for subtypes that IsFastNumber accepts. A 32-bit Long fits a double exactly, so
// mixed comparisons lose no digits.
inline double FastDouble(const CVbsVariant& v) {
  return v.Type() == EVbsType::Double ? v.GetDouble() : static_cast<double>(v.IntegralValue());
}

// One class is made per operator, so the if constexpr blocks leave each with the fast paths that
// apply to it. Eval tries them from cheap to dear: whole numbers, doubles, then VbsBinary, with
// objects first replaced by their default values.
template <EVbsOp OP>
class CBinOp : public CExpr {
public:
  CBinOp(ExprPtr a, ExprPtr b) : m_a(std::move(a)), m_b(std::move(b)) {
    // Reading b in place is safe when nothing evaluated after a can change a's value.
    CExpr* e = m_b.get();
    m_bPureB = dynamic_cast<CLiteralExpr*>(e) || dynamic_cast<CLocalExpr*>(e) || dynamic_cast<CRefParamExpr*>(e) ||
               dynamic_cast<CGlobalExpr*>(e) || dynamic_cast<CMeFieldExpr*>(e) || dynamic_cast<CGlobalOrLocalExpr*>(e) ||
               dynamic_cast<CExecLocalExpr*>(e);
  }
  void Eval(CCtx& c, CVbsVariant& out) override {
    CVbsVariant x, y;
    // When b may run code, a is copied into x first. In x + f(1), where f assigns to x, the sum
    // then uses the x from before the call.
    const CVbsVariant* px = m_bPureB ? m_a->Peek(c) : nullptr;
    if (!px) {
      m_a->Eval(c, x);
      px = &x;
    }
    const CVbsVariant* py = m_b->Peek(c);
    if (!py) {
      m_b->Eval(c, y);
      py = &y;
    }
    EVbsType tx = px->Type(), ty = py->Type();
    if constexpr (OP == EVbsOp::Add || OP == EVbsOp::Sub || OP == EVbsOp::Mul) {
      if ((tx == EVbsType::Integer || tx == EVbsType::Long) && (ty == EVbsType::Integer || ty == EVbsType::Long)) {
        // Worked out in 64 bits, where the sum, difference or product of two 32-bit values cannot
        // overflow: 2000000000 + 2000000000 gives 4000000000 here. VbsIntegralResult then gets the
        // rank, 2 if either side was a Long and 1 for two Integers.
        int64_t a = px->IntegralValue(), b = py->IntegralValue();
        int64_t r = OP == EVbsOp::Add ? a + b : OP == EVbsOp::Sub ? a - b : a * b;
        out = VbsIntegralResult(r, (tx == EVbsType::Long || ty == EVbsType::Long) ? 2 : 1);
        return;
      }
      if (IsFastNumber(tx) && IsFastNumber(ty)) {
        double a = FastDouble(*px), b = FastDouble(*py);
        double r = OP == EVbsOp::Add ? a + b : OP == EVbsOp::Sub ? a - b : a * b;
        // Infinity and NaN minus themselves give NaN, which equals nothing, so both fail this test
        // and go on to VbsBinary. The trick needs strict floating-point rules; a fast-math build
        // could drop the test.
        if (r - r == 0) {  // finite
          out = CVbsVariant::Double(r);
          return;
        }
      }
    }
    if constexpr (OP == EVbsOp::Eq || OP == EVbsOp::Ne || OP == EVbsOp::Lt || OP == EVbsOp::Le || OP == EVbsOp::Gt ||
                  OP == EVbsOp::Ge) {
      if (IsFastNumber(tx) && IsFastNumber(ty)) {
        double a = FastDouble(*px), b = FastDouble(*py);
        bool r = OP == EVbsOp::Eq ? a == b : OP == EVbsOp::Ne ? a != b : OP == EVbsOp::Lt ? a < b
                 : OP == EVbsOp::Le ? a <= b : OP == EVbsOp::Gt ? a > b : a >= b;
        out = CVbsVariant::Bool(r);
        return;
      }
    }
    // Is compares the objects themselves, so its operands must not be reduced to default values.
    if (OP != EVbsOp::Is && (px->IsObject() || py->IsObject())) {
      CVbsVariant dx, dy;
      c.DefaultValue(*px, dx);
      c.DefaultValue(*py, dy);
      VbsBinary(OP, dx, dy, out, m_a->m_bLiteral, m_b->m_bLiteral);
      return;
    }
    // A peeked operand can be the same variable that out refers to. The result then goes through
    // r, so that VbsBinary does not overwrite an operand it is still reading. The fast paths above
    // read both numbers before they write.
    if (px == &out || py == &out) {
      CVbsVariant r;
      VbsBinary(OP, *px, *py, r, m_a->m_bLiteral, m_b->m_bLiteral);
      out = std::move(r);
      return;
    }
    VbsBinary(OP, *px, *py, out, m_a->m_bLiteral, m_b->m_bLiteral);
  }
  ExprPtr m_a, m_b;
  bool m_bPureB = false;
};

}  // namespace

// Picks the class for an operator once, when the node is built, so Eval needs no switch on it. A
// new EVbsOp for two operands needs an entry in this list; without one the result is null and both
// operands are dropped.
ExprPtr VbsMakeBinary(EVbsOp op, ExprPtr a, ExprPtr b) {
  switch (op) {
#define ZB_VBS_OP(name) \
  case EVbsOp::name: return std::make_unique<CBinOp<EVbsOp::name>>(std::move(a), std::move(b));
    ZB_VBS_OP(Add) ZB_VBS_OP(Sub) ZB_VBS_OP(Mul) ZB_VBS_OP(Div) ZB_VBS_OP(IntDiv) ZB_VBS_OP(Mod)
    ZB_VBS_OP(Pow) ZB_VBS_OP(Concat) ZB_VBS_OP(Eq) ZB_VBS_OP(Ne) ZB_VBS_OP(Lt) ZB_VBS_OP(Le)
    ZB_VBS_OP(Gt) ZB_VBS_OP(Ge) ZB_VBS_OP(Is) ZB_VBS_OP(And) ZB_VBS_OP(Or) ZB_VBS_OP(Xor)
    ZB_VBS_OP(Eqv) ZB_VBS_OP(Imp)
#undef ZB_VBS_OP
    default: return nullptr;
  }
}

// Evaluates the arguments from left to right into values owned by this object, with a parallel
// list of pointers to them. extra, if given, becomes the last argument: with n = 2 it lands at
// index 2 and the count is 3.
CArgValues::CArgValues(CCtx& c, const ExprPtr* args, int n, const CVbsVariant* extra) {
  m_nCount = n + (extra ? 1 : 0);
  if (m_nCount <= kInline) {
    m_pVals = m_inline;
    m_pPtrs = m_inlinePtrs;
  } else {
    // Both vectors get their full size before the first pointer is taken; growing m_vals later
    // would move the values and leave m_pPtrs pointing at freed memory.
    m_vals.resize(static_cast<size_t>(m_nCount));
    m_ptrs.resize(static_cast<size_t>(m_nCount));
    m_pVals = m_vals.data();
    m_pPtrs = m_ptrs.data();
  }
  for (int i = 0; i < n; ++i) {
    args[i]->Eval(c, m_pVals[i]);
    m_pPtrs[i] = &m_pVals[i];
  }
  if (extra) {
    m_pVals[n] = *extra;
    m_pPtrs[n] = &m_pVals[n];
  }
}

// The default for expressions that are no place to store a value; nodes that can be assigned to
// override it.
void CExpr::Assign(CCtx&, CVbsVariant&, bool) { VbsThrow(VBSERR_ILLEGAL_ASSIGN); }

// ---- variables ----
void CLocalExpr::Eval(CCtx& c, CVbsVariant& out) { out = c.m_pFrame->vars[m_nSlot]; }
// Points into the running frame, so it must not be kept after that call has ended.
CVbsVariant* CLocalExpr::Ref(CCtx& c) { return &c.m_pFrame->vars[m_nSlot]; }
// Moves the value in, which leaves the caller's v spent. The Set flag makes no difference to a
// plain variable, as the value arrives in its final form.
void CLocalExpr::Assign(CCtx& c, CVbsVariant& v, bool) { c.m_pFrame->vars[m_nSlot] = std::move(v); }

void CRefParamExpr::Eval(CCtx& c, CVbsVariant& out) { out = *c.m_pFrame->refs[m_nIndex]; }
CVbsVariant* CRefParamExpr::Ref(CCtx& c) { return c.m_pFrame->refs[m_nIndex]; }
// refs holds pointers, so the store reaches the variable pointed to and not a copy in this frame.
void CRefParamExpr::Assign(CCtx& c, CVbsVariant& v, bool) { *c.m_pFrame->refs[m_nIndex] = std::move(v); }

// What the name stands for is decided at each run from the global's current kind. A procedure
// named without arguments is called, and its result is the value.
void CGlobalExpr::Eval(CCtx& c, CVbsVariant& out) {
  SGlobal* g = m_pGlobal;
  switch (g->kind) {
    case SGlobal::Var:
    case SGlobal::Const:
      out = g->value;
      return;
    case SGlobal::Proc:
      c.CallProc(g->proc, nullptr, nullptr, 0, nullptr, &out);
      return;
    case SGlobal::Class:
      VbsThrow(VBSERR_TYPE_MISMATCH);
    default:
      // Reading an undeclared name yields Empty and leaves its kind as it was; Ref and Assign are
      // what turn it into a variable.
      if (m_bExplicit) VbsThrowUndefined(m_pGlobal->name);
      out.Clear();
  }
}

CVbsVariant* CGlobalExpr::Ref(CCtx&) {
  SGlobal* g = m_pGlobal;
  if (g->kind == SGlobal::Var) return &g->value;
  if (g->kind == SGlobal::Undeclared) {
    if (m_bExplicit) VbsThrowUndefined(m_pGlobal->name);
    // Handing out a reference declares the name, because the caller may write through the pointer,
    // and later reads must then find a variable.
    g->kind = SGlobal::Var;
    return &g->value;
  }
  // Constants, procedures and classes have no variable to refer to. CForStmt and CReDimStmt turn
  // this null into an illegal assignment.
  return nullptr;
}

void CGlobalExpr::Assign(CCtx&, CVbsVariant& v, bool) {
  SGlobal* g = m_pGlobal;
  if (g->kind == SGlobal::Undeclared) {
    if (m_bExplicit) VbsThrowUndefined(m_pGlobal->name);
    g->kind = SGlobal::Var;
  }
  // An undeclared name has just become a Var and passes; a constant, procedure or class is
  // refused.
  if (g->kind != SGlobal::Var) VbsThrow(VBSERR_ILLEGAL_ASSIGN);
  g->value = std::move(v);
}

// UsesSlot is asked at each access, so the same node can read the frame's slot in one run and the
// global in another. The global side borrows CGlobalExpr with its explicit flag off: an unknown
// name reads as Empty and is created by an assignment.
void CGlobalOrLocalExpr::Eval(CCtx& c, CVbsVariant& out) {
  if (UsesSlot(c)) out = c.m_pFrame->vars[m_nSlot];
  else CGlobalExpr(m_pGlobal, false).Eval(c, out);
}

const CVbsVariant* CGlobalOrLocalExpr::Peek(CCtx& c) {
  if (UsesSlot(c)) return &c.m_pFrame->vars[m_nSlot];
  switch (m_pGlobal->kind) {
    case SGlobal::Var:
    case SGlobal::Const: return &m_pGlobal->value;
    // A procedure has no stored value to point at; the null sends the caller to Eval, which can
    // call it.
    default: return nullptr;
  }
}

CVbsVariant* CGlobalOrLocalExpr::Ref(CCtx& c) {
  if (UsesSlot(c)) return &c.m_pFrame->vars[m_nSlot];
  // Unlike CGlobalExpr::Ref this does not declare an unknown name but gives null; Assign is the
  // way that creates it.
  return m_pGlobal->kind == SGlobal::Var ? &m_pGlobal->value : nullptr;
}

void CGlobalOrLocalExpr::Assign(CCtx& c, CVbsVariant& v, bool isSet) {
  if (UsesSlot(c)) c.m_pFrame->vars[m_nSlot] = std::move(v);
  else CGlobalExpr(m_pGlobal, false).Assign(c, v, isSet);
}

// Needs a frame that runs on an instance, since me is used without a test. m_nField indexes that
// instance's own list of fields.
void CMeFieldExpr::Eval(CCtx& c, CVbsVariant& out) { out = c.m_pFrame->me->m_fields[static_cast<size_t>(m_nField)]; }
CVbsVariant* CMeFieldExpr::Ref(CCtx& c) { return &c.m_pFrame->me->m_fields[static_cast<size_t>(m_nField)]; }
void CMeFieldExpr::Assign(CCtx& c, CVbsVariant& v, bool) {
  c.m_pFrame->me->m_fields[static_cast<size_t>(m_nField)] = std::move(v);
}

void CMeExpr::Eval(CCtx& c, CVbsVariant& out) {
  if (!c.m_pFrame->me) VbsThrow(VBSERR_OBJECT_REQUIRED);
  out = CVbsVariant::Object(c.m_pFrame->me);
}

// The value refers to the context's one Err object and is no snapshot, so a script variable set to
// Err shows later errors too.
void CErrExpr::Eval(CCtx& c, CVbsVariant& out) { out = CVbsVariant::Object(&c.m_err); }

void CNewExpr::Eval(CCtx& c, CVbsVariant& out) {
  // A class the script itself declares as RegExp wins over the built-in one; the name compares
  // without case.
  if (m_pGlobal->kind != SGlobal::Class && VbsNameEquals(m_pGlobal->name, "RegExp")) {
    auto* re = new CVbsRegExp(&c);
    out = CVbsVariant::Object(re);
    // The new object starts with a reference held by this code. Once out has its own, this one is
    // given up, which leaves out as the holder; releasing before that would free the object.
    re->Release();
    return;
  }
  // Two different errors: the name is unknown, or it is known but stands for something other than
  // a class.
  if (m_pGlobal->kind == SGlobal::Undeclared) VbsThrow(VBSERR_UNDEFINED);
  if (m_pGlobal->kind != SGlobal::Class) VbsThrow(506);
  out = c.NewInstance(m_pGlobal->cls, m_pGlobal->owner);
}

void CUnaryExpr::Eval(CCtx& c, CVbsVariant& out) {
  CVbsVariant x;
  m_a->Eval(c, x);
  // VbsUnary is given plain values, so an object operand is replaced by its default value first.
  if (x.IsObject()) {
    CVbsVariant d;
    c.DefaultValue(x, d);
    x = std::move(d);
  }
  VbsUnary(m_op, x, out);
}

// ---- calls ----
void CIndexExpr::Eval(CCtx& c, CVbsVariant& out) {
  // An array variable is read in place (a copy of an array with a bound element would copy it
  // whole), found again after its subscripts, whose code may have changed or moved it.
  if (const CVbsVariant* base = m_base->Peek(c); base && base->IsArray()) {
    SIndexes ix(c, m_args);
    base = m_base->Peek(c);
    if (!base || !base->IsArray()) VbsThrow(VBSERR_TYPE_MISMATCH);
    out = base->GetArray()->At(ix.v.data(), ix.n);
    return;
  }
  CVbsVariant hold;
  // Here the base is an object or the result of some other expression; hold keeps that value while
  // IndexValue reads from it.
  m_base->Eval(c, hold);
  IndexValue(c, hold, m_args, out);
}

void CIndexExpr::Assign(CCtx& c, CVbsVariant& v, bool isSet) {
  // Three kinds of base are tried in turn: a variable, an element inside another array, and last
  // an object the base evaluates to. The order matters, as evaluating an array would store into a
  // copy.
  if (CVbsVariant* ref = m_base->Ref(c)) {
    IndexAssign(c, ref, m_args, v, isSet);
    return;
  }
  // x(0)(1) = v assigns into the inner array where it is.
  CVbsArrayLocks locks;
  // elem points into an outer array, and the subscripts evaluated in IndexAssign may run script
  // code. locks lives until this function returns, so that code cannot resize or erase the outer
  // array meanwhile.
  if (CVbsVariant* elem = m_base->ElementRef(c, locks)) {
    IndexAssign(c, elem, m_args, v, isSet);
    return;
  }
  // An object that is no variable (a named item, a call's result) takes the assignment
  // through its default member.
  CVbsVariant obj;
  m_base->Eval(c, obj);
  if (!obj.IsObject()) VbsThrow(VBSERR_ILLEGAL_ASSIGN);
  IndexAssign(c, &obj, m_args, v, isSet);
}

// Works from the innermost base outwards. For x(0)(1), the call for x(0) gets x by Ref, locks its
// array and returns element 0; the outer call then locks the array held in that element and
// returns its element 1.
CVbsVariant* CIndexExpr::ElementRef(CCtx& c, CVbsArrayLocks& locks) {
  CVbsVariant* base = m_base->Ref(c);
  if (!base) base = m_base->ElementRef(c, locks);
  return LockedElement(c, base, m_args, locks);
}

// A variable of this name that Execute text declared in the running call: a new one, or a
// slot of the procedure's undeclared names that the Dim made its own.
CVbsVariant* CCallGlobalExpr::ExecLocal(CCtx& c) const {
  SFrame* f = c.m_pFrame;
  SExecLocals* made = f ? f->execLocals.get() : nullptr;
  // With no execLocals in the frame the search by name is skipped, and the global is used.
  if (!made) return nullptr;
  if (int i = made->Find(m_strKey); i >= 0) return &made->values[static_cast<size_t>(i)];
  for (int slot : made->declaredSlots)
    if (VbsNameEquals(f->proc->slotNames[static_cast<size_t>(slot)], m_strKey)) return &f->vars[slot];
  return nullptr;
}

CVbsVariant* CCallGlobalExpr::ElementRef(CCtx& c, CVbsArrayLocks& locks) {
  if (CVbsVariant* local = ExecLocal(c)) return LockedElement(c, local, m_args, locks);
  return m_pGlobal->kind == SGlobal::Var ? LockedElement(c, &m_pGlobal->value, m_args, locks) : nullptr;
}

// Decides at run time what name(args) means: a variable made by Execute text comes first, then a
// procedure call or an indexed global. out is null when the call stands as a statement. An indexed
// read then still takes place, into tmp, because it may run an object's default member.
void CCallGlobalExpr::Call(CCtx& c, CVbsVariant* out) {
  CVbsVariant tmp;
  if (const CVbsVariant* local = ExecLocal(c)) {
    IndexValue(c, *local, m_args, out ? *out : tmp);
    return;
  }
  SGlobal* g = m_pGlobal;
  switch (g->kind) {
    case SGlobal::Proc:
      c.CallProc(g->proc, nullptr, m_args.data(), static_cast<int>(m_args.size()), nullptr, out);
      return;
    case SGlobal::Var:
    case SGlobal::Const:
      IndexValue(c, g->value, m_args, out ? *out : tmp);
      return;
    case SGlobal::Undeclared:
      if (m_bExplicit) VbsThrowUndefined(m_pGlobal->name);
      VbsThrow(VBSERR_TYPE_MISMATCH);
    default:
      VbsThrow(VBSERR_TYPE_MISMATCH);
  }
}

void CCallGlobalExpr::Eval(CCtx& c, CVbsVariant& out) { Call(c, &out); }
void CCallGlobalExpr::Exec(CCtx& c) { Call(c, nullptr); }

void CCallGlobalExpr::Assign(CCtx& c, CVbsVariant& v, bool isSet) {
  if (CVbsVariant* local = ExecLocal(c)) {
    IndexAssign(c, local, m_args, v, isSet);
    return;
  }
  SGlobal* g = m_pGlobal;
  if (g->kind == SGlobal::Undeclared) {
    if (m_bExplicit) VbsThrowUndefined(m_pGlobal->name);
    VbsThrow(VBSERR_TYPE_MISMATCH);
  }
  // For a kind other than Var a null base is passed, which IndexAssign reports as an illegal
  // assignment.
  IndexAssign(c, g->kind == SGlobal::Var ? &g->value : nullptr, m_args, v, isSet);
}

// Calls a member of the running instance straight through its SClassMember, without a search by
// name. A property must have a Get part, and a field cannot be called this way.
void CMeCallExpr::Eval(CCtx& c, CVbsVariant& out) {
  CVbsClassInstance* me = c.m_pFrame->me;
  const SClassMember* m = m_pMember;
  int n = static_cast<int>(m_args.size());
  if (m->kind == SClassMember::Method) {
    c.CallProc(m->method, me, m_args.data(), n, nullptr, &out);
  } else if (m->kind == SClassMember::Property) {
    if (!m->get) VbsThrow(VBSERR_NO_MEMBER);
    c.CallProc(m->get, me, m_args.data(), n, nullptr, &out);
  } else {
    VbsThrow(VBSERR_NO_MEMBER);
  }
}

void CMeCallExpr::Exec(CCtx& c) {
  if (m_pMember->kind == SClassMember::Method) {
    c.CallProc(m_pMember->method, c.m_pFrame->me, m_args.data(), static_cast<int>(m_args.size()), nullptr, nullptr);
    return;
  }
  // A property used as a statement still runs its Get code for its effects; the result is dropped.
  CVbsVariant tmp;
  Eval(c, tmp);
}

void CMeCallExpr::Assign(CCtx& c, CVbsVariant& v, bool isSet) {
  const SClassMember* m = m_pMember;
  const SProcCode* p = nullptr;
  // Set prefers the Set part and falls back to Let, while a plain assignment prefers Let and falls
  // back to Set. A method, or a property with neither part, leaves p null and the assignment is
  // refused.
  if (m->kind == SClassMember::Property) p = isSet ? (m->set ? m->set : m->let) : (m->let ? m->let : m->set);
  if (!p) VbsThrow(VBSERR_ILLEGAL_ASSIGN);
  c.CallProc(p, c.m_pFrame->me, m_args.data(), static_cast<int>(m_args.size()), &v, nullptr);
}

// The returned pointer is borrowed from hold, so hold has to live for as long as the object is
// used.
CVbsObject* CMemberExpr::Target(CCtx& c, CVbsVariant& hold) {
  m_obj->Eval(c, hold);
  if (!hold.IsObject() || !hold.GetObject()) ThrowNotObject();
  return hold.GetObject();
}

void CMemberExpr::Eval(CCtx& c, CVbsVariant& out) {
  CVbsVariant hold;
  CVbsObject* obj = Target(c, hold);
  c.InvokeMember(obj, m_strName, m_cache, EVbsInvoke::Get, m_args.data(), static_cast<int>(m_args.size()), nullptr, out);
  // A field that holds no array is no method: "obj.field()" calls it with no arguments.
  if (m_bEmptyParens && !out.IsArray() && WasPlainField(obj)) VbsThrow(VBSERR_INVALID_CALL);
}

// The member just read is a field of a script class (the cache names the member of the
// object's class).
bool CMemberExpr::WasPlainField(const CVbsObject* obj) const {
  if (!obj->IsScriptClass()) return false;
  const auto* inst = static_cast<const CVbsClassInstance*>(obj);
  // The serial number is compared first, so that an entry left in the cache by an object of
  // another class is not taken for a member of this one.
  return m_cache.nClass == inst->m_pClass->nSerial && m_cache.member && m_cache.member->kind == SClassMember::Field;
}

void CMemberExpr::Assign(CCtx& c, CVbsVariant& v, bool isSet) {
  CVbsVariant hold, dummy;
  CVbsObject* obj = Target(c, hold);
  c.InvokeMember(obj, m_strName, m_cache, isSet ? EVbsInvoke::Set : EVbsInvoke::Let, m_args.data(),
                 static_cast<int>(m_args.size()), &v, dummy);
}

void CHostCallExpr::Eval(CCtx& c, CVbsVariant& out) {
  // The arguments are evaluated into values of this call, so the host object works on copies and
  // cannot write to the script's variables.
  CArgValues vals(c, m_args.data(), static_cast<int>(m_args.size()));
  m_pObj->Invoke(m_nId, EVbsInvoke::Get, vals.Args(), out);
  c.AfterHostCall();
}

void CVariableStmtExpr::Eval(CCtx& c, CVbsVariant& out) {
  // A name with no value to peek at, such as a procedure, is evaluated, which runs it. A variable
  // has to hold an object, whose default member is then invoked: x alone, with x = 5, is a type
  // mismatch.
  const CVbsVariant* v = m_name->Peek(c);
  if (!v) {
    m_name->Eval(c, out);
    return;
  }
  if (!v->IsObject()) VbsThrow(VBSERR_TYPE_MISMATCH);
  if (!v->GetObject()) VbsThrow(VBSERR_OBJECT_NOT_SET);
  // Held by a copy, because the member's code may assign to the variable v points at.
  CVbsVariant hold = *v;
  c.InvokeMember(hold.GetObject(), std::string_view(), m_cache, EVbsInvoke::Get, nullptr, 0, nullptr, out);
}

void CBuiltinExpr::Eval(CCtx& c, CVbsVariant& out) {
  int n = static_cast<int>(m_args.size());
  // Checked before the arguments are evaluated, so a call with a wrong count runs none of their
  // code.
  if (n < m_pFn->nMin || n > m_pFn->nMax) VbsThrow(VBSERR_WRONG_ARGS);
  CArgValues vals(c, m_args.data(), n);
  CVbsVariant* v = vals.Values();
  // Functions marked bObjects receive objects as they are; for the others an object is replaced by
  // its default value. Nothing has none and is passed on unchanged, for the function to judge.
  if (!m_pFn->bObjects) {
    for (int i = 0; i < n; ++i) {
      if (!v[i].IsObject() || !v[i].GetObject()) continue;
      CVbsVariant d;
      c.DefaultValue(v[i], d);
      v[i] = std::move(d);
    }
  }
  // A function that leaves out alone therefore returns Empty.
  out.Clear();
  m_pFn->fn(c, v, n, out);
}

// ---- statements ----
EFlow CAssignStmt::Exec(CCtx& c) {
  CVbsVariant v;
  // The value is computed before the target's subscripts or object are looked at: a(i) = f(1) runs
  // f first, and an i changed by f picks the element.
  m_value->Eval(c, v);
  if (m_bSet) {
    if (!v.IsObject()) VbsThrow(VBSERR_OBJECT_REQUIRED);
  } else if (v.IsObject() && !dynamic_cast<CMemberExpr*>(m_target.get())) {
    // A member takes the object itself: a Property Let receives it, other members its value.
    CVbsVariant d;
    c.DefaultValue(v, d);
    v = std::move(d);
  }
  m_target->Assign(c, v, m_bSet);
  return EFlow::Normal;
}

namespace {
// The text bound (14) and the budget (7, charged first) are checked before the text grows.
void AppendInPlace(std::string& s, CVbsCharge& charge, std::string_view piece) {
  const size_t total = s.size() + piece.size();
  if (total > CVbsRuntime::kMaxString) VbsThrow(VBSERR_OUT_OF_STRING_SPACE);
  // Set takes the new total and not the increase. With a charge standing for 10 bytes of text and
  // a piece of 5, the total is for 15 and just 5 more are charged. If that throws, s has not been
  // touched.
  charge.Set(sizeof(CVbsStringBuf) + total);
  s.append(piece);
}

// A text with an odd last byte joins byte by byte (see VbsJoinBytes), not in place.
bool HasOddByte(const CVbsVariant* values, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (values[i].IsString() && values[i].OddByte() >= 0) return true;
  return false;
}

// Evaluates e and reduces an object to its default value. The detour through d keeps the object in
// out held until that value has been fetched.
void ValueOf(CCtx& c, CExpr* e, CVbsVariant& out) {
  e->Eval(c, out);
  if (out.IsObject()) {
    CVbsVariant d;
    c.DefaultValue(out, d);
    out = std::move(d);
  }
}
}  // namespace

EFlow CAppendStmt::Exec(CCtx& c) {
  // Carries out s = s & a & b by extending the text of s where it stands, so a loop that builds a
  // long text need not copy it whole in each round. Up to four tails fit in the local array.
  const size_t n = m_tails.size();
  CVbsVariant inlineTails[4];
  std::vector<CVbsVariant> moreTails;
  CVbsVariant* tails = inlineTails;
  if (n > 4) {
    moreTails.resize(n);
    tails = moreTails.data();
  }
  // The tails are evaluated before the target is looked up, since their code may assign to the
  // target and make an earlier pointer to its text stale.
  for (size_t i = 0; i < n; ++i) ValueOf(c, m_tails[i].get(), tails[i]);
  CVbsVariant* r = m_target->Ref(c);
  if (std::string* s = r && !HasOddByte(tails, n) ? r->UniqueString() : nullptr) {
    CVbsCharge& charge = r->GetStringBuf()->charge;
    for (size_t i = 0; i < n; ++i) {
      const CVbsVariant& t = tails[i];
      // Null adds nothing to a text.
      if (t.IsNull()) continue;
      if (t.IsString()) AppendInPlace(*s, charge, t.GetString());
      else AppendInPlace(*s, charge, VbsToString(t));
    }
    return EFlow::Normal;
  }
  CVbsVariant cur, next;
  // The general way, for a target without a text that can grow in place or a tail with an odd
  // byte. The parts are joined in cur and assigned once at the end, so an error while joining
  // leaves the target unassigned.
  ValueOf(c, m_target.get(), cur);
  for (size_t i = 0; i < n; ++i) {
    VbsBinary(EVbsOp::Concat, cur, tails[i], next);
    if (next.IsString()) VbsCheckString(next.GetString().size());
    cur = std::move(next);
  }
  m_target->Assign(c, cur, false);
  return EFlow::Normal;
}

// Under On Error Resume Next an error in a condition goes on with the first statement of that
// condition's branch, as scripts written for VBScript expect.
EFlow CIfStmt::Exec(CCtx& c) {
  size_t n = m_conds.size();
  for (size_t i = 0; i < n; ++i) {
    // Conditions are tested in order, and those after the first true one are not evaluated.
    const bool taken = HeadOrResume(c, [&] { return CondTrue(c, m_conds[i].get()); }, [] { return true; });
    if (taken) return m_bodies[i].Exec(c);
  }
  // m_bodies has one entry per condition and one more when there is an Else: with two conditions,
  // m_bodies[2] is the Else.
  if (m_bodies.size() > n) return m_bodies[n].Exec(c);
  return EFlow::Normal;
}

// Under On Error Resume Next a Case whose test errs is taken; an error in the subject takes the
// first Case.
EFlow CSelectStmt::Exec(CCtx& c) {
  CVbsVariant subject, v;
  const bool subjectOk = HeadOrResume(c, [&] {
    m_subject->Eval(c, subject);
    if (subject.IsObject()) {
      CVbsVariant d;
      c.DefaultValue(subject, d);
      subject = std::move(d);
    }
    return true;
  }, [] { return false; });
  if (!subjectOk) return m_bodies.empty() ? EFlow::Normal : m_bodies[0].Exec(c);
  for (size_t i = 0; i < m_values.size(); ++i) {
    // An empty list of values matches as soon as it is reached, so the Cases after it are never
    // tested.
    if (m_values[i].empty()) return m_bodies[i].Exec(c);
    for (const ExprPtr& e : m_values[i]) {
      const bool match = HeadOrResume(c, [&] {
        e->Eval(c, v);
        if (v.IsObject()) {
          CVbsVariant d;
          c.DefaultValue(v, d);
          v = std::move(d);
        }
        // A number given as such never equals a text that is no number ("Case \"test\"").
        double d;
        // Applies when the subject was written as a literal. The text is answered with no match
        // before VbsCompare sees it.
        if (m_subject->m_bLiteral && subject.IsNumeric() && v.IsString() && !VbsParseNumber(v.GetString(), d))
          return false;
        return VbsCompare(subject, v, false, m_subject->m_bLiteral, e->m_bLiteral) == 0;
      }, [] { return true; });
      if (match) return m_bodies[i].Exec(c);
    }
  }
  return EFlow::Normal;
}

namespace {
// Brings a loop bound or step into a form the loop can count with: the text "3" becomes the Double
// 3, Empty becomes 0, a Date stays, Null is an error. The object test comes first because a
// default value may itself be a text, Empty or Null.
void LoopNumber(CCtx& c, CExpr* e, CVbsVariant& out) {
  e->Eval(c, out);
  if (out.IsObject()) {
    CVbsVariant d;
    c.DefaultValue(out, d);
    out = std::move(d);
  }
  if (out.IsNull()) VbsThrow(VBSERR_INVALID_NULL);
  if (out.IsString()) out = CVbsVariant::Double(VbsToDouble(out));
  else if (out.IsEmpty()) out = CVbsVariant::Integer(0);
  else if (!out.IsNumeric() && out.Type() != EVbsType::Date) VbsThrow(VBSERR_TYPE_MISMATCH);
}
}  // namespace

EFlow CForStmt::Exec(CCtx& c) {
  CVbsVariant from, to, step = CVbsVariant::Integer(1);
  CVbsVariant* var = HeadOrResume(c, [&] {
    // Start, end and step are evaluated once, before the loop variable is set. With i = 5
    // beforehand, For i = 1 To i therefore runs up to 5.
    LoopNumber(c, m_from.get(), from);
    LoopNumber(c, m_to.get(), to);
    if (m_step) LoopNumber(c, m_step.get(), step);
    CVbsVariant* r = m_var->Ref(c);
    if (!r) VbsThrow(VBSERR_ILLEGAL_ASSIGN);
    return r;
  }, [] { return static_cast<CVbsVariant*>(nullptr); });
  if (!var) return BodyOnceAfterError(c, m_body, VBSERR_FOR_NOT_INIT);
  *var = from;
  // A step of 0 counts as upwards: if the start is not past the end, the loop goes on until
  // something in the body ends it or changes the variable.
  const bool up = VbsToDouble(step) >= 0;
  const bool intBounds = to.IsIntegral() && step.IsIntegral() && step.Type() != EVbsType::Boolean;
  // Read whatever the types are, but used just where intBounds holds.
  const int32_t toI = to.IntegralValue(), stepI = step.IntegralValue();
  const double toD = VbsToDouble(to);
  // The counter steps as a Long when the end or the step is one. In For i = 1 To 100000 the end is
  // a Long, so i can go past 32767.
  const int stepRank = step.Type() == EVbsType::Long || to.Type() == EVbsType::Long ? 2 : 1;
  while (true) {
    bool done;
    // The type is looked at again in each round because the body may assign to the loop variable,
    // for instance a Double, which moves the count to the general path.
    EVbsType vt = var->Type();
    if (intBounds && (vt == EVbsType::Integer || vt == EVbsType::Long)) {
      int32_t i = var->IntegralValue();
      done = up ? i > toI : i < toI;
    } else {
      double d = VbsToDouble(*var);
      done = up ? d > toD : d < toD;
    }
    // The variable keeps the first value past the end: after For i = 1 To 3 has run out, i is 4.
    if (done) break;
    EFlow f = m_body.Exec(c);
    if (f == EFlow::ExitFor) break;
    if (f != EFlow::Normal) return f;
    c.CheckLoop();
    vt = var->Type();
    if (intBounds && (vt == EVbsType::Integer || vt == EVbsType::Long)) {
      // Added in 64 bits, so a counter at 2147483647 steps to 2147483648 without overflow and
      // leaves the type of the result to VbsIntegralResult.
      int64_t next = static_cast<int64_t>(var->IntegralValue()) + stepI;
      *var = VbsIntegralResult(next, vt == EVbsType::Long || stepRank == 2 ? 2 : 1);
    } else {
      CVbsVariant next;
      VbsBinary(EVbsOp::Add, *var, step, next);
      *var = std::move(next);
    }
  }
  return EFlow::Normal;
}

EFlow CForEachStmt::Exec(CCtx& c) {
  CVbsVariant coll;
  std::vector<CVbsVariant> items;  // a host collection's items as the loop starts
  long headError = 0;
  HeadOrResume(c, [&] {
    m_coll->Eval(c, coll);
    if (!coll.IsArray()) {
      // Besides arrays, just a real object can be walked, and it must be able to list its items.
      if (!coll.IsObject() || coll.IsNothing()) VbsThrow(VBSERR_PROP_LET_MISSING);
      if (!coll.GetObject()->GetItems(items)) VbsThrow(VBSERR_NO_MEMBER);
    }
  }, [&] { headError = c.m_err.m_nNumber; });
  // The error of the header is used a second time, as the one raised when the single run of the
  // body reaches its end.
  if (headError) return BodyOnceAfterError(c, m_body, headError);
  // The held copy of an array stays unchanged while the loop runs.
  const std::vector<CVbsVariant>& data = coll.IsArray() ? coll.GetArray()->data : items;
  for (size_t i = 0; i < data.size(); ++i) {
    // Assign moves its argument away, so the element is copied and the list itself stays whole.
    CVbsVariant v = data[i];
    m_var->Assign(c, v, v.IsObject());
    EFlow f = m_body.Exec(c);
    if (f == EFlow::ExitFor) break;
    if (f != EFlow::Normal) return f;
    c.CheckLoop();
  }
  return EFlow::Normal;
}

// Under On Error Resume Next a condition that errs at the top goes on into the body, one at
// the bottom goes on after the loop.
bool CDoStmt::Continue(CCtx& c) {
  return HeadOrResume(c, [&] {
    bool b = CondTrue(c, m_cond.get());
    // Until is While turned round: both give true when the loop is to go on.
    return m_bWhile ? b : !b;
  }, [&] { return m_bAtTop; });
}

EFlow CDoStmt::Exec(CCtx& c) {
  while (true) {
    // A loop without a condition has a null m_cond and ends by an Exit or an error. With the test
    // at the bottom the body runs at least once.
    if (m_bAtTop && m_cond && !Continue(c)) break;
    EFlow f = m_body.Exec(c);
    if (f == EFlow::ExitDo) break;
    if (f != EFlow::Normal) return f;
    c.CheckLoop();
    if (!m_bAtTop && m_cond && !Continue(c)) break;
  }
  return EFlow::Normal;
}

// With needs an object; under On Error Resume Next the body runs after an error all the same.
EFlow CWithStmt::Exec(CCtx& c) {
  CVbsVariant obj;
  HeadOrResume(c, [&] {
    m_obj->Eval(c, obj);
    if (!obj.IsObject()) VbsThrow(VBSERR_OBJECT_REQUIRED);
  }, [&] { obj.Clear(); });
  // The object stays in a frame slot for as long as the body runs; after an error in the header
  // the slot is Empty.
  c.m_pFrame->vars[m_nSlot] = obj;
  EFlow f = m_body.Exec(c);
  // Cleared before f is passed on, so the slot lets go of the object on an early exit as well as
  // at the normal end.
  c.m_pFrame->vars[m_nSlot].Clear();
  return f;
}

EFlow COnErrorStmt::Exec(CCtx& c) {
  // The flag belongs to the running frame, so a procedure's setting does not change that of its
  // caller. Err is cleared by both forms of the statement.
  c.m_pFrame->bResumeNext = m_bResume;
  c.m_err.Clear();
  return EFlow::Normal;
}

// Makes an array from inclusive upper bounds, with 0 as the lowest index: {2, 3} gives 3 * 4 = 12
// elements. An upper bound of -1 gives a dimension of no elements; anything lower is an error. The
// caller owns the result and hands it to CVbsVariant::Array; until then a plain pointer holds it,
// so each failing path deletes it.
CVbsArray* VbsNewArray(const std::vector<int32_t>& uppers) {
  size_t total = 1;
  auto* a = new CVbsArray;
  for (int32_t u : uppers) {
    if (u < -1) {
      delete a;
      VbsThrow(VBSERR_SUBSCRIPT);
    }
    size_t count = static_cast<size_t>(u) + 1;
    total *= count;
    // Tested after each dimension and not once at the end, so that total is within the bound
    // before the next multiplication.
    if (total > CVbsRuntime::kMaxArray) {
      delete a;
      VbsThrow(VBSERR_OUT_OF_MEMORY);
    }
    try {
      VbsCheckMemory(total * sizeof(CVbsVariant));
    } catch (...) {
      delete a;
      throw;
    }
    a->dims.push_back(CVbsArray::SDim{0, static_cast<int32_t>(count)});
  }
  // With no dimensions the product is still its starting 1, which would give an array without
  // bounds one element.
  if (uppers.empty()) total = 0;
  try {
    a->Charge();   // before the slots exist: the budget refuses them first
    a->data.resize(total);
    a->Charge();
  } catch (const std::bad_alloc&) {
    delete a;
    VbsThrow(VBSERR_OUT_OF_MEMORY);
  } catch (...) {
    delete a;
    throw;
  }
  return a;
}

CVbsVariant VbsDimArray(const std::vector<int32_t>& uppers) {
  CVbsArray* a = VbsNewArray(uppers);
  // Dim a(5) makes a fixed array and Dim a() one without bounds. CEraseStmt relies on the flag to
  // choose between emptying the elements and dropping the dimensions.
  a->bFixed = !uppers.empty();
  return CVbsVariant::Array(a);
}

void VbsInitArrays(CVbsVariant* slots, const std::vector<SArrayInit>& inits) {
  for (const SArrayInit& ai : inits) slots[ai.nSlot] = VbsDimArray(ai.uppers);
}

EFlow CReDimStmt::Exec(CCtx& c) {
  // The targets are handled one after the other, so an error in one leaves those before it already
  // resized.
  for (size_t k = 0; k < m_targets.size(); ++k) {
    std::vector<int32_t> uppers;
    CVbsVariant tmp;
    for (const ExprPtr& e : m_bounds[k]) {
      e->Eval(c, tmp);
      uppers.push_back(VbsToLong(tmp));
    }
    if (uppers.size() > 60) VbsThrow(VBSERR_SUBSCRIPT);
    // Looked up after the bounds, whose code may have changed the variable.
    CVbsVariant* var = m_targets[k]->Ref(c);
    if (!var) VbsThrow(VBSERR_ILLEGAL_ASSIGN);
    if (var->IsArray() && var->GetArray()->IsLocked()) VbsThrow(VBSERR_ARRAY_FIXED);
    CVbsArray* fresh = VbsNewArray(uppers);
    // nv takes over the new array at once, so the errors thrown below free it, and the variable
    // keeps its old array until the final assignment.
    CVbsVariant nv = CVbsVariant::Array(fresh);
    if (m_bPreserve && var->IsArray() && !var->GetArray()->dims.empty()) {
      const CVbsArray* old = var->GetArray();
      if (old->dims.size() != uppers.size()) VbsThrow(VBSERR_SUBSCRIPT);
      // Preserve lets just the last dimension change. The elements are copied by position, which
      // relies on the last subscript varying slowest: from a(2,1) to a(2,3) the 6 old elements
      // become the first 6 of 12.
      for (size_t d = 0; d + 1 < uppers.size(); ++d)
        if (old->dims[d].nCount != fresh->dims[d].nCount) VbsThrow(VBSERR_SUBSCRIPT);
      size_t n = std::min(old->data.size(), fresh->data.size());
      for (size_t i = 0; i < n; ++i) fresh->data[i] = old->data[i];
    }
    *var = std::move(nv);
  }
  return EFlow::Normal;
}

EFlow CEraseStmt::Exec(CCtx& c) {
  for (const ExprPtr& t : m_targets) {
    CVbsVariant* var = t->Ref(c);
    if (!var || !var->IsArray()) VbsThrow(VBSERR_TYPE_MISMATCH);
    // A lock means a pointer to one of the elements may be in use, and dropping the elements would
    // leave it dangling.
    if (var->GetArray()->nLocks > 0) VbsThrow(VBSERR_ARRAY_FIXED);
    CVbsArray* a = var->MutableArray();
    // A fixed array keeps its shape: after Erase, a(2) still has three elements, all Empty.
    // Another array loses its dimensions too, so a later ReDim Preserve finds nothing to keep.
    if (a->bFixed) {
      for (CVbsVariant& v : a->data) v.Clear();
    } else {
      a->data.clear();
      a->dims.clear();
      a->Charge();
    }
  }
  return EFlow::Normal;
}

EFlow CStopStmt::Exec(CCtx& c) {
  // Without a debugger the statement does nothing. With one, the request to break is set first,
  // and UpdateDebugFlag is called after it.
  if (c.m_pDebugger) {
    c.m_bBreakNext = true;
    c.UpdateDebugFlag();
  }
  return EFlow::Normal;
}

}  // namespace zb::vbs
