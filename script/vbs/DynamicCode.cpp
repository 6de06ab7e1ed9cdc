// Code a script builds while it runs: Eval, Execute, ExecuteGlobal, and GetRef. The text is
// compiled by the engine itself and runs with the powers of the script that gave it.
#include "script/vbs/Compiler.h"
#include "script/vbs/Convert.h"
#include "script/vbs/Nodes.h"
#include "script/vbs/Parser.h"

namespace zb::vbs {

namespace {

std::string TextArg(const CVbsVariant& v) {
  if (v.IsNull()) VbsThrow(VBSERR_INVALID_NULL);
  return VbsToString(v);
}

// Code is given as text: a number, Empty or Null is a type mismatch.
void CheckCodeText(const CVbsVariant& v) {
  if (!v.IsString() && !v.IsObject()) VbsThrow(VBSERR_TYPE_MISMATCH);
}

// Text that does not parse reaches the script as a syntax error (1002) from the compiler, a
// number no Double holds as error 1031.
template <class F>
auto Parsed(F&& parse) {
  try {
    return parse();
  } catch (const CVbsCompileError& e) {
    throw CVbsRuntimeError(e.m_nNumber == VBSERR_INVALID_NUMBER ? VBSERR_INVALID_NUMBER : VBSERR_SYNTAX, {},
                           VBS_SOURCE_COMPILE);
  }
}

// Other compile errors of the text (a name defined twice) reach it as run-time errors of
// their number.
template <class F>
auto Compiled(F&& compile) {
  try {
    return compile();
  } catch (const CVbsCompileError& e) {
    throw CVbsRuntimeError(e.m_nNumber);
  }
}

// Enters the variables a block run inside a procedure declares into that call's own.
void DeclareLocals(SExecLocals& locals, CVbsVariant* vars, const CBlockCode& block) {
  for (const SLocalDecl& d : block.m_localDecls) {
    CVbsVariant* v;
    if (d.nSlot >= 0) {
      locals.declaredSlots.push_back(d.nSlot);
      v = &vars[d.nSlot];
    } else {
      const size_t bytes = locals.nBytes + sizeof(CVbsVariant) + sizeof(std::string) + kVbsHeapBlock + d.key.size();
      locals.charge.Set(bytes);  // error 7 before the variable is made
      locals.nBytes = bytes;
      v = &locals.values.emplace_back();
      locals.keys.push_back(d.key);
    }
    if (d.bArray) *v = VbsDimArray(d.uppers);
  }
}

// Runs a block in a frame of its own; a local block shares the variables of the running
// procedure (and has no hidden slots of its own).
void RunBlock(CCtx& c, const std::shared_ptr<CBlockCode>& block, bool local) {
  SFrame* caller = c.m_pFrame;
  SFrame f;
  f.nBlock = block->m_nBlock;
  f.parent = caller;
  if (local) {
    if (block->m_nSlots) VbsThrow(VBSERR_SYNTAX);  // With inside text run in a procedure
    f.vars = caller->vars;
    f.refs = caller->refs;
    f.me = caller->me;
    f.proc = caller->proc;
    if (!caller->execLocals) caller->execLocals = std::make_shared<SExecLocals>();
    f.execLocals = caller->execLocals;
  }
  struct SGuard {
    CCtx& c;
    SFrame& f;
    SFrame* caller;
    int base;
    bool pushed;
    ~SGuard() {
      c.m_pFrame = caller;
      c.LeaveCall();
      if (pushed) c.PopFrame(f, base);
    }
  };
  c.EnterCall();
  SGuard guard{c, f, caller, c.m_nTop, false};
  if (!local) {
    c.PushFrame(f, block->m_nSlots);
    guard.pushed = true;
  }
  c.m_pFrame = &f;
  // A second array declared for a variable that holds one already is a type mismatch.
  for (const SBlockDecl& d : block->m_decls)
    if (d.kind == SGlobal::Var && d.bArray && d.global->value.IsArray() && d.global->value.GetArray()->bFixed)
      VbsThrow(VBSERR_TYPE_MISMATCH);
  c.DeclareBlock(block);
  if (local) DeclareLocals(*f.execLocals, f.vars, *block);
  block->m_body.Exec(c);
}

void Run(CCtx& c, const CVbsVariant& text, bool global) {
  CheckCodeText(text);
  std::string code = TextArg(text);
  SFrame* caller = c.m_pFrame;
  bool local = !global && caller && caller->proc;
  int nBlock = caller ? caller->nBlock : c.m_nCurBlock;
  const size_t bytes = VbsCodeBytes(code.size());
  std::shared_ptr<CBlockCode> block;
  {
    CVbsCharge parsing;
    parsing.Set(bytes);  // error 7 before the text is parsed
    SAstBlock ast = Parsed([&] { return CVbsParser::Parse(code); });
    block = Compiled([&] {
      return local ? CVbsCompiler::CompileInFrame(c, ast, nBlock, *caller) : CVbsCompiler::Compile(c, ast, nBlock);
    });
  }
  block->m_charge.Set(bytes);  // for as long as procedures or classes of the text live
  RunBlock(c, block, local);
}

// The object GetRef gives: calling it (its default member) calls the procedure.
class CVbsProcRef : public CVbsObject {
public:
  CVbsProcRef(CCtx* rt, const SGlobal& g) : m_pRuntime(rt), m_pProc(g.proc), m_owner(g.owner), m_alive(rt->m_alive) {}
  const CVbsClassInfo* GetClassInfo() const override {
    static const CVbsClassInfo info = [] {
      CVbsClassInfo c("Object");
      c.SetDefaultMember(c.AddMember(SVbsMember{"Call", -1, &CVbsProcRef::Call}));
      return c;
    }();
    return &info;
  }

private:
  static void Call(CVbsObject* self, const SVbsArgs& args, CVbsVariant& result) {
    auto* ref = static_cast<CVbsProcRef*>(self);
    if (!*ref->m_alive) VbsThrow(VBSERR_INVALID_CALL);
    ref->m_pRuntime->CallProcValues(ref->m_pProc, nullptr, args, nullptr, &result);
  }
  CCtx* m_pRuntime;
  const SProcCode* m_pProc;
  std::shared_ptr<const CBlockCode> m_owner;
  std::shared_ptr<bool> m_alive;
};

}  // namespace

void VbsFnEval(CCtx& c, CVbsVariant* a, int, CVbsVariant& out) {
  // Null and Empty evaluate to themselves.
  if (a[0].IsNull() || a[0].IsEmpty()) {
    out = a[0];
    return;
  }
  std::string code = TextArg(a[0]);
  SFrame* caller = c.m_pFrame;
  CVbsCharge compiled;
  compiled.Set(VbsCodeBytes(code.size()));  // error 7 before the text is parsed
  AstExprPtr ast = Parsed([&] { return CVbsParser::ParseExpression(code); });
  ExprPtr e = Compiled([&] { return CVbsCompiler::CompileExpression(c, *ast, *caller); });
  e->Eval(c, out);
}

void VbsFnExecute(CCtx& c, CVbsVariant* a, int, CVbsVariant& out) {
  Run(c, a[0], false);
  out.Clear();
}

void VbsFnExecuteGlobal(CCtx& c, CVbsVariant* a, int, CVbsVariant& out) {
  Run(c, a[0], true);
  out.Clear();
}

void VbsFnGetRef(CCtx& c, CVbsVariant* a, int, CVbsVariant& out) {
  CheckCodeText(a[0]);
  SGlobal* g = c.FindGlobal(TextArg(a[0]));
  if (!g || g->kind != SGlobal::Proc) VbsThrow(VBSERR_INVALID_CALL);
  auto* ref = new CVbsProcRef(&c, *g);
  out = CVbsVariant::Object(ref);
  ref->Release();
}

}  // namespace zb::vbs
