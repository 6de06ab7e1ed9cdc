// The byte functions (a text seen as the bytes of its UTF-16 form, low byte first, plus the odd
// last byte it may carry) and Escape/Unescape.
#include <cstdio>

#include "script/vbs/Convert.h"
#include "script/vbs/Nodes.h"
#include "script/vbs/Ops.h"

namespace zb::vbs {

namespace {

using V = CVbsVariant;

// Each code point gives one 16-bit unit, or two when it is above U+FFFF, so the length is even.
// "A" becomes 41 00; U+1F600 leaves 0xF600 after the subtraction, gives units D83D and DE00, and
// so the bytes 3D D8 00 DE.
std::string Utf16Bytes(const std::string& s) {
  std::string b;
  for (char32_t c : VbsDecodeUtf8(s)) {
    auto unit = [&](uint32_t u) {
      b += static_cast<char>(u & 0xFF);
      b += static_cast<char>(u >> 8);
    };
    if (c > 0xFFFF) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  }
  return b;
}

// UTF-16 bytes to text; returns the odd last byte, or -1. A surrogate without its partner
// becomes U+FFFD (a text cannot hold it).
int FromUtf16Bytes(std::string_view b, std::string& text) {
  std::u32string out;
  size_t i = 0;
  // Stops when fewer than two bytes remain, which leaves i on the odd last byte for the return
  // below.
  for (; i + 1 < b.size(); i += 2) {
    char32_t u = static_cast<unsigned char>(b[i]) | (static_cast<unsigned char>(b[i + 1]) << 8);
    // A pair needs four bytes, hence the i + 3 test. If the next unit is no low surrogate, this
    // one becomes U+FFFD and the next is read again by itself.
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < b.size()) {
      char32_t lo = static_cast<unsigned char>(b[i + 2]) | (static_cast<unsigned char>(b[i + 3]) << 8);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        out += 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
        i += 2;
        continue;
      }
    }
    out += (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u;
  }
  // Appends rather than assigns: VbsJoinBytes passes a text that already holds its first operand.
  text += VbsEncodeUtf8(out);
  return i < b.size() ? static_cast<unsigned char>(b[i]) : -1;
}

V FromBytes(std::string_view b) {
  std::string text;
  int odd = FromUtf16Bytes(b, text);
  return V::ByteString(std::move(text), odd);
}

// The bytes of a value made a text, its odd last byte included.
std::string Bytes(const V& v) {
  std::string b = Utf16Bytes(VbsToString(v));
  if (v.IsString() && v.OddByte() >= 0) b += static_cast<char>(v.OddByte());
  return b;
}

// Null is an error here, whereas the LenB, LeftB, RightB and MidB functions test for it first and
// return Null.
std::string Text(const V& v) {
  if (v.IsNull()) VbsThrow(VBSERR_INVALID_NULL);
  return VbsToString(v);
}

std::string BytesOf(const V& v) {
  if (v.IsNull()) VbsThrow(VBSERR_INVALID_NULL);
  return Bytes(v);
}

// The sign is tested before callers cast to size_t, where -1 would turn into a huge length.
int32_t Count(const V& v) {
  int32_t n = VbsToLong(v);
  if (n < 0) VbsThrow(VBSERR_INVALID_CALL);
  return n;
}

}  // namespace

CVbsVariant VbsJoinBytes(const std::string& a, int aOdd, const std::string& b, int bOdd) {
  VbsCheckString(a.size() + b.size() + 1);
  // With no odd byte in front, the units of b keep their alignment, so the two texts can be joined
  // as they are.
  if (aOdd < 0) return V::ByteString(a + b, bOdd);
  // b's units move by one byte: the odd byte of a starts the first of them.
  std::string bytes(1, static_cast<char>(aOdd));
  bytes += Utf16Bytes(b);
  if (bOdd >= 0) bytes += static_cast<char>(bOdd);
  std::string text = a;
  int odd = FromUtf16Bytes(bytes, text);
  // Checked again because regrouped bytes can need more UTF-8. Odd byte 42 followed by "A" (41 00)
  // makes 42 41, the three-byte character U+4142, with 00 left as the odd byte.
  VbsCheckString(text.size());
  return V::ByteString(std::move(text), odd);
}

void VbsFnLenB(CCtx&, V* a, int, V& out) {
  if (a[0].IsNull()) { out = V::Null(); return; }
  out = V::Long(static_cast<int32_t>(BytesOf(a[0]).size()));
}

void VbsFnLeftB(CCtx&, V* a, int, V& out) {
  if (a[0].IsNull()) { out = V::Null(); return; }
  std::string b = BytesOf(a[0]);
  // substr cuts a count beyond the end down to what is there.
  out = FromBytes(std::string_view(b).substr(0, static_cast<size_t>(Count(a[1]))));
}

void VbsFnRightB(CCtx&, V* a, int, V& out) {
  if (a[0].IsNull()) { out = V::Null(); return; }
  std::string b = BytesOf(a[0]);
  size_t n = static_cast<size_t>(Count(a[1]));
  // The comparison keeps the unsigned subtraction from wrapping when more bytes are asked for than
  // exist.
  out = FromBytes(std::string_view(b).substr(n >= b.size() ? 0 : b.size() - n));
}

void VbsFnMidB(CCtx&, V* a, int n, V& out) {
  if (a[0].IsNull()) { out = V::Null(); return; }
  std::string b = BytesOf(a[0]);
  int32_t start = VbsToLong(a[1]);
  if (start < 1) VbsThrow(VBSERR_INVALID_CALL);
  // Clamped because substr throws for a position beyond the end; such a start gives an empty
  // result.
  size_t from = std::min(b.size(), static_cast<size_t>(start - 1));
  size_t len = n > 2 && !a[2].IsEmpty() ? static_cast<size_t>(Count(a[2])) : std::string::npos;
  out = FromBytes(std::string_view(b).substr(from, len));
}

void VbsFnInStrB(CCtx&, V* a, int n, V& out) {
  int32_t start = 1;
  int i = 0;
  if (!VbsInStrStart(a, n, start, i)) { out = V::Null(); return; }
  std::string hay = Bytes(a[i]), needle = Bytes(a[i + 1]);
  // Tested before the empty needle, so a start past the end yields 0 even when there is nothing to
  // search for.
  if (static_cast<size_t>(start) > hay.size()) { out = V::Long(0); return; }
  if (needle.empty()) { out = V::Long(start); return; }
  // Positions count bytes from 1: "B" in "AB" is 42 00 within 41 00 42 00, found at offset 2 and
  // returned as 3. A match may begin in the middle of a character.
  size_t p = hay.find(needle, static_cast<size_t>(start - 1));
  out = V::Long(p == std::string::npos ? 0 : static_cast<int32_t>(p + 1));
}

void VbsFnAscB(CCtx&, V* a, int, V& out) {
  std::string b = BytesOf(a[0]);
  if (b.empty()) VbsThrow(VBSERR_INVALID_CALL);
  out = V::Byte(static_cast<unsigned char>(b[0]));
}

void VbsFnChrB(CCtx&, V* a, int, V& out) {
  int32_t code = VbsToLong(a[0]);
  if (code < 0 || code > 255) VbsThrow(VBSERR_OVERFLOW);
  // The single byte is held as the odd byte of an empty text. Joining codes 65 and 0 through
  // VbsJoinBytes gives 41 00, the text "A" with no odd byte.
  out = V::ByteString(std::string(), code);
}

// Escape: letters, digits and @*_+-./ stay; other characters below 256 become %XX, the rest
// %uXXXX (UTF-16 units).
void VbsFnEscape(CCtx&, V* a, int, V& out) {
  if (a[0].IsNull()) VbsThrow(VBSERR_INVALID_NULL);
  std::string b = Utf16Bytes(Text(a[0])), r;
  char buf[8];
  for (size_t i = 0; i + 1 < b.size(); i += 2) {
    unsigned u = static_cast<unsigned char>(b[i]) | (static_cast<unsigned char>(b[i + 1]) << 8);
    // The u < 0x80 test must precede the narrowing to char; otherwise U+012B would be cut to 2B
    // and pass for "+".
    bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                 (u < 0x80 && std::string_view("@*_+-./").find(static_cast<char>(u)) != std::string_view::npos);
    if (plain) r += static_cast<char>(u);
    else if (u < 0x100) std::snprintf(buf, sizeof buf, "%%%02X", u), r += buf;
    else std::snprintf(buf, sizeof buf, "%%u%04X", u), r += buf;
  }
  VbsCheckString(r.size());
  out = V::String(std::move(r));
}

void VbsFnUnescape(CCtx&, V* a, int, V& out) {
  if (a[0].IsNull()) VbsThrow(VBSERR_INVALID_NULL);
  std::string s = Text(a[0]), b;
  auto hex = [&](size_t at, size_t len, unsigned& v) {
    // Too few characters or a non-hex digit returns false, and the percent sign is then kept as
    // plain text.
    if (at + len > s.size()) return false;
    v = 0;
    for (size_t k = at; k < at + len; ++k) {
      char c = s[k];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + static_cast<unsigned>(d);
    }
    return true;
  };
  // Plain text is carried over as UTF-16 bytes so that %u units and surrogates join up.
  std::string plain;
  // Plain bytes are gathered because a UTF-8 character may span several of them and has to be
  // decoded whole. They must be flushed before an escape is added, or the order would change.
  auto flushPlain = [&] {
    b += Utf16Bytes(plain);
    plain.clear();
  };
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned v;
    if (s[i] == '%' && i + 5 < s.size() + 0 && s[i + 1] == 'u' && hex(i + 2, 4, v)) {
      flushPlain();
      b += static_cast<char>(v & 0xFF);
      b += static_cast<char>(v >> 8);
      i += 5;
    } else if (s[i] == '%' && hex(i + 1, 2, v)) {
      flushPlain();
      // A two-digit escape is one unit with a zero high byte: %E9 gives E9 00, which is U+00E9.
      b += static_cast<char>(v);
      b += '\0';
      i += 2;
    } else {
      plain += s[i];
    }
  }
  flushPlain();
  out = FromBytes(b);
}

}  // namespace zb::vbs
