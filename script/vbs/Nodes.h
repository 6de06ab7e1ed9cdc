#pragma once
// Executable nodes: the compiler resolves every name to one of these (a frame slot, a global
// entry, a class field, a host member, a built-in) so that running needs no lookups by name.
#include <vector>

#include "script/vbs/Runtime.h"

namespace zb::vbs {

using BuiltinFn = void (*)(CCtx& c, CVbsVariant* args, int n, CVbsVariant& out);
struct SBuiltin {
  const char* name;
  int nMin;
  int nMax;
  BuiltinFn fn;
  bool bObjects = false;  // takes objects as they are; other built-ins get their default values
};
const SBuiltin* VbsFindBuiltin(std::string_view name);
bool VbsFindConstant(std::string_view name, CVbsVariant& out);

using ExprList = std::vector<ExprPtr>;

// Evaluated arguments held on the C++ stack for host calls and built-ins.
class CArgValues {
public:
  CArgValues(CCtx& c, const ExprPtr* args, int n, const CVbsVariant* extra = nullptr);
  CVbsVariant* Values() { return m_pVals; }
  SVbsArgs Args() { return SVbsArgs{m_pPtrs, m_nCount}; }
  int Count() const { return m_nCount; }

private:
  static constexpr int kInline = 8;
  CVbsVariant m_inline[kInline];
  CVbsVariant* m_inlinePtrs[kInline];
  std::vector<CVbsVariant> m_vals;
  std::vector<CVbsVariant*> m_ptrs;
  CVbsVariant* m_pVals;
  CVbsVariant** m_pPtrs;
  int m_nCount;
};

// ---- values and variables ----
class CLiteralExpr : public CExpr {
public:
  explicit CLiteralExpr(CVbsVariant v, bool literal = true) : m_value(std::move(v)) { m_bLiteral = literal; }
  void Eval(CCtx&, CVbsVariant& out) override { out = m_value; }
  const CVbsVariant* Peek(CCtx&) override { return &m_value; }
  CVbsVariant m_value;
};

class CLocalExpr : public CExpr {
public:
  explicit CLocalExpr(int slot) : m_nSlot(slot) {}
  void Eval(CCtx& c, CVbsVariant& out) override;
  const CVbsVariant* Peek(CCtx& c) override { return Ref(c); }
  CVbsVariant* Ref(CCtx& c) override;
  void Assign(CCtx& c, CVbsVariant& v, bool isSet) override;
  int m_nSlot;
};

class CRefParamExpr : public CExpr {
public:
  explicit CRefParamExpr(int index) : m_nIndex(index) {}
  void Eval(CCtx& c, CVbsVariant& out) override;
  const CVbsVariant* Peek(CCtx& c) override { return Ref(c); }
  CVbsVariant* Ref(CCtx& c) override;
  void Assign(CCtx& c, CVbsVariant& v, bool isSet) override;
  int m_nIndex;
};

class CGlobalExpr : public CExpr {
public:
  CGlobalExpr(SGlobal* g, bool bExplicit) : m_pGlobal(g), m_bExplicit(bExplicit) {}
  void Eval(CCtx& c, CVbsVariant& out) override;
  const CVbsVariant* Peek(CCtx&) override {
    return m_pGlobal->kind == SGlobal::Var || m_pGlobal->kind == SGlobal::Const ? &m_pGlobal->value : nullptr;
  }
  CVbsVariant* Ref(CCtx& c) override;
  void Assign(CCtx& c, CVbsVariant& v, bool isSet) override;
  SGlobal* m_pGlobal;
  bool m_bExplicit;
};

// An undeclared name in a procedure: the global of that name when the script has one by the
// time the statement runs, else a local of the procedure (under Option Explicit only when
// Execute text declared it there, error 500 otherwise).
class CGlobalOrLocalExpr : public CExpr {
public:
  CGlobalOrLocalExpr(SGlobal* g, int slot, bool bExplicit) : m_pGlobal(g), m_nSlot(slot), m_bExplicit(bExplicit) {}
  void Eval(CCtx& c, CVbsVariant& out) override;
  const CVbsVariant* Peek(CCtx& c) override;
  CVbsVariant* Ref(CCtx& c) override;
  void Assign(CCtx& c, CVbsVariant& v, bool isSet) override;
  SGlobal* m_pGlobal;
  int m_nSlot;
  bool m_bExplicit;

private:
  // The slot when Execute text in this call of the procedure declared the name with Dim, or
  // when no global of the name is declared.
  bool UsesSlot(const CCtx& c) const {
    if (c.m_pFrame->execLocals && c.m_pFrame->execLocals->Declares(m_nSlot)) return true;
    if (m_pGlobal->kind != SGlobal::Undeclared) return false;
    if (m_bExplicit) VbsThrowUndefined(m_pGlobal->name);
    return true;
  }
};

// A variable Execute text declared in the running procedure.
class CExecLocalExpr : public CExpr {
public:
  explicit CExecLocalExpr(int index) : m_nIndex(index) {}
  void Eval(CCtx& c, CVbsVariant& out) override { out = *Ref(c); }
  const CVbsVariant* Peek(CCtx& c) override { return Ref(c); }
  CVbsVariant* Ref(CCtx& c) override { return &c.m_pFrame->execLocals->values[static_cast<size_t>(m_nIndex)]; }
  void Assign(CCtx& c, CVbsVariant& v, bool) override { *Ref(c) = std::move(v); }
  int m_nIndex;
};

class CMeFieldExpr : public CExpr {
public:
  explicit CMeFieldExpr(int field) : m_nField(field) {}
  void Eval(CCtx& c, CVbsVariant& out) override;
  const CVbsVariant* Peek(CCtx& c) override { return Ref(c); }
  CVbsVariant* Ref(CCtx& c) override;
  void Assign(CCtx& c, CVbsVariant& v, bool isSet) override;
  int m_nField;
};

class CMeExpr : public CExpr {
public:
  void Eval(CCtx& c, CVbsVariant& out) override;
};

class CErrExpr : public CExpr {
public:
  void Eval(CCtx& c, CVbsVariant& out) override;
};

// A form that compiles but stops with an error when it runs (".x" outside any With).
class CRaiseExpr : public CExpr {
public:
  explicit CRaiseExpr(long number) : m_nNumber(number) {}
  void Eval(CCtx&, CVbsVariant&) override { VbsThrow(m_nNumber); }
  long m_nNumber;
};

// A conversion called as a statement: it converts (Null gives 94, Nothing 91) and only then
// stops with error 458.
class CConversionStmtExpr : public CExpr {
public:
  explicit CConversionStmtExpr(ExprPtr conversion) : m_conversion(std::move(conversion)) {}
  void Eval(CCtx& c, CVbsVariant& out) override {
    m_conversion->Eval(c, out);
    VbsThrow(VBSERR_UNSUPPORTED_TYPE);
  }
  ExprPtr m_conversion;
};

// A variable named alone as a statement: an object's default member is called, any other
// value is a type mismatch. A name that is no variable (a procedure) runs as it is.
class CVariableStmtExpr : public CExpr {
public:
  explicit CVariableStmtExpr(ExprPtr name) : m_name(std::move(name)) {}
  void Eval(CCtx& c, CVbsVariant& out) override;
  ExprPtr m_name;
  SMemberCache m_cache;
};

class CObjectExpr : public CExpr {  // a named item
public:
  explicit CObjectExpr(CVbsObject* obj) : m_pObj(obj) {}
  void Eval(CCtx&, CVbsVariant& out) override { out = CVbsVariant::Object(m_pObj); }
  CVbsObject* m_pObj;
};

class CNewExpr : public CExpr {
public:
  explicit CNewExpr(SGlobal* g) : m_pGlobal(g) {}
  void Eval(CCtx& c, CVbsVariant& out) override;
  SGlobal* m_pGlobal;
};

class CParenExpr : public CExpr {
public:
  explicit CParenExpr(ExprPtr a) : m_a(std::move(a)) {}
  void Eval(CCtx& c, CVbsVariant& out) override { m_a->Eval(c, out); }
  ExprPtr m_a;
};

class CUnaryExpr : public CExpr {
public:
  CUnaryExpr(EVbsOp op, ExprPtr a) : m_op(op), m_a(std::move(a)) {}
  void Eval(CCtx& c, CVbsVariant& out) override;
  EVbsOp m_op;
  ExprPtr m_a;
};

ExprPtr VbsMakeBinary(EVbsOp op, ExprPtr a, ExprPtr b);

// ---- calls, indexes and members ----
class CIndexExpr : public CExpr {  // base(args): array element or default member
public:
  CIndexExpr(ExprPtr base, ExprList args) : m_base(std::move(base)), m_args(std::move(args)) {}
  void Eval(CCtx& c, CVbsVariant& out) override;
  void Assign(CCtx& c, CVbsVariant& v, bool isSet) override;
  CVbsVariant* ElementRef(CCtx& c, CVbsArrayLocks& locks) override;
  ExprPtr m_base;
  ExprList m_args;
};

// name(args) of a global: procedure or array; in a procedure, an array of that name that
// Execute text declared in the running call comes first.
class CCallGlobalExpr : public CExpr {
public:
  CCallGlobalExpr(SGlobal* g, ExprList args, bool bExplicit)
      : m_pGlobal(g), m_args(std::move(args)), m_bExplicit(bExplicit), m_strKey(VbsLowerName(g->name)) {}
  void Eval(CCtx& c, CVbsVariant& out) override;
  void Exec(CCtx& c) override;
  void Assign(CCtx& c, CVbsVariant& v, bool isSet) override;
  CVbsVariant* ElementRef(CCtx& c, CVbsArrayLocks& locks) override;
  SGlobal* m_pGlobal;
  ExprList m_args;
  bool m_bExplicit;

private:
  void Call(CCtx& c, CVbsVariant* out);
  CVbsVariant* ExecLocal(CCtx& c) const;
  std::string m_strKey;  // lower-case name
};

class CMeCallExpr : public CExpr {  // a method or property of the class, by bare name
public:
  CMeCallExpr(const SClassMember* m, ExprList args) : m_pMember(m), m_args(std::move(args)) {}
  void Eval(CCtx& c, CVbsVariant& out) override;
  void Exec(CCtx& c) override;
  void Assign(CCtx& c, CVbsVariant& v, bool isSet) override;
  const SClassMember* m_pMember;
  ExprList m_args;
};

class CMemberExpr : public CExpr {  // obj.name[(args)]
public:
  CMemberExpr(ExprPtr obj, std::string name, ExprList args)
      : m_obj(std::move(obj)), m_strName(std::move(name)), m_args(std::move(args)) {}
  void Eval(CCtx& c, CVbsVariant& out) override;
  void Assign(CCtx& c, CVbsVariant& v, bool isSet) override;
  ExprPtr m_obj;
  std::string m_strName;
  ExprList m_args;
  bool m_bEmptyParens = false;  // "obj.name()"

private:
  CVbsObject* Target(CCtx& c, CVbsVariant& hold);
  bool WasPlainField(const CVbsObject* obj) const;
  SMemberCache m_cache;
};

class CHostCallExpr : public CExpr {  // a global member of a named item
public:
  CHostCallExpr(CVbsObject* obj, int id, ExprList args) : m_pObj(obj), m_nId(id), m_args(std::move(args)) {}
  void Eval(CCtx& c, CVbsVariant& out) override;
  CVbsObject* m_pObj;
  int m_nId;
  ExprList m_args;
};

class CBuiltinExpr : public CExpr {
public:
  CBuiltinExpr(const SBuiltin* fn, ExprList args) : m_pFn(fn), m_args(std::move(args)) {}
  void Eval(CCtx& c, CVbsVariant& out) override;
  const SBuiltin* m_pFn;
  ExprList m_args;
};

// ---- statements ----
class CAssignStmt : public CStmt {
public:
  CAssignStmt(ExprPtr target, ExprPtr value, bool isSet) : m_target(std::move(target)), m_value(std::move(value)), m_bSet(isSet) {}
  EFlow Exec(CCtx& c) override;
  ExprPtr m_target, m_value;
  bool m_bSet;
};

// x = x & y & z ..., appended in place when x holds the only reference to its text.
class CAppendStmt : public CStmt {
public:
  CAppendStmt(ExprPtr target, ExprList tails) : m_target(std::move(target)), m_tails(std::move(tails)) {}
  EFlow Exec(CCtx& c) override;
  ExprPtr m_target;
  ExprList m_tails;
};

class CCallStmt : public CStmt {
public:
  explicit CCallStmt(ExprPtr e) : m_expr(std::move(e)) {}
  EFlow Exec(CCtx& c) override {
    m_expr->Exec(c);
    return EFlow::Normal;
  }
  ExprPtr m_expr;
};

class CIfStmt : public CStmt {
public:
  EFlow Exec(CCtx& c) override;
  ExprList m_conds;
  std::vector<CStmtList> m_bodies;  // one per condition, then the Else body when present
};

class CSelectStmt : public CStmt {
public:
  EFlow Exec(CCtx& c) override;
  ExprPtr m_subject;
  std::vector<ExprList> m_values;  // empty list: Case Else
  std::vector<CStmtList> m_bodies;
};

class CForStmt : public CStmt {
public:
  EFlow Exec(CCtx& c) override;
  ExprPtr m_var, m_from, m_to, m_step;
  CStmtList m_body;
};

class CForEachStmt : public CStmt {
public:
  EFlow Exec(CCtx& c) override;
  ExprPtr m_var, m_coll;
  CStmtList m_body;
};

class CDoStmt : public CStmt {
public:
  EFlow Exec(CCtx& c) override;
  ExprPtr m_cond;  // null: no condition
  bool m_bWhile = true;
  bool m_bAtTop = true;
  CStmtList m_body;

private:
  bool Continue(CCtx& c);
};

class CWithStmt : public CStmt {
public:
  EFlow Exec(CCtx& c) override;
  int m_nSlot = 0;
  ExprPtr m_obj;
  CStmtList m_body;
};

class CExitStmt : public CStmt {
public:
  explicit CExitStmt(EFlow f) : m_flow(f) {}
  EFlow Exec(CCtx&) override { return m_flow; }
  EFlow m_flow;
};

class COnErrorStmt : public CStmt {
public:
  explicit COnErrorStmt(bool resume) : m_bResume(resume) {}
  EFlow Exec(CCtx& c) override;
  bool m_bResume;
};

class CReDimStmt : public CStmt {
public:
  EFlow Exec(CCtx& c) override;
  bool m_bPreserve = false;
  std::vector<ExprPtr> m_targets;
  std::vector<ExprList> m_bounds;
};

class CEraseStmt : public CStmt {
public:
  EFlow Exec(CCtx& c) override;
  std::vector<ExprPtr> m_targets;
};

class CStopStmt : public CStmt {
public:
  EFlow Exec(CCtx& c) override;
};

// Built-ins of other files.
void VbsFnEval(CCtx& c, CVbsVariant* a, int n, CVbsVariant& out);
void VbsFnExecute(CCtx& c, CVbsVariant* a, int n, CVbsVariant& out);
void VbsFnExecuteGlobal(CCtx& c, CVbsVariant* a, int n, CVbsVariant& out);
void VbsFnGetRef(CCtx& c, CVbsVariant* a, int n, CVbsVariant& out);
void VbsFnLenB(CCtx& c, CVbsVariant* a, int n, CVbsVariant& out);
void VbsFnLeftB(CCtx& c, CVbsVariant* a, int n, CVbsVariant& out);
void VbsFnRightB(CCtx& c, CVbsVariant* a, int n, CVbsVariant& out);
void VbsFnMidB(CCtx& c, CVbsVariant* a, int n, CVbsVariant& out);
void VbsFnInStrB(CCtx& c, CVbsVariant* a, int n, CVbsVariant& out);
void VbsFnAscB(CCtx& c, CVbsVariant* a, int n, CVbsVariant& out);
void VbsFnChrB(CCtx& c, CVbsVariant* a, int n, CVbsVariant& out);
void VbsFnEscape(CCtx& c, CVbsVariant* a, int n, CVbsVariant& out);
void VbsFnUnescape(CCtx& c, CVbsVariant* a, int n, CVbsVariant& out);

// Array helpers shared with the built-ins.
CVbsArray* VbsNewArray(const std::vector<int32_t>& uppers);
// The array Dim declares with these bounds (fixed when it has bounds, else dynamic and empty).
CVbsVariant VbsDimArray(const std::vector<int32_t>& uppers);
void VbsInitArrays(CVbsVariant* slots, const std::vector<SArrayInit>& inits);

}  // namespace zb::vbs
