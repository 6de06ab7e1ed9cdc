#pragma once
// Builds the syntax tree of one block of script text. Syntax errors throw CVbsCompileError
// with VBScript's compile error number, line and column.
#include <string_view>
#include <vector>

#include "script/vbs/Ast.h"
#include "script/vbs/Lexer.h"

namespace zb::vbs {

class CVbsParser {
public:
  // The text's first line has the number firstLine.
  static SAstBlock Parse(std::string_view text, int firstLine = 1);
  // One expression and nothing after it (Eval).
  static AstExprPtr ParseExpression(std::string_view text);

private:
  explicit CVbsParser(std::vector<SToken>& toks) : m_t(toks) {}
  SAstBlock ParseBlock();

  // Tokens.
  const SToken& Cur() const { return m_t[m_p]; }
  const SToken& Peek(size_t n = 1) const { return m_t[std::min(m_p + n, m_t.size() - 1)]; }
  bool Is(ETok k) const { return Cur().kind == k; }
  bool IsKw(EKw k) const { return Cur().kind == ETok::Keyword && Cur().kw == k; }
  bool AcceptKw(EKw k);
  bool Accept(ETok k);
  void ExpectKw(EKw k, long err);
  void Expect(ETok k, long err);
  std::string ExpectName();
  bool AtEndOfStatement() const;
  void EndOfStatement();
  void SkipNewlines();
  [[noreturn]] void Fail(long err) const;

  // Statements.
  void ParseStatements(AstBody& body, bool (CVbsParser::*atEnd)() const, bool topLevel);
  std::unique_ptr<SAstStmt> ParseStatement(bool topLevel, bool inClassOrProc);
  // Statements after Then or Else on the branch's own line; `inBlock`: the branch belongs to a
  // block If, whose End If the caller takes.
  void ParseInlineStatements(AstBody& body, bool stopAtElse, bool inBlock);
  std::unique_ptr<SAstStmt> ParseSimpleStatement();
  std::unique_ptr<SAstStmt> ParseAssignOrCall();
  std::unique_ptr<SAstStmt> ParseDim(EAstStmt kind);
  std::unique_ptr<SAstStmt> ParseConst();
  std::unique_ptr<SAstStmt> ParseIf();
  std::unique_ptr<SAstStmt> ParseSelect();
  std::unique_ptr<SAstStmt> ParseFor();
  std::unique_ptr<SAstStmt> ParseDo();
  std::unique_ptr<SAstStmt> ParseWhile();
  std::unique_ptr<SAstStmt> ParseWith();
  std::unique_ptr<SAstStmt> ParseExit();
  std::unique_ptr<SAstStmt> ParseOnError();
  std::unique_ptr<SAstProc> ParseProc(bool isPublic, bool isDefault, bool inClass);
  std::unique_ptr<SAstStmt> ParseClass();
  SAstDecl ParseDeclName(bool allowBounds);

  bool AtEndKw() const;  // "End" (of a procedure, class, If, Select, With)
  bool AtElseOrEnd() const;
  bool AtCaseOrEnd() const;
  bool AtLoop() const;
  bool AtNext() const;
  bool AtWend() const;

  // Expressions.
  AstExprPtr ParseExpr();
  AstExprPtr ParseBinaryLevel(int minLevel);
  AstExprPtr ParseSigned();
  AstExprPtr ParsePower();
  AstExprPtr ParsePostfix();
  AstExprPtr ParsePrimary();
  AstExprPtr ParseChain(AstExprPtr base, bool stopBeforeLastParens, size_t* lastParenPos);
  void ParseArgs(std::vector<AstExprPtr>& args, ETok close);
  AstExprPtr ParseArg();
  bool AtPropertyProc() const;
  AstExprPtr NewExpr(EAstExpr kind, const SToken& at);

  std::vector<SToken>& m_t;
  size_t m_p = 0;
  int m_nDepth = 0;
  int m_nChain = 0;  // operands and members of the chains being parsed
  bool m_bInProc = false;
  bool m_bSeenStatement = false;
  bool m_bStopAtSpacedDot = false;  // the next chain is the head of a call statement
};

}  // namespace zb::vbs
