/*
 * Turns VBScript text into a flat list of tokens in one forward pass. The public Tokenize calls
 * build a scanner, whose Run skips blanks, notes the position and picks a scan method by the first
 * character; that method moves m_i past what it read and fills the token. Line ends stay in the
 * list as tokens, while comments and continued line ends leave none. Literals are converted to
 * their values here, and names are checked against the keyword table. Bad text ends the pass with
 * a CVbsCompileError at the place the scan had reached.
 */
#include "script/vbs/Lexer.h"

#include <cmath>
#include <unordered_map>

#include "script/vbs/Convert.h"
#include "script/vbs/Error.h"

namespace zb::vbs {

namespace {

// The keys are lower case, so a word has to be lowered before the lookup. "rem" is left out
// because it starts a comment; ScanName treats it apart.
const std::unordered_map<std::string_view, EKw>& Keywords() {
  static const std::unordered_map<std::string_view, EKw> map = {
      {"and", EKw::And}, {"byref", EKw::ByRef}, {"byval", EKw::ByVal}, {"call", EKw::Call},
      {"case", EKw::Case}, {"class", EKw::Class}, {"const", EKw::Const}, {"default", EKw::Default},
      {"dim", EKw::Dim}, {"do", EKw::Do}, {"each", EKw::Each}, {"else", EKw::Else},
      {"elseif", EKw::ElseIf}, {"empty", EKw::Empty}, {"end", EKw::End}, {"eqv", EKw::Eqv},
      {"erase", EKw::Erase}, {"error", EKw::Error}, {"exit", EKw::Exit}, {"explicit", EKw::Explicit},
      {"false", EKw::False}, {"for", EKw::For}, {"function", EKw::Function}, {"get", EKw::Get},
      {"goto", EKw::GoTo}, {"if", EKw::If}, {"imp", EKw::Imp}, {"in", EKw::In}, {"is", EKw::Is},
      {"let", EKw::Let}, {"loop", EKw::Loop}, {"me", EKw::Me}, {"mod", EKw::Mod}, {"new", EKw::New},
      {"next", EKw::Next}, {"not", EKw::Not}, {"nothing", EKw::Nothing}, {"null", EKw::Null},
      {"on", EKw::On}, {"option", EKw::Option}, {"or", EKw::Or}, {"preserve", EKw::Preserve},
      {"private", EKw::Private}, {"property", EKw::Property}, {"public", EKw::Public},
      {"redim", EKw::ReDim}, {"resume", EKw::Resume}, {"select", EKw::Select}, {"set", EKw::Set},
      {"step", EKw::Step}, {"stop", EKw::Stop}, {"sub", EKw::Sub}, {"then", EKw::Then}, {"to", EKw::To},
      {"true", EKw::True}, {"until", EKw::Until}, {"wend", EKw::Wend}, {"while", EKw::While},
      {"with", EKw::With}, {"xor", EKw::Xor},
  };
  return map;
}

// Bytes from 0x80 up count as letters, so names in Japanese and other scripts pass as UTF-8
// without being decoded.
bool IsIdentStart(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80; }
bool IsIdentChar(unsigned char c) { return IsIdentStart(c) || (c >= '0' && c <= '9') || c == '_'; }

// A scanner serves one pass: Run does not set m_i back, so a second call would find the text
// already used up. The text is only viewed and must outlive the pass.
class CScanner {
public:
  CScanner(std::string_view text, int firstLine) : m_s(text), m_line(firstLine) {}

  void Run(std::vector<SToken>& out) {
    out.clear();
    while (true) {
      size_t before = m_i;
      // Reset for each token, so that only a continuation directly before this token affects its
      // bSpaceBefore.
      m_bContinued = false;
      SkipBlanks();
      if (m_i >= m_s.size()) break;
      SToken t;
      // A dot that starts a continued line goes on with the member chain before it.
      t.bSpaceBefore = m_i > before && !(m_bContinued && m_s[m_i] == '.');
      // The position is taken before a scan method moves m_i, so a token carries the place of its
      // first character.
      t.nLine = m_line;
      t.nColumn = Column();
      unsigned char c = static_cast<unsigned char>(m_s[m_i]);
      if (c == '\n') {
        t.kind = ETok::Newline;
        // The line end is passed first, because NewLine takes m_i as the start of the next line.
        Advance();
        NewLine();
      } else if (c == '\'') {
        // The comment stops in front of its line end, which then becomes a Newline token and still
        // closes the statement. A "_" at the end of a comment continues nothing.
        SkipComment();
        continue;
      } else if (c == '"') {
        ScanString(t);
      } else if (c >= '0' && c <= '9') {
        ScanNumber(t);
      } else if (c == '.' && m_i + 1 < m_s.size() && m_s[m_i + 1] >= '0' && m_s[m_i + 1] <= '9' &&
                 (!PrevIsValue(out) || (t.bSpaceBefore && out.back().kind == ETok::Ident))) {
        // "Print .5": after a blank, a dot before a digit starts a number.
        ScanNumber(t);
      } else if (c == '&' && IsRadixAhead()) {
        ScanRadix(t);
      } else if (c == '#') {
        ScanDate(t);
      } else if (c == '[') {
        ScanBracketName(t);
      } else if (IsIdentStart(c)) {
        // After a dot the word is a member name, so obj.Next gives an Ident and not the keyword.
        ScanName(t, !out.empty() && out.back().kind == ETok::Dot);
        if (t.kind == ETok::Keyword && t.text.size() == 3 && VbsNameEquals(t.text, "rem")) {
          SkipComment();
          continue;
        }
      } else {
        ScanOperator(t, c);
      }
      out.push_back(std::move(t));
    }
    // The closing token keeps its default kind and carries only a position, so a finished list is
    // never empty.
    SToken eof;
    eof.nLine = m_line;
    eof.nColumn = Column();
    out.push_back(std::move(eof));
  }

private:
  // Gives the 0-based character column of m_i. UTF-8 continuation bytes (10xxxxxx) are not
  // counted: in "あb" the b is at byte 3 but column 1. The count goes on from the last call, so a
  // long line is not counted again for each token; it starts over when the cached place lies
  // outside the stretch from the line's start to m_i.
  int Column() {
    if (m_colPos < m_lineStart || m_colPos > m_i) {
      m_colPos = m_lineStart;
      m_col = 0;
    }
    for (; m_colPos < m_i; ++m_colPos)
      if ((static_cast<unsigned char>(m_s[m_colPos]) & 0xC0) != 0x80) ++m_col;
    return m_col;
  }
  void Advance() { ++m_i; }
  void NewLine() {
    ++m_line;
    m_lineStart = m_i;
  }
  [[noreturn]] void Fail(long number) { throw CVbsCompileError(number, m_line, Column()); }

  // Tells whether a dot here could belong to a value before it. "a.5" and "f(1) .5" keep the dot
  // as an operator, while "x = .5" reads a number.
  static bool PrevIsValue(const std::vector<SToken>& out) {
    if (out.empty()) return false;
    ETok k = out.back().kind;
    return k == ETok::Ident || k == ETok::RParen || k == ETok::Literal;
  }

  // A carriage return counts as a blank, so CRLF and LF texts give the same tokens.
  void SkipBlanks() {
    while (m_i < m_s.size()) {
      char c = m_s[m_i];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++m_i;
      } else if (c == '_' && IsContinuation()) {
        while (m_s[m_i] != '\n') ++m_i;
        // IsContinuation has already found the line end, which is why the loop above needs no
        // check for the end of the text.
        ++m_i;
        NewLine();
        m_bContinued = true;
      } else if (static_cast<unsigned char>(c) == 0xE3 && m_s.substr(m_i, 3) == "\u3000") {
        m_i += 3;  // a full-width blank counts as a blank
      } else {
        break;
      }
    }
  }

  // Only blanks may stand between the "_" and the line end. In "x_" the underscore belongs to the
  // name, as ScanName takes it first, so a continuation after a name needs a blank before it.
  bool IsContinuation() const {
    size_t k = m_i + 1;
    while (k < m_s.size() && (m_s[k] == ' ' || m_s[k] == '\t' || m_s[k] == '\r')) ++k;
    return k < m_s.size() && m_s[k] == '\n';
  }

  void SkipComment() {
    while (m_i < m_s.size() && m_s[m_i] != '\n') ++m_i;
  }

  // A string must close on its own line. A doubled quote stands for one: "a""b" gives a"b.
  void ScanString(SToken& t) {
    ++m_i;
    std::string v;
    while (true) {
      if (m_i >= m_s.size() || m_s[m_i] == '\n') Fail(VBSERR_UNTERMINATED_STRING);
      if (m_s[m_i] == '"') {
        if (m_i + 1 < m_s.size() && m_s[m_i + 1] == '"') {
          v += '"';
          m_i += 2;
          continue;
        }
        ++m_i;
        break;
      }
      v += m_s[m_i++];
    }
    t.kind = ETok::Literal;
    t.bLiteralString = true;
    t.value = CVbsVariant::String(std::move(v));
  }

  // Without a dot or exponent the smallest fitting type is taken: 32767 is an Integer, 32768 a
  // Long, 2147483648 a Double. "1." and "1e2" are Doubles whatever their size. A sign is a token
  // of its own and plays no part here.
  void ScanNumber(SToken& t) {
    size_t start = m_i;
    bool isFloat = false;
    while (m_i < m_s.size() && m_s[m_i] >= '0' && m_s[m_i] <= '9') ++m_i;
    if (m_i < m_s.size() && m_s[m_i] == '.') {
      isFloat = true;
      ++m_i;
      while (m_i < m_s.size() && m_s[m_i] >= '0' && m_s[m_i] <= '9') ++m_i;
    }
    if (m_i < m_s.size() && (m_s[m_i] == 'e' || m_s[m_i] == 'E')) {
      // The exponent is taken only when a digit follows; in "1e" m_i stays on the e, which the
      // letter check below then rejects.
      size_t k = m_i + 1;
      if (k < m_s.size() && (m_s[k] == '+' || m_s[k] == '-')) ++k;
      if (k < m_s.size() && m_s[k] >= '0' && m_s[k] <= '9') {
        isFloat = true;
        m_i = k;
        while (m_i < m_s.size() && m_s[m_i] >= '0' && m_s[m_i] <= '9') ++m_i;
      }
    }
    if (m_i < m_s.size() && IsIdentStart(static_cast<unsigned char>(m_s[m_i]))) Fail(VBSERR_EXPECT_EOS);
    std::string num(m_s.substr(start, m_i - start));
    double d = std::strtod(num.c_str(), nullptr);
    if (!std::isfinite(d)) Fail(VBSERR_INVALID_NUMBER);
    t.kind = ETok::Literal;
    if (!isFloat && d <= 32767) t.value = CVbsVariant::Integer(static_cast<int16_t>(d));
    else if (!isFloat && d <= 2147483647.0) t.value = CVbsVariant::Long(static_cast<int32_t>(d));
    else t.value = CVbsVariant::Double(d);
  }

  // "&H1F" and "&O17" are numbers; "&high" and "&ok" join a name ("x" &high).
  bool IsRadixAhead() const {
    if (m_i + 1 >= m_s.size()) return false;
    const char r = m_s[m_i + 1];
    const bool hex = r == 'H' || r == 'h';
    if (!hex && r != 'O' && r != 'o') return false;
    size_t k = m_i + 2;
    for (; k < m_s.size() && IsIdentChar(static_cast<unsigned char>(m_s[k])); ++k) {
      const char c = m_s[k];
      const bool digit = (c >= '0' && c <= (hex ? '9' : '7')) || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
      if (!digit) break;
    }
    if (k == m_i + 2) return false;
    // The digits may run into an operator word: "&h01or&h02".
    size_t end = k;
    while (end < m_s.size() && IsIdentChar(static_cast<unsigned char>(m_s[end]))) ++end;
    if (end == k) return true;
    // What follows the digits decides. In "&hfacet" they stop at t, which is no operator word, so
    // the & joins a name; "&hface" has nothing left over and is a number.
    const std::string_view word = m_s.substr(k, end - k);
    for (const char* op : {"and", "or", "xor", "eqv", "imp", "mod", "is"})
      if (VbsNameEquals(word, op)) return true;
    return false;
  }

  void ScanRadix(SToken& t) {
    int base = (m_s[m_i + 1] == 'H' || m_s[m_i + 1] == 'h') ? 16 : 8;
    m_i += 2;
    uint64_t v = 0;
    int digits = 0;
    while (m_i < m_s.size()) {
      char c = m_s[m_i];
      int d = (c >= '0' && c <= '9') ? c - '0'
              : (base == 16 && c >= 'a' && c <= 'f') ? c - 'a' + 10
              : (base == 16 && c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      if (d < 0 || d >= base) break;
      v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
      // Checked after each digit, so v cannot overflow its 64 bits.
      if (v > 0xFFFFFFFFull) Fail(VBSERR_INVALID_NUMBER);
      ++digits;
      ++m_i;
    }
    if (!digits) Fail(VBSERR_INVALID_NUMBER);
    bool forceLong = false;
    // An "&" directly behind the digits is always taken as this suffix; to join with another value
    // it needs a blank before it.
    if (m_i < m_s.size() && m_s[m_i] == '&') {
      forceLong = true;
      ++m_i;
    }
    // Up to four digits are 16 bits, "&" makes them 32; the value is an Integer when it fits one,
    // -32768 excepted (as for decimal literals).
    t.kind = ETok::Literal;
    // The test is on the value, not the digit count: &HFFFF and &O177777 both become -1, &HFFFF&
    // stays 65535, and &H8000 becomes -32768, kept as a Long.
    const int32_t value = !forceLong && v <= 0xFFFF ? static_cast<int16_t>(static_cast<uint16_t>(v))
                                                    : static_cast<int32_t>(static_cast<uint32_t>(v));
    if (value > -32768 && value <= 32767) t.value = CVbsVariant::Integer(static_cast<int16_t>(value));
    else t.value = CVbsVariant::Long(value);
  }

  void ScanDate(SToken& t) {
    size_t start = ++m_i;
    while (m_i < m_s.size() && m_s[m_i] != '#' && m_s[m_i] != '\n') ++m_i;
    if (m_i >= m_s.size() || m_s[m_i] != '#') Fail(VBSERR_SYNTAX);
    double d;
    if (!VbsParseDate(m_s.substr(start, m_i - start), d)) Fail(VBSERR_SYNTAX);
    // The closing # is passed only once the date has parsed, so a bad date is reported at that
    // sign.
    ++m_i;
    t.kind = ETok::Literal;
    t.value = CVbsVariant::Date(d);
  }

  // The result is always an Ident without its brackets, so [End] can be used as a name and [Rem]
  // starts no comment.
  void ScanBracketName(SToken& t) {
    size_t start = ++m_i;
    while (m_i < m_s.size() && m_s[m_i] != ']' && m_s[m_i] != '\n') ++m_i;
    if (m_i >= m_s.size() || m_s[m_i] != ']') Fail(1007);
    t.kind = ETok::Ident;
    t.text = std::string(m_s.substr(start, m_i - start));
    ++m_i;
  }

  void ScanName(SToken& t, bool afterDot) {
    size_t start = m_i;
    while (m_i < m_s.size() && IsIdentChar(static_cast<unsigned char>(m_s[m_i]))) {
      // The full-width blank begins with a byte that counts as a letter; without this test it
      // would be swallowed into the name.
      if (static_cast<unsigned char>(m_s[m_i]) == 0xE3 && m_s.substr(m_i, 3) == "\u3000") break;
      ++m_i;
    }
    t.text = std::string(m_s.substr(start, m_i - start));
    if (t.text.size() > 255) Fail(1030);
    t.kind = ETok::Ident;
    if (afterDot || t.text.size() > 8) return;  // no keyword is longer
    // The word is lowered into a local buffer, leaving t.text as written. The length test above
    // keeps it within eight bytes, enough for "function" or "property"; a longer keyword would
    // need both raised.
    char lower[8];
    for (size_t k = 0; k < t.text.size(); ++k) {
      char ch = t.text[k];
      lower[k] = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch;
    }
    std::string_view key(lower, t.text.size());
    auto it = Keywords().find(key);
    if (it != Keywords().end()) {
      t.kind = ETok::Keyword;
      t.kw = it->second;
    } else if (key == "rem") {
      // No kw is set for it; Run recognises it by its text and drops the token with the comment.
      t.kind = ETok::Keyword;
    }
  }

  // Two-character comparisons are accepted in either order: "=<" as "<=", "=>" as ">=", "><" as
  // "<>". The second character must follow directly.
  void ScanOperator(SToken& t, unsigned char c) {
    ++m_i;
    char n = m_i < m_s.size() ? m_s[m_i] : 0;
    switch (c) {
      case ':': t.kind = ETok::Colon; break;
      case '(': t.kind = ETok::LParen; break;
      case ')': t.kind = ETok::RParen; break;
      case ',': t.kind = ETok::Comma; break;
      case '.': t.kind = ETok::Dot; break;
      case '+': t.kind = ETok::Plus; break;
      case '-': t.kind = ETok::Minus; break;
      case '*': t.kind = ETok::Star; break;
      case '/': t.kind = ETok::Slash; break;
      case '\\': t.kind = ETok::Backslash; break;
      case '^': t.kind = ETok::Caret; break;
      case '&': t.kind = ETok::Amp; break;
      case '=':
        t.kind = ETok::Eq;
        if (n == '<') { t.kind = ETok::Le; ++m_i; }
        else if (n == '>') { t.kind = ETok::Ge; ++m_i; }
        break;
      case '<':
        t.kind = ETok::Lt;
        if (n == '=') { t.kind = ETok::Le; ++m_i; }
        else if (n == '>') { t.kind = ETok::Ne; ++m_i; }
        break;
      case '>':
        t.kind = ETok::Gt;
        if (n == '=') { t.kind = ETok::Ge; ++m_i; }
        else if (n == '<') { t.kind = ETok::Ne; ++m_i; }
        break;
      default:
        // Steps back so that the error's column is that of the bad character itself.
        --m_i;
        Fail(VBSERR_INVALID_CHAR);
    }
  }

  std::string_view m_s;
  // Offsets into the text count bytes; only m_col counts characters.
  size_t m_i = 0;
  bool m_bContinued = false;  // the blanks just skipped held a line continuation
  size_t m_lineStart = 0;
  int m_line = 1;
  size_t m_colPos = 0;  // column cache: characters up to m_colPos of the current line
  int m_col = 0;
};

}  // namespace

std::vector<SToken> CVbsLexer::Tokenize(std::string_view text) {
  std::vector<SToken> out;
  CScanner(text, 1).Run(out);
  return out;
}

// Fills the caller's vector, dropping what it held. With firstLine 41, the text's first line is
// reported as 41. After an error the vector holds the tokens read up to there.
void CVbsLexer::Tokenize(std::string_view text, std::vector<SToken>& out, int firstLine) {
  CScanner(text, firstLine).Run(out);
}

// The scanner marks these words as keywords like the rest and does not ask here itself; telling
// them apart is left to the reader of the tokens. A word added to the keyword table gives false
// until it is listed.
bool CVbsLexer::IsSoftKeyword(EKw kw) {
  switch (kw) {
    case EKw::Default:
    case EKw::Error:
    case EKw::Explicit:
    case EKw::Get:
    case EKw::Preserve:
    case EKw::Property:
    case EKw::Resume:
    case EKw::Step:
      return true;
    default:
      return false;
  }
}

}  // namespace zb::vbs
