#pragma once
// The arithmetic, logic and comparisons of the script language on single
// values, for host code that combines script values the way a script would
// (the dice vector's sums, products and combined verdicts). They are the
// engine's own operators; objects count by their default member.

#include <optional>

#include "vbscript/Value.h"

namespace modVariantMath {

// a + b, a * b, a / b with the result types of the script language: Null
// propagates, Empty counts as 0, Integer widens to Long to Double instead of
// overflowing, Double wins over Long, and so on. Raises 13 for text that is
// no number, 11 for a division by zero (6 for 0 / 0).
vbs::Value add(const vbs::Value& a, const vbs::Value& b);
vbs::Value multiply(const vbs::Value& a, const vbs::Value& b);
vbs::Value divide(const vbs::Value& a, const vbs::Value& b);

enum class Logic { And, Or, Xor, Eqv, Imp };
// Bit by bit on whole numbers (True is -1), with three-valued Null.
vbs::Value logical(Logic op, const vbs::Value& a, const vbs::Value& b);

// a compared with b as two variables are compared: numbers by value, texts
// by character codes, a text above any number. Nothing when either is Null.
std::optional<int> compare(const vbs::Value& a, const vbs::Value& b);
// v compared with the literal 0: Empty is 0, a numeric text is its number,
// any other text is above it. Nothing for Null.
std::optional<int> compareWithZero(const vbs::Value& v);

} // namespace modVariantMath
