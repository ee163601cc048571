#pragma once
// The operators of the language on plain values, with VBScript's result
// types: Integer -> Long -> Double widening instead of overflow errors for
// + - *, Null propagation, bitwise logic with True = -1, and the comparison
// rule that treats literals ("hard") and computed values ("soft")
// differently when a string meets a number. The interpreter resolves
// objects to their default values before calling these; an object or an
// array that arrives here is a Type mismatch.

#include <cstddef>

#include "vbscript/Ast.h"
#include "vbscript/Value.h"

namespace vbs::ops {

Value add(const Value& a, const Value& b, size_t maxString);
Value subtract(const Value& a, const Value& b);
Value multiply(const Value& a, const Value& b);
Value divide(const Value& a, const Value& b);
Value intDivide(const Value& a, const Value& b);
Value modulo(const Value& a, const Value& b);
Value power(const Value& a, const Value& b);
Value negate(const Value& a);
// "&": Null & Null is Null; a result longer than maxString raises 14.
Value concat(const Value& a, const Value& b, size_t maxString);

// -1, 0 or 1; raises 13 where the values cannot be compared. Neither value
// may be Null (the caller gives Null for that).
int compare(const Value& a, const Value& b, bool hardA, bool hardB);
// =, <>, <, >, <=, >= (Null when either side is Null).
Value comparison(ast::BinOp op, const Value& a, const Value& b, bool hardA, bool hardB);

// And, Or, Xor, Eqv, Imp and Not, bitwise, with the three-valued Null rules.
Value logical(ast::BinOp op, const Value& a, const Value& b);
Value logicalNot(const Value& a);

// A condition of If, While, Until: Null and Empty are False, strings
// follow CBool ("True", "0", ...), anything else that is no number is 13.
bool truth(const Value& v);

// Any binary operator but Is (which needs objects), for Eval and tools.
Value binary(ast::BinOp op, const Value& a, const Value& b, bool hardA, bool hardB, size_t maxString);

} // namespace vbs::ops
