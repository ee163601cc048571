#include "rules/modVariantMath.h"

#include <cstdint>
#include <cstdlib>
#include <string>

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

double val(std::u16string_view text)
{
    std::string s; // the text without the blanks that Val skips
    for (char16_t c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            s.push_back(c < 128 ? char(c) : '\x7f');
    size_t i = 0;
    if (s.size() >= 2 && s[0] == '&' && (s[1] == 'h' || s[1] == 'H' || s[1] == 'o' || s[1] == 'O')) {
        const int base = (s[1] == 'h' || s[1] == 'H') ? 16 : 8;
        uint32_t r = 0;
        for (i = 2; i < s.size(); ++i) {
            const char c = s[i];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
            if (d >= base)
                break;
            r = r * uint32_t(base) + uint32_t(d);
        }
        return r > 0xFFFF ? double(int32_t(r)) : double(int16_t(r)); // as the literal would read
    }
    std::string number;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        number.push_back(s[i++]);
    bool point = false, digits = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') {
            digits = true;
            number.push_back(s[i]);
        } else if (s[i] == '.' && !point) {
            point = true;
            number.push_back('.');
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        std::string exponent = "e";
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            exponent.push_back(s[j++]);
        const size_t first = j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9')
            exponent.push_back(s[j++]);
        if (j > first)
            number += exponent;
    }
    return std::strtod(number.c_str(), nullptr);
}

} // namespace modVariantMath
