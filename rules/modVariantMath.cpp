#include "rules/modVariantMath.h"

#include "vbscript/Error.h"
#include "vbscript/Engine.h"
#include "vbscript/Object.h"
#include "vbscript/Operators.h"

using vbs::Value;

namespace modVariantMath {

namespace {

// The operators take plain values: an object gives its default member.
Value plain(const Value& v)
{
    if (v.isObject()) {
        if (v.isNothing())
            throw vbs::Error(vbs::err::ObjectNotSet);
        return v.asObject()->invoke(vbs::Symbol{}, vbs::Invoke::Get, {});
    }
    return v;
}

constexpr size_t MaxString = vbs::Limits{}.maxStringLength;

vbs::ast::BinOp binOp(Logic op)
{
    switch (op) {
    case Logic::And: return vbs::ast::BinOp::And;
    case Logic::Or: return vbs::ast::BinOp::Or;
    case Logic::Xor: return vbs::ast::BinOp::Xor;
    case Logic::Eqv: return vbs::ast::BinOp::Eqv;
    case Logic::Imp: break;
    }
    return vbs::ast::BinOp::Imp;
}

} // namespace

// The script language's own operators, so the vector computes exactly as a
// script would.
Value add(const Value& a, const Value& b) { return vbs::ops::add(plain(a), plain(b), MaxString); }
Value multiply(const Value& a, const Value& b) { return vbs::ops::multiply(plain(a), plain(b)); }
Value divide(const Value& a, const Value& b) { return vbs::ops::divide(plain(a), plain(b)); }
Value logical(Logic op, const Value& a, const Value& b) { return vbs::ops::logical(binOp(op), plain(a), plain(b)); }

std::optional<int> compare(const Value& a0, const Value& b0)
{
    const Value a = plain(a0), b = plain(b0);
    if (a.isNull() || b.isNull())
        return std::nullopt;
    return vbs::ops::compare(a, b, false, false);
}

std::optional<int> compareWithZero(const Value& v0)
{
    const Value v = plain(v0);
    if (v.isNull())
        return std::nullopt;
    return vbs::ops::compare(v, Value::integer(0), false, true);
}

} // namespace modVariantMath
