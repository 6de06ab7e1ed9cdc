/*
 * Turns VBScript text into a tree of statements and expressions by recursive descent over a token
 * vector that the lexer fills before parsing starts. The methods share one cursor, m_p, and leave
 * it on the first token they did not consume, so each caller carries on from there. Block
 * statements hand ParseStatements a predicate for their closing keyword and then consume that
 * keyword themselves; simple statements go through ParseSimpleStatement, which single-line If uses
 * as well. Expressions descend from ParseBinaryLevel through ParsePower, ParseSigned and
 * ParsePostfix to ParsePrimary and ParseChain. A mismatch throws CVbsCompileError, so the caller
 * gets a complete tree or none, and two shared counters limit how deep that tree can grow.
 */
#include "script/vbs/Parser.h"

#include "script/vbs/Error.h"

namespace zb::vbs {

namespace {
// Bounds the recursion of the parser itself through m_nDepth, which statements, expressions,
// signs, Not and right operands raise while they are being read. For "a = (((1)))" the statement
// takes one, the outer expression one and the three parentheses one each, so the counter peaks at
// 5.
constexpr int kMaxDepth = 400;

// Operands and members chained at one level ("a & b & c", "x.a.b") make trees as deep as
// the chain is long; the compiler and the running code walk them recursively.
constexpr int kMaxChain = 2000;

// Counts the links of one chain in a counter shared by the whole parser and gives them back when
// the chain is done. Chains nested in each other therefore add up, while chains standing side by
// side do not.
struct SChainGuard {
  int& n;
  int count = 0;
  explicit SChainGuard(int& chain) : n(chain) {}
  void Step(const SToken& at) {
    ++count;
    // count has already gone up when this throws, so the destructor takes back exactly what was
    // added. 2000 open links pass and the next one fails.
    if (++n > kMaxChain) throw CVbsCompileError(VBSERR_OUT_OF_STACK, at.nLine, at.nColumn);
  }
  ~SChainGuard() { n -= count; }
};

// Holds one level of nesting for the lifetime of a scope. The destructor does not run when the
// constructor throws, so the counter then stays raised; in Parse and ParseExpression the parser is
// a local that goes away with the error.
struct SDepthGuard {
  int& n;
  SDepthGuard(int& depth, const SToken& at) : n(depth) {
    if (++n > kMaxDepth) throw CVbsCompileError(VBSERR_OUT_OF_STACK, at.nLine, at.nColumn);
  }
  ~SDepthGuard() { --n; }
};

// A statement of the given kind, placed where its first token stands.
std::unique_ptr<SAstStmt> NewStmt(EAstStmt kind, const SToken& at) {
  auto s = std::make_unique<SAstStmt>();
  s->kind = kind;
  s->nLine = at.nLine;
  s->nColumn = at.nColumn;
  return s;
}
}  // namespace

// Relies on the lexer ending the vector with an end token: tokens.back() is read without a check.
SAstBlock CVbsParser::Parse(std::string_view text, int firstLine) {
  // The token buffer keeps its capacity from one text to the next on a thread.
  thread_local std::vector<SToken> tokens;
  CVbsLexer::Tokenize(text, tokens, firstLine);
  // Empties the buffer on return and on a thrown error alike. It is declared before p, so it is
  // destroyed after the parser has finished with the tokens.
  struct SClear {
    std::vector<SToken>& t;
    ~SClear() { t.clear(); }
  } clear{tokens};
  CVbsParser p(tokens);
  SAstBlock block = p.ParseBlock();
  // The last line feed ends a statement on the line before the end, so nothing of a text put
  // behind this one can join what stands here.
  const SToken& eof = tokens.back();
  if (!text.empty() && text.back() == '\n' && tokens.size() >= 2 && tokens[tokens.size() - 2].kind == ETok::Newline &&
      tokens[tokens.size() - 2].nLine == eof.nLine - 1)
    block.nNextLine = eof.nLine;
  return block;
}

// Takes exactly one expression, with line ends allowed after it; "1 2" fails at the 2. It uses a
// vector of its own, so the per-thread buffer of Parse is left alone.
AstExprPtr CVbsParser::ParseExpression(std::string_view text) {
  std::vector<SToken> tokens = CVbsLexer::Tokenize(text);
  CVbsParser p(tokens);
  AstExprPtr e = p.ParseExpr();
  while (p.Is(ETok::Newline)) ++p.m_p;
  if (!p.Is(ETok::Eof)) p.Fail(VBSERR_EXPECT_EOS);
  return e;
}

// Always throws, which is why methods with a return value can end on it. The position is that of
// the current token, so moving the cursor before a call changes where the error is reported.
void CVbsParser::Fail(long err) const { throw CVbsCompileError(err, Cur().nLine, Cur().nColumn); }

// Moves the cursor only on a match, so a failed try costs nothing and the caller can test for the
// next alternative.
bool CVbsParser::Accept(ETok k) {
  if (!Is(k)) return false;
  ++m_p;
  return true;
}

bool CVbsParser::AcceptKw(EKw k) {
  if (!IsKw(k)) return false;
  ++m_p;
  return true;
}

void CVbsParser::Expect(ETok k, long err) {
  if (!Accept(k)) Fail(err);
}

void CVbsParser::ExpectKw(EKw k, long err) {
  if (!AcceptKw(k)) Fail(err);
}

// A keyword that the lexer calls soft also serves as a name, and its text is taken from the token
// as for an identifier.
std::string CVbsParser::ExpectName() {
  if (Is(ETok::Ident) || (Is(ETok::Keyword) && CVbsLexer::IsSoftKeyword(Cur().kw))) return m_t[m_p++].text;
  Fail(VBSERR_EXPECT_IDENT);
}

// "End" also ends the statement before it: "Else x = 3 End If", "Sub f() x = 1 End Sub".
bool CVbsParser::AtEndOfStatement() const {
  // Else and ElseIf count as ends so that in "If c Then a Else b" the call to a stops before Else.
  // Nothing is consumed here; whoever reads on decides whether the keyword may stand there.
  return Is(ETok::Newline) || Is(ETok::Colon) || Is(ETok::Eof) || IsKw(EKw::Else) || IsKw(EKw::ElseIf) ||
         IsKw(EKw::End);
}

// Only checks. The separator stays in place for SkipNewlines or the loop of ParseInlineStatements
// to step over.
void CVbsParser::EndOfStatement() {
  if (!AtEndOfStatement()) Fail(VBSERR_EXPECT_EOS);
}

// Colons are skipped like line ends, so empty statements and repeated colons add nothing to the
// tree.
void CVbsParser::SkipNewlines() {
  while (Is(ETok::Newline) || Is(ETok::Colon)) ++m_p;
}

AstExprPtr CVbsParser::NewExpr(EAstExpr kind, const SToken& at) {
  auto e = std::make_unique<SAstExpr>();
  e->kind = kind;
  e->nLine = at.nLine;
  e->nColumn = at.nColumn;
  return e;
}

SAstBlock CVbsParser::ParseBlock() {
  SAstBlock block;
  while (true) {
    SkipNewlines();
    if (Is(ETok::Eof)) break;
    if (IsKw(EKw::Option)) {
      // The flag is set by other statements only, so a second Option Explicit directly after the
      // first still passes.
      if (m_bSeenStatement) Fail(VBSERR_MUST_BE_FIRST);
      ++m_p;
      ExpectKw(EKw::Explicit, VBSERR_SYNTAX);
      EndOfStatement();
      block.bOptionExplicit = true;
      continue;
    }
    // A statement may end right before Else, so an Else that belongs to no open If turns up here
    // and is refused.
    if (IsKw(EKw::Else) || IsKw(EKw::ElseIf)) Fail(VBSERR_EXPECT_STATEMENT);
    m_bSeenStatement = true;
    block.body.push_back(ParseStatement(true, false));
  }
  return block;
}

// Fills body until the predicate holds, leaving the closing keyword to the caller. The end of the
// text also returns without an error; the caller's ExpectKw then reports the missing closer. The
// predicate is asked before the Else check, so the Else of an enclosing block If ends the body
// instead of failing.
void CVbsParser::ParseStatements(AstBody& body, bool (CVbsParser::*atEnd)() const, bool topLevel) {
  while (true) {
    SkipNewlines();
    if (Is(ETok::Eof) || (this->*atEnd)()) return;
    if (IsKw(EKw::Else) || IsKw(EKw::ElseIf)) Fail(VBSERR_EXPECT_STATEMENT);
    body.push_back(ParseStatement(topLevel, m_bInProc));
  }
}

// The predicates look at one word only. A With body thus stops at "End If" too, and ParseWith then
// reports that With was expected after End.
bool CVbsParser::AtEndKw() const { return IsKw(EKw::End); }
bool CVbsParser::AtElseOrEnd() const { return IsKw(EKw::Else) || IsKw(EKw::ElseIf) || IsKw(EKw::End); }
bool CVbsParser::AtCaseOrEnd() const { return IsKw(EKw::Case) || IsKw(EKw::End); }
bool CVbsParser::AtLoop() const { return IsKw(EKw::Loop); }
bool CVbsParser::AtNext() const { return IsKw(EKw::Next); }
bool CVbsParser::AtWend() const { return IsKw(EKw::Wend); }

// Parses one statement up to its end, which is checked but not consumed. Bodies of blocks come
// back through here, so the depth guard covers nested blocks. topLevel is true only for statements
// read by ParseBlock; Class and declarations with Private or Public are refused without it.
std::unique_ptr<SAstStmt> CVbsParser::ParseStatement(bool topLevel, bool inProc) {
  SDepthGuard guard(m_nDepth, Cur());
  const SToken& t = Cur();
  if (t.kind == ETok::Keyword) {
    switch (t.kw) {
      case EKw::Sub:
      case EKw::Function:
      case EKw::Private:
      case EKw::Public: {
        bool isPublic = !IsKw(EKw::Private);
        size_t save = m_p;
        const bool scoped = IsKw(EKw::Private) || IsKw(EKw::Public);
        if (scoped) ++m_p;
        if (scoped && IsKw(EKw::Const)) {
          if (!topLevel) Fail(VBSERR_SYNTAX);
          // The cursor already stands on Const, the word that ParseConst steps over.
          auto s = ParseConst();
          EndOfStatement();
          return s;
        }
        bool isDefault = AcceptKw(EKw::Default);
        if (IsKw(EKw::Sub) || IsKw(EKw::Function) || AtPropertyProc()) {
          // Procedures may stand inside blocks of the script's own code (If False Then ...).
          if (m_bInProc || (!topLevel && scoped)) Fail(VBSERR_SYNTAX);
          if (IsKw(EKw::Property)) Fail(VBSERR_MUST_BE_IN_CLASS);
          auto s = NewStmt(EAstStmt::Proc, t);
          s->proc = ParseProc(isPublic, isDefault, false);
          return s;
        }
        if (isDefault) Fail(VBSERR_SYNTAX);
        // ParseDim steps over one leading word itself, so the cursor goes back to Private or
        // Public.
        m_p = save;
        if (!topLevel) Fail(VBSERR_SYNTAX);
        auto s = ParseDim(EAstStmt::Dim);
        EndOfStatement();
        return s;
      }
      case EKw::Class: {
        if (!topLevel) Fail(VBSERR_SYNTAX);
        return ParseClass();
      }
      case EKw::Property:
        if (AtPropertyProc()) Fail(VBSERR_MUST_BE_IN_CLASS);
        break;  // a variable named Property
      case EKw::If: return ParseIf();
      case EKw::Select: return ParseSelect();
      case EKw::For: return ParseFor();
      case EKw::Do: return ParseDo();
      case EKw::While: return ParseWhile();
      case EKw::With: return ParseWith();
      default: break;
    }
  }
  auto s = ParseSimpleStatement();
  EndOfStatement();
  (void)inProc;
  return s;
}

// Parses one statement without looking at what follows it; ParseStatement and
// ParseInlineStatements check that. There are no cases for For, Do, While, With or Select, so
// these blocks cannot open inside a single-line If.
std::unique_ptr<SAstStmt> CVbsParser::ParseSimpleStatement() {
  const SToken& t = Cur();
  if (t.kind == ETok::Keyword) {
    switch (t.kw) {
      case EKw::Dim: return ParseDim(EAstStmt::Dim);
      case EKw::ReDim: return ParseDim(EAstStmt::ReDim);
      case EKw::Const: return ParseConst();
      case EKw::Erase: {
        ++m_p;
        auto s = NewStmt(EAstStmt::Erase, t);
        // Takes plain names only: "Erase a, b" yields two declarations without bounds.
        do {
          SAstDecl d;
          d.nLine = Cur().nLine;
          d.nColumn = Cur().nColumn;
          d.name = ExpectName();
          s->decls.push_back(std::move(d));
        } while (Accept(ETok::Comma));
        return s;
      }
      case EKw::Exit: return ParseExit();
      case EKw::On: return ParseOnError();
      // ParseBlock handles Option between top-level statements, so it arrives here only from
      // inside a body or a single-line If. Fail throws, so control does not run on into Stop.
      case EKw::Option: Fail(VBSERR_MUST_BE_FIRST);
      case EKw::Stop: {
        ++m_p;
        auto s = NewStmt(EAstStmt::Stop, t);
        return s;
      }
      case EKw::If: {
        // A single-line If inside a single-line If.
        return ParseIf();
      }
      case EKw::Call: {
        ++m_p;
        auto s = NewStmt(EAstStmt::Call, t);
        AstExprPtr head;
        if (Is(ETok::LParen)) {
          // "Call (New C).m", "Call ((f)) (x)": parentheses around the callee group it only.
          head = ParsePrimary();
          // Only parentheses around a name, a member or further parentheses are dropped. Around
          // anything else they stay, and the chain continues from the value of the group.
          while (head->kind == EAstExpr::Paren &&
                 (head->a->kind == EAstExpr::Paren || head->a->kind == EAstExpr::Name || head->a->kind == EAstExpr::Member))
            head = std::move(head->a);
        }
        // With a null head ParseChain reads the first name itself; otherwise it continues from
        // head.
        s->target = ParseChain(std::move(head), false, nullptr);
        return s;
      }
      case EKw::Set: {
        ++m_p;
        auto s = NewStmt(EAstStmt::Set, t);
        // The target is read as a chain because ParseExpr would take the = for a comparison and
        // swallow the value with it.
        s->target = ParseChain(nullptr, false, nullptr);
        Expect(ETok::Eq, VBSERR_EXPECT_EQUAL);
        s->value = ParseExpr();
        return s;
      }
      case EKw::Let: {
        ++m_p;
        auto s = ParseAssignOrCall();
        // Without an = the helper returns a Call, which Let does not allow.
        if (s->kind != EAstStmt::Assign) Fail(VBSERR_EXPECT_EQUAL);
        return s;
      }
      case EKw::Me:
        return ParseAssignOrCall();
      default:
        if (CVbsLexer::IsSoftKeyword(t.kw)) return ParseAssignOrCall();
        Fail(VBSERR_EXPECT_STATEMENT);
    }
  }
  if (t.kind == ETok::Ident || t.kind == ETok::Dot) return ParseAssignOrCall();
  Fail(VBSERR_EXPECT_STATEMENT);
}

// Reads a chain first and lets the next token decide: = makes an assignment, the end of the
// statement a call, and anything else starts arguments without parentheses. lastParen receives the
// token index of the last argument group, in case that group has to be read again as the start of
// an expression.
std::unique_ptr<SAstStmt> CVbsParser::ParseAssignOrCall() {
  const SToken& t = Cur();
  size_t start = m_p;
  size_t lastParen = SIZE_MAX;
  m_bStopAtSpacedDot = true;
  AstExprPtr chain = ParseChain(nullptr, false, &lastParen);
  auto s = std::make_unique<SAstStmt>();
  s->nLine = t.nLine;
  s->nColumn = t.nColumn;
  if (Accept(ETok::Eq)) {
    s->kind = EAstStmt::Assign;
    s->target = std::move(chain);
    s->value = ParseExpr();
    return s;
  }
  s->kind = EAstStmt::Call;
  if (AtEndOfStatement()) {
    // Applies only when the chain ends in an argument group: "x.f(1).g" ends in a member and stays
    // as it is, and so does "Foo()". "Foo(1, 2)" without Call is refused.
    if (chain->kind == EAstExpr::Call && chain->bParens && lastParen != SIZE_MAX) {
      if (chain->args.size() > 1) throw CVbsCompileError(VBSERR_NO_PARENS_SUB, Peek(0).nLine, Peek(0).nColumn);
      if (chain->args.size() == 1) {
        // Foo(x) as a statement: x is an expression in parentheses, passed by value.
        auto p = NewExpr(EAstExpr::Paren, t);
        p->a = std::move(chain->args[0]);
        chain->args[0] = std::move(p);
      }
    }
    // A bare "Foo" arrives here as a Name, with no Call node around it.
    s->target = std::move(chain);
    return s;
  }
  // Arguments without parentheses; a parenthesised group right after the name starts the
  // first argument ("Cal1 (a+b)*2" passes one value).
  if (lastParen != SIZE_MAX && chain->kind == EAstExpr::Call && chain->bParens) {
    // For "Cal1 (a+b)*2" the first pass reads "Cal1 (a+b)" and stops at the star. The cursor
    // returns to Cal1, the second pass stops before the parenthesis, and ParseExpr below reads
    // "(a+b)*2" as one value. The first chain is discarded.
    m_p = start;
    // ParseChain clears this flag on entry, so it has to be set again for the second pass.
    m_bStopAtSpacedDot = true;
    chain = ParseChain(nullptr, true, &lastParen);
  }
  auto call = NewExpr(EAstExpr::Call, t);
  call->a = std::move(chain);
  call->args.push_back(ParseExpr());
  while (Accept(ETok::Comma)) call->args.push_back(ParseArg());
  s->target = std::move(call);
  return s;
}

// A name or With member followed by .member and (args) groups. With stopBeforeLastParens the
// chain ends before the group that starts at *lastParenPos.
AstExprPtr CVbsParser::ParseChain(AstExprPtr base, bool stopBeforeLastParens, size_t* lastParenPos) {
  // SIZE_MAX is an index the cursor does not reach, so without a stop request the chain runs to
  // its natural end.
  size_t stopAt = stopBeforeLastParens && lastParenPos ? *lastParenPos : SIZE_MAX;
  // "Print .Name" passes .Name: a blank before the dot starts the first argument.
  const bool stopAtSpacedDot = m_bStopAtSpacedDot;
  // Cleared before anything else is parsed, so the rule holds for this chain only and not for
  // chains inside its arguments.
  m_bStopAtSpacedDot = false;
  const SToken& t = Cur();
  if (!base) {
    if (Is(ETok::Dot)) {
      ++m_p;
      // The node keeps a null base, which marks a member of the With object.
      base = NewExpr(EAstExpr::Member, t);
      base->name = ExpectName();
    } else if (IsKw(EKw::Me)) {
      ++m_p;
      base = NewExpr(EAstExpr::Me, t);
    } else {
      base = NewExpr(EAstExpr::Name, t);
      base->name = ExpectName();
    }
  }
  SChainGuard chain(m_nChain);
  while (true) {
    if (m_p == stopAt) break;
    // Runs before the token is examined, so the token that ends the chain counts as well: "a.b.c"
    // takes three steps, two for the dots and one for the end.
    chain.Step(Cur());
    if (Is(ETok::Dot) && stopAtSpacedDot && Cur().bSpaceBefore) break;
    if (Is(ETok::Dot)) {
      const SToken& d = Cur();
      ++m_p;
      auto m = NewExpr(EAstExpr::Member, d);
      m->name = ExpectName();
      // The chain so far becomes the child of the new link, so "x.a(1)" turns into a Call whose
      // callee is the Member a of x.
      m->a = std::move(base);
      base = std::move(m);
    } else if (Is(ETok::LParen)) {
      // Each group overwrites the position, which leaves the last one: in "f(1)(2)" the second
      // parenthesis. The second pass only reads the value.
      if (lastParenPos && !stopBeforeLastParens) *lastParenPos = m_p;
      const SToken& p = Cur();
      ++m_p;
      auto c = NewExpr(EAstExpr::Call, p);
      c->bParens = true;
      c->a = std::move(base);
      ParseArgs(c->args, ETok::RParen);
      base = std::move(c);
    } else {
      break;
    }
  }
  return base;
}

// The opening parenthesis is already consumed. "f()" gives no arguments, while "f(,)" gives two,
// both Empty.
void CVbsParser::ParseArgs(std::vector<AstExprPtr>& args, ETok close) {
  if (Accept(close)) return;
  do {
    args.push_back(ParseArg());
  } while (Accept(ETok::Comma));
  Expect(close, VBSERR_EXPECT_RPAREN);
}

// An argument, or Empty for one left out ("FormatCurrency(x, , , -1)").
AstExprPtr CVbsParser::ParseArg() {
  // A fresh Literal node with its value untouched is also what ParsePrimary returns for the
  // keyword Empty. The token is left for the caller, which needs the comma or parenthesis.
  if (Is(ETok::Comma) || Is(ETok::RParen) || AtEndOfStatement()) return NewExpr(EAstExpr::Literal, Cur());
  return ParseExpr();
}

// Looks one token ahead, so "Property = 1" is still read as a variable.
bool CVbsParser::AtPropertyProc() const {
  if (!IsKw(EKw::Property)) return false;
  const SToken& n = Peek();
  return n.kind == ETok::Keyword && (n.kw == EKw::Get || n.kw == EKw::Let || n.kw == EKw::Set);
}

// Three forms come out: "a" is no array, "a()" is an array with no bounds, and "a(2, 3)" is an
// array with two bound expressions.
SAstDecl CVbsParser::ParseDeclName(bool allowBounds) {
  SAstDecl d;
  d.nLine = Cur().nLine;
  d.nColumn = Cur().nColumn;
  d.name = ExpectName();
  if (Accept(ETok::LParen)) {
    d.bArray = true;
    if (!Accept(ETok::RParen)) {
      if (!allowBounds) Fail(VBSERR_SYNTAX);
      do {
        d.bounds.push_back(ParseExpr());
      } while (Accept(ETok::Comma));
      Expect(ETok::RParen, VBSERR_EXPECT_RPAREN);
    }
  }
  return d;
}

std::unique_ptr<SAstStmt> CVbsParser::ParseDim(EAstStmt kind) {
  const SToken& t = Cur();
  ++m_p;  // Dim, ReDim, Public, Private
  auto s = NewStmt(kind, t);
  if (kind == EAstStmt::ReDim) s->bPreserve = AcceptKw(EKw::Preserve);
  do {
    SAstDecl d = ParseDeclName(true);
    // Both "ReDim a" and "ReDim a()" have no bounds and are refused; Dim accepts them.
    if (kind == EAstStmt::ReDim && d.bounds.empty()) Fail(VBSERR_EXPECT_LPAREN);
    s->decls.push_back(std::move(d));
  } while (Accept(ETok::Comma));
  return s;
}

std::unique_ptr<SAstStmt> CVbsParser::ParseConst() {
  const SToken& t = Cur();
  ++m_p;
  auto s = NewStmt(EAstStmt::Const, t);
  do {
    SAstDecl d;
    d.nLine = Cur().nLine;
    d.nColumn = Cur().nColumn;
    d.name = ExpectName();
    Expect(ETok::Eq, VBSERR_EXPECT_EQUAL);
    // Any expression is accepted here. It ends at a comma, which is no operator, so "Const a = 1,
    // b = 2" gives two declarations.
    d.value = ParseExpr();
    s->decls.push_back(std::move(d));
  } while (Accept(ETok::Comma));
  return s;
}

// Reads the statements that follow Then, Else or ElseIf on the same line and leaves the line end
// in place. stopAtElse is set for the part after Then, which may be followed by Else; inBlock is
// set when the line belongs to a block If.
void CVbsParser::ParseInlineStatements(AstBody& body, bool stopAtElse, bool inBlock) {
  while (true) {
    if (Is(ETok::Newline) || Is(ETok::Eof)) return;
    if (IsKw(EKw::Else)) {
      if (stopAtElse) return;
      Fail(VBSERR_EXPECT_STATEMENT);
    }
    if (Accept(ETok::Colon)) continue;
    // With inBlock the End stays for ParseIf, which closes the block with it. Any other End, as in
    // "Sub f() If c Then a End Sub", is left for the enclosing body.
    if (IsKw(EKw::End)) {
      // "If c Then a Else b End If" on one line: the End If closes it.
      if (!inBlock && Peek().kind == ETok::Keyword && Peek().kw == EKw::If) m_p += 2;
      return;
    }
    // Statements here bypass ParseStatement, so the depth is counted again; "If a Then If b Then
    // ..." recurses through this loop.
    SDepthGuard guard(m_nDepth, Cur());
    body.push_back(ParseSimpleStatement());
    if (!AtEndOfStatement()) Fail(VBSERR_EXPECT_EOS);
    // AtEndOfStatement lets ElseIf pass, but it has no place after a statement on such a line.
    if (IsKw(EKw::ElseIf)) Fail(VBSERR_EXPECT_EOS);
  }
}

// conds and bodies run in parallel, and an Else adds one body without a condition: If, ElseIf and
// Else together give two conditions and three bodies.
std::unique_ptr<SAstStmt> CVbsParser::ParseIf() {
  const SToken& t = Cur();
  ++m_p;
  auto s = NewStmt(EAstStmt::If, t);
  s->conds.push_back(ParseExpr());
  ExpectKw(EKw::Then, VBSERR_EXPECT_THEN);
  // What follows Then chooses the form: a line end opens a block, anything else, a colon included,
  // a single-line If. The end of the text counts as a block, so a trailing "If c Then" fails on
  // its missing End.
  if (!Is(ETok::Newline) && !Is(ETok::Eof)) {
    s->bodies.emplace_back();
    ParseInlineStatements(s->bodies.back(), true, false);
    if (AcceptKw(EKw::Else)) {
      s->bodies.emplace_back();
      ParseInlineStatements(s->bodies.back(), false, false);
    }
    return s;
  }
  s->bodies.emplace_back();
  ParseStatements(s->bodies.back(), &CVbsParser::AtElseOrEnd, false);
  while (true) {
    if (AcceptKw(EKw::ElseIf)) {
      s->conds.push_back(ParseExpr());
      ExpectKw(EKw::Then, VBSERR_EXPECT_THEN);
      s->bodies.emplace_back();
      if (!Is(ETok::Newline) && !Is(ETok::Colon)) {
        // "ElseIf c Then stmt" on one line, then the block goes on; an End If on that line
        // closes the block.
        ParseInlineStatements(s->bodies.back(), true, true);
      }
      // Appends to the same body that the inline statements went into, so both parts form one
      // branch.
      ParseStatements(s->bodies.back(), &CVbsParser::AtElseOrEnd, false);
    } else if (AcceptKw(EKw::Else)) {
      s->bodies.emplace_back();
      ParseStatements(s->bodies.back(), &CVbsParser::AtElseOrEnd, false);
      // Else has to be the last branch.
      if (IsKw(EKw::Else) || IsKw(EKw::ElseIf)) Fail(VBSERR_EXPECT_END);
    } else {
      break;
    }
  }
  ExpectKw(EKw::End, VBSERR_EXPECT_END);
  ExpectKw(EKw::If, VBSERR_EXPECT_IF);
  EndOfStatement();
  return s;
}

std::unique_ptr<SAstStmt> CVbsParser::ParseSelect() {
  const SToken& t = Cur();
  ++m_p;
  ExpectKw(EKw::Case, VBSERR_EXPECT_CASE);
  auto s = NewStmt(EAstStmt::Select, t);
  s->target = ParseExpr();
  EndOfStatement();
  SkipNewlines();
  bool sawElse = false;
  // A Select with no Case at all passes and yields an empty list of cases.
  while (AcceptKw(EKw::Case)) {
    if (sawElse) Fail(VBSERR_EXPECT_END);
    SAstCase c;
    // Case Else is stored as a case with no values, which sets it apart because the other form has
    // at least one. A further Case after it is refused above.
    if (AcceptKw(EKw::Else)) {
      sawElse = true;
    } else {
      do {
        c.values.push_back(ParseExpr());
      } while (Accept(ETok::Comma));
    }
    // The branch's first statement may follow on the same line ("Case 1  x = 2").
    ParseStatements(c.body, &CVbsParser::AtCaseOrEnd, false);
    s->cases.push_back(std::move(c));
  }
  ExpectKw(EKw::End, VBSERR_EXPECT_END);
  ExpectKw(EKw::Select, VBSERR_EXPECT_SELECT);
  EndOfStatement();
  return s;
}

std::unique_ptr<SAstStmt> CVbsParser::ParseFor() {
  const SToken& t = Cur();
  ++m_p;
  auto s = std::make_unique<SAstStmt>();
  s->nLine = t.nLine;
  s->nColumn = t.nColumn;
  if (AcceptKw(EKw::Each)) {
    s->kind = EAstStmt::ForEach;
    s->name = ExpectName();
    ExpectKw(EKw::In, VBSERR_EXPECT_IN);
    s->value = ParseExpr();
  } else {
    s->kind = EAstStmt::For;
    // Checked ahead of ExpectName only to report the error specific to loop variables.
    if (!Is(ETok::Ident) && !(Is(ETok::Keyword) && CVbsLexer::IsSoftKeyword(Cur().kw))) Fail(VBSERR_INVALID_FOR_VAR);
    s->name = ExpectName();
    Expect(ETok::Eq, VBSERR_EXPECT_EQUAL);
    s->value = ParseExpr();
    ExpectKw(EKw::To, VBSERR_EXPECT_TO);
    s->to = ParseExpr();
    // step stays null when no Step is written.
    if (AcceptKw(EKw::Step)) s->step = ParseExpr();
  }
  EndOfStatement();
  s->bodies.emplace_back();
  ParseStatements(s->bodies.back(), &CVbsParser::AtNext, false);
  ExpectKw(EKw::Next, VBSERR_EXPECT_NEXT);
  // The name after Next is optional but must be that of this loop, so crossed loops such as For i,
  // For j, Next i are refused.
  if (Is(ETok::Ident)) {
    if (!VbsNameEquals(Cur().text, s->name)) Fail(VBSERR_INVALID_NEXT);
    ++m_p;
  }
  EndOfStatement();
  return s;
}

std::unique_ptr<SAstStmt> CVbsParser::ParseDo() {
  const SToken& t = Cur();
  ++m_p;
  auto s = NewStmt(EAstStmt::Do, t);
  if (IsKw(EKw::While) || IsKw(EKw::Until)) {
    s->bWhile = IsKw(EKw::While);
    ++m_p;
    s->value = ParseExpr();
  }
  EndOfStatement();
  s->bodies.emplace_back();
  ParseStatements(s->bodies.back(), &CVbsParser::AtLoop, false);
  ExpectKw(EKw::Loop, VBSERR_EXPECT_LOOP);
  // A condition may stand after Do or after Loop but not at both ends; with neither, value stays
  // null. bWhile tells While from Until.
  if (IsKw(EKw::While) || IsKw(EKw::Until)) {
    if (s->value) Fail(VBSERR_EXPECT_EOS);
    s->bWhile = IsKw(EKw::While);
    s->bCondAtTop = false;
    ++m_p;
    s->value = ParseExpr();
  }
  EndOfStatement();
  return s;
}

std::unique_ptr<SAstStmt> CVbsParser::ParseWhile() {
  const SToken& t = Cur();
  ++m_p;
  auto s = NewStmt(EAstStmt::While, t);
  s->value = ParseExpr();
  EndOfStatement();
  s->bodies.emplace_back();
  ParseStatements(s->bodies.back(), &CVbsParser::AtWend, false);
  ExpectKw(EKw::Wend, VBSERR_EXPECT_WEND);
  EndOfStatement();
  return s;
}

std::unique_ptr<SAstStmt> CVbsParser::ParseWith() {
  const SToken& t = Cur();
  ++m_p;
  auto s = NewStmt(EAstStmt::With, t);
  s->target = ParseExpr();
  EndOfStatement();
  s->bodies.emplace_back();
  ParseStatements(s->bodies.back(), &CVbsParser::AtEndKw, false);
  ExpectKw(EKw::End, VBSERR_EXPECT_END);
  ExpectKw(EKw::With, VBSERR_EXPECT_WITH);
  EndOfStatement();
  return s;
}

// Records only which construct is left; whether such a loop or procedure encloses the statement is
// not checked here.
std::unique_ptr<SAstStmt> CVbsParser::ParseExit() {
  const SToken& t = Cur();
  ++m_p;
  auto s = NewStmt(EAstStmt::Exit, t);
  if (AcceptKw(EKw::Do)) s->exitKind = EExitKind::Do;
  else if (AcceptKw(EKw::For)) s->exitKind = EExitKind::For;
  else if (AcceptKw(EKw::Function)) s->exitKind = EExitKind::Function;
  else if (AcceptKw(EKw::Sub)) s->exitKind = EExitKind::Sub;
  else if (AcceptKw(EKw::Property)) s->exitKind = EExitKind::Property;
  else Fail(VBSERR_SYNTAX);
  return s;
}

std::unique_ptr<SAstStmt> CVbsParser::ParseOnError() {
  const SToken& t = Cur();
  ++m_p;
  ExpectKw(EKw::Error, VBSERR_SYNTAX);
  auto s = std::make_unique<SAstStmt>();
  s->nLine = t.nLine;
  s->nColumn = t.nColumn;
  if (AcceptKw(EKw::Resume)) {
    ExpectKw(EKw::Next, VBSERR_EXPECT_NEXT);
    s->kind = EAstStmt::OnErrorResume;
  } else if (AcceptKw(EKw::GoTo)) {
    // Only an Integer literal zero is accepted; a label, another number or a zero of another type
    // is a syntax error.
    if (!(Is(ETok::Literal) && Cur().value.Type() == EVbsType::Integer && Cur().value.GetInteger() == 0)) Fail(VBSERR_SYNTAX);
    ++m_p;
    s->kind = EAstStmt::OnErrorGoto0;
  } else {
    Fail(VBSERR_SYNTAX);
  }
  return s;
}

// Serves both script procedures and class members. The caller has already consumed the scope word
// and Default, so the cursor stands on Sub, Function or Property.
std::unique_ptr<SAstProc> CVbsParser::ParseProc(bool isPublic, bool isDefault, bool inClass) {
  auto p = std::make_unique<SAstProc>();
  p->bPublic = isPublic;
  p->bDefault = isDefault;
  p->nLine = Cur().nLine;
  p->nColumn = Cur().nColumn;
  EKw endKw;
  if (AcceptKw(EKw::Sub)) {
    p->kind = EProcKind::Sub;
    endKw = EKw::Sub;
  } else if (AcceptKw(EKw::Function)) {
    p->kind = EProcKind::Function;
    endKw = EKw::Function;
  } else {
    ExpectKw(EKw::Property, VBSERR_EXPECT_PROPERTY);
    if (!inClass) Fail(VBSERR_MUST_BE_IN_CLASS);
    if (AcceptKw(EKw::Get)) p->kind = EProcKind::PropGet;
    else if (AcceptKw(EKw::Let)) p->kind = EProcKind::PropLet;
    else if (AcceptKw(EKw::Set)) p->kind = EProcKind::PropSet;
    else Fail(VBSERR_EXPECT_LET_SET_GET);
    endKw = EKw::Property;
  }
  if (isDefault && p->kind != EProcKind::PropGet && p->kind != EProcKind::Function && p->kind != EProcKind::Sub)
    Fail(1058);
  p->name = ExpectName();
  if (Accept(ETok::LParen)) {
    if (!Accept(ETok::RParen)) {
      do {
        SAstParam prm;
        // Without ByVal the flag keeps its initial value, so writing ByRef and writing nothing
        // mean the same.
        if (AcceptKw(EKw::ByVal)) prm.bByVal = true;
        else AcceptKw(EKw::ByRef);
        prm.name = ExpectName();
        if (Accept(ETok::LParen)) {
          Expect(ETok::RParen, VBSERR_EXPECT_RPAREN);
          prm.bArray = true;
        }
        // Compares with the parameters read so far, before the new one joins them, so a repeated
        // name is reported right after its second use.
        for (const SAstParam& q : p->params)
          if (VbsNameEquals(q.name, prm.name)) Fail(VBSERR_REDEFINED);
        p->params.push_back(std::move(prm));
      } while (Accept(ETok::Comma));
      Expect(ETok::RParen, VBSERR_EXPECT_RPAREN);
    }
  }
  // Property Let and Set receive the assigned value as a parameter, so they need at least one.
  if ((p->kind == EProcKind::PropLet || p->kind == EProcKind::PropSet) && p->params.empty()) Fail(VBSERR_PROP_NEEDS_ARG);
  if (inClass && (VbsNameEquals(p->name, "Class_Initialize") || VbsNameEquals(p->name, "Class_Terminate")) &&
      !p->params.empty())
    Fail(VBSERR_INIT_TERM_ARGS);
  // The body may start on the same line: "Sub f() x = 1 End Sub".
  bool wasInProc = m_bInProc;
  // While this is set ParseStatement refuses another Sub or Function, so procedures do not nest.
  m_bInProc = true;
  ParseStatements(p->body, &CVbsParser::AtEndKw, false);
  m_bInProc = wasInProc;
  ExpectKw(EKw::End, VBSERR_EXPECT_END);
  if (!AcceptKw(endKw)) {
    Fail(endKw == EKw::Sub ? VBSERR_EXPECT_SUB : endKw == EKw::Function ? VBSERR_EXPECT_FUNCTION : VBSERR_EXPECT_PROPERTY);
  }
  EndOfStatement();
  return p;
}

// Reads members until End Class. Names in fields and flags in fieldPublic share their indexes, so
// the two must grow together.
std::unique_ptr<SAstStmt> CVbsParser::ParseClass() {
  const SToken& t = Cur();
  ++m_p;
  auto s = NewStmt(EAstStmt::Class, t);
  s->cls = std::make_unique<SAstClass>();
  SAstClass& c = *s->cls;
  c.nLine = t.nLine;
  c.nColumn = t.nColumn;
  c.name = ExpectName();
  EndOfStatement();
  while (true) {
    SkipNewlines();
    if (Is(ETok::Eof)) Fail(VBSERR_EXPECT_END);
    if (AcceptKw(EKw::End)) {
      ExpectKw(EKw::Class, VBSERR_EXPECT_CLASS);
      EndOfStatement();
      break;
    }
    // Members without a scope word are public. The scope word has to come before Default.
    bool isPublic = true, hasScope = false;
    if (AcceptKw(EKw::Public)) hasScope = true;
    else if (AcceptKw(EKw::Private)) { hasScope = true; isPublic = false; }
    bool isDefault = AcceptKw(EKw::Default);
    if (IsKw(EKw::Sub) || IsKw(EKw::Function) || IsKw(EKw::Property)) {
      if (isDefault && !isPublic) Fail(1057);
      c.procs.push_back(ParseProc(isPublic, isDefault, true));
      continue;
    }
    if (isDefault) Fail(1056);
    // A field needs Public, Private or Dim in front; a scope word already stands in for Dim.
    if (!hasScope) {
      if (!AcceptKw(EKw::Dim)) Fail(VBSERR_SYNTAX);
    }
    do {
      c.fields.push_back(ParseDeclName(true));
      c.fieldPublic.push_back(isPublic);
    } while (Accept(ETok::Comma));
    EndOfStatement();
  }
  return s;
}

// ---- Expressions ----

AstExprPtr CVbsParser::ParseExpr() {
  // Parentheses, arguments and bounds come back through here, so their nesting counts towards the
  // depth limit.
  SDepthGuard guard(m_nDepth, Cur());
  return ParseBinaryLevel(0);
}

namespace {
// Level of a binary operator, lowest first (Not sits at level 5, between And and the
// comparisons); -1 when the token is none.
int OpLevel(const SToken& t, EVbsOp& op) {
  if (t.kind == ETok::Keyword) {
    switch (t.kw) {
      case EKw::Imp: op = EVbsOp::Imp; return 0;
      case EKw::Eqv: op = EVbsOp::Eqv; return 1;
      case EKw::Xor: op = EVbsOp::Xor; return 2;
      case EKw::Or: op = EVbsOp::Or; return 3;
      case EKw::And: op = EVbsOp::And; return 4;
      case EKw::Is: op = EVbsOp::Is; return 6;
      // Mod binds looser than * and \: "7 Mod 2 * 3" is 7 Mod 6, which is 1.
      case EKw::Mod: op = EVbsOp::Mod; return 9;
      default: return -1;
    }
  }
  switch (t.kind) {
    case ETok::Eq: op = EVbsOp::Eq; return 6;
    case ETok::Ne: op = EVbsOp::Ne; return 6;
    case ETok::Lt: op = EVbsOp::Lt; return 6;
    case ETok::Le: op = EVbsOp::Le; return 6;
    case ETok::Gt: op = EVbsOp::Gt; return 6;
    case ETok::Ge: op = EVbsOp::Ge; return 6;
    // Concatenation binds looser than + and -: "1 & 2 + 3" joins 1 and 5 into "15".
    case ETok::Amp: op = EVbsOp::Concat; return 7;
    case ETok::Plus: op = EVbsOp::Add; return 8;
    case ETok::Minus: op = EVbsOp::Sub; return 8;
    case ETok::Backslash: op = EVbsOp::IntDiv; return 10;
    case ETok::Star: op = EVbsOp::Mul; return 11;
    case ETok::Slash: op = EVbsOp::Div; return 11;
    default: return -1;
  }
}
}  // namespace

// Operators of at least minLevel, left-associative (precedence climbing).
AstExprPtr CVbsParser::ParseBinaryLevel(int minLevel) {
  AstExprPtr left;
  // Not may also start the operand of a tighter operator ("x = y = Not z").
  if (IsKw(EKw::Not)) {
    const SToken& t = Cur();
    ++m_p;
    SDepthGuard guard(m_nDepth, t);
    left = NewExpr(EAstExpr::Unary, t);
    left->op = EVbsOp::Not;
    // Level 5 takes in comparisons but stops before And: "Not a = b And c" is (Not (a = b)) And c.
    left->a = ParseBinaryLevel(5);
  } else {
    left = ParsePower();
  }
  EVbsOp op = EVbsOp::Add;
  int level;
  SChainGuard chain(m_nChain);
  // OpLevel gives -1 for any other token, which is below every minLevel and ends the loop.
  while ((level = OpLevel(Cur(), op)) >= minLevel) {
    const SToken& t = Cur();
    chain.Step(t);
    ++m_p;
    // Held only while this right operand is read. The loop itself does not recurse, so the length
    // of the chain is limited by the chain counter instead.
    SDepthGuard guard(m_nDepth, t);
    auto e = NewExpr(EAstExpr::Binary, t);
    e->op = op;
    e->a = std::move(left);
    // One level higher keeps operators of the same level out of the right side. In "8 - 3 - 2" it
    // reads just 3, and the next round builds (8 - 3) - 2, which is 3.
    e->b = ParseBinaryLevel(level + 1);
    left = std::move(e);
  }
  return left;
}

// Signs bind closer than ^: -x ^ 2 is (-x) ^ 2, and 2 ^ -1 takes the sign into the exponent.
AstExprPtr CVbsParser::ParseSigned() {
  if (Is(ETok::Minus) || Is(ETok::Plus)) {
    const SToken& t = Cur();
    bool neg = Is(ETok::Minus);
    ++m_p;
    SDepthGuard guard(m_nDepth, t);
    AstExprPtr operand = ParseSigned();
    // A plus sign leaves no node in the tree; the operand is returned as it is.
    if (!neg) return operand;
    auto e = NewExpr(EAstExpr::Unary, t);
    e->op = EVbsOp::Neg;
    e->a = std::move(operand);
    return e;
  }
  return ParsePostfix();
}

// Powers group from the left: "2 ^ 3 ^ 2" is (2 ^ 3) ^ 2, which is 64. The exponent is read by
// ParseSigned, so it cannot take the next ^ into itself.
AstExprPtr CVbsParser::ParsePower() {
  AstExprPtr left = ParseSigned();
  SChainGuard chain(m_nChain);
  while (Is(ETok::Caret)) {
    const SToken& t = Cur();
    chain.Step(t);
    ++m_p;
    SDepthGuard guard(m_nDepth, t);
    AstExprPtr right = ParseSigned();
    auto e = NewExpr(EAstExpr::Binary, t);
    e->op = EVbsOp::Pow;
    e->a = std::move(left);
    e->b = std::move(right);
    left = std::move(e);
  }
  return left;
}

AstExprPtr CVbsParser::ParsePostfix() {
  AstExprPtr base = ParsePrimary();
  // "(f)(x)": parentheses around a name followed by arguments group the name only, so the name
  // is called or indexed with them (a procedure gets its arguments by reference).
  if (Is(ETok::LParen))
    while (base->kind == EAstExpr::Paren && (base->a->kind == EAstExpr::Paren || base->a->kind == EAstExpr::Name))
      base = std::move(base->a);
  // A literal or a New expression is returned without looking for members, so using a new object
  // directly takes parentheses: "(New C).m".
  if (base->kind == EAstExpr::Name || base->kind == EAstExpr::Me || base->kind == EAstExpr::Member ||
      base->kind == EAstExpr::Paren)
    return ParseChain(std::move(base), false, nullptr);
  return base;
}

AstExprPtr CVbsParser::ParsePrimary() {
  const SToken& t = Cur();
  switch (t.kind) {
    case ETok::Literal: {
      auto e = NewExpr(EAstExpr::Literal, t);
      e->value = t.value;
      e->bStringLiteral = t.bLiteralString;
      ++m_p;
      return e;
    }
    case ETok::Ident: {
      auto e = NewExpr(EAstExpr::Name, t);
      e->name = t.text;
      ++m_p;
      return e;
    }
    case ETok::Dot: {
      ++m_p;
      auto e = NewExpr(EAstExpr::Member, t);
      e->name = ExpectName();
      return e;
    }
    case ETok::LParen: {
      ++m_p;
      // The group is kept as a node of its own because callers tell "(x)" from "x", for instance
      // to pass an argument by value.
      auto e = NewExpr(EAstExpr::Paren, t);
      e->a = ParseExpr();
      Expect(ETok::RParen, VBSERR_EXPECT_RPAREN);
      return e;
    }
    case ETok::Keyword: {
      // Starts as a Literal with no value set, which is already right for Empty; the cases below
      // fill in the value or change the kind.
      auto e = NewExpr(EAstExpr::Literal, t);
      switch (t.kw) {
        case EKw::True: e->value = CVbsVariant::Bool(true); break;
        case EKw::False: e->value = CVbsVariant::Bool(false); break;
        case EKw::Empty: break;
        case EKw::Null: e->value = CVbsVariant::Null(); break;
        case EKw::Nothing: e->value = CVbsVariant::Nothing(); break;
        case EKw::Me: e->kind = EAstExpr::Me; break;
        case EKw::New:
          // ExpectName moves past the class name, so this case returns early and skips the shared
          // step at the end.
          ++m_p;
          e->kind = EAstExpr::New;
          e->name = ExpectName();
          return e;
        default:
          // Soft keywords are plain names in an expression too, matching what ExpectName accepts.
          if (CVbsLexer::IsSoftKeyword(t.kw)) {
            e->kind = EAstExpr::Name;
            e->name = t.text;
            break;
          }
          Fail(VBSERR_EXPECT_EXPR);
      }
      ++m_p;
      return e;
    }
    default:
      Fail(VBSERR_EXPECT_EXPR);
  }
}

}  // namespace zb::vbs
