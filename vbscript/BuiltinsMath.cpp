// Math built-ins: Abs, Sgn, Int, Fix, Round, the transcendental functions,
// Hex and Oct, and the Rnd generator with Randomize.
#include <cmath>
#include <cstring>

#include "vbscript/BuiltinsArgs.h"
#include "vbscript/Convert.h"

namespace vbs {

namespace builtins {

namespace {

// The number of argument i: Boolean and Empty as Integer, a string as Double;
// Null stays Null.
Value numeric(const Args& a, size_t i)
{
    return a.convert([&] { return toNumeric(a[i]); });
}

Value fnAbs(BuiltinContext& ctx, std::span<const Value> v)
{
    Args a(ctx, v, "Abs");
    const Value n = numeric(a, 0);
    switch (n.type()) {
    case Type::Integer:
        return n.asInt64() == -32768 ? Value::long_(32768) : Value::integer(int16_t(std::abs(n.asInt64())));
    case Type::Long:
        return n.asInt64() == INT32_MIN ? Value::double_(2147483648.0) : Value::long_(int32_t(std::abs(n.asInt64())));
    case Type::Single: return Value::single(std::fabs(float(n.asDouble())));
    case Type::Double: case Type::Date: return Value::double_(std::fabs(n.asDouble()));
    case Type::Currency:
        if (n.asInt64() == INT64_MIN)
            a.fail(err::Overflow);
        return Value::currency(n.asInt64() < 0 ? -n.asInt64() : n.asInt64());
    default: return n; // Null, Byte
    }
}

Value fnSgn(BuiltinContext& ctx, std::span<const Value> v)
{
    Args a(ctx, v, "Sgn");
    a.noNull(0);
    const Value n = numeric(a, 0);
    double d;
    switch (n.type()) {
    case Type::Single: case Type::Double: case Type::Date: d = n.asDouble(); break;
    default: d = double(n.asInt64()); break;
    }
    return Value::integer(int16_t(d > 0 ? 1 : d < 0 ? -1 : 0));
}

// Int and Fix keep the subtype of their argument.
Value wholePart(BuiltinContext& ctx, std::span<const Value> v, const char* name, bool floor)
{
    Args a(ctx, v, name);
    const Value n = numeric(a, 0);
    auto cut = [floor](double d) { return floor ? std::floor(d) : std::trunc(d); };
    switch (n.type()) {
    case Type::Single: return Value::single(float(cut(n.asDouble())));
    case Type::Double: return Value::double_(cut(n.asDouble()));
    case Type::Date: return Value::date(cut(n.asDouble()));
    case Type::Currency: {
        int64_t q = n.asInt64() / 10000;
        if (floor && n.asInt64() % 10000 < 0)
            --q;
        return Value::currency(q * 10000);
    }
    default: return n;
    }
}

Value fnInt(BuiltinContext& ctx, std::span<const Value> v) { return wholePart(ctx, v, "Int", true); }
Value fnFix(BuiltinContext& ctx, std::span<const Value> v) { return wholePart(ctx, v, "Fix", false); }

// x rounded to `digits` decimals with ties to even, as x * 10^digits rounded.
double roundTo(double x, int32_t digits)
{
    if (!std::isfinite(x))
        return x;
    if (digits == 0)
        return roundHalfEven(x);
    if (digits > 22)
        return x;
    const double scale = std::pow(10.0, digits);
    const double scaled = x * scale;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0) // already whole at that scale
        return x;
    return roundHalfEven(scaled) / scale;
}

Value fnRound(BuiltinContext& ctx, std::span<const Value> v)
{
    Args a(ctx, v, "Round");
    int32_t digits = 0;
    if (a.has(1)) {
        a.noNull(1);
        digits = a.whole(1);
        if (digits < 0)
            a.fail();
    }
    if (a[0].type() == Type::Boolean)
        return a[0];
    const Value n = numeric(a, 0);
    switch (n.type()) {
    case Type::Single: return Value::single(float(roundTo(n.asDouble(), digits)));
    case Type::Double: return Value::double_(roundTo(n.asDouble(), digits));
    case Type::Date: return Value::date(roundTo(n.asDouble(), digits));
    case Type::Currency: {
        if (digits >= 4)
            return n;
        int64_t unit = 1;
        for (int k = digits; k < 4; ++k)
            unit *= 10;
        const int64_t s = n.asInt64();
        int64_t q = s / unit;
        const int64_t r = s % unit;
        const int64_t ar = r < 0 ? -r : r;
        if (ar * 2 > unit || (ar * 2 == unit && (q & 1)))
            q += r < 0 ? -1 : 1;
        return Value::currency(q * unit);
    }
    default: return n;
    }
}

// A Double argument for the transcendental functions; Null gives Null.
template <typename F>
Value real(BuiltinContext& ctx, std::span<const Value> v, const char* name, F f)
{
    Args a(ctx, v, name);
    if (a.isNull(0))
        return Value::null();
    const double r = f(a, a.number(0));
    if (std::isinf(r))
        a.fail(err::Overflow);
    return Value::double_(r);
}

Value fnSqr(BuiltinContext& ctx, std::span<const Value> v)
{
    return real(ctx, v, "Sqr", [](const Args& a, double x) {
        if (x < 0)
            a.fail();
        return std::sqrt(x);
    });
}

Value fnLog(BuiltinContext& ctx, std::span<const Value> v)
{
    return real(ctx, v, "Log", [](const Args& a, double x) {
        if (!(x > 0))
            a.fail();
        return std::log(x);
    });
}

Value fnExp(BuiltinContext& ctx, std::span<const Value> v)
{
    return real(ctx, v, "Exp", [](const Args&, double x) { return std::exp(x); });
}
Value fnSin(BuiltinContext& ctx, std::span<const Value> v)
{
    return real(ctx, v, "Sin", [](const Args&, double x) { return std::sin(x); });
}
Value fnCos(BuiltinContext& ctx, std::span<const Value> v)
{
    return real(ctx, v, "Cos", [](const Args&, double x) { return std::cos(x); });
}
Value fnTan(BuiltinContext& ctx, std::span<const Value> v)
{
    return real(ctx, v, "Tan", [](const Args&, double x) { return std::tan(x); });
}
Value fnAtn(BuiltinContext& ctx, std::span<const Value> v)
{
    return real(ctx, v, "Atn", [](const Args&, double x) { return std::atan(x); });
}

// Hex and Oct print the value's bit pattern: 16 bits for a negative Integer
// (or Boolean), 32 bits for anything else, which is rounded to a Long first.
Value radix(BuiltinContext& ctx, std::span<const Value> v, const char* name, unsigned shift)
{
    Args a(ctx, v, name);
    if (a.isNull(0))
        return Value::null();
    const Type t = a[0].type();
    const int32_t n = a.whole(0);
    uint32_t bits = uint32_t(n);
    if (n < 0 && (t == Type::Integer || t == Type::Boolean))
        bits &= 0xFFFF;
    const unsigned mask = (1u << shift) - 1;
    std::u16string out;
    do {
        out.insert(out.begin(), u"0123456789ABCDEF"[bits & mask]);
        bits >>= shift;
    } while (bits);
    return Value::string(std::move(out));
}

Value fnHex(BuiltinContext& ctx, std::span<const Value> v) { return radix(ctx, v, "Hex", 4); }
Value fnOct(BuiltinContext& ctx, std::span<const Value> v) { return radix(ctx, v, "Oct", 3); }

// Rnd: a 24-bit linear congruential generator. Rnd(0) repeats the last value
// (the seed is the last value), a negative argument reseeds from its Single bits.
Value fnRnd(BuiltinContext& ctx, std::span<const Value> v)
{
    Args a(ctx, v, "Rnd");
    uint32_t& seed = ctx.rndSeed();
    float n = 1;
    if (a.has(0)) {
        a.noNull(0);
        n = a.convert([&] { return toSingle(a[0]); });
    }
    if (n < 0) {
        uint32_t b;
        std::memcpy(&b, &n, sizeof b);
        seed = (b + (b >> 24)) & 0xFFFFFF;
    }
    if (n != 0)
        seed = (seed * 16598013u + 12820163u) & 0xFFFFFF;
    const float r = float(seed) / 16777216.0f;
    ctx.rndLast() = r;
    return Value::single(r);
}

const Builtin kMath[] = {
    {"Abs", fnAbs, 1, 1},
    {"Sgn", fnSgn, 1, 1},
    {"Int", fnInt, 1, 1},
    {"Fix", fnFix, 1, 1},
    {"Round", fnRound, 1, 2},
    {"Sqr", fnSqr, 1, 1},
    {"Exp", fnExp, 1, 1},
    {"Log", fnLog, 1, 1},
    {"Sin", fnSin, 1, 1},
    {"Cos", fnCos, 1, 1},
    {"Tan", fnTan, 1, 1},
    {"Atn", fnAtn, 1, 1},
    {"Hex", fnHex, 1, 1},
    {"Oct", fnOct, 1, 1},
    {"Rnd", fnRnd, 0, 1},
};

} // namespace

std::span<const Builtin> mathBuiltins()
{
    return kMath;
}

} // namespace builtins

// The middle 16 bits of the seed are replaced by a mix of the high 32 bits
// of the Double, so the same Randomize n repeats a sequence only from the
// same prior state.
void randomize(BuiltinContext& ctx, const Value* seed)
{
    double d;
    if (!seed) {
        d = builtins::secondsSinceMidnight();
    } else {
        const Value plain = seed->isObject() ? ctx.defaultValue(*seed) : *seed;
        d = toDouble(plain);
    }
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    const uint32_t hi = uint32_t(bits >> 32);
    const uint32_t mixed = ((hi & 0xFFFF) ^ (hi >> 16)) << 8;
    uint32_t& s = ctx.rndSeed();
    s = (s & 0xFF0000FF) | mixed;
    ctx.rndLast() = float(s & 0xFFFFFF) / 16777216.0f;
}

} // namespace vbs
