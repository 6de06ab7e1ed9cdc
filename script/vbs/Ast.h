#pragma once
// The syntax tree the parser builds and the compiler turns into executable nodes.
#include <memory>
#include <string>
#include <vector>

#include "script/vbs/Ops.h"
#include "script/vbs/Variant.h"

namespace zb::vbs {

enum class EAstExpr : uint8_t {
  Literal,  // value
  Name,     // name
  Member,   // a.name (a null: the With object)
  Call,     // a(args): call or index; bParens tells that parentheses were written
  Unary,    // op a
  Binary,   // a op b
  New,      // New name
  Me,
  Paren,    // (a): a value, never a reference
};

struct SAstExpr {
  EAstExpr kind = EAstExpr::Literal;
  EVbsOp op = EVbsOp::Add;
  bool bStringLiteral = false;
  bool bParens = false;
  int nLine = 0, nColumn = 0;
  std::string name;
  CVbsVariant value;
  std::unique_ptr<SAstExpr> a, b;
  std::vector<std::unique_ptr<SAstExpr>> args;
};
using AstExprPtr = std::unique_ptr<SAstExpr>;

struct SAstStmt;
using AstBody = std::vector<std::unique_ptr<SAstStmt>>;

enum class EAstStmt : uint8_t {
  Assign, Set, Call, Dim, ReDim, Erase, Const, If, Select, For, ForEach, Do, While, With,
  Exit, OnErrorResume, OnErrorGoto0, Proc, Class, Stop,
};

enum class EExitKind : uint8_t { Do, For, Function, Sub, Property };

// One name of Dim, ReDim, Const and class field declarations.
struct SAstDecl {
  std::string name;
  int nLine = 0, nColumn = 0;
  bool bArray = false;            // written with parentheses
  std::vector<AstExprPtr> bounds; // upper bounds (empty for a dynamic array)
  AstExprPtr value;               // Const value
};

struct SAstCase {
  std::vector<AstExprPtr> values;  // empty for Case Else
  AstBody body;
};

enum class EProcKind : uint8_t { Sub, Function, PropGet, PropLet, PropSet };

struct SAstParam {
  std::string name;
  bool bByVal = false;
  bool bArray = false;
};

struct SAstProc {
  std::string name;
  EProcKind kind = EProcKind::Sub;
  bool bPublic = true;
  bool bDefault = false;
  int nLine = 0, nColumn = 0;
  std::vector<SAstParam> params;
  AstBody body;
};

struct SAstClass {
  std::string name;
  int nLine = 0, nColumn = 0;
  std::vector<SAstDecl> fields;
  std::vector<bool> fieldPublic;
  std::vector<std::unique_ptr<SAstProc>> procs;
};

struct SAstStmt {
  EAstStmt kind = EAstStmt::Call;
  int nLine = 0, nColumn = 0;
  AstExprPtr target;  // Assign/Set target, Call expression, For variable, With object, Select subject
  AstExprPtr value;   // Assign/Set value; For start; Do/While condition; ForEach collection
  AstExprPtr to, step;
  std::string name;   // For/For Each variable
  std::vector<SAstDecl> decls;
  bool bPreserve = false;
  bool bWhile = true;      // Do While (false: Until)
  bool bCondAtTop = true;  // Do [While] ... Loop vs Do ... Loop [While]
  EExitKind exitKind = EExitKind::Do;
  std::vector<AstExprPtr> conds;  // If/ElseIf conditions
  std::vector<AstBody> bodies;    // If/ElseIf bodies (+ Else body when one more), loop body at [0]
  std::vector<SAstCase> cases;
  std::unique_ptr<SAstProc> proc;
  std::unique_ptr<SAstClass> cls;
};

struct SAstBlock {
  bool bOptionExplicit = false;
  AstBody body;
  // The line a text joined behind this one starts on, when this one ends with a line feed
  // that ends its last statement; 0 when a joined text would run on into this one's last line.
  int nNextLine = 0;
};

}  // namespace zb::vbs
