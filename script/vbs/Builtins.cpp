// The built-in functions and constants of the language.
#include <iconv.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <iterator>
#include <unordered_map>

#include "script/vbs/Convert.h"
#include "script/vbs/Dictionary.h"
#include "script/vbs/Nodes.h"
#include "script/vbs/Ops.h"

namespace zb::vbs {

namespace {

using V = CVbsVariant;

// ---- helpers ----
bool Flag(const V* a, int n, int i, bool dflt) {
  // An argument that is not there and one that is Empty both take the default; the same holds in
  // IntArg.
  if (i >= n || a[i].IsEmpty()) return dflt;
  return VbsToBool(a[i]);
}
int32_t IntArg(const V* a, int n, int i, int32_t dflt) {
  if (i >= n || a[i].IsEmpty()) return dflt;
  // Null is refused here, before the conversion, so that the functions reading their optional
  // numbers through this call report it alike.
  if (a[i].IsNull()) VbsThrow(VBSERR_INVALID_NULL);
  return VbsToLong(a[i]);
}
bool TextCompare(const V* a, int n, int i) {
  int32_t mode = IntArg(a, n, i, 0);
  // Modes 0 to 2 are accepted, but 1 alone ignores case; 2 compares exactly like 0.
  if (mode < 0 || mode > 2) VbsThrow(VBSERR_INVALID_CALL);
  return mode == 1;
}
std::string Str(const V& v) {
  // For arguments where Null is an error. Functions that answer Null with Null test for it
  // themselves before they convert.
  if (v.IsNull()) VbsThrow(VBSERR_INVALID_NULL);
  return VbsToString(v);
}
void NeedNumber(const V& v) {
  // Turns away objects and arrays alone; a text passes and is left to the number conversion that
  // follows.
  if (v.IsObject() || v.IsArray()) VbsThrow(VBSERR_TYPE_MISMATCH);
}
V MakeString(std::string s) {
  // The length checked is in bytes of UTF-8, not in characters.
  VbsCheckString(s.size());
  return V::String(std::move(s));
}

// Folds ASCII and full-width Latin capitals: 'A' (0x41) becomes 0x61 and U+FF21 becomes U+FF41.
// Other letters stay as they are, so an accented capital does not match its small form.
char32_t FoldChar(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;  // full-width Latin letters
  return c;
}

// One character folds to exactly one character. InStr, Replace and Split depend on this: a
// position found in the folded text is used as a position in the original.
std::u32string Fold(std::u32string s) {
  for (char32_t& c : s) c = FoldChar(c);
  return s;
}

// Position (0-based) of needle in hay from start, or npos.
size_t Find(const std::u32string& hay, const std::u32string& needle, size_t start, bool text) {
  if (!text) return hay.find(needle, start);
  return Fold(hay).find(Fold(needle), start);
}
// `start` is the last position where a match may begin, not where it may end; FnInStrRev works
// that out before the call.
size_t RFind(const std::u32string& hay, const std::u32string& needle, size_t start, bool text) {
  if (!text) return hay.rfind(needle, start);
  return Fold(hay).rfind(Fold(needle), start);
}

// CP932 conversions for Asc and Chr.
std::string Iconv(const char* to, const char* from, const std::string& in) {
  // An empty result stands for failure, whether the converter is missing or the bytes have no
  // counterpart. The callers pass at least one byte, so they can read an empty result that way.
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string out(in.size() * 4 + 8, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) return {};
  // dstLeft is what the conversion left unused of the buffer, so the difference is the length
  // written.
  out.resize(out.size() - dstLeft);
  return out;
}

// Puts a computed number back into the subtype of the argument. Currency is counted in
// ten-thousandths, so 1.5 is stored as 15000; types not listed, texts among them, come out as
// Double.
V NumberLike(const V& v, double d) {
  switch (v.Type()) {
    case EVbsType::Single: return V::Single(static_cast<float>(d));
    case EVbsType::Currency: return V::Currency(static_cast<int64_t>(d * 10000.0));
    case EVbsType::Date: return V::Date(d);
    default: return V::Double(d);
  }
}

// ---- math ----
void FnAbs(CCtx&, V* a, int, V& out) {
  const V& v = a[0];
  if (v.IsNull()) { out = V::Null(); return; }
  NeedNumber(v);
  // Whole types are handled in 64 bits because the magnitude of the smallest Long, 2147483648,
  // does not fit in 32. The second argument passes on the source type: 0 for Byte, 1 for Integer
  // and Boolean, 2 for Long.
  switch (v.Type()) {
    case EVbsType::Empty: out = V::Integer(0); return;
    case EVbsType::Integer:
    case EVbsType::Long:
    case EVbsType::Boolean:
    case EVbsType::Byte:
      out = VbsIntegralResult(std::llabs(static_cast<int64_t>(v.IntegralValue())), v.Type() == EVbsType::Long ? 2 : v.Type() == EVbsType::Byte ? 0 : 1);
      return;
    case EVbsType::Currency: out = V::Currency(v.GetCurrency() < 0 ? -v.GetCurrency() : v.GetCurrency()); return;
    default: out = NumberLike(v, std::fabs(VbsToDouble(v)));
  }
}

// Shared by Int and Fix, which differ on negative fractions alone: for -2.5 the floor gives -3 and
// the truncation -2. Whole numbers are returned as they came, except that a Boolean turns into an
// Integer and Empty into 0.
void IntFix(V* a, V& out, bool floorMode) {
  const V& v = a[0];
  if (v.IsNull()) { out = V::Null(); return; }
  NeedNumber(v);
  switch (v.Type()) {
    case EVbsType::Empty: out = V::Integer(0); return;
    case EVbsType::Boolean: out = V::Integer(static_cast<int16_t>(v.IntegralValue())); return;
    case EVbsType::Integer:
    case EVbsType::Long:
    case EVbsType::Byte: out = v; return;
    default: {
      double d = VbsToDouble(v);
      out = NumberLike(v, floorMode ? std::floor(d) : std::trunc(d));
    }
  }
}
void FnInt(CCtx&, V* a, int, V& out) { IntFix(a, out, true); }
void FnFix(CCtx&, V* a, int, V& out) { IntFix(a, out, false); }

double Arg(const V& v) {
  NeedNumber(v);
  return VbsToDouble(v);
}

// Stamps out the one-argument functions of x. Null is handed through, and a result that is
// infinite or not a number becomes the overflow error: Exp(1000) raises it instead of giving
// infinity to the script.
#define ZB_VBS_MATH(name, expr)                          \
  void name(CCtx&, V* a, int, V& out) {                  \
    if (a[0].IsNull()) { out = V::Null(); return; }      \
    double x = Arg(a[0]);                                \
    double r = (expr);                                   \
    if (!std::isfinite(r)) VbsThrow(VBSERR_OVERFLOW);    \
    out = V::Double(r);                                  \
  }
ZB_VBS_MATH(FnAtn, std::atan(x))
ZB_VBS_MATH(FnCos, std::cos(x))
ZB_VBS_MATH(FnSin, std::sin(x))
ZB_VBS_MATH(FnTan, std::tan(x))
ZB_VBS_MATH(FnExp, std::exp(x))
#undef ZB_VBS_MATH

void FnLog(CCtx&, V* a, int, V& out) {
  if (a[0].IsNull()) { out = V::Null(); return; }
  double x = Arg(a[0]);
  // Zero is refused along with the negatives, since its logarithm is not finite and this function
  // has no check of the result.
  if (x <= 0) VbsThrow(VBSERR_INVALID_CALL);
  out = V::Double(std::log(x));
}

void FnSqr(CCtx&, V* a, int, V& out) {
  if (a[0].IsNull()) { out = V::Null(); return; }
  double x = Arg(a[0]);
  // Zero is a valid argument here, unlike in Log.
  if (x < 0) VbsThrow(VBSERR_INVALID_CALL);
  out = V::Double(std::sqrt(x));
}

void FnSgn(CCtx&, V* a, int, V& out) {
  if (a[0].IsNull()) { out = V::Null(); return; }
  double x = Arg(a[0]);
  out = V::Integer(static_cast<int16_t>(x > 0 ? 1 : x < 0 ? -1 : 0));
}

// Rounds to digits decimals; a half goes to the even neighbour (Round) or away from zero
// (the Format functions).
double RoundDigits(double x, int digits, bool halfEven = true) {
  // Scales, rounds to a whole number and scales back. 2.5 with no decimals gives 2 under halfEven
  // and 3 otherwise; -2.5 has the floor -3, so rounding away from zero takes the floor itself.
  double scale = std::pow(10.0, digits);
  double v = x * scale;
  // When scaling overflows, the number is too large for these decimals to matter and is returned
  // unchanged.
  if (!std::isfinite(v)) return x;
  double fl = std::floor(v);
  double diff = v - fl;
  double r;
  // Decimal halves are rarely exact in binary: 1.005 * 100 comes out just under 100.5. The
  // tolerance, which grows with the value, still treats it as a half, so it gives 1 under halfEven
  // and 1.01 otherwise.
  double eps = 1e-9 * std::max(1.0, std::fabs(v));
  if (std::fabs(diff - 0.5) <= eps) r = !halfEven ? (v < 0 ? fl : fl + 1) : std::fmod(fl, 2.0) == 0 ? fl : fl + 1;
  else r = std::round(v);
  return r / scale;
}

void FnRound(CCtx&, V* a, int n, V& out) {
  const V& v = a[0];
  if (v.IsNull()) { out = V::Null(); return; }
  NeedNumber(v);
  int32_t digits = IntArg(a, n, 1, 0);
  // Negative digits are refused, so rounding to tens or hundreds is not offered.
  if (digits < 0) VbsThrow(VBSERR_INVALID_CALL);
  // Whole types have no decimals to round and keep their type; the others are rounded half to even
  // and keep theirs through NumberLike.
  switch (v.Type()) {
    case EVbsType::Empty: out = V::Integer(0); return;
    case EVbsType::Boolean:
    case EVbsType::Integer:
    case EVbsType::Long:
    case EVbsType::Byte: out = v; return;
    default: out = NumberLike(v, RoundDigits(VbsToDouble(v), digits));
  }
}

// The number a seed stands for: the last one Rnd gave (Rnd(0)), or before any, the start seed's.
float SeedValue(const CCtx& c) { return static_cast<float>(c.m_nRndSeed) / 16777216.0f; }

float NextRnd(CCtx& c) {
  // The state is kept to 24 bits. Divided by 16777216, which is 2 to the 24th, it gives a number
  // from 0 up to but not including 1, and a float holds it exactly.
  c.m_nRndSeed = (c.m_nRndSeed * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
  return SeedValue(c);
}

void FnRnd(CCtx& c, V* a, int n, V& out) {
  // No argument, Empty or a positive number takes the next number of the sequence. Zero repeats
  // the last one without moving the seed, and a negative number sets the seed first.
  if (n == 0 || a[0].IsEmpty()) { out = V::Single(NextRnd(c)); return; }
  float x = static_cast<float>(VbsToDouble(a[0]));
  if (x == 0) { out = V::Single(SeedValue(c)); return; }
  if (x < 0) {
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    // The seed comes from the bits of the argument alone, so the same negative number restarts the
    // same sequence whatever ran before. The top byte is added in because the mask would otherwise
    // drop it.
    c.m_nRndSeed = (bits + (bits >> 24)) & 0xFFFFFFu;
  }
  out = V::Single(NextRnd(c));
}

double SecondsSinceMidnight() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm lt{};
  localtime_r(&t, &lt);
  // The broken-down local time has whole seconds, so the fraction is taken from the same clock
  // reading; a second reading could belong to the next second.
  double frac = std::chrono::duration<double>(now.time_since_epoch()).count();
  frac -= std::floor(frac);
  return lt.tm_hour * 3600.0 + lt.tm_min * 60.0 + lt.tm_sec + frac;
}

void FnRandomize(CCtx& c, V* a, int n, V& out) {
  // Without a number the time of day is the seed.
  double seed = n > 0 && !a[0].IsEmpty() ? VbsToDouble(a[0]) : SecondsSinceMidnight();
  uint64_t bits;
  std::memcpy(&bits, &seed, 8);
  uint32_t hi = static_cast<uint32_t>(bits >> 32);
  // Folds the upper half of the double's bits to 16 and places them above the low byte. For 1.0
  // that half is 0x3FF00000, which gives 0x3FF000.
  uint32_t mix = ((hi & 0xFFFF) ^ (hi >> 16)) << 8;
  // The low byte of the old seed stays, so repeating Randomize with the same number need not
  // repeat the sequence. A script gets a repeat by calling Rnd with a negative number just before
  // it.
  c.m_nRndSeed = (c.m_nRndSeed & 0xFFu) | (mix & 0xFFFF00u);
  out.Clear();
}

// ---- conversion ----
void FnCBool(CCtx&, V* a, int, V& out) {
  // The conversion functions answer Null with an error, where Abs, Round and the math functions
  // hand it through.
  if (a[0].IsNull()) VbsThrow(VBSERR_INVALID_NULL);
  out = V::Bool(VbsToBool(a[0]));
}
void FnCByte(CCtx&, V* a, int, V& out) {
  if (a[0].IsNull()) VbsThrow(VBSERR_INVALID_NULL);
  out = V::Byte(VbsToByte(a[0]));
}
void FnCInt(CCtx&, V* a, int, V& out) {
  if (a[0].IsNull()) VbsThrow(VBSERR_INVALID_NULL);
  out = V::Integer(VbsToInteger(a[0]));
}
void FnCLng(CCtx&, V* a, int, V& out) {
  if (a[0].IsNull()) VbsThrow(VBSERR_INVALID_NULL);
  out = V::Long(VbsToLong(a[0]));
}
void FnCSng(CCtx&, V* a, int, V& out) {
  if (a[0].IsNull()) VbsThrow(VBSERR_INVALID_NULL);
  double d = VbsToDouble(a[0]);
  // The bound is the largest finite Single; past it the cast below would have no valid result.
  if (std::fabs(d) > 3.402823466e38) VbsThrow(VBSERR_OVERFLOW);
  out = V::Single(static_cast<float>(d));
}
void FnCDbl(CCtx&, V* a, int, V& out) {
  if (a[0].IsNull()) VbsThrow(VBSERR_INVALID_NULL);
  out = V::Double(VbsToDouble(a[0]));
}
void FnCCur(CCtx&, V* a, int, V& out) {
  if (a[0].IsNull()) VbsThrow(VBSERR_INVALID_NULL);
  out = V::Currency(VbsToCurrency(a[0]));
}
void FnCDate(CCtx&, V* a, int, V& out) {
  if (a[0].IsNull()) VbsThrow(VBSERR_INVALID_NULL);
  out = V::Date(VbsToDate(a[0]));
}
void FnCStr(CCtx&, V* a, int, V& out) { out = V::String(Str(a[0])); }

void Radix(V* a, V& out, const char* fmt) {
  const V& v = a[0];
  if (v.IsNull()) { out = V::Null(); return; }
  int32_t x = VbsToLong(v);
  bool narrow = v.Type() == EVbsType::Integer || v.Type() == EVbsType::Byte || v.Type() == EVbsType::Boolean;
  // A negative number of a narrow type is cut to 16 bits, so that Hex(-1) gives FFFF for an
  // Integer and FFFFFFFF for a Long.
  uint32_t u = narrow && x < 0 ? static_cast<uint32_t>(static_cast<uint16_t>(x)) : static_cast<uint32_t>(x);
  // The longest result is 11 digits, a full 32-bit value in octal, so it fits with its end mark.
  char buf[16];
  std::snprintf(buf, sizeof buf, fmt, u);
  out = V::String(buf);
}
void FnHex(CCtx&, V* a, int, V& out) { Radix(a, out, "%X"); }
void FnOct(CCtx&, V* a, int, V& out) { Radix(a, out, "%o"); }

void FnAscW(CCtx&, V* a, int, V& out) {
  std::string s = Str(a[0]);
  if (s.empty()) VbsThrow(VBSERR_INVALID_CALL);
  char32_t c = VbsDecodeUtf8(s.substr(0, VbsCharOffset(s, 1)))[0];
  // A character beyond U+FFFF is reported by its high surrogate: U+1F600 gives 0xD83D. The low
  // surrogate is not available through this function.
  if (c > 0xFFFF) c = 0xD800 + ((c - 0x10000) >> 10);
  // The result is a signed Integer, so codes from 0x8000 up come out negative: U+FF21 gives -223.
  // ChrW takes such a number back.
  out = V::Integer(static_cast<int16_t>(static_cast<uint16_t>(c)));
}

// Single bytes of code page 932 that Windows maps outside JIS: 0x80 to U+0080, 0xA0 and
// 0xFD..0xFF to the private-use U+F8F0..U+F8F3. A lead byte alone reads as U+30FB.
constexpr char32_t kCp932Single[] = {0x80, 0xF8F0, 0xF8F1, 0xF8F2, 0xF8F3};
// Entry k belongs to entry k of the table above. Asc looks up the character and Chr the byte, so
// both tables must keep the same order and length.
constexpr unsigned char kCp932SingleByte[] = {0x80, 0xA0, 0xFD, 0xFE, 0xFF};

// How Windows' code page 932 writes U+00A1..U+00FF back as bytes: the signs JIS has as they
// are, letters with marks as the bare letter ("best fit"), 0 where it has nothing ('?').
constexpr uint16_t kCp932Latin1[] = {
    0x0021, 0x8191, 0x8192, 0,      0x005C, 0x007C, 0x8198, 0x814E, 0x0063, 0x0061, 0x81E1, 0x81CA,  // A1..AC
    0x002D, 0x0052, 0x8150, 0x818B, 0x817D, 0x0032, 0x0033, 0x814C, 0x83CA, 0x81F7, 0x8145, 0x8143,  // AD..B8
    0x0031, 0x006F, 0x81E2, 0,      0,      0,      0x003F, 0x0041, 0x0041, 0x0041, 0x0041, 0x0041,  // B9..C4
    0x0041, 0x0041, 0x0043, 0x0045, 0x0045, 0x0045, 0x0045, 0x0049, 0x0049, 0x0049, 0x0049, 0x0044,  // C5..D0
    0x004E, 0x004F, 0x004F, 0x004F, 0x004F, 0x004F, 0x817E, 0x004F, 0x0055, 0x0055, 0x0055, 0x0055,  // D1..DC
    0x0059, 0x0054, 0x0073, 0x0061, 0x0061, 0x0061, 0x0061, 0x0061, 0x0061, 0x0061, 0x0063, 0x0065,  // DD..E8
    0x0065, 0x0065, 0x0065, 0x0069, 0x0069, 0x0069, 0x0069, 0x0064, 0x006E, 0x006F, 0x006F, 0x006F,  // E9..F4
    0x006F, 0x006F, 0x8180, 0x006F, 0x0075, 0x0075, 0x0075, 0x0075, 0x0079, 0x0074, 0x0079,          // F5..FF
};
// One entry for each of the 95 characters from U+00A1 to U+00FF; Asc indexes the table with u -
// 0xA1 after checking that range alone.
static_assert(std::size(kCp932Latin1) == 0xFF - 0xA1 + 1);

// Turns a table entry into the result of Asc. Two-byte codes have their top bit set and so become
// negative Integers.
V AscCode(uint16_t code) {
  if (code == 0) return V::Integer(63);  // '?': no code in the code page
  return V::Integer(static_cast<int16_t>(code));
}

void FnAsc(CCtx& c, V* a, int n, V& out) {
  std::string s = Str(a[0]);
  if (s.empty()) VbsThrow(VBSERR_INVALID_CALL);
  unsigned char first = static_cast<unsigned char>(s[0]);
  if (first < 0x80) {
    out = V::Integer(first);
    return;
  }
  // The first character is cut out whole, since beyond ASCII it takes several bytes.
  std::string ch = s.substr(0, VbsCharOffset(s, 1));
  const char32_t u = VbsDecodeUtf8(ch)[0];
  // The tables come before iconv, so that the characters they list get the Windows codes whatever
  // the installed converter would answer.
  for (size_t k = 0; k < std::size(kCp932Single); ++k) {
    if (u != kCp932Single[k]) continue;
    out = V::Integer(kCp932SingleByte[k]);
    return;
  }
  if (u >= 0xA1 && u <= 0xFF) {
    out = AscCode(kCp932Latin1[u - 0xA1]);
    return;
  }
  std::string mb = Iconv("CP932", "UTF-8", ch);
  // One byte is the code itself. Two bytes are joined with the first one on top and read as
  // signed: あ is 0x82 0xA0, which makes 0x82A0 and so -32096.
  if (mb.size() == 1) out = V::Integer(static_cast<unsigned char>(mb[0]));
  else if (mb.size() == 2)
    out = V::Integer(static_cast<int16_t>(static_cast<uint16_t>((static_cast<unsigned char>(mb[0]) << 8) | static_cast<unsigned char>(mb[1]))));
  else out = V::Integer(63);  // '?': no code in the code page
  (void)c;
  (void)n;
}

void FnChrW(CCtx&, V* a, int, V& out) {
  int32_t code = VbsToLong(a[0]);
  // Both the signed and the unsigned form of a 16-bit code are accepted: -223 and 65313 name the
  // same character, U+FF21.
  if (code < -32768 || code > 65535) VbsThrow(VBSERR_INVALID_CALL);
  if (code < 0) code += 65536;
  // A surrogate alone has no form in UTF-8, so the replacement character U+FFFD stands in. Two
  // ChrW calls therefore cannot build a character beyond U+FFFF.
  char32_t ch = (code >= 0xD800 && code <= 0xDFFF) ? 0xFFFD : static_cast<char32_t>(code);
  std::string s;
  if (ch == 0) s.push_back('\0');
  else VbsAppendUtf8(s, ch);
  out = V::String(std::move(s));
}

void FnChr(CCtx&, V* a, int, V& out) {
  int32_t code = VbsToLong(a[0]);
  if (code < -32768 || code > 65535) VbsThrow(VBSERR_INVALID_CALL);
  // Brings the negative numbers Asc gives for two-byte characters back to their code: -32096
  // becomes 0x82A0.
  if (code < 0) code += 65536;
  if (code < 0x80) {
    out = V::String(std::string(1, static_cast<char>(code)));
    return;
  }
  std::string mb;
  if (code < 0x100) {
    // Tried before the lead-byte test below, whose range from 0xE0 up would otherwise swallow 0xFD
    // to 0xFF.
    for (size_t k = 0; k < std::size(kCp932SingleByte); ++k) {
      if (code != kCp932SingleByte[k]) continue;
      std::string u;
      VbsAppendUtf8(u, kCp932Single[k]);
      out = V::String(std::move(u));
      return;
    }
    // A lead byte without its second byte is no character in this code page, so the substitute
    // U+30FB is given instead of an error.
    if ((code >= 0x81 && code <= 0x9F) || code >= 0xE0) {
      std::string u;
      VbsAppendUtf8(u, 0x30FB);
      out = V::String(std::move(u));
      return;
    }
    // What is left below 0x100 is 0xA1 to 0xDF, the single-byte half-width forms, which iconv
    // converts.
    mb.push_back(static_cast<char>(code));
  } else {
    // Lead byte first, as the code page stores it: 0x82A0 goes in as 0x82 0xA0.
    mb.push_back(static_cast<char>(code >> 8));
    mb.push_back(static_cast<char>(code & 0xFF));
  }
  std::string u = Iconv("UTF-8", "CP932", mb);
  // A pair of bytes with no character in the code page ends here as an error.
  if (u.empty()) VbsThrow(VBSERR_INVALID_CALL);
  out = V::String(std::move(u));
}

// ---- strings ----
void FnLen(CCtx&, V* a, int, V& out) {
  if (a[0].IsNull()) { out = V::Null(); return; }
  // Counts characters, not bytes. A text is counted where it lies, without a copy; other values
  // are counted in their text form, so Len(123) is 3.
  if (a[0].IsString()) out = V::Long(static_cast<int32_t>(VbsCharCount(a[0].GetString())));
  else out = V::Long(static_cast<int32_t>(VbsCharCount(VbsToString(a[0]))));
}

void FnLeft(CCtx&, V* a, int, V& out) {
  if (a[0].IsNull()) { out = V::Null(); return; }
  std::string s = Str(a[0]);
  int32_t len = VbsToLong(a[1]);
  if (len < 0) VbsThrow(VBSERR_INVALID_CALL);
  // The length is in characters and is turned into a byte offset, so a character of several bytes
  // is not split.
  out = V::String(s.substr(0, VbsCharOffset(s, static_cast<size_t>(len))));
}

void FnRight(CCtx&, V* a, int, V& out) {
  if (a[0].IsNull()) { out = V::Null(); return; }
  std::string s = Str(a[0]);
  int32_t len = VbsToLong(a[1]);
  if (len < 0) VbsThrow(VBSERR_INVALID_CALL);
  size_t total = VbsCharCount(s);
  // Right("abcde", 2) skips 3 characters and gives "de". A length past the whole text skips none;
  // without that case the unsigned subtraction would wrap.
  size_t skip = static_cast<size_t>(len) >= total ? 0 : total - static_cast<size_t>(len);
  out = V::String(s.substr(VbsCharOffset(s, skip)));
}

void FnMid(CCtx&, V* a, int n, V& out) {
  if (a[0].IsNull()) { out = V::Null(); return; }
  std::string s = Str(a[0]);
  int32_t start = VbsToLong(a[1]);
  // Both numbers are read before either is judged: a Null length is error 94 before a bad start.
  const bool hasLen = n > 2 && !a[2].IsEmpty();
  const int32_t len = hasLen ? VbsToLong(a[2]) : 0;
  if (start < 1) VbsThrow(VBSERR_INVALID_CALL);
  // Start is counted from 1 in characters: for Mid("abcde", 2, 3) one character is passed over,
  // which leaves "bcde", and three of those give "bcd".
  size_t from = VbsCharOffset(s, static_cast<size_t>(start - 1));
  if (hasLen) {
    if (len < 0) VbsThrow(VBSERR_INVALID_CALL);
    // The view lets the length be measured from the start position without first copying the rest
    // of the text.
    std::string_view rest(s);
    rest.remove_prefix(from);
    out = V::String(std::string(rest.substr(0, VbsCharOffset(rest, static_cast<size_t>(len)))));
  } else {
    out = V::String(s.substr(from));
  }
}

void FnInStr(CCtx&, V* a, int n, V& out) {
  int32_t start = 1;
  int i = 0;
  // Works out the start and the index i of the text to search, since the start is an optional
  // argument in front; false means the answer is Null.
  if (!VbsInStrStart(a, n, start, i)) { out = V::Null(); return; }
  // The comparison mode is read in the four-argument form alone, where it is the last argument.
  bool text = n >= 4 && TextCompare(a, n, 3);
  std::u32string hay = VbsDecodeUtf8(VbsToString(a[i])), needle = VbsDecodeUtf8(VbsToString(a[i + 1]));
  // This test comes before the one for an empty needle: a start past the end gives 0 even then,
  // while an empty needle inside the text is found at the start itself.
  if (static_cast<size_t>(start) > hay.size()) { out = V::Long(0); return; }
  if (needle.empty()) { out = V::Long(start); return; }
  // Positions are from 0 in the search and from 1 in the script, hence the 1 taken off here and
  // added back below.
  size_t p = Find(hay, needle, static_cast<size_t>(start - 1), text);
  out = V::Long(p == std::u32string::npos ? 0 : static_cast<int32_t>(p + 1));
}

void FnInStrRev(CCtx&, V* a, int n, V& out) {
  if (a[0].IsNull() || a[1].IsNull()) { out = V::Null(); return; }
  std::u32string hay = VbsDecodeUtf8(VbsToString(a[0])), needle = VbsDecodeUtf8(VbsToString(a[1]));
  int32_t start = IntArg(a, n, 2, -1);
  // -1 means the end of the text and is the default; other numbers below 1 are errors.
  if (start == 0 || start < -1) VbsThrow(VBSERR_INVALID_CALL);
  bool text = TextCompare(a, n, 3);
  if (start == -1) start = static_cast<int32_t>(hay.size());
  if (static_cast<size_t>(start) > hay.size()) { out = V::Long(0); return; }
  if (needle.empty()) { out = V::Long(start); return; }
  // A needle longer than the part searched cannot match, and the subtraction below would wrap.
  if (needle.size() > static_cast<size_t>(start)) { out = V::Long(0); return; }
  // The match has to end at or before the start position. In "abcabc" with "bc" and start 5 it may
  // begin at index 3 at the latest, so the one at index 4 is passed over and the answer is 2.
  size_t p = RFind(hay, needle, static_cast<size_t>(start) - needle.size(), text);
  out = V::Long(p == std::u32string::npos ? 0 : static_cast<int32_t>(p + 1));
}

void FnReplace(CCtx& c, V* a, int n, V& out) {
  std::u32string s = VbsDecodeUtf8(Str(a[0]));
  std::u32string find = VbsDecodeUtf8(Str(a[1]));
  std::u32string repl = VbsDecodeUtf8(Str(a[2]));
  int32_t start = IntArg(a, n, 3, 1);
  int32_t count = IntArg(a, n, 4, -1);
  bool text = TextCompare(a, n, 5);
  // Checked once the arguments are converted, so a Null among them is reported before a bad start
  // or count.
  if (start < 1 || count < -1) VbsThrow(VBSERR_INVALID_CALL);
  if (static_cast<size_t>(start) > s.size()) { out = V::String(""); return; }
  // The text before the start is dropped from the result too: Replace("abcabc", "a", "x", 4) gives
  // "xbc".
  s.erase(0, static_cast<size_t>(start - 1));
  // Nothing to look for or no replacement allowed: the text from the start on is returned as it
  // is.
  if (find.empty() || count == 0) { out = MakeString(VbsEncodeUtf8(s)); return; }
  // Matches are searched in the folded copy and the pieces between them are taken from s, so text
  // that is not replaced keeps its case.
  std::u32string folded = text ? Fold(s) : std::u32string();
  std::u32string ffind = text ? Fold(find) : find;
  const std::u32string& hay = text ? folded : s;
  // Count the replacements first: the result is sized before it is built.
  auto forEachMatch = [&](auto&& f) {
    // Calls f with the end of the match before and the position of this one, and returns where the
    // text behind the last match begins. It runs twice with the same outcome, once to count and
    // once to build. CheckLoop is called after each 16384 matches, so that a long text does not
    // keep the engine from its own checks.
    size_t pos = 0;
    int done = 0;
    while (count < 0 || done < count) {
      size_t p = hay.find(ffind, pos);
      if (p == std::u32string::npos) break;
      f(pos, p);
      pos = p + find.size();
      if ((++done & 0x3FFF) == 0) c.CheckLoop();
    }
    return pos;
  };
  size_t matches = 0;
  forEachMatch([&](size_t, size_t) { ++matches; });
  // Checked in characters before memory is reserved: "aXbX" with X replaced by "yy" is 4 - 2 + 4 =
  // 6. MakeString checks the final text again in bytes.
  VbsCheckString(s.size() - matches * find.size() + matches * repl.size());
  std::u32string r;
  r.reserve(s.size() - matches * find.size() + matches * repl.size());
  size_t rest = forEachMatch([&](size_t from, size_t p) {
    r.append(s, from, p - from);
    r += repl;
  });
  r.append(s, rest, std::u32string::npos);
  out = MakeString(VbsEncodeUtf8(r));
}

void CaseMap(V* a, V& out, bool upper) {
  if (a[0].IsNull()) { out = V::Null(); return; }
  std::string s = VbsToString(a[0]);
  bool ascii = true;
  // Going byte by byte is right for UTF-8: bytes of longer characters are 0x80 or above and cannot
  // be taken for a letter.
  for (char& ch : s) {
    if (static_cast<unsigned char>(ch) >= 0x80) ascii = false;
    else if (upper && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    else if (!upper && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
  }
  // Decoded when something beyond ASCII was seen; of those characters the full-width Latin letters
  // change case and the rest stay as they are.
  if (!ascii) {
    std::u32string u = VbsDecodeUtf8(s);
    for (char32_t& ch : u) {
      if (upper && ch >= 0xFF41 && ch <= 0xFF5A) ch -= 32;
      else if (!upper && ch >= 0xFF21 && ch <= 0xFF3A) ch += 32;
    }
    s = VbsEncodeUtf8(u);
  }
  out = V::String(std::move(s));
}
void FnUCase(CCtx&, V* a, int, V& out) { CaseMap(a, out, true); }
void FnLCase(CCtx&, V* a, int, V& out) { CaseMap(a, out, false); }

void TrimImpl(V* a, V& out, bool left, bool right) {
  if (a[0].IsNull()) { out = V::Null(); return; }
  std::string s = VbsToString(a[0]);
  size_t b = 0, e = s.size();
  // Strips the plain space alone; tabs, line ends and the full-width space stay.
  if (left) while (b < e && s[b] == ' ') ++b;
  if (right) while (e > b && s[e - 1] == ' ') --e;
  out = V::String(s.substr(b, e - b));
}
void FnTrim(CCtx&, V* a, int, V& out) { TrimImpl(a, out, true, true); }
void FnLTrim(CCtx&, V* a, int, V& out) { TrimImpl(a, out, true, false); }
void FnRTrim(CCtx&, V* a, int, V& out) { TrimImpl(a, out, false, true); }

void FnSpace(CCtx&, V* a, int, V& out) {
  // The count of 1 passed here matches the one argument this function takes; an Empty one gives an
  // empty text.
  int32_t n = IntArg(a, 1, 0, 0);
  if (n < 0) VbsThrow(VBSERR_INVALID_CALL);
  VbsCheckString(static_cast<size_t>(n));
  out = V::String(std::string(static_cast<size_t>(n), ' '));
}

void FnString(CCtx&, V* a, int, V& out) {
  if (a[0].IsNull() || a[1].IsNull()) { out = V::Null(); return; }
  int32_t n = VbsToLong(a[0]);
  if (n < 0) VbsThrow(VBSERR_INVALID_CALL);
  std::string ch;
  if (a[1].IsString()) {
    const std::string& s = a[1].GetString();
    if (s.empty()) VbsThrow(VBSERR_INVALID_CALL);
    // Of a longer text the first character is repeated.
    ch = s.substr(0, VbsCharOffset(s, 1));
  } else {
    int32_t code = VbsToLong(a[1]);
    // The double remainder brings negative numbers into 0 to 255 as well: 321 becomes 65, which is
    // "A", and -1 becomes 255. From 0x80 up the number is taken as a Unicode character, not as a
    // byte of code page 932 as in Chr.
    code = ((code % 256) + 256) % 256;
    if (code < 0x80) ch = std::string(1, static_cast<char>(code));
    else VbsAppendUtf8(ch, static_cast<char32_t>(code));
  }
  // The size is checked in bytes before the text is built, so an excessive count fails without
  // using the memory.
  VbsCheckString(ch.size() * static_cast<size_t>(n));
  std::string r;
  r.reserve(ch.size() * static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) r += ch;
  out = V::String(std::move(r));
}

void FnStrComp(CCtx&, V* a, int n, V& out) {
  if (a[0].IsNull() || a[1].IsNull()) { out = V::Null(); return; }
  bool text = TextCompare(a, n, 2);
  std::u32string x = VbsDecodeUtf8(VbsToString(a[0])), y = VbsDecodeUtf8(VbsToString(a[1]));
  if (text) {
    x = Fold(x);
    y = Fold(y);
  }
  // Compared by character code, so the order is not that of a dictionary; with text comparison
  // both sides were folded first.
  int r = x < y ? -1 : x > y ? 1 : 0;
  out = V::Integer(static_cast<int16_t>(r));
}

void FnStrReverse(CCtx&, V* a, int, V& out) {
  if (a[0].IsNull()) VbsThrow(VBSERR_INVALID_NULL);
  std::u32string s = VbsDecodeUtf8(VbsToString(a[0]));
  // Reversed by character, since reversing the bytes would break the UTF-8.
  std::u32string r(s.rbegin(), s.rend());
  out = V::String(VbsEncodeUtf8(r));
}

V StringArray(std::vector<std::string>& parts) {
  // Empties the texts in `parts` into the array, so the caller must not read them afterwards. The
  // dimension is given as lower bound and element count.
  V out = V::Array(new CVbsArray);
  CVbsArray* arr = out.GetArray();
  arr->dims.push_back(CVbsArray::SDim{0, static_cast<int32_t>(parts.size())});
  arr->data.reserve(parts.size());
  for (std::string& p : parts) arr->data.push_back(V::String(std::move(p)));
  arr->Charge();
  return out;
}

void FnSplit(CCtx& c, V* a, int n, V& out) {
  std::u32string s = VbsDecodeUtf8(Str(a[0]));
  std::u32string delim = n > 1 && !a[1].IsEmpty() ? VbsDecodeUtf8(Str(a[1])) : std::u32string(U" ");
  int32_t count = IntArg(a, n, 2, -1);
  bool text = TextCompare(a, n, 3);
  if (count < -1) VbsThrow(VBSERR_INVALID_CALL);
  // The pieces are counted first, so that the array is charged before any of it is made.
  const std::u32string hay = text ? Fold(s) : std::u32string();
  const std::u32string needle = text ? Fold(delim) : delim;
  const std::u32string& in = text ? hay : s;
  // An empty delimiter is reported as not found, so the text stays in one piece; searching for it
  // would match at each position without advancing.
  auto next = [&](size_t pos) { return delim.empty() ? std::u32string::npos : in.find(needle, pos); };
  size_t pieces = 0;
  // An empty text, or a count of 0, gives an array without elements.
  if (!s.empty() && count != 0) {
    pieces = 1;
    // The count limits the pieces, not the cuts: "a,b,c" with a count of 2 stops after the first
    // comma.
    for (size_t pos = 0, p; (count < 0 || pieces < static_cast<size_t>(count)) && (p = next(pos)) != std::u32string::npos;
         pos = p + delim.size()) {
      if ((++pieces & 0x3FFF) == 0) c.CheckLoop();
      if (pieces > CVbsRuntime::kMaxArray) VbsThrow(VBSERR_OUT_OF_MEMORY);
    }
  }
  // The value owns the array from the start, so it is released when a later step throws.
  V made = V::Array(new CVbsArray);
  CVbsArray* arr = made.GetArray();
  arr->ChargeFor(1, pieces);
  arr->dims.push_back(CVbsArray::SDim{0, static_cast<int32_t>(pieces)});
  arr->data.resize(pieces);
  size_t pos = 0;
  for (size_t i = 0; i < pieces; ++i) {
    // The last piece runs to the end of the text, delimiters included: with a count of 2, "a,b,c"
    // gives "a" and "b,c".
    const size_t p = i + 1 < pieces ? next(pos) : s.size();
    arr->data[i] = V::String(VbsEncodeUtf8(std::u32string_view(s).substr(pos, p - pos)));
    pos = p + delim.size();
    if ((i & 0x3FFF) == 0x3FFF) c.CheckLoop();
  }
  out = std::move(made);
}

const CVbsArray& OneDim(const V& v) {
  if (v.IsNull()) VbsThrow(VBSERR_INVALID_NULL);
  if (!v.IsArray()) VbsThrow(VBSERR_TYPE_MISMATCH);
  const CVbsArray& arr = *v.GetArray();
  // Join and Filter walk the elements as one row, so an array of more dimensions is refused.
  if (arr.dims.size() > 1) VbsThrow(VBSERR_TYPE_MISMATCH);
  return arr;
}

void FnJoin(CCtx& c, V* a, int n, V& out) {
  const CVbsArray& arr = OneDim(a[0]);
  std::string delim = n > 1 ? Str(a[1]) : std::string(" ");  // Empty joins with nothing
  std::string r;
  for (size_t i = 0; i < arr.data.size(); ++i) {
    if (i) r += delim;
    // A Null element is a type mismatch, whereas a Null delimiter raises the invalid-Null error
    // through Str.
    if (arr.data[i].IsNull()) VbsThrow(VBSERR_TYPE_MISMATCH);
    r += VbsToText(arr.data[i]);
    if ((i & 0x3FFF) == 0x3FFF) c.CheckLoop();
    // Checked after each element, so the result cannot grow far past the limit before the error
    // comes.
    VbsCheckString(r.size());
  }
  out = V::String(std::move(r));
}

void FnFilter(CCtx& c, V* a, int n, V& out) {
  const CVbsArray& arr = OneDim(a[0]);
  std::u32string value = VbsDecodeUtf8(Str(a[1]));
  bool include = Flag(a, n, 2, true);
  bool text = TextCompare(a, n, 3);
  std::vector<std::string> parts;
  size_t k = 0;
  for (const V& v : arr.data) {
    if ((++k & 0x3FFF) == 0) c.CheckLoop();
    std::string s = VbsToText(v);
    bool found = Find(VbsDecodeUtf8(s), value, 0, text) != std::u32string::npos;
    // With include set the matching elements are kept, otherwise the others. An empty search text
    // is found in each element, so it keeps all of them or none.
    if (found == include) parts.push_back(s);
  }
  out = StringArray(parts);
}

// ---- formatting ----
std::string GroupDigits(const std::string& intPart) {
  std::string r;
  int cnt = 0;
  for (size_t i = intPart.size(); i-- > 0;) {
    r.insert(r.begin(), intPart[i]);
    // Commas are set from the right after each third digit, with none in front of the first:
    // "1234567" becomes "1,234,567" and "123" stays.
    if (++cnt % 3 == 0 && i > 0) r.insert(r.begin(), ',');
  }
  return r;
}

std::string FormatNumberText(double x, int digits, int leading, int parens, int group) {
  // The formatting functions pass -1 for decimals not asked for, which means two here.
  if (digits < 0) digits = 2;
  if (digits > 99) VbsThrow(VBSERR_INVALID_CALL);
  // Rounded before printing because printf rounds the exact binary value: 2.5 without decimals
  // would print as 2, and here gives 3.
  double r = RoundDigits(x, digits, false);
  bool neg = r < 0;
  // Room for the longest case: 309 digits of the largest double, the point and 99 decimals.
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", digits, std::fabs(r));
  std::string s = buf;
  std::string ip = s.substr(0, s.find('.'));
  std::string fp = s.find('.') == std::string::npos ? std::string() : s.substr(s.find('.'));
  // The switches default to -2, which counts as on for grouping and the leading zero but not for
  // brackets, which need exactly -1.
  if (group != 0) ip = GroupDigits(ip);
  // Without a leading zero 0.5 prints as ".50". When there are no decimals the zero stays, since
  // the text would be empty.
  if (ip == "0" && leading == 0 && !fp.empty()) ip.clear();
  s = ip + fp;
  // A result that shows zeros alone gets neither a minus sign nor brackets.
  bool allZero = s.find_first_of("123456789") == std::string::npos;
  if (neg && !allZero) s = parens == -1 ? "(" + s + ")" : "-" + s;
  return s;
}

void FnFormatNumber(CCtx&, V* a, int n, V& out) {
  // The Format functions report Null as a type mismatch, not as the invalid-Null error of the
  // conversions.
  if (a[0].IsNull()) VbsThrow(VBSERR_TYPE_MISMATCH);
  double x = VbsToDouble(a[0]);
  out = V::String(FormatNumberText(x, IntArg(a, n, 1, -1), IntArg(a, n, 2, -2), IntArg(a, n, 3, -2), IntArg(a, n, 4, -2)));
}

void FnFormatPercent(CCtx&, V* a, int n, V& out) {
  if (a[0].IsNull()) VbsThrow(VBSERR_TYPE_MISMATCH);
  // Scaled before rounding, so the decimals apply to the percentage: 0.125 gives "12.50%".
  double x = VbsToDouble(a[0]) * 100.0;
  out = V::String(FormatNumberText(x, IntArg(a, n, 1, -1), IntArg(a, n, 2, -2), IntArg(a, n, 3, -2), IntArg(a, n, 4, -2)) + "%");
}

void FnFormatCurrency(CCtx&, V* a, int n, V& out) {
  if (a[0].IsNull()) VbsThrow(VBSERR_TYPE_MISMATCH);
  double x = VbsToDouble(a[0]);
  // The Japanese currency: a yen sign in front and no decimals unless asked for.
  int32_t digits = IntArg(a, n, 1, -1);
  std::string s = FormatNumberText(x, digits < 0 ? 0 : digits, IntArg(a, n, 2, -2), IntArg(a, n, 3, -2), IntArg(a, n, 4, -2));
  // The yen sign goes behind the minus or the opening bracket: -1234 becomes "-¥1,234".
  if (s[0] == '-') s = "-\xc2\xa5" + s.substr(1);
  else if (s[0] == '(') s = "(\xc2\xa5" + s.substr(1);
  else s = "\xc2\xa5" + s;
  out = V::String(std::move(s));
}

void FnFormatDateTime(CCtx&, V* a, int n, V& out) {
  if (a[0].IsNull()) VbsThrow(VBSERR_TYPE_MISMATCH);
  double d = VbsToDate(a[0]);
  int32_t fmt = IntArg(a, n, 1, 0);
  SVbsDateParts p = VbsSplitDate(d);
  char buf[64];
  // The date forms differ in padding: 5 March 2024 is "2024年3月5日" in format 1 and "2024/03/05" in
  // format 2. At five past nine, format 3 gives "9:05:00" and format 4 "09:05".
  switch (fmt) {
    case 0: out = V::String(VbsFormatDate(d)); return;
    case 1: std::snprintf(buf, sizeof buf, "%d年%d月%d日", p.nYear, p.nMonth, p.nDay); break;
    case 2: std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", p.nYear, p.nMonth, p.nDay); break;
    case 3: std::snprintf(buf, sizeof buf, "%d:%02d:%02d", p.nHour, p.nMinute, p.nSecond); break;
    case 4: std::snprintf(buf, sizeof buf, "%02d:%02d", p.nHour, p.nMinute); break;
    default: VbsThrow(VBSERR_INVALID_CALL);
  }
  out = V::String(buf);
}

// ---- dates ----
// Days on a continuous scale (negative automation dates carry a positive time part).
double Linear(double d) { return d >= 0 ? d : std::trunc(d) - (d - std::trunc(d)); }
// The way back from Linear. The stored date -1.25 is 6:00 on day -1; Linear gives -0.75, and here
// the floor -1 and the fraction 0.25 make -1.25 again.
double FromLinear(double x) {
  if (x >= 0) return x;
  double day = std::floor(x), frac = x - day;
  return frac == 0 ? day : day - frac;
}

double NowValue() {
  // Date and time come from one reading of the clock, so they cannot fall on two sides of
  // midnight. The result has whole seconds.
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm lt{};
  localtime_r(&t, &lt);
  double d;
  VbsDateFromParts(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, d);
  return d + VbsTimeFromParts(lt.tm_hour, lt.tm_min, lt.tm_sec);
}
void FnNow(CCtx&, V*, int, V& out) { out = V::Date(NowValue()); }
void FnDate(CCtx&, V*, int, V& out) { out = V::Date(std::floor(NowValue())); }
void FnTime(CCtx&, V*, int, V& out) {
  double d = NowValue();
  out = V::Date(d - std::floor(d));
}
void FnTimer(CCtx&, V*, int, V& out) { out = V::Single(static_cast<float>(SecondsSinceMidnight())); }

// False means Null, which the callers pass on as their result; a value that is no date raises its
// error in the conversion.
bool DateArg(const V& v, SVbsDateParts& p) {
  if (v.IsNull()) return false;
  p = VbsSplitDate(VbsToDate(v));
  return true;
}

// Stamps out the functions that give one field of a date as an Integer, with Null for Null.
#define ZB_VBS_DATEPART(name, field)                       \
  void name(CCtx&, V* a, int, V& out) {                    \
    SVbsDateParts p;                                       \
    if (!DateArg(a[0], p)) { out = V::Null(); return; }    \
    out = V::Integer(static_cast<int16_t>(p.field));       \
  }
ZB_VBS_DATEPART(FnYear, nYear)
ZB_VBS_DATEPART(FnMonth, nMonth)
ZB_VBS_DATEPART(FnDay, nDay)
ZB_VBS_DATEPART(FnHour, nHour)
ZB_VBS_DATEPART(FnMinute, nMinute)
ZB_VBS_DATEPART(FnSecond, nSecond)
#undef ZB_VBS_DATEPART

int FirstDay(const V* a, int n, int i) {
  int32_t f = IntArg(a, n, i, 1);
  // 0 asks for the system's setting, which is taken as Sunday, the same as 1.
  if (f == 0) f = 1;
  if (f < 1 || f > 7) VbsThrow(VBSERR_INVALID_CALL);
  return f;
}

// How week 1 of a year is found (vbUseSystem 0, vbFirstJan1, vbFirstFourDays, vbFirstFullWeek).
int WeekRule(const V* a, int n, int i) {
  int32_t rule = IntArg(a, n, i, 1);
  if (rule < 0 || rule > 3) VbsThrow(VBSERR_INVALID_CALL);
  return rule;
}

void FnWeekday(CCtx&, V* a, int n, V& out) {
  SVbsDateParts p;
  if (!DateArg(a[0], p)) { out = V::Null(); return; }
  int f = FirstDay(a, n, 1);
  // Counts from the chosen first day, which gets 1. With Monday (2) first, a Sunday gives (1 - 2 +
  // 7) % 7 + 1 = 7.
  out = V::Integer(static_cast<int16_t>((p.nDayOfWeek - f + 7) % 7 + 1));
}

void FnWeekdayName(CCtx&, V* a, int n, V& out) {
  static const char* const full[] = {"日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"};
  static const char* const abbr[] = {"日", "月", "火", "水", "木", "金", "土"};
  int32_t d = VbsToLong(a[0]);
  bool ab = Flag(a, n, 1, false);
  int f = FirstDay(a, n, 2);
  if (d < 1 || d > 7) VbsThrow(VBSERR_INVALID_CALL);
  // The day number is relative to the first day of the week: day 1 with Monday (2) first gives
  // index 1, 月曜日.
  int idx = (d - 1 + f - 1) % 7;
  out = V::String(ab ? abbr[idx] : full[idx]);
}

void FnMonthName(CCtx&, V* a, int n, V& out) {
  int32_t m = VbsToLong(a[0]);
  // The result is not needed, but the call still raises the error of an argument that cannot be
  // read as a Boolean.
  Flag(a, n, 1, false);  // the short and the long Japanese names are the same
  if (m < 1 || m > 12) VbsThrow(VBSERR_INVALID_CALL);
  out = V::String(std::to_string(m) + "月");
}

void FnDateSerial(CCtx&, V* a, int, V& out) {
  for (int i = 0; i < 3; ++i)
    if (a[i].IsNull()) VbsThrow(VBSERR_INVALID_NULL);
  // The year is read as an Integer, so one beyond 16 bits already fails in the conversion. Month
  // and day are passed on without a range check of their own.
  int32_t y = VbsToInteger(a[0]), m = VbsToLong(a[1]), d = VbsToLong(a[2]);
  double r;
  if (!VbsDateFromParts(VbsFixYear(y), m, d, r)) VbsThrow(VBSERR_INVALID_CALL);
  out = V::Date(r);
}

void FnTimeSerial(CCtx&, V* a, int, V& out) {
  for (int i = 0; i < 3; ++i)
    if (a[i].IsNull()) VbsThrow(VBSERR_INVALID_NULL);
  // Calculated in Double, so large hours cannot overflow, and parts outside their usual range
  // carry over: 1 hour and -30 minutes make 1800 seconds.
  double secs = VbsToLong(a[0]) * 3600.0 + VbsToLong(a[1]) * 60.0 + VbsToLong(a[2]);
  // A negative total needs the form of a negative date: -6 hours is -0.25 days and becomes -1.75,
  // 18:00 on day -1.
  out = V::Date(FromLinear(secs / 86400.0));
}

void FnDateValue(CCtx&, V* a, int, V& out) {
  if (a[0].IsNull()) VbsThrow(VBSERR_INVALID_NULL);
  if (a[0].IsNumeric()) VbsThrow(VBSERR_TYPE_MISMATCH);  // a date's text or a date, never a number
  // The day is the whole part of a date on both sides of zero, so truncation is right where the
  // floor would give a day too early.
  out = V::Date(std::trunc(VbsToDate(a[0])));
}

void FnTimeValue(CCtx&, V* a, int, V& out) {
  if (a[0].IsNull()) VbsThrow(VBSERR_INVALID_NULL);
  double d = VbsToDate(a[0]);
  // The time part of a negative date is stored below zero, so its sign is dropped: -1.25 gives
  // 0.25, which is 6:00.
  out = V::Date(std::fabs(d - std::trunc(d)));
}

std::string Interval(const V& v) {
  // Returns the name in lower case, so the callers can compare it directly with the ones listed
  // here.
  std::string s = VbsLowerName(Str(v));
  static const char* const ok[] = {"yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s"};
  for (const char* k : ok)
    if (s == k) return s;
  VbsThrow(VBSERR_INVALID_CALL);
}

void FnDateAdd(CCtx&, V* a, int, V& out) {
  std::string iv = Interval(a[0]);
  if (a[1].IsNull() || a[2].IsNull()) VbsThrow(VBSERR_INVALID_NULL);
  // Fractions of an interval are dropped: 1.9 months adds one month.
  double num = std::trunc(VbsToDouble(a[1]));
  double d = VbsToDate(a[2]);
  SVbsDateParts p = VbsSplitDate(d);
  // Kept apart because the month branch works on whole days and puts the time back at the end.
  double timePart = std::fabs(d - std::trunc(d));
  double r;
  if (iv == "yyyy" || iv == "q" || iv == "m") {
    double months = iv == "yyyy" ? num * 12 : iv == "q" ? num * 3 : num;
    // Limits the step to 10000 years either way before it is cast to int.
    if (std::fabs(months) > 120000) VbsThrow(VBSERR_INVALID_CALL);
    // Months are counted from year 0, with January as 0, so that a step across a year end needs no
    // special case.
    int total = p.nYear * 12 + (p.nMonth - 1) + static_cast<int>(months);
    int y = total / 12, m = total % 12 + 1;
    double first, next;
    // For December the second call passes month 13, so this depends on VbsDateFromParts carrying
    // into the next January.
    if (!VbsDateFromParts(y, m, 1, first) || !VbsDateFromParts(y, m + 1, 1, next)) VbsThrow(VBSERR_INVALID_CALL);
    int dim = static_cast<int>(next - first);
    // A day the target month lacks falls back to its last one: 31 January 2024 plus a month gives
    // 29 February.
    int day = std::min(p.nDay, dim);
    r = first + day - 1;
    // On negative dates the time is taken off, as their time part points away from zero.
    r = r >= 0 ? r + timePart : r - timePart;
  } else {
    // The remaining intervals are turned into days; "d", "y" and "w" each add single days. The sum
    // is made on the linear scale, so that a step across day zero keeps its length.
    double days = iv == "ww" ? num * 7 : (iv == "h" ? num / 24.0 : iv == "n" ? num / 1440.0 : iv == "s" ? num / 86400.0 : num);
    r = FromLinear(Linear(d) + days);
  }
  // The upper bound is exclusive, so a time on the last day allowed still passes.
  if (r < -657434 || r >= 2958466) VbsThrow(VBSERR_INVALID_CALL);
  out = V::Date(r);
}


// Goes back to the day the week begins on and expects a day on the linear scale. For a Wednesday
// (4) with Monday (2) first, it steps back 2 days.
int64_t WeekStart(double day, int firstDay) {
  int64_t di = static_cast<int64_t>(std::floor(day));
  SVbsDateParts p = VbsSplitDate(static_cast<double>(di));
  int off = (p.nDayOfWeek - firstDay + 7) % 7;
  return di - off;
}

void FnDateDiff(CCtx&, V* a, int n, V& out) {
  std::string iv = Interval(a[0]);
  // Tested after the interval name, so a wrong name is an error even when a date is Null.
  if (a[1].IsNull() || a[2].IsNull()) { out = V::Null(); return; }
  double d1 = VbsToDate(a[1]), d2 = VbsToDate(a[2]);
  int firstDay = FirstDay(a, n, 3);
  WeekRule(a, n, 4);  // week counts run between week starts, whichever week is the first
  SVbsDateParts p1 = VbsSplitDate(d1), p2 = VbsSplitDate(d2);
  // Differences are taken on the linear scale, since stored dates before day zero do not grow
  // evenly with time.
  double l1 = Linear(d1), l2 = Linear(d2);
  double r;
  // Counts the boundaries crossed, not full spans: 31 December to 1 January is one year, one
  // quarter and one month. "w" differs in counting full stretches of seven days, while "ww" counts
  // week starts: Saturday to Sunday gives 0 and, with Sunday first, 1.
  if (iv == "yyyy") r = p2.nYear - p1.nYear;
  else if (iv == "q") r = (p2.nYear * 4 + (p2.nMonth - 1) / 3) - (p1.nYear * 4 + (p1.nMonth - 1) / 3);
  else if (iv == "m") r = (p2.nYear * 12 + p2.nMonth) - (p1.nYear * 12 + p1.nMonth);
  else if (iv == "d" || iv == "y") r = std::floor(l2) - std::floor(l1);
  else if (iv == "w") r = std::trunc((std::floor(l2) - std::floor(l1)) / 7);
  else if (iv == "ww") r = static_cast<double>((WeekStart(l2, firstDay) - WeekStart(l1, firstDay)) / 7);
  else {
    // Rounded to whole seconds first, since a time stored as a fraction of a day may lie just
    // below its second. Minutes and hours then count boundaries: 8:59:59 to 9:00:00 is one hour.
    double s1 = std::round(l1 * 86400.0), s2 = std::round(l2 * 86400.0);
    if (iv == "s") r = s2 - s1;
    else if (iv == "n") r = std::floor(s2 / 60) - std::floor(s1 / 60);
    else r = std::floor(s2 / 3600) - std::floor(s1 / 3600);
  }
  // Seconds over a span of about 68 years or more do not fit in a Long and are given as a Double.
  if (r >= -2147483648.0 && r <= 2147483647.0) out = V::Long(static_cast<int32_t>(r));
  else out = V::Double(r);
}

// The first day of week 1 of a year: the week of 1 January (vbFirstJan1, or 0 for the
// system's Japanese setting), the first with four days in the year (vbFirstFourDays), or the
// first whole week (vbFirstFullWeek).
int64_t FirstWeek(int year, int firstDay, int rule) {
  double jan1;
  VbsDateFromParts(year, 1, 1, jan1);
  int64_t start = WeekStart(jan1, firstDay);
  int64_t before = static_cast<int64_t>(jan1) - start;  // days of that week in the year before
  // If 1 January is a Thursday and weeks begin on Sunday, four days of its week lie in the old
  // year and three in the new. Both rules then move week 1 to the next Sunday.
  if ((rule == 2 && before >= 4) || (rule == 3 && before > 0)) start += 7;
  return start;
}

int WeekOfYear(double d, int year, int firstDay, int rule) {
  int64_t day = WeekStart(Linear(d), firstDay);
  int64_t first = FirstWeek(year, firstDay, rule);
  // Days before week 1 belong to the last week of the year before, so they are counted from that
  // year's first week.
  if (day < first) first = FirstWeek(year - 1, firstDay, rule);
  return static_cast<int>((day - first) / 7) + 1;
}

void FnDatePart(CCtx&, V* a, int n, V& out) {
  std::string iv = Interval(a[0]);
  if (a[1].IsNull()) { out = V::Null(); return; }
  double d = VbsToDate(a[1]);
  int firstDay = FirstDay(a, n, 2);
  int rule = WeekRule(a, n, 3);
  SVbsDateParts p = VbsSplitDate(d);
  int r;
  if (iv == "yyyy") r = p.nYear;
  else if (iv == "q") r = (p.nMonth - 1) / 3 + 1;
  else if (iv == "m") r = p.nMonth;
  else if (iv == "y") {
    double jan1;
    VbsDateFromParts(p.nYear, 1, 1, jan1);
    // 1 January is day 1, so 1 February gives 32; the floor removes the time of day.
    r = static_cast<int>(std::floor(Linear(d)) - jan1) + 1;
  } else if (iv == "d") r = p.nDay;
  else if (iv == "w") r = (p.nDayOfWeek - firstDay + 7) % 7 + 1;
  else if (iv == "ww") r = WeekOfYear(d, p.nYear, firstDay, rule);
  else if (iv == "h") r = p.nHour;
  else if (iv == "n") r = p.nMinute;
  else r = p.nSecond;
  out = V::Integer(static_cast<int16_t>(r));
}

// The value the Is* inspections judge: an object's default member's value (stored in value), the
// argument itself otherwise; null for an object without a default member, which is neither.
const V* InspectedValue(const V& arg, V& value) {
  if (!arg.IsObject()) return &arg;
  CVbsObject* o = arg.GetObject();
  // Nothing is caught by the test of o and is likewise reported as having no value.
  return o && o->GetDefaultValue(value) ? &value : nullptr;
}

void FnIsDate(CCtx&, V* a, int, V& out) {
  // Declared here because the pointer returned may point to it.
  V value;
  const V* v = InspectedValue(a[0], value);
  double d;
  // A number is not a date here, although CDate may convert it; a text counts when it can be
  // parsed as one.
  out = V::Bool(v && (v->Type() == EVbsType::Date || (v->IsString() && VbsParseDate(v->GetString(), d))));
}

// ---- inspection ----
void FnIsArray(CCtx&, V* a, int, V& out) { out = V::Bool(a[0].IsArray()); }
void FnIsEmpty(CCtx&, V* a, int, V& out) { out = V::Bool(a[0].IsEmpty()); }
void FnIsNull(CCtx&, V* a, int, V& out) { out = V::Bool(a[0].IsNull()); }
void FnIsObject(CCtx&, V* a, int, V& out) { out = V::Bool(a[0].IsObject()); }
void FnIsNumeric(CCtx&, V* a, int, V& out) {
  V value;
  const V* v = InspectedValue(a[0], value);
  double d;
  // Empty counts as numeric, and so does a text that parses as a number.
  out = V::Bool(v && (v->IsNumeric() || v->IsEmpty() || (v->IsString() && VbsParseNumber(v->GetString(), d))));
}

std::string TypeNameOf(const V& v) {
  switch (v.Type()) {
    case EVbsType::Empty: return "Empty";
    case EVbsType::Null: return "Null";
    case EVbsType::Integer: return "Integer";
    case EVbsType::Long: return "Long";
    case EVbsType::Single: return "Single";
    case EVbsType::Double: return "Double";
    case EVbsType::Currency: return "Currency";
    case EVbsType::Date: return "Date";
    case EVbsType::String: return "String";
    case EVbsType::Boolean: return "Boolean";
    case EVbsType::Byte: return "Byte";
    case EVbsType::Error: return "Error";
    case EVbsType::Array: return "Variant()";
    // An object names its own type; the empty reference is called Nothing.
    case EVbsType::Object: return v.GetObject() ? v.GetObject()->GetTypeName() : "Nothing";
  }
  return "Unknown";
}
void FnTypeName(CCtx&, V* a, int, V& out) { out = V::String(TypeNameOf(a[0])); }
// The enum's own number goes out to the script, which compares it with vbInteger and the other
// constants, so EVbsType cannot be renumbered freely.
void FnVarType(CCtx&, V* a, int, V& out) { out = V::Integer(static_cast<int16_t>(static_cast<int>(a[0].Type()))); }

// The array argument of LBound and UBound; an object gives its default member's value (kept
// in `held`).
const CVbsArray& ArrayArg(const V& arg, int n, const V* a, int& dim, V& held) {
  // Nothing is sorted out first because the next line uses the object.
  if (arg.IsNothing()) VbsThrow(VBSERR_OBJECT_NOT_SET);
  if (arg.IsObject() && !arg.GetObject()->GetDefaultValue(held)) VbsThrow(VBSERR_TYPE_MISMATCH);
  const V& v = arg.IsObject() ? held : arg;
  if (!v.IsArray()) VbsThrow(VBSERR_TYPE_MISMATCH);
  const CVbsArray& arr = *v.GetArray();
  dim = IntArg(a, n, 1, 1);
  // Dimensions are counted from 1 and default to the first; an array without dimensions fails for
  // each number.
  if (dim < 1 || static_cast<size_t>(dim) > arr.dims.size()) VbsThrow(VBSERR_SUBSCRIPT);
  return arr;
}
void FnLBound(CCtx&, V* a, int n, V& out) {
  int dim;
  // Lives here so that the array reference stays valid when it comes from an object's default
  // member.
  V held;
  const CVbsArray& arr = ArrayArg(a[0], n, a, dim, held);
  out = V::Long(arr.dims[static_cast<size_t>(dim - 1)].nLower);
}
void FnUBound(CCtx&, V* a, int n, V& out) {
  int dim;
  V held;
  const CVbsArray& arr = ArrayArg(a[0], n, a, dim, held);
  out = V::Long(arr.UBound(dim - 1));
}

void FnArray(CCtx&, V* a, int n, V& out) {
  V made = V::Array(new CVbsArray);
  CVbsArray* arr = made.GetArray();
  // The memory is accounted for before the elements are copied. Array() without arguments makes an
  // array with no elements.
  arr->ChargeFor(1, static_cast<size_t>(n));
  arr->dims.push_back(CVbsArray::SDim{0, n});
  arr->data.assign(a, a + n);
  out = std::move(made);
}

void FnRGB(CCtx&, V* a, int, V& out) {
  int32_t c[3];
  for (int i = 0; i < 3; ++i) {
    c[i] = VbsToLong(a[i]);
    if (c[i] < 0) VbsThrow(VBSERR_INVALID_CALL);
    // Values above 255 are cut to 255, while negative ones are errors.
    if (c[i] > 255) c[i] = 255;
  }
  // Red is the lowest byte: RGB(255, 128, 0) is 255 + 128 * 256 = 33023.
  out = V::Long(c[0] | (c[1] << 8) | (c[2] << 16));
}

// Scripting.Dictionary is the one object a script can make: other classes (files, shells,
// the network) answer as on a machine without them.
void FnCreateObject(CCtx&, V* a, int n, V& out) {
  if (n < 1 || !a[0].IsString() || !VbsNameEquals(a[0].GetString(), "Scripting.Dictionary"))
    VbsThrow(VBSERR_CANT_CREATE);
  auto* d = new CVbsDictionary;
  out = V::Object(d);
  // The variant holds a reference of its own; the one from the creation is given up, so the
  // dictionary goes when the last variant lets go.
  d->Release();
}
void FnGetObject(CCtx&, V*, int, V&) { VbsThrow(VBSERR_CANT_CREATE); }

void FnMsgBox(CCtx& c, V* a, int n, V& out) {
  // Without a message box set by the host the call fails as invalid. Arguments after the title are
  // accepted by the table but not used.
  if (!c.m_msgBox) VbsThrow(VBSERR_INVALID_CALL);
  std::string text = VbsToText(a[0]);
  int32_t buttons = IntArg(a, n, 1, 0);
  std::string title = n > 2 && !a[2].IsEmpty() ? VbsToText(a[2]) : std::string();
  out = V::Integer(static_cast<int16_t>(c.m_msgBox(text, buttons, title)));
}

void FnScriptEngine(CCtx&, V*, int, V& out) { out = V::String("VBScript"); }
void FnScriptMajor(CCtx&, V*, int, V& out) { out = V::Long(5); }
void FnScriptMinor(CCtx&, V*, int, V& out) { out = V::Long(8); }
void FnScriptBuild(CCtx&, V*, int, V& out) { out = V::Long(16384); }
void FnGetLocale(CCtx&, V*, int, V& out) { out = V::Long(1041); }
// Only the Japanese locale is supported (its number, its names, or 0 for the system's own);
// the previous locale is returned.
void FnSetLocale(CCtx&, V* a, int n, V& out) {
  // The argument is checked and nothing is stored, so the answer is 1041 before and after.
  if (n > 0 && !a[0].IsEmpty()) {
    const V& v = a[0];
    bool ok;
    if (v.IsString()) {
      std::string name = VbsLowerName(v.GetString());
      ok = name.empty() || name == "ja" || name == "ja-jp" || name == "1041";
    } else {
      int32_t id = VbsToLong(v);
      ok = id == 0 || id == 1041;
    }
    if (!ok) VbsThrow(VBSERR_INVALID_CALL);
  }
  out = V::Long(1041);
}

// The two numbers are the fewest and the most arguments. The functions read arguments up to the
// first number without looking at n, so lowering it for a function means adding a check there.
const SBuiltin kBuiltins[] = {
    {"Abs", 1, 1, FnAbs}, {"Atn", 1, 1, FnAtn}, {"Cos", 1, 1, FnCos}, {"Exp", 1, 1, FnExp},
    {"Fix", 1, 1, FnFix}, {"Int", 1, 1, FnInt}, {"Log", 1, 1, FnLog}, {"Rnd", 0, 1, FnRnd},
    {"Round", 1, 2, FnRound}, {"Sgn", 1, 1, FnSgn}, {"Sin", 1, 1, FnSin}, {"Sqr", 1, 1, FnSqr},
    {"Tan", 1, 1, FnTan}, {"Randomize", 0, 1, FnRandomize},
    {"CBool", 1, 1, FnCBool}, {"CByte", 1, 1, FnCByte}, {"CCur", 1, 1, FnCCur}, {"CDate", 1, 1, FnCDate},
    {"CDbl", 1, 1, FnCDbl}, {"CInt", 1, 1, FnCInt}, {"CLng", 1, 1, FnCLng}, {"CSng", 1, 1, FnCSng},
    {"CStr", 1, 1, FnCStr}, {"Hex", 1, 1, FnHex}, {"Oct", 1, 1, FnOct}, {"Asc", 1, 1, FnAsc},
    {"AscW", 1, 1, FnAscW}, {"Chr", 1, 1, FnChr}, {"ChrW", 1, 1, FnChrW},
    {"Len", 1, 1, FnLen}, {"Left", 2, 2, FnLeft}, {"Right", 2, 2, FnRight}, {"Mid", 2, 3, FnMid},
    {"InStr", 2, 4, FnInStr}, {"InStrRev", 2, 4, FnInStrRev}, {"Replace", 3, 6, FnReplace},
    {"LCase", 1, 1, FnLCase}, {"UCase", 1, 1, FnUCase}, {"Trim", 1, 1, FnTrim}, {"LTrim", 1, 1, FnLTrim},
    {"RTrim", 1, 1, FnRTrim}, {"Space", 1, 1, FnSpace}, {"String", 2, 2, FnString},
    {"StrComp", 2, 3, FnStrComp}, {"StrReverse", 1, 1, FnStrReverse}, {"Split", 1, 4, FnSplit},
    {"Join", 1, 2, FnJoin}, {"Filter", 2, 4, FnFilter},
    {"FormatNumber", 1, 5, FnFormatNumber}, {"FormatPercent", 1, 5, FnFormatPercent},
    {"FormatCurrency", 1, 5, FnFormatCurrency},
    {"FormatDateTime", 1, 2, FnFormatDateTime},
    {"Now", 0, 0, FnNow}, {"Date", 0, 0, FnDate}, {"Time", 0, 0, FnTime}, {"Timer", 0, 0, FnTimer},
    {"Year", 1, 1, FnYear}, {"Month", 1, 1, FnMonth}, {"Day", 1, 1, FnDay}, {"Hour", 1, 1, FnHour},
    {"Minute", 1, 1, FnMinute}, {"Second", 1, 1, FnSecond}, {"Weekday", 1, 2, FnWeekday},
    {"WeekdayName", 1, 3, FnWeekdayName}, {"MonthName", 1, 2, FnMonthName},
    {"DateSerial", 3, 3, FnDateSerial}, {"TimeSerial", 3, 3, FnTimeSerial}, {"DateValue", 1, 1, FnDateValue},
    {"TimeValue", 1, 1, FnTimeValue}, {"DateAdd", 3, 3, FnDateAdd}, {"DateDiff", 3, 5, FnDateDiff},
    {"DatePart", 2, 4, FnDatePart}, {"IsDate", 1, 1, FnIsDate, true},
    {"IsArray", 1, 1, FnIsArray, true}, {"IsEmpty", 1, 1, FnIsEmpty, true}, {"IsNull", 1, 1, FnIsNull, true},
    {"IsNumeric", 1, 1, FnIsNumeric, true}, {"IsObject", 1, 1, FnIsObject, true}, {"TypeName", 1, 1, FnTypeName, true},
    {"VarType", 1, 1, FnVarType, true}, {"LBound", 1, 2, FnLBound, true}, {"UBound", 1, 2, FnUBound, true},
    {"Array", 0, 1 << 16, FnArray, true}, {"RGB", 3, 3, FnRGB},
    {"CreateObject", 1, 2, FnCreateObject, true}, {"GetObject", 0, 2, FnGetObject, true},
    {"MsgBox", 1, 5, FnMsgBox},
    {"ScriptEngine", 0, 0, FnScriptEngine}, {"ScriptEngineMajorVersion", 0, 0, FnScriptMajor},
    {"ScriptEngineMinorVersion", 0, 0, FnScriptMinor}, {"ScriptEngineBuildVersion", 0, 0, FnScriptBuild},
    {"GetLocale", 0, 0, FnGetLocale}, {"SetLocale", 0, 1, FnSetLocale},
    {"Eval", 1, 1, VbsFnEval}, {"Execute", 1, 1, VbsFnExecute}, {"ExecuteGlobal", 1, 1, VbsFnExecuteGlobal},
    {"GetRef", 1, 1, VbsFnGetRef},
    {"LenB", 1, 1, VbsFnLenB}, {"LeftB", 2, 2, VbsFnLeftB}, {"RightB", 2, 2, VbsFnRightB}, {"MidB", 2, 3, VbsFnMidB},
    {"InStrB", 2, 4, VbsFnInStrB}, {"AscB", 1, 1, VbsFnAscB}, {"ChrB", 1, 1, VbsFnChrB},
    {"Escape", 1, 1, VbsFnEscape}, {"Unescape", 1, 1, VbsFnUnescape},
};

}  // namespace

const SBuiltin* VbsFindBuiltin(std::string_view name) {
  // Built on the first call and keyed by lower-case name, so that lookups ignore case. The
  // pointers refer to the static table and stay valid after the call.
  static const std::unordered_map<std::string, const SBuiltin*> index = [] {
    std::unordered_map<std::string, const SBuiltin*> m;
    for (const SBuiltin& b : kBuiltins) m[VbsLowerName(b.name)] = &b;
    return m;
  }();
  auto it = index.find(VbsLowerName(name));
  return it == index.end() ? nullptr : it->second;
}

bool VbsFindConstant(std::string_view name, CVbsVariant& out) {
  static const std::unordered_map<std::string, CVbsVariant> constants = [] {
    std::unordered_map<std::string, CVbsVariant> m;
    // The helper chosen decides the subtype a script sees: l makes a Long, i an Integer, which
    // holds values up to 32767.
    auto s = [&](const char* n, const char* v) { m[VbsLowerName(n)] = V::String(v); };
    auto l = [&](const char* n, int32_t v) { m[VbsLowerName(n)] = V::Long(v); };
    auto i = [&](const char* n, int16_t v) { m[VbsLowerName(n)] = V::Integer(v); };
    s("vbCrLf", "\r\n"); s("vbNewLine", "\r\n"); s("vbCr", "\r"); s("vbLf", "\n"); s("vbTab", "\t");
    s("vbNullString", ""); s("vbFormFeed", "\f"); s("vbVerticalTab", "\v");
    // Made from a length and a character, since a C string would end at the NUL and give an empty
    // text. The key is written in lower case because it bypasses the helpers.
    m["vbnullchar"] = V::String(std::string(1, '\0'));
    l("vbBlack", 0); l("vbRed", 0xFF); l("vbGreen", 0xFF00); l("vbYellow", 0xFFFF); l("vbBlue", 0xFF0000);
    l("vbMagenta", 0xFF00FF); l("vbCyan", 0xFFFF00); l("vbWhite", 0xFFFFFF);
    i("vbEmpty", 0); i("vbNull", 1); i("vbInteger", 2); i("vbLong", 3); i("vbSingle", 4); i("vbDouble", 5);
    i("vbCurrency", 6); i("vbDate", 7); i("vbString", 8); i("vbObject", 9); i("vbError", 10);
    i("vbBoolean", 11); i("vbVariant", 12); i("vbDataObject", 13); i("vbDecimal", 14); i("vbByte", 17);
    i("vbArray", 8192);
    i("vbBinaryCompare", 0); i("vbTextCompare", 1); i("vbDatabaseCompare", 2);
    l("vbObjectError", -2147221504);
    i("vbOKOnly", 0); i("vbOKCancel", 1); i("vbAbortRetryIgnore", 2); i("vbYesNoCancel", 3); i("vbYesNo", 4);
    i("vbRetryCancel", 5); i("vbCritical", 16); i("vbQuestion", 32); i("vbExclamation", 48);
    i("vbInformation", 64); i("vbDefaultButton1", 0); i("vbDefaultButton2", 256); i("vbDefaultButton3", 512);
    i("vbDefaultButton4", 768); i("vbApplicationModal", 0); l("vbSystemModal", 4096);
    l("vbMsgBoxHelpButton", 16384); l("vbMsgBoxSetForeground", 65536); l("vbMsgBoxRight", 524288);
    l("vbMsgBoxRtlReading", 1048576);
    i("vbOK", 1); i("vbCancel", 2); i("vbAbort", 3); i("vbRetry", 4); i("vbIgnore", 5); i("vbYes", 6); i("vbNo", 7);
    i("vbSunday", 1); i("vbMonday", 2); i("vbTuesday", 3); i("vbWednesday", 4); i("vbThursday", 5);
    i("vbFriday", 6); i("vbSaturday", 7); i("vbUseSystemDayOfWeek", 0); i("vbUseSystem", 0);
    i("vbFirstJan1", 1); i("vbFirstFourDays", 2); i("vbFirstFullWeek", 3);
    i("vbGeneralDate", 0); i("vbLongDate", 1); i("vbShortDate", 2); i("vbLongTime", 3); i("vbShortTime", 4);
    i("vbTrue", -1); i("vbFalse", 0); i("vbUseDefault", -2);
    return m;
  }();
  auto it = constants.find(VbsLowerName(name));
  if (it == constants.end()) return false;
  // A text gets a buffer of its own: reference counts are not shared between engines on
  // different threads.
  out = it->second.IsString() ? V::String(it->second.GetString()) : it->second;
  return true;
}

}  // namespace zb::vbs
