#pragma once
// Turns the syntax tree of a block into executable nodes, resolving every name to a frame
// slot, a class member, a global entry, a built-in or a member of a named item.
#include <memory>

#include "script/vbs/Ast.h"
#include "script/vbs/Runtime.h"

namespace zb::vbs {

class CVbsCompiler {
public:
  // Throws CVbsCompileError (redefinitions, invalid Exit, Me outside a class, ...).
  static std::shared_ptr<CBlockCode> Compile(CVbsRuntime& rt, const SAstBlock& ast, int nBlock);
  // Code that runs in the frame of a running procedure (Execute, Eval): the names of its
  // variables and parameters mean them, other names mean globals.
  static std::shared_ptr<CBlockCode> CompileInFrame(CVbsRuntime& rt, const SAstBlock& ast, int nBlock, const SFrame& f);
  static ExprPtr CompileExpression(CVbsRuntime& rt, const SAstExpr& e, const SFrame& f);
};

}  // namespace zb::vbs
