#pragma once
// Turns the syntax tree of a block into executable nodes, resolving every name to a frame
// slot, a class member, a global entry, a built-in or a member of a named item.
#include <memory>

#include "script/vbs/Ast.h"
#include "script/vbs/Runtime.h"

namespace zb::vbs {

inline constexpr size_t kVbsCodeBaseBytes = 384;
inline constexpr size_t kVbsCodeBytesPerChar = 24;

class CVbsCompiler {
public:
  // Throws CVbsCompileError (redefinitions, invalid Exit, Me outside a class, ...).
  static std::shared_ptr<CBlockCode> Compile(CVbsRuntime& rt, const SAstBlock& ast, int nBlock);
  // Text that goes on after the head's text, as the two joined would compile: the head's names,
  // constants and Option Explicit hold in it. Runs the head's statements first (CBlockCode::m_pHead).
  static std::shared_ptr<CBlockCode> CompileAfter(CVbsRuntime& rt, const SAstBlock& ast, int nBlock,
                                                  const std::shared_ptr<CBlockCode>& head);
  // Code that runs in the frame of a running procedure (Execute, Eval): the names of its
  // variables and parameters mean them, other names mean globals.
  static std::shared_ptr<CBlockCode> CompileInFrame(CVbsRuntime& rt, const SAstBlock& ast, int nBlock, const SFrame& f);
  static ExprPtr CompileExpression(CVbsRuntime& rt, const SAstExpr& e, const SFrame& f);
};

// What the syntax tree and the compiled nodes of a text of `textBytes` take at most, for the
// memory budget of code a script makes while it runs.
constexpr size_t VbsCodeBytes(size_t textBytes) { return kVbsCodeBaseBytes + kVbsCodeBytesPerChar * textBytes; }

}  // namespace zb::vbs
