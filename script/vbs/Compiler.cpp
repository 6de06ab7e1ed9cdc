/*
 * Turns the syntax tree of a script text into executable nodes, replacing variable names with slot
 * numbers or global entries. A first pass records the block's declarations, so code may use
 * procedures and classes defined further down; procedure bodies are compiled next and the block's
 * own statements last. An SScope carries the names visible to the body being compiled, while the
 * CCompiler holds those of the whole text. The entry points at the end cover a fresh text, one
 * continuing a head, one run inside a frame, and a single expression. Errors found here are thrown
 * as CVbsCompileError.
 */
#include "script/vbs/Compiler.h"

#include <unordered_map>

#include "script/vbs/Convert.h"
#include "script/vbs/Nodes.h"

namespace zb::vbs {

namespace {

// The names one body can see. The numbers in the maps differ in meaning: locals holds slots,
// refParams holds parameter indexes from 0 (slot minus one), and execLocals holds indexes into the
// list of variables made by Execute text.
struct SScope {
  SProcCode* proc = nullptr;
  SClassCode* cls = nullptr;
  std::unordered_map<std::string, int> locals;
  std::unordered_map<std::string, int> refParams;
  std::unordered_map<std::string, int> execLocals;  // variables Execute text declared
  std::unordered_map<int, SGlobal*> globalOrLocal;  // slots of undeclared names
  std::unordered_map<std::string, CVbsVariant> consts;
  // The innermost With comes last.
  std::vector<int> withSlots;
  // Points at the counter of the procedure or block that will own the code, so slots taken here
  // enlarge it directly. slotNames stays null outside procedures.
  int* pSlots = nullptr;
  std::vector<std::string>* slotNames = nullptr;
  // Loops open around the statement being compiled; Exit Do and Exit For are refused when the
  // count is zero.
  int nDo = 0, nFor = 0;

  // The counter and the name list grow together, so slotNames[i] names slot i. FrameScope and
  // FrameSlot depend on that, which is why even a nameless With slot gets an entry.
  int NewSlot(const std::string& name) {
    int s = (*pSlots)++;
    if (slotNames) slotNames->push_back(name);
    return s;
  }
};

class CCompiler {
public:
  // The tree is kept by reference and must outlive the compiler.
  CCompiler(CVbsRuntime& rt, const SAstBlock& ast, int nBlock) : m_rt(rt), m_ast(ast) {
    m_block = std::make_shared<CBlockCode>();
    m_block->m_nBlock = nBlock;
    m_block->m_bExplicit = ast.bOptionExplicit;
    m_bExplicit = ast.bOptionExplicit;
  }

  // The text continues the head's: the head's names and Option Explicit are this text's own, and
  // its hidden slots come after the head's.
  void After(const std::shared_ptr<CBlockCode>& head) {
    m_block->m_pHead = head;
    m_block->m_bExplicit = m_bExplicit = head->m_bExplicit;
    m_block->m_nSlots = head->m_nSlots;
    m_pHead = head.get();
  }

  std::shared_ptr<CBlockCode> Run(const SFrame* frame) {
    // Only a frame that belongs to a procedure makes Dim local; with any other frame the text
    // declares globals.
    if (frame && frame->proc) m_pLocalFrame = frame;
    m_block->m_nNextLine = m_ast.nNextLine;
    DeclareBlock(m_ast.body);
    // Done once all declarations are in, since these are indexes into m_decls. Procedures and
    // classes are left out.
    for (size_t i = 0; i < m_block->m_decls.size(); ++i)
      if (m_block->m_decls[i].kind == SGlobal::Var || m_block->m_decls[i].kind == SGlobal::Const)
        m_block->m_valueDecls.push_back(i);
    // Bodies wait until the whole block is declared, so a procedure can call one that stands below
    // it.
    for (auto& pc : m_pendingProcs) CompileProcBody(*pc.ast, *pc.code, pc.cls);
    SScope top;
    top.pSlots = &m_block->m_nSlots;
    if (frame) FrameScope(*frame, top);
    CompileBody(m_ast.body, top, m_block->m_body);
    // A text that others may continue keeps its names for their compiles.
    if (m_block->m_nNextLine && !m_pHead) m_block->m_declNames = std::move(m_blockNames);
    return m_block;
  }

  // Skips the declaration pass, as an expression declares nothing, and sees just the names of the
  // given frame and the globals.
  ExprPtr RunExpression(const SAstExpr& e, const SFrame& frame) {
    SScope sc;
    sc.pSlots = &m_block->m_nSlots;
    FrameScope(frame, sc);
    return CompileExpr(e, sc);
  }

private:
  // The code pointers are borrowed: the objects belong to m_procs of the block or procs of the
  // class, whose unique_ptrs keep them in place while those lists grow.
  struct SPendingProc {
    const SAstProc* ast;
    SProcCode* code;
    SClassCode* cls;
  };

  [[noreturn]] static void Fail(long err, int line, int col) { throw CVbsCompileError(err, line, col); }

  // The names of a running procedure's variables, parameters and result, and of the variables
  // Execute text declared in it (this text's own included).
  void FrameScope(const SFrame& f, SScope& sc) {
    const SProcCode* p = f.proc;
    if (!p) return;
    sc.cls = const_cast<SClassCode*>(p->cls);
    // Slot 0 is the result and is handled below. Slots with an empty name belong to With
    // statements and can't be named by script.
    for (size_t i = 1; i < p->slotNames.size(); ++i) {
      const std::string& name = p->slotNames[i];
      if (name.empty()) continue;
      std::string key = VbsLowerName(name);
      // For a second parameter passed by reference, i is 2 and the index stored is 1; passed by
      // value, it is stored as slot 2.
      if (static_cast<int>(i) <= p->nParams && !p->byVal[i - 1]) sc.refParams[key] = static_cast<int>(i) - 1;
      else sc.locals[key] = static_cast<int>(i);
    }
    // Names the procedure used without declaring keep their link to the global, so this text reads
    // them the same way the procedure does.
    sc.globalOrLocal = p->implicitSlots;
    if (p->kind == EProcKind::Function || p->kind == EProcKind::PropGet) sc.locals.emplace(VbsLowerName(p->name), 0);
    if (const SExecLocals* made = f.execLocals.get())
      for (size_t i = 0; i < made->keys.size(); ++i) sc.execLocals.emplace(made->keys[i], static_cast<int>(i));
    // An index of -1 marks a name that lives in one of the procedure's own slots, which the loop
    // above has already entered.
    for (const auto& [key, index] : m_localNames)
      if (index >= 0) sc.execLocals.emplace(key, index);
  }

  // The slot of a running procedure's variable, parameter or result of that name, or -1.
  static int FrameSlot(const SProcCode& p, const std::string& key) {
    for (size_t i = 1; i < p.slotNames.size(); ++i)
      if (!p.slotNames[i].empty() && VbsLowerName(p.slotNames[i]) == key) return static_cast<int>(i);
    bool hasResult = p.kind == EProcKind::Function || p.kind == EProcKind::PropGet;
    return hasResult && VbsLowerName(p.name) == key ? 0 : -1;
  }

  // Dim, or ReDim of a name not known yet, in text Execute runs inside a procedure: a
  // variable of that call of the procedure. A name the procedure used without declaring it
  // becomes its own; one it or an earlier text declared stays as it is (a second array of
  // that name is a type mismatch); a parameter or a name declared twice in the text is a
  // redefinition.
  void DeclareLocal(const SAstDecl& d, bool dim) {
    const SProcCode& p = *m_pLocalFrame->proc;
    const SExecLocals* made = m_pLocalFrame->execLocals.get();
    std::string key = VbsLowerName(d.name);
    int slot = FrameSlot(p, key);
    bool declared = m_localNames.count(key) || m_blockNames.count(key) || (made && made->Find(key) >= 0);
    // ReDim declares only a name that is unknown everywhere; otherwise it resizes what exists, and
    // CompileVariable finds that later.
    if (!dim && (declared || slot >= 0 || DeclaredGlobal(d.name))) return;
    // The slot exists because the procedure mentioned the name, and no earlier Execute text has
    // claimed it with a Dim.
    bool implicit = slot >= 0 && p.implicitSlots.count(slot) && !(made && made->Declares(slot));
    const bool parameter = slot >= 1 && slot <= p.nParams;
    if (m_localNames.count(key) || m_blockNames.count(key) || parameter) Fail(VBSERR_REDEFINED, d.nLine, d.nColumn);
    if (declared || (slot >= 0 && !implicit)) {
      if (d.bArray) Fail(VBSERR_TYPE_MISMATCH, d.nLine, d.nColumn);
      return;
    }
    SLocalDecl ld;
    ld.nSlot = slot;
    ld.bArray = dim && d.bArray;
    if (ld.bArray) ld.uppers = ConstBounds(d);
    // -1 stands for an existing slot. New variables are numbered after those of earlier texts:
    // with three already made, the first new one gets 3 and the next gets 4.
    int index = -1;
    if (slot < 0) {
      ld.key = key;
      index = static_cast<int>(made ? made->keys.size() : 0) + m_nNewLocals++;
    }
    m_localNames[key] = index;
    m_block->m_localDecls.push_back(std::move(ld));
  }

  // ---- declarations of the block ----
  void DeclareBlock(const AstBody& body) {
    for (const auto& sp : body) {
      const SAstStmt& s = *sp;
      switch (s.kind) {
        case EAstStmt::Proc: DeclareProc(s); break;
        case EAstStmt::Class: DeclareClass(s); break;
        case EAstStmt::Dim:
          for (const SAstDecl& d : s.decls) {
            if (m_pLocalFrame) {
              DeclareLocal(d, true);
              continue;
            }
            // The reference is good until the next AddDecl, which may move the vector. ConstBounds
            // adds no declarations, so it can be called while the reference is held.
            SBlockDecl& bd = AddDecl(d.name, SGlobal::Var, d.nLine, d.nColumn);
            bd.bArray = d.bArray;
            bd.uppers = ConstBounds(d);
          }
          break;
        case EAstStmt::ReDim:
          for (const SAstDecl& d : s.decls)
            if (m_pLocalFrame) DeclareLocal(d, false);
            else if (!OwnGlobal(VbsLowerName(d.name)) && !DeclaredGlobal(d.name)) AddDecl(d.name, SGlobal::Var, d.nLine, d.nColumn);
          break;
        case EAstStmt::Const:
          for (const SAstDecl& d : s.decls) {
            SScope none;
            // Evaluated before the name is added, so a constant doesn't see itself, only constants
            // declared earlier in the text.
            CVbsVariant v = ConstValue(*d.value, none);
            SBlockDecl& bd = AddDecl(d.name, SGlobal::Const, d.nLine, d.nColumn);
            bd.value = v;
            m_blockConsts[VbsLowerName(d.name)] = v;
          }
          break;
        default:
          for (const AstBody& b : s.bodies) DeclareBlock(b);
          for (const SAstCase& c : s.cases) DeclareBlock(c.body);
          break;
      }
    }
  }

  // A name this block declares (or the head it continues), or null.
  SGlobal* OwnGlobal(const std::string& key) const {
    if (auto it = m_blockNames.find(key); it != m_blockNames.end()) return m_block->m_decls[it->second].global;
    const SBlockDecl* d = HeadDecl(key);
    return d ? d->global : nullptr;
  }

  // The head's declaration of a name, or null.
  const SBlockDecl* HeadDecl(const std::string& key) const {
    if (!m_pHead) return nullptr;
    auto it = m_pHead->m_declNames.find(key);
    return it == m_pHead->m_declNames.end() ? nullptr : &m_pHead->m_decls[it->second];
  }

  // The value of a constant this block or its head declares, or null.
  const CVbsVariant* BlockConst(const std::string& key) const {
    if (auto it = m_blockConsts.find(key); it != m_blockConsts.end()) return &it->second;
    const SBlockDecl* d = HeadDecl(key);
    return d && d->kind == SGlobal::Const ? &d->value : nullptr;
  }

  SGlobal* DeclaredGlobal(const std::string& name) {
    SGlobal* g = m_rt.FindGlobal(name);
    return g && g->kind != SGlobal::Undeclared ? g : nullptr;
  }

  // Fails when this text already has the name; names of the head or of other texts may be declared
  // again. The returned reference is invalidated by the next call.
  SBlockDecl& AddDecl(const std::string& name, SGlobal::EKind kind, int line, int col) {
    std::string key = VbsLowerName(name);
    if (m_blockNames.count(key)) Fail(VBSERR_REDEFINED, line, col);
    SBlockDecl d;
    d.global = m_rt.GetGlobal(name);
    d.kind = kind;
    m_block->m_decls.push_back(std::move(d));
    m_blockNames[key] = m_block->m_decls.size() - 1;
    return m_block->m_decls.back();
  }

  // Gives one upper bound per dimension, and an empty list for an array declared without bounds.
  std::vector<int32_t> ConstBounds(const SAstDecl& d) {
    std::vector<int32_t> out;
    SScope none;
    for (const AstExprPtr& b : d.bounds) {
      CVbsVariant v = ConstValue(*b, none);
      if (!v.IsNumeric()) Fail(VBSERR_EXPECT_INT_CONST, b->nLine, b->nColumn);
      double x = VbsToDouble(v);
      // The range is tested before the cast, which would be undefined for a value that doesn't
      // fit. The limit leaves room for bound + 1 elements in an int32_t. A value of 3.0 passes;
      // 2.5 is cut to 2, differs and fails.
      if (x < 0 || x > 2147483646.0 || x != static_cast<int32_t>(x)) Fail(VBSERR_EXPECT_INT_CONST, b->nLine, b->nColumn);
      out.push_back(static_cast<int32_t>(x));
    }
    return out;
  }

  // A constant expression: literals, constants and operators on them.
  CVbsVariant ConstValue(const SAstExpr& e, SScope& sc) {
    CVbsVariant v;
    if (!TryConst(e, sc, v)) Fail(VBSERR_EXPECT_LITERAL, e.nLine, e.nColumn);
    return v;
  }

  // Returns false instead of failing, so CompileExpr can fall back to a node evaluated at run
  // time. A folding error is treated alike: 1 / 0 in ordinary code compiles, and its error appears
  // when the statement runs.
  bool TryConst(const SAstExpr& e, SScope& sc, CVbsVariant& out) {
    switch (e.kind) {
      case EAstExpr::Literal: out = e.value; return true;
      case EAstExpr::Paren: return TryConst(*e.a, sc, out);
      case EAstExpr::Name: return LookupConst(e.name, sc, out);
      case EAstExpr::Unary: {
        CVbsVariant a;
        if (!TryConst(*e.a, sc, a)) return false;
        try {
          VbsUnary(e.op, a, out);
        } catch (const CVbsRuntimeError&) {
          return false;
        }
        return true;
      }
      case EAstExpr::Binary: {
        CVbsVariant a, b;
        if (!TryConst(*e.a, sc, a) || !TryConst(*e.b, sc, b)) return false;
        try {
          // The two flags tell whether an operand was written directly as a literal, as opposed to
          // a constant's name or a nested expression.
          VbsBinary(e.op, a, b, out, e.a->kind == EAstExpr::Literal, e.b->kind == EAstExpr::Literal);
        } catch (const CVbsRuntimeError&) {
          return false;
        }
        return true;
      }
      default: return false;
    }
  }

  bool LookupConst(const std::string& name, SScope& sc, CVbsVariant& out) {
    std::string key = VbsLowerName(name);
    if (auto it = sc.consts.find(key); it != sc.consts.end()) { out = it->second; return true; }
    // A variable hides a constant of the same name from further out. This order must agree with
    // CompileName, or folding would use a value that the name doesn't refer to.
    if (sc.locals.count(key) || sc.refParams.count(key) || sc.execLocals.count(key)) return false;
    if (const CVbsVariant* v = BlockConst(key)) { out = *v; return true; }
    // Declared by this text or its head but not as a constant, so neither an outer nor a
    // predefined constant may stand in for it.
    if (OwnGlobal(key)) return false;
    if (SGlobal* g = DeclaredGlobal(name)) {
      if (g->kind != SGlobal::Const) return false;
      out = g->value;
      return true;
    }
    return VbsFindConstant(name, out);
  }

  // Lays out the slots: 0 for the result, then the parameters from 1. For F(a, ByVal b), nSlots
  // starts at 3 and byVal is {false, true}, so parameter slot i belongs to byVal[i - 1]. Locals
  // are added after these when the body is compiled.
  std::unique_ptr<SProcCode> MakeProc(const SAstProc& a, SClassCode* cls) {
    auto p = std::make_unique<SProcCode>();
    p->name = a.name;
    p->kind = a.kind;
    p->bPublic = a.bPublic;
    p->bDefault = a.bDefault;
    p->nParams = static_cast<int>(a.params.size());
    p->nBlock = m_block->m_nBlock;
    p->nLine = a.nLine;
    p->cls = cls;
    p->slotNames.push_back(a.name);
    for (const SAstParam& prm : a.params) {
      p->byVal.push_back(prm.bByVal);
      p->slotNames.push_back(prm.name);
    }
    p->nSlots = 1 + p->nParams;
    return p;
  }

  void DeclareProc(const SAstStmt& s) {
    const SAstProc& a = *s.proc;
    auto p = MakeProc(a, nullptr);
    // A procedure defined again replaces the earlier one.
    auto known = m_blockNames.find(VbsLowerName(a.name));
    // A name taken by something other than a procedure goes to AddDecl, which reports the
    // redefinition.
    const bool again = known != m_blockNames.end() && m_block->m_decls[known->second].kind == SGlobal::Proc;
    SBlockDecl& d = again ? m_block->m_decls[known->second] : AddDecl(a.name, SGlobal::Proc, a.nLine, a.nColumn);
    // Just the declaration is switched to the new code. The replaced procedure stays in the
    // pending list and is still compiled, so an error in its body stops the text.
    d.proc = p.get();
    m_pendingProcs.push_back({&a, p.get(), nullptr});
    m_block->m_procs.push_back(std::move(p));
  }

  void DeclareClass(const SAstStmt& s) {
    const SAstClass& a = *s.cls;
    auto cls = std::make_unique<SClassCode>();
    cls->name = a.name;
    for (size_t i = 0; i < a.fields.size(); ++i) {
      const SAstDecl& f = a.fields[i];
      std::string key = VbsLowerName(f.name);
      if (cls->members.count(key)) Fail(VBSERR_REDEFINED, f.nLine, f.nColumn);
      SClassMember m;
      m.kind = SClassMember::Field;
      m.bPublic = a.fieldPublic[i];
      // A field's number is its position in fieldNames; CMeFieldExpr addresses it by that number.
      m.nField = static_cast<int>(cls->fieldNames.size());
      cls->fieldNames.push_back(f.name);
      if (f.bArray) cls->arrayInits.push_back(SArrayInit{m.nField, ConstBounds(f)});
      cls->members.emplace(key, m);
    }
    for (const auto& ap : a.procs) {
      auto p = MakeProc(*ap, cls.get());
      std::string key = VbsLowerName(ap->name);
      auto it = cls->members.find(key);
      // Get, Let and Set of one property share a single member, so meeting the name again is
      // allowed when both are property procedures.
      bool isProp = ap->kind == EProcKind::PropGet || ap->kind == EProcKind::PropLet || ap->kind == EProcKind::PropSet;
      if (it == cls->members.end()) {
        SClassMember m;
        m.kind = isProp ? SClassMember::Property : SClassMember::Method;
        m.bPublic = ap->bPublic;
        it = cls->members.emplace(key, m).first;
      } else if (!isProp || it->second.kind != SClassMember::Property) {
        Fail(VBSERR_REDEFINED, ap->nLine, ap->nColumn);
      }
      SClassMember& m = it->second;
      const SProcCode** slot = ap->kind == EProcKind::PropGet   ? &m.get
                               : ap->kind == EProcKind::PropLet ? &m.let
                               : ap->kind == EProcKind::PropSet ? &m.set
                                                                : &m.method;
      // The slot for this kind of procedure is already filled, as with two Property Get of one
      // name.
      if (*slot) Fail(VBSERR_REDEFINED, ap->nLine, ap->nColumn);
      *slot = p.get();
      // One public accessor makes the whole property public, whatever the order in which they are
      // written.
      if (ap->bPublic) m.bPublic = true;
      if (ap->bDefault) {
        if (cls->defaultMember && cls->defaultMember != &m) Fail(1052, ap->nLine, ap->nColumn);
        // Points into cls->members, so entries must keep their address while more members are
        // added. The accessors of one property may all be marked default, since they lead to the
        // same entry.
        cls->defaultMember = &m;
      }
      // Only a Sub serves as initializer or terminator; a Function of that name stays an ordinary
      // method.
      if (ap->kind == EProcKind::Sub && key == "class_initialize") cls->init = p.get();
      if (ap->kind == EProcKind::Sub && key == "class_terminate") cls->term = p.get();
      // The raw pointers are taken before ownership moves to the class in the next statement.
      m_pendingProcs.push_back({ap.get(), p.get(), cls.get()});
      cls->procs.push_back(std::move(p));
    }
    SBlockDecl& d = AddDecl(a.name, SGlobal::Class, a.nLine, a.nColumn);
    d.cls = cls.get();
    m_block->m_classes.push_back(std::move(cls));
  }

  // ---- procedures ----
  void CompileProcBody(const SAstProc& a, SProcCode& p, SClassCode* cls) {
    SScope sc;
    sc.proc = &p;
    sc.cls = cls;
    sc.pSlots = &p.nSlots;
    sc.slotNames = &p.slotNames;
    for (size_t i = 0; i < a.params.size(); ++i) {
      std::string key = VbsLowerName(a.params[i].name);
      // By-reference parameters are addressed by index from 0, by-value ones by slot from 1.
      if (a.params[i].bByVal) sc.locals[key] = static_cast<int>(i) + 1;
      else sc.refParams[key] = static_cast<int>(i);
    }
    // Runs over the whole body first, so a Dim further down already covers uses above it.
    DeclareLocals(a.body, sc, p);
    CompileBody(a.body, sc, p.body);
    // Moved out only after the body is compiled, because CompileName adds to it on the way.
    // FrameScope reads it when Execute text runs in this procedure.
    p.implicitSlots = std::move(sc.globalOrLocal);
  }

  void DeclareLocals(const AstBody& body, SScope& sc, SProcCode& p) {
    for (const auto& sp : body) {
      const SAstStmt& s = *sp;
      if (s.kind == EAstStmt::Dim) {
        for (const SAstDecl& d : s.decls) {
          std::string key = VbsLowerName(d.name);
          // Variables, parameters and constants share one set of names within a procedure.
          if (sc.locals.count(key) || sc.refParams.count(key) || sc.consts.count(key))
            Fail(VBSERR_REDEFINED, d.nLine, d.nColumn);
          int slot = sc.NewSlot(d.name);
          sc.locals[key] = slot;
          if (d.bArray) p.arrayInits.push_back(SArrayInit{slot, ConstBounds(d)});
        }
      } else if (s.kind == EAstStmt::Const) {
        for (const SAstDecl& d : s.decls) {
          std::string key = VbsLowerName(d.name);
          if (sc.locals.count(key) || sc.refParams.count(key) || sc.consts.count(key))
            Fail(VBSERR_REDEFINED, d.nLine, d.nColumn);
          // Evaluated against the scope built so far, so it can use constants declared above it in
          // the procedure but no variable.
          sc.consts[key] = ConstValue(*d.value, sc);
        }
      } else {
        // There is no block scope: names in nested bodies belong to the procedure as a whole.
        for (const AstBody& b : s.bodies) DeclareLocals(b, sc, p);
        for (const SAstCase& c : s.cases) DeclareLocals(c.body, sc, p);
      }
    }
  }

  // ---- statements ----
  void CompileBody(const AstBody& body, SScope& sc, CStmtList& out) {
    for (const auto& sp : body) {
      StmtPtr s = CompileStmt(*sp, sc);
      // Declarations yield no statement, as the earlier passes have dealt with them.
      if (!s) continue;
      s->m_nLine = sp->nLine;
      s->m_nColumn = sp->nColumn;
      out.m_stmts.push_back(std::move(s));
    }
  }

  StmtPtr CompileStmt(const SAstStmt& s, SScope& sc) {
    switch (s.kind) {
      case EAstStmt::Assign:
      case EAstStmt::Set: return CompileAssign(s, sc);
      case EAstStmt::Call: {
        ExprPtr e = CompileExpr(*s.target, sc);
        // The conversions are operators rather than functions: called as a statement they
        // stop with error 458 once they have converted.
        if (auto* b = dynamic_cast<CBuiltinExpr*>(e.get()); b && IsConversion(b->m_pFn->name))
          e = std::make_unique<CConversionStmtExpr>(std::move(e));
        else if (s.target->kind == EAstExpr::Name && s.target->args.empty() && !s.target->bParens)
          e = std::make_unique<CVariableStmtExpr>(std::move(e));
        return std::make_unique<CCallStmt>(std::move(e));
      }
      case EAstStmt::Dim:
      case EAstStmt::Const:
      case EAstStmt::Proc:
      case EAstStmt::Class: return nullptr;
      case EAstStmt::ReDim: {
        auto r = std::make_unique<CReDimStmt>();
        r->m_bPreserve = s.bPreserve;
        for (const SAstDecl& d : s.decls) {
          // ReDim may create the variable; Erase, For and For Each pass false and leave an unknown
          // name to CompileName.
          r->m_targets.push_back(CompileVariable(d.name, d.nLine, d.nColumn, sc, true));
          ExprList bounds;
          for (const AstExprPtr& b : d.bounds) bounds.push_back(CompileExpr(*b, sc));
          r->m_bounds.push_back(std::move(bounds));
        }
        return r;
      }
      case EAstStmt::Erase: {
        auto r = std::make_unique<CEraseStmt>();
        for (const SAstDecl& d : s.decls) r->m_targets.push_back(CompileVariable(d.name, d.nLine, d.nColumn, sc, false));
        return r;
      }
      case EAstStmt::If: {
        auto r = std::make_unique<CIfStmt>();
        for (const AstExprPtr& c : s.conds) r->m_conds.push_back(CompileExpr(*c, sc));
        r->m_bodies.resize(s.bodies.size());
        for (size_t i = 0; i < s.bodies.size(); ++i) CompileBody(s.bodies[i], sc, r->m_bodies[i]);
        return r;
      }
      case EAstStmt::Select: {
        auto r = std::make_unique<CSelectStmt>();
        r->m_subject = CompileExpr(*s.target, sc);
        r->m_values.resize(s.cases.size());
        r->m_bodies.resize(s.cases.size());
        for (size_t i = 0; i < s.cases.size(); ++i) {
          for (const AstExprPtr& v : s.cases[i].values) r->m_values[i].push_back(CompileExpr(*v, sc));
          CompileBody(s.cases[i].body, sc, r->m_bodies[i]);
        }
        return r;
      }
      case EAstStmt::For: {
        auto r = std::make_unique<CForStmt>();
        r->m_var = CompileVariable(s.name, s.nLine, s.nColumn, sc, false);
        r->m_from = CompileExpr(*s.value, sc);
        r->m_to = CompileExpr(*s.to, sc);
        if (s.step) r->m_step = CompileExpr(*s.step, sc);
        // Raised around the body only, and shared by For and For Each, so Exit For is accepted in
        // either.
        ++sc.nFor;
        CompileBody(s.bodies[0], sc, r->m_body);
        --sc.nFor;
        return r;
      }
      case EAstStmt::ForEach: {
        auto r = std::make_unique<CForEachStmt>();
        r->m_var = CompileVariable(s.name, s.nLine, s.nColumn, sc, false);
        r->m_coll = CompileExpr(*s.value, sc);
        ++sc.nFor;
        CompileBody(s.bodies[0], sc, r->m_body);
        --sc.nFor;
        return r;
      }
      case EAstStmt::Do:
      case EAstStmt::While: {
        auto r = std::make_unique<CDoStmt>();
        if (s.value) r->m_cond = CompileExpr(*s.value, sc);
        r->m_bWhile = s.kind == EAstStmt::While ? true : s.bWhile;
        r->m_bAtTop = s.kind == EAstStmt::While ? true : s.bCondAtTop;
        // While isn't counted: Exit Do directly inside a While loop is refused unless a Do loop
        // encloses it.
        if (s.kind == EAstStmt::Do) ++sc.nDo;
        CompileBody(s.bodies[0], sc, r->m_body);
        if (s.kind == EAstStmt::Do) --sc.nDo;
        return r;
      }
      case EAstStmt::With: {
        auto r = std::make_unique<CWithStmt>();
        // Compiled before the new slot is pushed, so "With .Child" refers to the object of the
        // enclosing With.
        r->m_obj = CompileExpr(*s.target, sc);
        // A slot per With keeps nested ones apart; WithObject reads the one pushed last.
        r->m_nSlot = sc.NewSlot("");
        sc.withSlots.push_back(r->m_nSlot);
        CompileBody(s.bodies[0], sc, r->m_body);
        sc.withSlots.pop_back();
        return r;
      }
      case EAstStmt::Exit: {
        EFlow f = EFlow::ExitProc;
        bool ok = true;
        switch (s.exitKind) {
          case EExitKind::Do: f = EFlow::ExitDo; ok = sc.nDo > 0; break;
          case EExitKind::For: f = EFlow::ExitFor; ok = sc.nFor > 0; break;
          // Outside a procedure sc.proc is null and the test fails. The kind must match as well,
          // so Exit Sub within a Function is refused.
          case EExitKind::Function: ok = sc.proc && sc.proc->kind == EProcKind::Function; break;
          case EExitKind::Sub: ok = sc.proc && sc.proc->kind == EProcKind::Sub; break;
          case EExitKind::Property:
            ok = sc.proc && (sc.proc->kind == EProcKind::PropGet || sc.proc->kind == EProcKind::PropLet ||
                             sc.proc->kind == EProcKind::PropSet);
            break;
        }
        if (!ok) Fail(VBSERR_INVALID_EXIT_DO, s.nLine, s.nColumn);
        return std::make_unique<CExitStmt>(f);
      }
      case EAstStmt::OnErrorResume: return std::make_unique<COnErrorStmt>(true);
      case EAstStmt::OnErrorGoto0: return std::make_unique<COnErrorStmt>(false);
      case EAstStmt::Stop: return std::make_unique<CStopStmt>();
    }
    return nullptr;
  }

  // Compares with exact case, which works because the caller passes the name stored in the
  // builtin's entry and not the script's spelling.
  static bool IsConversion(std::string_view name) {
    static const char* const kNames[] = {"CBool", "CByte", "CCur", "CDate", "CDbl", "CInt", "CLng", "CSng", "CStr"};
    for (const char* n : kNames)
      if (name == n) return true;
    return false;
  }

  // Tells nodes that denote a variable from constants, calls and members. CompileVariable rejects
  // the others, and CompileAssign uses it to decide on appending.
  static bool IsVariableNode(const CExpr* e) {
    return dynamic_cast<const CLocalExpr*>(e) || dynamic_cast<const CRefParamExpr*>(e) ||
           dynamic_cast<const CGlobalExpr*>(e) || dynamic_cast<const CMeFieldExpr*>(e) ||
           dynamic_cast<const CGlobalOrLocalExpr*>(e) || dynamic_cast<const CExecLocalExpr*>(e);
  }

  // The pieces after the target of "x = x & a & b ...": null unless the chain of & starts with x.
  static std::vector<const SAstExpr*> AppendTails(const SAstExpr& target, const SAstExpr& value) {
    std::vector<const SAstExpr*> tails;
    // The chain leans left: x & a & b is (x & a) & b. The walk collects b, then a, and stops at x;
    // the reversal restores a, b. For x = a & x it stops at a, and nothing is returned.
    const SAstExpr* e = &value;
    while (e->kind == EAstExpr::Binary && e->op == EVbsOp::Concat) {
      tails.push_back(e->b.get());
      e = e->a.get();
    }
    if (tails.empty() || e->kind != EAstExpr::Name || !VbsNameEquals(e->name, target.name)) return {};
    return {tails.rbegin(), tails.rend()};
  }

  StmtPtr CompileAssign(const SAstStmt& s, SScope& sc) {
    bool isSet = s.kind == EAstStmt::Set;
    const SAstExpr& t = *s.target;
    if (t.kind == EAstExpr::Literal || t.kind == EAstExpr::Binary || t.kind == EAstExpr::Unary ||
        t.kind == EAstExpr::New || t.kind == EAstExpr::Paren || t.kind == EAstExpr::Me)
      Fail(VBSERR_SYNTAX, t.nLine, t.nColumn);
    ExprPtr target = CompileExpr(t, sc);
    const SAstExpr& v = *s.value;
    // Limited to plain variables. A name that resolves to a property or a host member takes the
    // ordinary assignment, and so does Set.
    if (!isSet && t.kind == EAstExpr::Name && IsVariableNode(target.get())) {
      std::vector<const SAstExpr*> tails = AppendTails(t, v);
      if (!tails.empty()) {
        ExprList pieces;
        for (const SAstExpr* p : tails) pieces.push_back(CompileExpr(*p, sc));
        return std::make_unique<CAppendStmt>(std::move(target), std::move(pieces));
      }
    }
    return std::make_unique<CAssignStmt>(std::move(target), CompileExpr(v, sc), isSet);
  }

  // A variable for For, ReDim and Erase: declares it when the name is unknown and declare is set.
  ExprPtr CompileVariable(const std::string& name, int line, int col, SScope& sc, bool declare) {
    std::string key = VbsLowerName(name);
    // ReDim of a name known nowhere gives the procedure a real local. Left to CompileName, the
    // name would become one that can also refer to a global.
    if (declare && sc.proc && !sc.locals.count(key) && !sc.refParams.count(key) &&
        !(sc.cls && sc.cls->Find(name)) && !OwnGlobal(key) && !DeclaredGlobal(name)) {
      int slot = sc.NewSlot(name);
      sc.locals[key] = slot;
      return std::make_unique<CLocalExpr>(slot);
    }
    // A made-up name node sends the lookup through CompileName, so the same hiding rules hold
    // here. A constant or function found that way is refused below.
    SAstExpr e;
    e.kind = EAstExpr::Name;
    e.name = name;
    e.nLine = line;
    e.nColumn = col;
    ExprPtr r = CompileExpr(e, sc);
    if (!IsVariableNode(r.get())) Fail(VBSERR_INVALID_FOR_VAR, line, col);
    return r;
  }

  // ---- expressions ----
  ExprList CompileArgs(const std::vector<AstExprPtr>& args, SScope& sc) {
    ExprList out;
    for (const AstExprPtr& a : args) out.push_back(CompileExpr(*a, sc));
    return out;
  }

  ExprPtr CompileExpr(const SAstExpr& e, SScope& sc) {
    switch (e.kind) {
      case EAstExpr::Literal: return std::make_unique<CLiteralExpr>(e.value, true);
      case EAstExpr::Name: return CompileName(e, sc, nullptr);
      case EAstExpr::Member: {
        ExprPtr obj = e.a ? CompileExpr(*e.a, sc) : WithObject(e, sc);
        return std::make_unique<CMemberExpr>(std::move(obj), e.name, ExprList());
      }
      case EAstExpr::Call: {
        ExprList args = CompileArgs(e.args, sc);
        const SAstExpr& t = *e.a;
        if (t.kind == EAstExpr::Name) return CompileName(t, sc, &args);
        if (t.kind == EAstExpr::Member) {
          ExprPtr obj = t.a ? CompileExpr(*t.a, sc) : WithObject(t, sc);
          auto member = std::make_unique<CMemberExpr>(std::move(obj), t.name, std::move(args));
          // Lets the node tell obj.f() from obj.f, as both have an empty argument list.
          member->m_bEmptyParens = e.bParens && e.args.empty();
          return member;
        }
        // Covers targets that are neither a name nor a member: in f(1)(2) the inner call becomes
        // the base and 2 the index.
        return std::make_unique<CIndexExpr>(CompileExpr(t, sc), std::move(args));
      }
      case EAstExpr::Unary: {
        CVbsVariant v;
        // -5 is still a number written in the script; -K of a constant is not.
        if (TryConst(e, sc, v)) return std::make_unique<CLiteralExpr>(v, e.a->kind == EAstExpr::Literal);
        return std::make_unique<CUnaryExpr>(e.op, CompileExpr(*e.a, sc));
      }
      case EAstExpr::Binary: {
        CVbsVariant v;
        // Folds 2 * 3 to the value 6, marked as not written literally in the script. Is goes to
        // VbsMakeBinary unfolded.
        if (e.op != EVbsOp::Is && TryConst(e, sc, v)) return std::make_unique<CLiteralExpr>(v, false);
        return VbsMakeBinary(e.op, CompileExpr(*e.a, sc), CompileExpr(*e.b, sc));
      }
      case EAstExpr::New: {
        // Takes the global entry without checking that it is a class, so the class may be defined
        // by a later text.
        return std::make_unique<CNewExpr>(m_rt.GetGlobal(e.name));
      }
      case EAstExpr::Me:
        // Execute text run in a method passes this test too, as FrameScope copies the class of the
        // running procedure.
        if (!sc.cls) Fail(VBSERR_INVALID_ME, e.nLine, e.nColumn);
        return std::make_unique<CMeExpr>();
      case EAstExpr::Paren: return std::make_unique<CParenExpr>(CompileExpr(*e.a, sc));
    }
    Fail(VBSERR_SYNTAX, e.nLine, e.nColumn);
  }

  // ".x" outside With compiles; it stops with error 505 when it runs.
  static ExprPtr WithObject(const SAstExpr&, SScope& sc) {
    if (sc.withSlots.empty()) return std::make_unique<CRaiseExpr>(VBSERR_INVALID_REFERENCE);
    return std::make_unique<CLocalExpr>(sc.withSlots.back());
  }

  // A name alone (args null) or called with arguments.
  ExprPtr CompileName(const SAstExpr& e, SScope& sc, ExprList* args) {
    std::string key = VbsLowerName(e.name);
    // Moves the arguments out, so it may run once per lookup; each use is therefore followed by a
    // return.
    auto index = [&](ExprPtr base) -> ExprPtr {
      if (!args) return base;
      return std::make_unique<CIndexExpr>(std::move(base), std::move(*args));
    };
    if (auto it = sc.consts.find(key); it != sc.consts.end()) return index(std::make_unique<CLiteralExpr>(it->second, false));
    bool ownName = sc.proc && VbsNameEquals(sc.proc->name, e.name) &&
                   (sc.proc->kind == EProcKind::Function || sc.proc->kind == EProcKind::PropGet);
    // Inside F, the bare name is the result in slot 0, while F(n - 1) has arguments and goes on to
    // be resolved as a call. That is what makes F = F(n - 1) recurse.
    if (ownName && !args) return std::make_unique<CLocalExpr>(0);
    if (auto it = sc.locals.find(key); it != sc.locals.end()) {
      // An undeclared name met earlier: the node gets both the global and the slot, just as at its
      // first use.
      if (auto g = sc.globalOrLocal.find(it->second); g != sc.globalOrLocal.end())
        return index(std::make_unique<CGlobalOrLocalExpr>(g->second, it->second, m_bExplicit));
      return index(std::make_unique<CLocalExpr>(it->second));
    }
    if (auto it = sc.refParams.find(key); it != sc.refParams.end()) return index(std::make_unique<CRefParamExpr>(it->second));
    if (auto it = sc.execLocals.find(key); it != sc.execLocals.end()) return index(std::make_unique<CExecLocalExpr>(it->second));
    if (sc.cls) {
      if (const SClassMember* m = sc.cls->Find(e.name)) {
        if (m->kind == SClassMember::Field) return index(std::make_unique<CMeFieldExpr>(m->nField));
        return std::make_unique<CMeCallExpr>(m, args ? std::move(*args) : ExprList());
      }
    }
    if (const CVbsVariant* v = BlockConst(key)) return index(std::make_unique<CLiteralExpr>(*v, false));
    SGlobal* g = OwnGlobal(key);
    const bool own = g != nullptr;
    if (!own) g = DeclaredGlobal(e.name);
    if (g) {
      // Constants of other texts are folded in. A name this text declares is excluded, since its
      // global may still hold a constant from an earlier text and the new declaration counts.
      if (g->kind == SGlobal::Const && !own) return index(std::make_unique<CLiteralExpr>(g->value, false));
      if (args) return std::make_unique<CCallGlobalExpr>(g, std::move(*args), m_bExplicit);
      return std::make_unique<CGlobalExpr>(g, m_bExplicit);
    }
    CVbsVariant cv;
    if (VbsFindConstant(e.name, cv)) return index(std::make_unique<CLiteralExpr>(cv, false));
    if (const SBuiltin* b = VbsFindBuiltin(e.name)) return std::make_unique<CBuiltinExpr>(b, args ? std::move(*args) : ExprList());
    if (key == "err") return index(std::make_unique<CErrExpr>());
    // Items are tried in order, each by its own name first and then, if it exposes global members,
    // by those.
    for (const SNamedItem& it : m_rt.m_namedItems) {
      if (VbsNameEquals(it.name, e.name)) return index(std::make_unique<CObjectExpr>(it.obj));
      if (!it.bGlobalMembers) continue;
      int id = it.obj->FindMember(e.name);
      if (id >= 0) return std::make_unique<CHostCallExpr>(it.obj, id, args ? std::move(*args) : ExprList());
    }
    // Nothing is known by this name yet, so it may turn out to be a global or a local. It gets a
    // slot linked to the global, and entering it in locals makes later uses in the procedure share
    // that slot.
    if (!args && sc.proc) {
      int slot = sc.NewSlot(e.name);
      sc.locals[key] = slot;
      sc.globalOrLocal[slot] = m_rt.GetGlobal(e.name);
      return std::make_unique<CGlobalOrLocalExpr>(sc.globalOrLocal[slot], slot, m_bExplicit);
    }
    // Still unknown, and either called with arguments or outside a procedure. The node keeps the
    // global entry, so a declaration made before it runs can still give it a meaning.
    g = m_rt.GetGlobal(e.name);
    if (args) return std::make_unique<CCallGlobalExpr>(g, std::move(*args), m_bExplicit);
    return std::make_unique<CGlobalExpr>(g, m_bExplicit);
  }

  CVbsRuntime& m_rt;
  const SAstBlock& m_ast;
  std::shared_ptr<CBlockCode> m_block;
  bool m_bExplicit = false;
  std::unordered_map<std::string, size_t> m_blockNames;  // lower-case name -> index in m_decls
  // Values by lower-case name, kept during the declaration pass so that later constants and array
  // bounds can use them.
  std::unordered_map<std::string, CVbsVariant> m_blockConsts;
  const CBlockCode* m_pHead = nullptr;  // the text this one continues
  // Filled while declaring and compiled by Run afterwards, in the order of the text.
  std::vector<SPendingProc> m_pendingProcs;
  // Text Execute runs inside a procedure: that procedure's frame, and the names the text
  // declares in it (lower-case -> index of a new variable, -1 for one of the procedure's slots).
  const SFrame* m_pLocalFrame = nullptr;
  std::unordered_map<std::string, int> m_localNames;
  // Counts just the variables new to the call, not names that reuse a slot; DeclareLocal adds it
  // to the number made by earlier texts.
  int m_nNewLocals = 0;
};

}  // namespace

std::shared_ptr<CBlockCode> CVbsCompiler::Compile(CVbsRuntime& rt, const SAstBlock& ast, int nBlock) {
  return CCompiler(rt, ast, nBlock).Run(nullptr);
}

std::shared_ptr<CBlockCode> CVbsCompiler::CompileAfter(CVbsRuntime& rt, const SAstBlock& ast, int nBlock,
                                                       const std::shared_ptr<CBlockCode>& head) {
  // Not a temporary as in the other entry points, because After must take over the head's slots
  // and names before Run.
  CCompiler compiler(rt, ast, nBlock);
  compiler.After(head);
  return compiler.Run(nullptr);
}

std::shared_ptr<CBlockCode> CVbsCompiler::CompileInFrame(CVbsRuntime& rt, const SAstBlock& ast, int nBlock,
                                                         const SFrame& f) {
  return CCompiler(rt, ast, nBlock).Run(&f);
}

ExprPtr CVbsCompiler::CompileExpression(CVbsRuntime& rt, const SAstExpr& e, const SFrame& f) {
  // Static since the compiler keeps a reference to a tree, even though an expression has no block
  // of its own.
  static const SAstBlock empty;
  return CCompiler(rt, empty, f.nBlock).RunExpression(e, f);
}

}  // namespace zb::vbs
