/*
 * Compiles a script's pattern into one of two matchers and runs it to test, replace or list
 * matches. The pattern is first rewritten for RE2 and PCRE2 in one pass, then RE2 is tried unless
 * the pattern needs backtracking, and PCRE2 takes what is left. Setters that change the compiled
 * form drop the matcher, and the next use builds it again, so a bad pattern raises its error there
 * and not when it is set. Replace and Execute share one loop over the matches. Matchers work in
 * byte offsets; Execute turns these into character positions for the script.
 */
#include "script/vbs/RegExp.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <re2/re2.h>

#include "script/vbs/Convert.h"
#include "script/vbs/Runtime.h"

namespace zb::vbs {

namespace {
// Raised when PCRE2, the last library tried, refuses the pattern too.
constexpr long VBSERR_REGEXP_SYNTAX = 5017;
// PCRE2's bounds: backtracking steps of one match and its memory in KiB.
constexpr uint32_t kPcreMatchLimit = 2000000;
// The unit is KiB, so this is 16 MiB.
constexpr uint32_t kPcreHeapLimitKiB = 16 * 1024;
// The most memory RE2 may take for one pattern (its programs and match caches); a compiled
// pattern is charged that much to the engine's budget.
constexpr int64_t kRe2MaxMem = 256 * 1024;
// How many matches run between two looks for an interrupt.
constexpr int kCheckEvery = 256;
}  // namespace

// Stands outside the unnamed namespace because the header declares this name in zb::vbs and
// CVbsRegExp holds a pointer to it.
class IVbsMatcher {
public:
  virtual ~IVbsMatcher() = default;
  // Capturing groups only; the whole match is not counted, so a span holds Groups() + 1 pairs.
  virtual int Groups() const = 0;
  // The first match at or after byte offset start; false when there is none.
  virtual bool Find(const std::string& text, size_t start, SVbsMatchSpan& m) = 0;
};

namespace {

// What the pattern needs and its forms for the two libraries.
struct SPatternForms {
  bool bNeedsBacktracking = false;  // back-references or lookahead
  std::string re2;                  // '.' spelled out (it stops at CR as well as LF)
  std::string pcre;
};

void AppendBoth(SPatternForms& f, const std::string& s) {
  f.re2 += s;
  f.pcre += s;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

SPatternForms TranslatePattern(const std::string& p) {
  SPatternForms f;
  bool inClass = false;
  for (size_t i = 0; i < p.size(); ++i) {
    char c = p[i];
    // An escape is handled as a unit, so that an escaped bracket, dot or parenthesis is not taken
    // for syntax further down. A single backslash at the very end has no partner and is copied as
    // it is.
    if (c == '\\' && i + 1 < p.size()) {
      char n = p[i + 1];
      // All four hex digits must be there, the last at i + 5. The loop's own ++i steps over the
      // sixth character of the escape.
      if (n == 'u' && i + 5 < p.size() && IsHex(p[i + 2]) && IsHex(p[i + 3]) && IsHex(p[i + 4]) && IsHex(p[i + 5])) {
        AppendBoth(f, "\\x{" + p.substr(i + 2, 4) + "}");
        i += 5;
        continue;
      }
      // In PCRE2 \v stands for a whole set of vertical white space, so the one character 0B is
      // spelled out for both.
      if (n == 'v') {
        AppendBoth(f, "\\x{0B}");
        ++i;
        continue;
      }
      // Inside a class a backslash and digit cannot be a back-reference, so they do not rule out
      // RE2.
      if (!inClass && n >= '1' && n <= '9') f.bNeedsBacktracking = true;
      AppendBoth(f, p.substr(i, 2));
      ++i;
      continue;
    }
    // Within a class a dot or parenthesis is an ordinary character and must not reach the checks
    // below.
    if (inClass) {
      if (c == ']') inClass = false;
      AppendBoth(f, std::string(1, c));
      continue;
    }
    if (c == '[') {
      inClass = true;
      AppendBoth(f, "[");
      if (i + 1 < p.size() && p[i + 1] == '^') AppendBoth(f, "^"), ++i;
      // Taking it here also keeps the scan from seeing it as the end of the class: [^]a] becomes
      // [^\]a], and the class closes at the second bracket.
      if (i + 1 < p.size() && p[i + 1] == ']') AppendBoth(f, "\\]"), ++i;  // a leading ] is a character
      continue;
    }
    // Other constructs that RE2 lacks need no flag, because its failure to compile them leads to
    // PCRE2 as well.
    if (c == '(' && i + 2 < p.size() && p[i + 1] == '?' && (p[i + 2] == '=' || p[i + 2] == '!'))
      f.bNeedsBacktracking = true;
    if (c == '.') {
      // PCRE2 keeps its plain dot, since the newline setting in CPcreMatcher gives it the same
      // meaning.
      f.re2 += "[^\\n\\r]";
      f.pcre += '.';
      continue;
    }
    AppendBoth(f, std::string(1, c));
  }
  return f;
}

class CRe2Matcher : public IVbsMatcher {
public:
  CRe2Matcher(const std::string& pattern, const RE2::Options& o) : m_re(pattern, o) {}
  bool Ok() const { return m_re.ok(); }
  int Groups() const override { return m_re.NumberOfCapturingGroups(); }
  // The whole text goes in with a start offset, not a cut string, so that ^ and \b still see what
  // stands before the start.
  bool Find(const std::string& text, size_t start, SVbsMatchSpan& m) override {
    int n = 1 + Groups();
    std::vector<re2::StringPiece> sub(static_cast<size_t>(n));
    if (!m_re.Match(text, start, text.size(), RE2::UNANCHORED, sub.data(), n)) return false;
    m.groups.assign(static_cast<size_t>(n), {-1, -1});
    for (int i = 0; i < n; ++i) {
      const re2::StringPiece& s = sub[static_cast<size_t>(i)];
      // RE2 gives a group that took no part a null pointer, while a group that matched nothing
      // points into the text. The first stays at -1, the second gets equal begin and end.
      if (!s.data()) continue;
      long b = static_cast<long>(s.data() - text.data());
      m.groups[static_cast<size_t>(i)] = {b, b + static_cast<long>(s.size())};
    }
    return true;
  }

private:
  RE2 m_re;
};

// Owns three PCRE2 handles. If compiling fails all of them stay null, so Ok() must be checked
// before Find. The match data is reused by each Find, which is why the offsets are copied out into
// the span.
class CPcreMatcher : public IVbsMatcher {
public:
  CPcreMatcher(const std::string& pattern, bool ignoreCase, bool multiline) {
    pcre2_compile_context* cc = pcre2_compile_context_create(nullptr);
    // Must be set before compiling, since the newline rule becomes part of the compiled pattern.
    // It makes the dot stop at CR and at LF.
    pcre2_set_newline(cc, PCRE2_NEWLINE_ANYCRLF);
    // DOLLAR_ENDONLY keeps $ from also matching before a final newline, as in RE2 without (?m).
    // PCRE2 ignores it when MULTILINE is set.
    uint32_t opts = PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | (ignoreCase ? PCRE2_CASELESS : 0) | (multiline ? PCRE2_MULTILINE : 0);
    int err = 0;
    PCRE2_SIZE off = 0;
    m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), opts, &err, &off, cc);
    pcre2_compile_context_free(cc);
    if (!m_code) return;
    // Sized from the pattern, so there is room for the offsets of every group.
    m_data = pcre2_match_data_create_from_pattern(m_code, nullptr);
    m_ctx = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(m_ctx, kPcreMatchLimit);
    pcre2_set_heap_limit(m_ctx, kPcreHeapLimitKiB);
  }
  ~CPcreMatcher() override {
    // The PCRE2 free functions accept null, so this also serves after a failed compile.
    pcre2_match_context_free(m_ctx);
    pcre2_match_data_free(m_data);
    pcre2_code_free(m_code);
  }
  bool Ok() const { return m_code != nullptr; }
  int Groups() const override {
    uint32_t n = 0;
    pcre2_pattern_info(m_code, PCRE2_INFO_CAPTURECOUNT, &n);
    return static_cast<int>(n);
  }
  bool Find(const std::string& text, size_t start, SVbsMatchSpan& m) override {
    int rc = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), start, 0, m_data, m_ctx);
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc < 0) VbsThrow(VBSERR_INVALID_CALL);  // a bound exceeded, or a text that is not UTF-8
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(m_data);
    int n = 1 + Groups();
    m.groups.assign(static_cast<size_t>(n), {-1, -1});
    // rc is one more than the highest group that was set. With (a)|(b) on "a" rc is 2 and group 2
    // keeps its -1 from assign; on "b" rc is 3 and group 1 is skipped as unset.
    for (int i = 0; i < n && i < rc; ++i) {
      if (ov[2 * i] == PCRE2_UNSET) continue;
      m.groups[static_cast<size_t>(i)] = {static_cast<long>(ov[2 * i]), static_cast<long>(ov[2 * i + 1])};
    }
    return true;
  }

private:
  pcre2_code* m_code = nullptr;
  pcre2_match_data* m_data = nullptr;
  pcre2_match_context* m_ctx = nullptr;
};

// Returns a matcher that compiled, or throws the syntax error. RE2 may also refuse a pattern for
// its memory limit, and that pattern then gets its chance with PCRE2.
std::unique_ptr<IVbsMatcher> MakeMatcher(const std::string& pattern, bool ignoreCase, bool multiline) {
  SPatternForms f = TranslatePattern(pattern);
  if (!f.bNeedsBacktracking) {
    RE2::Options o;
    o.set_log_errors(false);
    o.set_max_mem(kRe2MaxMem);
    o.set_case_sensitive(!ignoreCase);
    // The (?m) prefix captures nothing, so group numbers stay the same.
    auto re = std::make_unique<CRe2Matcher>(multiline ? "(?m)" + f.re2 : f.re2, o);
    if (re->Ok()) return re;
  }
  auto pc = std::make_unique<CPcreMatcher>(f.pcre, ignoreCase, multiline);
  if (!pc->Ok()) VbsThrow(VBSERR_REGEXP_SYNTAX);
  return pc;
}

// Steps over one UTF-8 character by skipping its continuation bytes: in "é1" index 0 leads to 2.
// At the end of the text it returns size + 1, which ends the loop in ForEachMatch.
size_t NextCharEnd(const std::string& s, size_t i) {
  if (i >= s.size()) return i + 1;
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

// Character positions of byte offsets that only grow, counted incrementally.
class CCharCounter {
public:
  explicit CCharCounter(const std::string& s) : m_s(s) {}
  // Counts only the bytes since the last call. In "aéb" At(1) gives 1, and At(3) then adds the one
  // character between for 2. A smaller offset than before starts the count again from zero.
  long At(long byte) {
    if (byte < m_nByte) {
      m_nByte = 0;
      m_nChars = 0;
    }
    m_nChars += static_cast<long>(VbsCharCount(std::string_view(m_s).substr(static_cast<size_t>(m_nByte),
                                                                        static_cast<size_t>(byte - m_nByte))));
    m_nByte = byte;
    return m_nChars;
  }

private:
  const std::string& m_s;
  long m_nByte = 0;
  long m_nChars = 0;
};

// ---- SubMatches, Match, Matches ----
// A read-only list with Count, Item (the default member) and For Each.
template <class Tag>
class TVbsItemList : public CVbsObject {
public:
  explicit TVbsItemList(std::vector<CVbsVariant> items = {}) : m_items(std::move(items)) {}
  const CVbsClassInfo* GetClassInfo() const override { return &Info(); }
  int32_t Count() { return static_cast<int32_t>(m_items.size()); }
  CVbsVariant Item(int32_t i) {
    // Indexes start at 0. The sign is tested first, because a negative index would turn into a
    // huge one in the cast.
    if (i < 0 || static_cast<size_t>(i) >= m_items.size()) VbsThrow(VBSERR_INVALID_CALL);
    return m_items[static_cast<size_t>(i)];
  }
  std::vector<CVbsVariant> Items() { return m_items; }
  // Built once, on first use, and shared by all lists of the same Tag.
  static const CVbsHostClass<TVbsItemList>& Info() {
    static const CVbsHostClass<TVbsItemList> info = [] {
      CVbsHostClass<TVbsItemList> c(Tag::kTypeName);
      c.template Property<&TVbsItemList::Item>("Item").Default();
      c.template Property<&TVbsItemList::Count>("Count");
      c.template Items<&TVbsItemList::Items>();
      return c;
    }();
    return info;
  }
  // Public because Execute adds the matches after the list has been created.
  std::vector<CVbsVariant> m_items;
};

// The tags carry a type name and make each list a type of its own, with its own class info.
struct SSubMatchesTag {
  static constexpr const char* kTypeName = "ISubMatches";
};
struct SMatchesTag {
  static constexpr const char* kTypeName = "IMatchCollection2";
};
using CVbsSubMatches = TVbsItemList<SSubMatchesTag>;
using CVbsMatches = TVbsItemList<SMatchesTag>;

class CVbsMatch : public CVbsObject {
public:
  CVbsMatch(std::string value, long first, long length, std::vector<CVbsVariant> subs)
      : m_strValue(std::move(value)), m_nFirst(first), m_nLength(length), m_subs(std::move(subs)) {}
  const CVbsClassInfo* GetClassInfo() const override { return &Info(); }
  std::string Value() { return m_strValue; }
  int32_t FirstIndex() { return static_cast<int32_t>(m_nFirst); }
  int32_t Length() { return static_cast<int32_t>(m_nLength); }
  // Each read makes a new list from a copy of the groups.
  SVbsObjectResult SubMatches() { return SVbsObjectResult{new CVbsSubMatches(m_subs)}; }
  static const CVbsHostClass<CVbsMatch>& Info() {
    static const CVbsHostClass<CVbsMatch> info = [] {
      CVbsHostClass<CVbsMatch> c("IMatch2");
      c.Property<&CVbsMatch::Value>("Value").Default();
      c.Property<&CVbsMatch::FirstIndex>("FirstIndex");
      c.Property<&CVbsMatch::Length>("Length");
      c.Property<&CVbsMatch::SubMatches>("SubMatches");
      return c;
    }();
    return info;
  }

private:
  std::string m_strValue;
  // In characters, not bytes.
  long m_nFirst, m_nLength;
  std::vector<CVbsVariant> m_subs;
};

}  // namespace

// ---- RegExp ----
CVbsRegExp::CVbsRegExp(CVbsRuntime* rt) : m_pRuntime(rt) { Charge(); }
// Defined here, where IVbsMatcher is complete, as the unique_ptr needs that to delete it.
CVbsRegExp::~CVbsRegExp() = default;

const CVbsClassInfo* CVbsRegExp::GetClassInfo() const {
  static const CVbsHostClass<CVbsRegExp> info = [] {
    CVbsHostClass<CVbsRegExp> c("IRegExp2");
    c.Property<&CVbsRegExp::GetPattern, &CVbsRegExp::SetPattern>("Pattern").Default();
    c.Property<&CVbsRegExp::GetGlobal, &CVbsRegExp::SetGlobal>("Global");
    c.Property<&CVbsRegExp::GetIgnoreCase, &CVbsRegExp::SetIgnoreCase>("IgnoreCase");
    c.Property<&CVbsRegExp::GetMultiline, &CVbsRegExp::SetMultiline>("Multiline");
    c.Method<&CVbsRegExp::Test>("Test");
    c.Method<&CVbsRegExp::Replace>("Replace");
    c.Method<&CVbsRegExp::Execute>("Execute");
    return c;
  }();
  return &info;
}

void CVbsRegExp::Charge() {
  // A matcher counts as the same fixed amount whichever library it uses.
  m_charge.Set(kVbsHeapBlock + sizeof(CVbsRegExp) + m_strPattern.size() + (m_matcher ? size_t(kRe2MaxMem) : 0));
}

void CVbsRegExp::SetPattern(const std::string& p) {
  // The matcher goes first, so if the charge fails the old pattern stays and is compiled again at
  // its next use.
  m_matcher.reset();
  m_charge.Set(kVbsHeapBlock + sizeof(CVbsRegExp) + p.size());  // error 7 before the text is kept
  m_strPattern = p;
}
// Keeps the matcher: only the loop in ForEachMatch reads this flag, it is not compiled in.
void CVbsRegExp::SetGlobal(bool b) { m_bGlobal = b; }
// Case is compiled into the matcher, so it is dropped and Charge gives back its share.
void CVbsRegExp::SetIgnoreCase(bool b) {
  m_bIgnoreCase = b;
  m_matcher.reset();
  Charge();
}
void CVbsRegExp::SetMultiline(bool b) {
  m_bMultiline = b;
  m_matcher.reset();
  Charge();
}

// Builds the matcher if there is none. The reference holds until a setter drops the matcher.
IVbsMatcher& CVbsRegExp::Matcher() {
  if (!m_matcher) {
    // Charged before it is built: error 7 leaves the object as it was.
    m_charge.Set(kVbsHeapBlock + sizeof(CVbsRegExp) + m_strPattern.size() + size_t(kRe2MaxMem));
    try {
      m_matcher = MakeMatcher(m_strPattern, m_bIgnoreCase, m_bMultiline);
    } catch (...) {
      // m_matcher is still null here, so this takes the matcher's share off the charge again.
      Charge();
      throw;
    }
  }
  return *m_matcher;
}

template <class F>
void CVbsRegExp::ForEachMatch(const std::string& text, F&& f) {
  IVbsMatcher& m = Matcher();
  SVbsMatchSpan span;
  size_t pos = 0;
  // pos may equal the text's size, so that an empty match at the very end is found.
  for (int k = 1; pos <= text.size() && m.Find(text, pos, span); ++k) {
    f(span);
    if (!m_bGlobal) return;
    size_t end = static_cast<size_t>(span.groups[0].second);
    // After an empty match the search moves on by one character, or it would find the same place
    // forever. With b* on "abb" the matches are 0-0, 1-3 and 3-3; then pos becomes 4 and the loop
    // ends.
    pos = end == static_cast<size_t>(span.groups[0].first) ? NextCharEnd(text, end) : end;
    if (k % kCheckEvery == 0) m_pRuntime->CheckLoop();
  }
}

// One search from the start, whatever Global says; no position is kept between calls.
bool CVbsRegExp::Test(const std::string& text) {
  SVbsMatchSpan span;
  return Matcher().Find(text, 0, span);
}

namespace {
// The replacement text of one match: $1..$99, $& (the match), $` and $' (before and after
// it), $$ (a dollar sign); any other $ stands for itself.
void Expand(const std::string& repl, const std::string& text, const SVbsMatchSpan& m, std::string& out) {
  // Adds nothing for a group that took no part in the match.
  auto group = [&](size_t g) {
    if (g >= m.groups.size() || m.groups[g].first < 0) return;
    out.append(text, static_cast<size_t>(m.groups[g].first), static_cast<size_t>(m.groups[g].second - m.groups[g].first));
  };
  for (size_t i = 0; i < repl.size(); ++i) {
    char c = repl[i];
    if (c != '$' || i + 1 >= repl.size()) {
      out += c;
      continue;
    }
    char n = repl[i + 1];
    if (n == '$') {
      out += '$';
      ++i;
    } else if (n == '&') {
      group(0);
      ++i;
    } else if (n == '`') {
      out.append(text, 0, static_cast<size_t>(m.groups[0].first));
      ++i;
    } else if (n == '\'') {
      out.append(text, static_cast<size_t>(m.groups[0].second), std::string::npos);
      ++i;
    } else if (n >= '1' && n <= '9') {
      size_t g = static_cast<size_t>(n - '0');
      if (i + 2 < repl.size() && repl[i + 2] >= '0' && repl[i + 2] <= '9') {
        size_t g2 = g * 10 + static_cast<size_t>(repl[i + 2] - '0');
        // Two digits count only if that group exists. With three groups $12 gives group 1 followed
        // by a "2"; with twelve it gives group 12.
        if (g2 < m.groups.size()) {
          group(g2);
          i += 2;
          continue;
        }
      }
      if (g < m.groups.size()) {
        group(g);
        ++i;
      } else {
        // No such group: the dollar sign is copied and the digit follows on the next pass, so $5
        // with two groups stays "$5".
        out += c;
      }
    } else {
      out += c;
    }
  }
}
}  // namespace

// The replacement is read as text, a Boolean as its number ("-1"), as Windows' RegExp reads it.
std::string CVbsRegExp::Replace(const std::string& text, CVbsVariant with) {
  CVbsVariant value;
  const CVbsVariant& v = VbsArgValue(with, value);
  const std::string replacement =
      v.Type() == EVbsType::Boolean ? (v.GetBool() ? "-1" : "0") : TVbsArg<std::string>::From(v);
  std::string out;
  // The end of the last match handled. Text between matches is copied from here: replacing b by XY
  // in "abc" adds "a", then "XY", and "c" after the loop. With no match the whole text comes back
  // unchanged.
  size_t done = 0;
  ForEachMatch(text, [&](const SVbsMatchSpan& m) {
    size_t b = static_cast<size_t>(m.groups[0].first);
    out.append(text, done, b - done);
    Expand(replacement, text, m, out);
    done = static_cast<size_t>(m.groups[0].second);
    // Measures the result as if this were the last match, so a growing result is stopped during
    // the loop and not after it.
    VbsCheckString(out.size() + (text.size() - done));
  });
  out.append(text, done, std::string::npos);
  return out;
}

SVbsObjectResult CVbsRegExp::Execute(const std::string& text) {
  auto* matches = new CVbsMatches;
  SVbsObjectResult result{matches};
  try {
    CCharCounter chars(text);
    size_t bytes = 0;
    ForEachMatch(text, [&](const SVbsMatchSpan& m) {
      long b = m.groups[0].first, e = m.groups[0].second;
      std::vector<CVbsVariant> subs;
      // A group that took no part still adds an entry, so that SubMatches(0) is always group 1.
      for (size_t g = 1; g < m.groups.size(); ++g) {
        if (m.groups[g].first < 0) subs.emplace_back();
        else subs.push_back(CVbsVariant::String(text.substr(static_cast<size_t>(m.groups[g].first),
                                                            static_cast<size_t>(m.groups[g].second - m.groups[g].first))));
      }
      // A running estimate over all matches, checked before the match object is made. A match of
      // 10 bytes with two groups adds 20 + 64 * 3 = 212.
      bytes += static_cast<size_t>(e - b) * 2 + 64 * m.groups.size();
      VbsCheckMemory(bytes);
      // The start is asked for before the end so that the counter only moves forward. For ab in
      // "éab" bytes 2 to 4 give position 1 and length 3 - 1 = 2.
      long first = chars.At(b);
      long length = chars.At(e) - first;
      CVbsObject* match = new CVbsMatch(text.substr(static_cast<size_t>(b), static_cast<size_t>(e - b)), first, length,
                                        std::move(subs));
      matches->m_items.push_back(CVbsVariant::Object(match));
      // Gives back the reference from new; the variant in the list keeps the match alive.
      match->Release();
    });
  } catch (...) {
    // The list is not handed out when an error passes through, so its reference is given back
    // here.
    matches->Release();
    throw;
  }
  return result;
}

}  // namespace zb::vbs
