/*
 * Evaluates the script's operators on variants and picks the subtype of each result from the
 * subtypes of its operands. VbsBinary settles the common number pairs and the text cases itself
 * and hands the rest to Arith, IntegerDivMod, Logical or VbsCompare. Integral sums and products
 * are computed in 64 bits and then narrowed by VbsIntegralResult, which widens the subtype instead
 * of failing. Floating, Currency and Date results pass a range check that raises overflow.
 */
#include "script/vbs/Ops.h"

#include <cmath>

#include "script/vbs/Convert.h"
#include "script/vbs/Error.h"

namespace zb::vbs {

namespace {

// Ranks of the numeric classes that decide a result subtype.
enum ERank { R_BYTE = 0, R_INTEGER = 1, R_LONG = 2, R_SINGLE = 3, R_DOUBLE = 4, R_CURRENCY = 5, R_DATE = 6 };

// Arith takes the higher of two ranks, so the order of ERank decides the result. A String ranks as
// Double, which makes "3" * 2 a Double 6, while Empty and Boolean count as Integer. Null must be
// handled by the caller, as it would raise a type mismatch here.
int RankOf(const CVbsVariant& v) {
  switch (v.Type()) {
    case EVbsType::Byte: return R_BYTE;
    case EVbsType::Empty:
    case EVbsType::Integer:
    case EVbsType::Boolean: return R_INTEGER;
    case EVbsType::Long: return R_LONG;
    case EVbsType::Single: return R_SINGLE;
    case EVbsType::Double:
    case EVbsType::String: return R_DOUBLE;
    case EVbsType::Currency: return R_CURRENCY;
    case EVbsType::Date: return R_DATE;
    case EVbsType::Object:
      if (!v.GetObject()) VbsThrow(VBSERR_OBJECT_NOT_SET);
      VbsThrow(VBSERR_NO_MEMBER);
    default: VbsThrow(VBSERR_TYPE_MISMATCH);
  }
}

// Integral value of a class at most Long.
int64_t IntOf(const CVbsVariant& v) { return v.IsEmpty() ? 0 : v.IntegralValue(); }

// Infinity and NaN both become an overflow error, so neither reaches the script from here.
CVbsVariant FloatResult(double d, bool single) {
  if (!std::isfinite(d)) VbsThrow(VBSERR_OVERFLOW);
  if (single) {
    // Tested before the cast, because a double beyond the range of float has no usable float
    // value.
    if (std::fabs(d) > 3.402823466e38) VbsThrow(VBSERR_OVERFLOW);
    return CVbsVariant::Single(static_cast<float>(d));
  }
  return CVbsVariant::Double(d);
}

// Takes the amount already multiplied by 10000. The condition is written as a negated range so
// that NaN fails it too, and the upper bound is exclusive because 2^63 itself does not fit in
// int64_t.
CVbsVariant CurrencyResult(double scaled) {
  if (!(scaled >= -9.2233720368547758e18 && scaled < 9.2233720368547758e18)) VbsThrow(VBSERR_OVERFLOW);
  return CVbsVariant::Currency(static_cast<int64_t>(VbsRoundEven(scaled)));
}

CVbsVariant DateResult(double d) {
  // The upper bound is exclusive so that a time on the last day still passes: 2958465.5 is
  // accepted, 2958466 is not.
  if (!(d >= -657434 && d < 2958466)) VbsThrow(VBSERR_OVERFLOW);
  return CVbsVariant::Date(d);
}

// +, -, * on two numeric operands.
void Arith(EVbsOp op, const CVbsVariant& a, const CVbsVariant& b, CVbsVariant& out) {
  int ra = RankOf(a), rb = RankOf(b);
  int r = ra > rb ? ra : rb;
  // Both operands fit in 32 bits here, so even their product fits in int64_t. Byte 200 + Byte 100
  // gives 300, which becomes an Integer.
  if (r <= R_LONG) {
    int64_t x = IntOf(a), y = IntOf(b);
    int64_t v = op == EVbsOp::Add ? x + y : op == EVbsOp::Sub ? x - y : x * y;
    out = VbsIntegralResult(v, r);
    return;
  }
  double x = VbsToDouble(a), y = VbsToDouble(b);
  double v = op == EVbsOp::Add ? x + y : op == EVbsOp::Sub ? x - y : x * y;
  if (r == R_DATE) {
    // The difference of two dates is a number of days; their sum is still a date (Date + Time).
    bool bothDates = ra == R_DATE && rb == R_DATE;
    // A product with a date is a plain Double as well. A date less a number stays a date: 45000 -
    // 1.5 gives the date 44998.5.
    if (op == EVbsOp::Mul || (bothDates && op == EVbsOp::Sub)) out = FloatResult(v, false);
    else out = DateResult(v);
    return;
  }
  if (r == R_CURRENCY) {
    int other = ra == R_CURRENCY ? rb : ra;
    // A floating operand, or a text since it ranks as Double, turns the Currency result into a
    // Double.
    if (other == R_SINGLE || other == R_DOUBLE) {
      out = FloatResult(v, false);
    } else if (op == EVbsOp::Mul) {
      // The product of the plain values is scaled back to Currency units: 1.25 * 3 = 3.75 is
      // stored as 37500.
      out = CurrencyResult(v * 10000.0);
    } else {
      int64_t cx = VbsToCurrency(a), cy = VbsToCurrency(b);
      // Sums and differences stay in whole Currency units and so are exact. The 128-bit type lets
      // the range be tested after the operation, where int64_t could already have overflowed.
      __int128 s = op == EVbsOp::Add ? static_cast<__int128>(cx) + cy : static_cast<__int128>(cx) - cy;
      if (s > INT64_MAX || s < INT64_MIN) VbsThrow(VBSERR_OVERFLOW);
      out = CVbsVariant::Currency(static_cast<int64_t>(s));
    }
    return;
  }
  // Single survives only beside Single or a smaller type: Single + Integer is a Single, Single +
  // Long is a Double.
  bool single = r == R_SINGLE && ra != R_LONG && rb != R_LONG && ra != R_DOUBLE && rb != R_DOUBLE;
  out = FloatResult(v, single);
}

// Integral operands of the bitwise, \ and Mod operators: the rank of the result and values.
int IntRank(const CVbsVariant& a, const CVbsVariant& b) {
  // Whatever is not Byte, Integer, Boolean or Empty counts as Long, so a Double or a text operand
  // gives a Long result.
  int ra = a.Type() == EVbsType::Byte ? R_BYTE : (a.IsEmpty() || a.Type() == EVbsType::Integer || a.Type() == EVbsType::Boolean) ? R_INTEGER : R_LONG;
  int rb = b.Type() == EVbsType::Byte ? R_BYTE : (b.IsEmpty() || b.Type() == EVbsType::Integer || b.Type() == EVbsType::Boolean) ? R_INTEGER : R_LONG;
  return ra > rb ? ra : rb;
}

// Narrows without a check; the caller must make sure that v fits the rank.
CVbsVariant OfRank(int64_t v, int rank) {
  if (rank == R_BYTE) return CVbsVariant::Byte(static_cast<uint8_t>(v));
  if (rank == R_INTEGER) return CVbsVariant::Integer(static_cast<int16_t>(v));
  return CVbsVariant::Long(static_cast<int32_t>(v));
}

// Expects And, Or, Xor, Eqv or Imp only: the default branches below stand for Imp. Two Booleans
// give a Boolean, other operands are combined bit by bit as 32-bit values.
void Logical(EVbsOp op, const CVbsVariant& a, const CVbsVariant& b, CVbsVariant& out) {
  bool an = a.IsNull(), bn = b.IsNull();
  if (an || bn) {
    // Null rules: the result is known without the Null side in a few cases.
    const CVbsVariant& o = an ? b : a;
    if (an && bn) { out = CVbsVariant::Null(); return; }
    // The known side is converted even when the answer will be Null, so an error of the conversion
    // comes first.
    int64_t ov = VbsToLong(o);
    // A Byte implies Null bit by bit as it implies 0: its complement.
    if (op == EVbsOp::Imp && bn && o.Type() == EVbsType::Byte) { out = CVbsVariant::Byte(static_cast<uint8_t>(~ov)); return; }
    // Subtype of a known result when the other side is no Boolean: Null And Empty is a Long 0,
    // Null And 0 an Integer 0.
    const int rank = o.IsEmpty() ? R_LONG : R_INTEGER;
    if (op == EVbsOp::And && ov == 0) { out = o.Type() == EVbsType::Boolean ? CVbsVariant::Bool(false) : VbsIntegralResult(0, rank); return; }
    if (op == EVbsOp::Or && ov == -1) { out = o.Type() == EVbsType::Boolean ? CVbsVariant::Bool(true) : VbsIntegralResult(-1, rank); return; }
    // Imp is (Not a) Or b, so an all-ones right side or a zero left side settles it whatever the
    // Null would be.
    if (op == EVbsOp::Imp && ((an && ov == -1) || (bn && ov == 0))) {
      out = o.Type() == EVbsType::Boolean ? CVbsVariant::Bool(true) : VbsIntegralResult(-1, rank);
      return;
    }
    out = CVbsVariant::Null();
    return;
  }
  if (a.Type() == EVbsType::Boolean && b.Type() == EVbsType::Boolean) {
    bool x = a.GetBool(), y = b.GetBool(), r;
    switch (op) {
      case EVbsOp::And: r = x && y; break;
      case EVbsOp::Or: r = x || y; break;
      case EVbsOp::Xor: r = x != y; break;
      case EVbsOp::Eqv: r = x == y; break;
      default: r = !x || y; break;
    }
    out = CVbsVariant::Bool(r);
    return;
  }
  int32_t x = VbsToLong(a), y = VbsToLong(b);
  int32_t r;
  switch (op) {
    case EVbsOp::And: r = x & y; break;
    case EVbsOp::Or: r = x | y; break;
    case EVbsOp::Xor: r = x ^ y; break;
    case EVbsOp::Eqv: r = ~(x ^ y); break;
    // 5 Imp 3 is ~5 | 3 = -6 | 3 = -5.
    default: r = ~x | y; break;
  }
  // Empty takes part in the bitwise operators as a Long.
  int rank = a.IsEmpty() || b.IsEmpty() ? R_LONG : IntRank(a, b);
  // The complement in Eqv and Imp sets the high bits, which a Byte drops: 5 Eqv 3 is -7, or 249 as
  // a Byte. Integers need no mask, since their sign-extended values combine into results that
  // still fit 16 bits.
  if (rank == R_BYTE) r &= 0xFF;
  out = OfRank(r, rank);
}

void IntegerDivMod(EVbsOp op, const CVbsVariant& a, const CVbsVariant& b, CVbsVariant& out) {
  if (a.IsNull() || b.IsNull()) { out = CVbsVariant::Null(); return; }
  int32_t x = VbsToLong(a), y = VbsToLong(b);
  // Tested after the conversion, so a fraction that converts to 0 also counts as division by zero.
  if (y == 0) VbsThrow(VBSERR_DIV_ZERO);
  int64_t r = op == EVbsOp::IntDiv ? static_cast<int64_t>(x) / y : static_cast<int64_t>(x) % y;
  int rank = IntRank(a, b);
  if (rank == R_LONG || r > 32767 || r < -32768) out = CVbsVariant::Long(static_cast<int32_t>(r));
  else out = OfRank(r, rank);
}

// Types that let a division by or of a Single stay Single; Long is left out, as in Arith.
bool IsSingleish(const CVbsVariant& v) {
  EVbsType t = v.Type();
  return t == EVbsType::Single || t == EVbsType::Byte || t == EVbsType::Integer || t == EVbsType::Boolean ||
         t == EVbsType::Empty;
}

}  // namespace

// The rank is a floor: the result is the smallest subtype at or above it that holds v. Byte 10 -
// Byte 20 gives Integer -10, Integer 32767 + 1 gives Long 32768, and Long 2147483647 + 1 gives a
// Double.
CVbsVariant VbsIntegralResult(int64_t v, int rank) {
  if (rank <= R_BYTE && v >= 0 && v <= 255) return CVbsVariant::Byte(static_cast<uint8_t>(v));
  if (rank <= R_INTEGER && v >= -32768 && v <= 32767) return CVbsVariant::Integer(static_cast<int16_t>(v));
  if (v >= INT32_MIN && v <= INT32_MAX) return CVbsVariant::Long(static_cast<int32_t>(v));
  return CVbsVariant::Double(static_cast<double>(v));
}

// Returns exactly -1, 0 or 1, which VbsCompare relies on when it multiplies by a sign. Text
// comparison ignores case for ASCII letters only, so "a" sorts before "B" there but after it in
// binary mode.
int VbsCompareText(const std::string& a, const std::string& b, bool textCompare) {
  if (!textCompare) {
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Unsigned, so that bytes from 128 up sort above ASCII, as they do in std::string::compare.
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Returns the order of a relative to b as -1, 0 or 1, or 2 when either is Null; callers must test
// for 2 before using the sign. The literal flags tell whether an operand was written in the
// script, and they matter only when a text meets a non-text.
int VbsCompare(const CVbsVariant& a, const CVbsVariant& b, bool textCompare, bool aLiteral, bool bLiteral) {
  if (a.IsNull() || b.IsNull()) return 2;
  if (a.IsObject() || b.IsObject() || a.IsArray() || b.IsArray()) {
    const CVbsVariant& o = (a.IsObject() || a.IsArray()) ? a : b;
    if (o.IsNothing()) VbsThrow(VBSERR_OBJECT_NOT_SET);
    if (o.IsObject()) VbsThrow(VBSERR_NO_MEMBER);
    VbsThrow(VBSERR_TYPE_MISMATCH);
  }
  bool as = a.IsString(), bs = b.IsString();
  if (as && bs) {
    int c = VbsCompareText(a.GetString(), b.GetString(), textCompare);
    // Texts alike but for an odd last byte: the one with the byte is longer.
    return c ? c : a.OddByte() < b.OddByte() ? -1 : a.OddByte() > b.OddByte() ? 1 : 0;
  }
  if (as || bs) {
    const CVbsVariant& s = as ? a : b;
    const CVbsVariant& o = as ? b : a;
    bool sLit = as ? aLiteral : bLiteral;
    bool oLit = as ? bLiteral : aLiteral;
    // For 5 = "7" with a literal 5, the text is b and the larger, so c = 1 and the result is -1: a
    // is less.
    int sign = as ? 1 : -1;  // result for "string is greater"
    if (o.IsEmpty()) return sign * VbsCompareText(s.GetString(), std::string(), textCompare);
    // A number written in the script reads the text as a number; a text written in the
    // script (or any Boolean written there) compares with the other side's text; values that
    // were both computed put the text above the number whatever they hold.
    if (oLit && o.Type() != EVbsType::Boolean) {
      // Text that does not parse raises an error here instead of comparing as unequal.
      double d;
      if (!VbsParseNumber(s.GetString(), d)) VbsThrow(VBSERR_TYPE_MISMATCH);
      double x = VbsToDouble(o);
      int c = d < x ? -1 : d > x ? 1 : 0;
      return sign * c;
    }
    // A literal "10" against a computed 9 compares as texts, where "10" is below "9".
    if (sLit || oLit) return sign * VbsCompareText(s.GetString(), VbsToString(o), textCompare);
    return sign;
  }
  if (a.IsIntegral() && b.IsIntegral()) {
    int32_t x = a.IntegralValue(), y = b.IntegralValue();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  // Compared as whole units, because large amounts could lose digits as doubles.
  if (a.Type() == EVbsType::Currency && b.Type() == EVbsType::Currency) {
    int64_t x = a.GetCurrency(), y = b.GetCurrency();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  // A Single against a Double compares at the Single's precision (CSng(1E-6) = 0.000001).
  const EVbsType ta = a.Type(), tb = b.Type();
  if ((ta == EVbsType::Single && tb == EVbsType::Double) || (ta == EVbsType::Double && tb == EVbsType::Single)) {
    float x = static_cast<float>(VbsToDouble(a)), y = static_cast<float>(VbsToDouble(b));
    return x < y ? -1 : x > y ? 1 : 0;
  }
  double x = VbsToDouble(a), y = VbsToDouble(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// Each branch writes out as its last step, after the operands have been read. The literal flags
// reach only the comparison operators.
void VbsBinary(EVbsOp op, const CVbsVariant& a, const CVbsVariant& b, CVbsVariant& out, bool aLiteral,
               bool bLiteral) {
  switch (op) {
    case EVbsOp::Add:
    case EVbsOp::Sub:
    case EVbsOp::Mul: {
      EVbsType ta = a.Type(), tb = b.Type();
      // A shortcut for the commonest pairs that gives what Arith would: Integer 30000 + 30000 is a
      // Long 60000.
      if ((ta == EVbsType::Integer || ta == EVbsType::Long) && (tb == EVbsType::Integer || tb == EVbsType::Long)) {
        int64_t x = a.IntegralValue(), y = b.IntegralValue();
        int64_t v = op == EVbsOp::Add ? x + y : op == EVbsOp::Sub ? x - y : x * y;
        out = VbsIntegralResult(v, (ta == EVbsType::Long || tb == EVbsType::Long) ? R_LONG : R_INTEGER);
        return;
      }
      if (ta == EVbsType::Double && tb == EVbsType::Double) {
        double x = a.GetDouble(), y = b.GetDouble();
        out = FloatResult(op == EVbsOp::Add ? x + y : op == EVbsOp::Sub ? x - y : x * y, false);
        return;
      }
      if (a.IsNull() || b.IsNull()) { out = CVbsVariant::Null(); return; }
      // Two texts are joined, so "2" + "3" is "23", while "2" + 3 falls through to Arith and gives
      // a Double 5.
      if (op == EVbsOp::Add && (ta == EVbsType::String || tb == EVbsType::String)) {
        if (ta == EVbsType::String && tb == EVbsType::String) {
          if (a.OddByte() >= 0 || b.OddByte() >= 0) {
            out = VbsJoinBytes(a.GetString(), a.OddByte(), b.GetString(), b.OddByte());
            return;
          }
          VbsCheckString(a.GetString().size() + b.GetString().size());
          out = CVbsVariant::String(a.GetString() + b.GetString());
          return;
        }
        // Empty leaves the text as it is, and no attempt is made to read it as a number.
        if (ta == EVbsType::Empty || tb == EVbsType::Empty) { out = ta == EVbsType::String ? a : b; return; }
      }
      if (ta == EVbsType::Empty && tb == EVbsType::Empty) { out = CVbsVariant::Integer(0); return; }
      Arith(op, a, b, out);
      return;
    }
    case EVbsOp::Div: {
      if (a.IsNull() || b.IsNull()) { out = CVbsVariant::Null(); return; }
      double x = VbsToDouble(a), y = VbsToDouble(b);
      // 0 / 0 is an overflow, while any other number over 0 is a division by zero.
      if (y == 0) VbsThrow(x == 0 ? VBSERR_OVERFLOW : VBSERR_DIV_ZERO);
      // Needs at least one real Single: Integer 7 / Integer 2 is a Double 3.5.
      bool single = (a.Type() == EVbsType::Single || b.Type() == EVbsType::Single) && IsSingleish(a) && IsSingleish(b);
      out = FloatResult(x / y, single);
      return;
    }
    case EVbsOp::IntDiv:
    case EVbsOp::Mod:
      IntegerDivMod(op, a, b, out);
      return;
    case EVbsOp::Pow: {
      if (a.IsNull() || b.IsNull()) { out = CVbsVariant::Null(); return; }
      double x = VbsToDouble(a), y = VbsToDouble(b);
      // Both cases are caught before std::pow, whose NaN or infinity FloatResult would report as
      // an overflow.
      if (x < 0 && y != std::floor(y)) VbsThrow(VBSERR_INVALID_CALL);
      if (x == 0 && y < 0) VbsThrow(VBSERR_DIV_ZERO);
      out = FloatResult(std::pow(x, y), false);
      return;
    }
    case EVbsOp::Concat: {
      // Only two Nulls give Null; a single one goes through VbsToText with the other operand.
      if (a.IsNull() && b.IsNull()) { out = CVbsVariant::Null(); return; }
      // A negative value means that there is no odd byte; only texts can carry one.
      const int aOdd = a.IsString() ? a.OddByte() : -1, bOdd = b.IsString() ? b.OddByte() : -1;
      if (a.IsString() && b.IsString() && aOdd < 0 && bOdd < 0) {
        VbsCheckString(a.GetString().size() + b.GetString().size());
        std::string s;
        // The size is checked first, then reserved once so that the two appends do not reallocate.
        s.reserve(a.GetString().size() + b.GetString().size());
        s += a.GetString();
        s += b.GetString();
        out = CVbsVariant::String(std::move(s));
        return;
      }
      std::string ta = VbsToText(a), tb = VbsToText(b);
      if (aOdd >= 0 || bOdd >= 0) {
        out = VbsJoinBytes(ta, aOdd, tb, bOdd);
        return;
      }
      VbsCheckString(ta.size() + tb.size());
      out = CVbsVariant::String(ta + tb);
      return;
    }
    case EVbsOp::Eq:
    case EVbsOp::Ne:
    case EVbsOp::Lt:
    case EVbsOp::Le:
    case EVbsOp::Gt:
    case EVbsOp::Ge: {
      // Operators compare in binary mode, so "a" = "A" is False.
      int c = VbsCompare(a, b, false, aLiteral, bLiteral);
      if (c == 2) { out = CVbsVariant::Null(); return; }
      bool r = op == EVbsOp::Eq ? c == 0 : op == EVbsOp::Ne ? c != 0 : op == EVbsOp::Lt ? c < 0
               : op == EVbsOp::Le ? c <= 0 : op == EVbsOp::Gt ? c > 0 : c >= 0;
      out = CVbsVariant::Bool(r);
      return;
    }
    case EVbsOp::Is: {
      // Null, Empty and plain values raise an error here; Nothing is an object with a null
      // pointer, so Nothing Is Nothing is True.
      if (!a.IsObject() || !b.IsObject()) VbsThrow(VBSERR_OBJECT_REQUIRED);
      out = CVbsVariant::Bool(a.GetObject() == b.GetObject());
      return;
    }
    case EVbsOp::And:
    case EVbsOp::Or:
    case EVbsOp::Xor:
    case EVbsOp::Eqv:
    case EVbsOp::Imp:
      Logical(op, a, b, out);
      return;
    default:
      VbsThrow(VBSERR_TYPE_MISMATCH);
  }
}

// Any operator other than Not is treated as negation.
void VbsUnary(EVbsOp op, const CVbsVariant& a, CVbsVariant& out) {
  if (a.IsNull()) { out = CVbsVariant::Null(); return; }
  if (op == EVbsOp::Not) {
    switch (a.Type()) {
      case EVbsType::Boolean: out = CVbsVariant::Bool(!a.GetBool()); return;
      case EVbsType::Byte: out = CVbsVariant::Byte(static_cast<uint8_t>(~a.GetByte())); return;
      // A Long, in line with Empty in the binary bitwise operators.
      case EVbsType::Empty: out = CVbsVariant::Long(-1); return;
      case EVbsType::Integer: out = CVbsVariant::Integer(static_cast<int16_t>(~a.GetInteger())); return;
      case EVbsType::String: {
        // A text that is no number may still be a Boolean's ("#FALSE#", "True").
        double d;
        // Numbers are tried first: Not "5" is a Long -6.
        if (!VbsParseNumber(a.GetString(), d)) {
          out = CVbsVariant::Bool(!VbsToBool(a));
          return;
        }
        out = CVbsVariant::Long(~VbsToLong(a));
        return;
      }
      default: out = CVbsVariant::Long(~VbsToLong(a)); return;
    }
  }
  switch (a.Type()) {
    case EVbsType::Empty: out = CVbsVariant::Integer(0); return;
    case EVbsType::Boolean:
    case EVbsType::Byte:
    case EVbsType::Integer:
    case EVbsType::Long:
      // Negated in 64 bits, so the lowest value widens: Integer -32768 gives Long 32768 and Long
      // -2147483648 a Double. A Byte becomes an Integer, as it cannot hold a negative.
      out = VbsIntegralResult(-static_cast<int64_t>(a.IntegralValue()), a.Type() == EVbsType::Long ? R_LONG : R_INTEGER);
      return;
    case EVbsType::Single: out = CVbsVariant::Single(-a.GetSingle()); return;
    case EVbsType::Currency:
      // The lowest int64_t has no positive counterpart.
      if (a.GetCurrency() == INT64_MIN) VbsThrow(VBSERR_OVERFLOW);
      out = CVbsVariant::Currency(-a.GetCurrency());
      return;
    // A late date can leave the range when negated: 800000 becomes -800000, which is an overflow.
    case EVbsType::Date: out = DateResult(-a.GetDate()); return;
    default: out = CVbsVariant::Double(-VbsToDouble(a)); return;
  }
}

}  // namespace zb::vbs
