#pragma once
// VBScript's operators on Variants: result subtypes, promotion on overflow, Null propagation.
#include "script/vbs/Variant.h"

namespace zb::vbs {

enum class EVbsOp : uint8_t {
  Add, Sub, Mul, Div, IntDiv, Mod, Pow, Concat,
  Eq, Ne, Lt, Le, Gt, Ge, Is,
  And, Or, Xor, Eqv, Imp,
  Neg, Not,
};

// Binary operator. aLiteral/bLiteral tell the comparison operators that an operand was
// written as a literal constant (a literal text is then compared as a number and the other
// way round, as VBScript does).
void VbsBinary(EVbsOp op, const CVbsVariant& a, const CVbsVariant& b, CVbsVariant& out, bool aLiteral = false,
               bool bLiteral = false);
void VbsUnary(EVbsOp op, const CVbsVariant& a, CVbsVariant& out);

// Comparison: -1, 0, 1, or 2 when either side is Null. textCompare ignores the case.
int VbsCompare(const CVbsVariant& a, const CVbsVariant& b, bool textCompare, bool aLiteral = false,
               bool bLiteral = false);
// Comparison of two texts, binary (by code point) or textual.
int VbsCompareText(const std::string& a, const std::string& b, bool textCompare);
// Two texts, either of which may carry an odd last byte (-1 for none), joined byte by byte
// as VBScript joins them: an odd byte of a pairs with the first byte of b.
CVbsVariant VbsJoinBytes(const std::string& a, int aOdd, const std::string& b, int bOdd);
// The value as an integer of the narrowest type that holds it (Integer, Long) or a Double.
CVbsVariant VbsIntegralResult(int64_t v, int rank);

}  // namespace zb::vbs
