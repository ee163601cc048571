// FormatNumber, FormatCurrency, FormatPercent in the en-US forms
// ("1,234.50", "$1,234.50", "50.00%") whatever the user's locale.
#include <charconv>
#include <cmath>

#include "vbscript/BuiltinsArgs.h"
#include "vbscript/Convert.h"

namespace vbs::builtins {

namespace {

// |x| with exactly `decimals` digits after the point, rounded half away from
// zero on its shortest decimal form (so 2.675 gives "2.68"); the integer part
// has no leading zeros, "" when it is zero.
void fixedDigits(double x, int decimals, std::string& whole, std::string& fraction)
{
    std::string digits = "0";
    int shift = 0; // |x| = digits * 10^shift
    if (x != 0) {
        char buf[40];
        auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
        const std::string_view text(buf, size_t(r.ptr - buf));
        const size_t e = text.find('e');
        digits.clear();
        for (size_t k = 0; k < e; ++k)
            if (text[k] != '.')
                digits.push_back(text[k]);
        int exp10 = 0;
        std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exp10);
        shift = exp10 - int(digits.size() - 1);
    }
    // Scale to a count of 10^-decimals.
    const int p = shift + decimals;
    if (p >= 0) {
        digits.append(size_t(p), '0');
    } else {
        const int keep = int(digits.size()) + p;
        bool up;
        if (keep < 0) {
            digits = "0";
            up = false;
        } else {
            up = digits[size_t(keep)] >= '5';
            digits.resize(size_t(keep));
        }
        if (up) {
            int k = int(digits.size()) - 1;
            while (k >= 0 && digits[size_t(k)] == '9')
                digits[size_t(k--)] = '0';
            if (k < 0)
                digits.insert(digits.begin(), '1');
            else
                ++digits[size_t(k)];
        }
    }
    if (digits.size() < size_t(decimals) + 1)
        digits.insert(0, size_t(decimals) + 1 - digits.size(), '0');
    whole = digits.substr(0, digits.size() - size_t(decimals));
    fraction = digits.substr(digits.size() - size_t(decimals));
    const size_t nz = whole.find_first_not_of('0');
    whole = nz == std::string::npos ? std::string() : whole.substr(nz);
}

// A tri-state option: -1 true, 0 false, -2 (or omitted) the default.
bool triState(const Args& a, size_t i, bool fallback)
{
    if (!a.has(i))
        return fallback;
    a.noNull(i);
    const int32_t v = a.whole(i);
    return v == -2 ? fallback : v != 0;
}

enum class Style { Number, Currency, Percent };

Value format(BuiltinContext& ctx, std::span<const Value> v, const char* name, Style style)
{
    Args a(ctx, v, name);
    if (a.isNull(0))
        a.fail(err::TypeMismatch);
    int32_t decimals = 2;
    if (a.has(1)) {
        a.noNull(1);
        decimals = a.whole(1);
        if (decimals == -1)
            decimals = 2;
        if (decimals < -1)
            a.fail();
    }
    const bool leadingZero = triState(a, 2, true);
    const bool parens = triState(a, 3, style == Style::Currency);
    const bool group = triState(a, 4, true);
    double x = a.number(0);
    if (style == Style::Percent)
        x *= 100;
    if (!std::isfinite(x))
        a.fail(err::Overflow);
    ctx.checkStringLength(size_t(decimals) + 32);

    std::string whole, fraction;
    fixedDigits(x, decimals, whole, fraction);
    const bool negative = x < 0 && (whole.find_first_not_of('0') != std::string::npos ||
                                    fraction.find_first_not_of('0') != std::string::npos);
    if (whole.empty() && (leadingZero || decimals == 0))
        whole = "0";
    std::string body;
    for (size_t k = 0; k < whole.size(); ++k) {
        if (group && k && (whole.size() - k) % 3 == 0)
            body += ',';
        body += whole[k];
    }
    if (decimals > 0)
        body += "." + fraction;
    if (style == Style::Currency)
        body = "$" + body;
    else if (style == Style::Percent)
        body += "%";
    if (negative)
        body = parens ? "(" + body + ")" : "-" + body;
    return Value::fromUtf8(body);
}

Value fnFormatNumber(BuiltinContext& c, std::span<const Value> v) { return format(c, v, "FormatNumber", Style::Number); }
Value fnFormatCurrency(BuiltinContext& c, std::span<const Value> v) { return format(c, v, "FormatCurrency", Style::Currency); }
Value fnFormatPercent(BuiltinContext& c, std::span<const Value> v) { return format(c, v, "FormatPercent", Style::Percent); }

const Builtin kFormat[] = {
    {"FormatNumber", fnFormatNumber, 1, 5},
    {"FormatCurrency", fnFormatCurrency, 1, 5},
    {"FormatPercent", fnFormatPercent, 1, 5},
};

} // namespace

std::span<const Builtin> formatBuiltins()
{
    return kFormat;
}

} // namespace vbs::builtins
