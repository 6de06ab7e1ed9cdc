#pragma once
// Splits a script text into tokens: names compare without case, keywords are recognised
// except after a dot, line continuations are joined and comments dropped.
#include <string>
#include <string_view>
#include <vector>

#include "script/vbs/Variant.h"

namespace zb::vbs {

enum class ETok : uint8_t {
  Eof, Newline, Colon, Ident, Keyword, Literal,
  LParen, RParen, Comma, Dot,
  Plus, Minus, Star, Slash, Backslash, Caret, Amp,
  Eq, Ne, Lt, Le, Gt, Ge,
};

enum class EKw : uint8_t {
  None, And, ByRef, ByVal, Call, Case, Class, Const, Default, Dim, Do, Each, Else, ElseIf, Empty, End, Eqv,
  Erase, Error, Exit, Explicit, False, For, Function, Get, GoTo, If, Imp, In, Is, Let, Loop, Me, Mod,
  New, Next, Not, Nothing, Null, On, Option, Or, Preserve, Private, Property, Public, ReDim, Resume,
  Select, Set, Step, Stop, Sub, Then, To, True, Until, Wend, While, With, Xor,
};

struct SToken {
  ETok kind = ETok::Eof;
  EKw kw = EKw::None;
  bool bLiteralString = false;
  bool bSpaceBefore = false;  // blanks stand between this token and the one before
  int nLine = 1;    // 1-based
  int nColumn = 0;  // 0-based, in characters
  std::string text;  // name as written, or the keyword
  CVbsVariant value; // literal value
};

class CVbsLexer {
public:
  // Throws CVbsCompileError on a malformed literal or character.
  static std::vector<SToken> Tokenize(std::string_view text);
  // The same into a caller's vector, which keeps its capacity between texts; the text's first
  // line has the number firstLine.
  static void Tokenize(std::string_view text, std::vector<SToken>& out, int firstLine = 1);
  // Keywords that may also serve as names (contextual words).
  static bool IsSoftKeyword(EKw kw);
};

}  // namespace zb::vbs
