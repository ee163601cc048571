#include "support/modKeys.h"

#include <QLocale>

#include <cmath>
#include <cstdlib>
#include <string>

#include "vbscript/Convert.h"

namespace modKeys {

namespace {

std::u16string_view view(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())};
}

Key position(double number, const Rule& rule)
{
    Key key;
    key.kind = Key::Kind::Position;
    key.number = number;
    const double p = std::nearbyint(number); // ties to even
    if (std::fabs(p) <= double(rule.limit)) { // false for NaN too
        const int64_t i = int64_t(p) - rule.base;
        key.index = i >= INT32_MIN && i <= INT32_MAX ? int32_t(i) : rule.outside;
    } else {
        key.index = rule.outside;
    }
    return key;
}

Key name(const QString& text)
{
    Key key;
    key.kind = Key::Kind::Name;
    key.name = text;
    return key;
}

Key absent()
{
    Key key;
    key.kind = Key::Kind::Absent;
    return key;
}

Key fromText(const QString& text, const Rule& rule)
{
    bool ok = false;
    double n = 0;
    switch (rule.texts) {
    case Texts::Names:
        break;
    case Texts::ScriptNumbers:
        if (const auto d = vbs::parseNumber(view(text))) {
            ok = true;
            n = *d;
        }
        break;
    case Texts::CNumbers:
        n = text.trimmed().toDouble(&ok);
        break;
    case Texts::CLocaleNumbers:
        n = QLocale::c().toDouble(text.trimmed(), &ok);
        break;
    case Texts::Val:
        ok = true;
        n = val(view(text));
        break;
    }
    return ok ? position(n, rule) : name(text);
}

// The kinds of key a Rule tells apart, besides texts.
enum class Kind { Empty, Null, Boolean, Number, Date, Object };

Reading readingOf(Kind kind, const Rule& rule)
{
    switch (kind) {
    case Kind::Empty: return rule.empty;
    case Kind::Null: return rule.null;
    case Kind::Boolean: return rule.boolean;
    case Kind::Number: return rule.number;
    case Kind::Date: return rule.date;
    case Kind::Object: break;
    }
    return rule.object;
}

QString qstr(const std::u16string& s)
{
    return QString::fromStdU16String(s);
}

} // namespace

Key read(const vbs::Value& key, const Rule& rule)
{
    Kind kind = Kind::Object;
    switch (key.type()) {
    case vbs::Type::Empty: kind = Kind::Empty; break;
    case vbs::Type::Null: kind = Kind::Null; break;
    case vbs::Type::Boolean: kind = Kind::Boolean; break;
    case vbs::Type::Byte: case vbs::Type::Integer: case vbs::Type::Long:
    case vbs::Type::Single: case vbs::Type::Double: case vbs::Type::Currency:
        kind = Kind::Number;
        break;
    case vbs::Type::Date: kind = Kind::Date; break;
    case vbs::Type::String: return fromText(qstr(key.asString()), rule);
    default: break;
    }
    switch (readingOf(kind, rule)) {
    case Reading::Number:
        if (kind == Kind::Null || kind == Kind::Object)
            return {};
        return position(vbs::toDouble(key), rule);
    case Reading::Text: return fromText(qstr(vbs::toString(key)), rule);
    case Reading::Name: return name(qstr(vbs::toString(key)));
    case Reading::Absent: return absent();
    case Reading::None: break;
    }
    return {};
}

Key read(const QVariant& key, const Rule& rule)
{
    Kind kind = Kind::Object;
    double number = 0;
    if (!key.isValid()) {
        kind = Kind::Empty;
    } else if (key.isNull()) {
        kind = Kind::Null;
    } else if (key.typeId() == QMetaType::Bool) {
        kind = Kind::Boolean;
        number = key.toBool() ? -1 : 0; // True is -1
    } else if (key.typeId() == QMetaType::QString) {
        return fromText(key.toString(), rule);
    } else {
        bool ok = false;
        number = key.toDouble(&ok);
        if (ok)
            kind = Kind::Number;
    }
    switch (readingOf(kind, rule)) {
    case Reading::Number:
        if (kind == Kind::Null || kind == Kind::Object)
            return {};
        return position(number, rule);
    case Reading::Text: return fromText(key.toString(), rule);
    case Reading::Name: return name(key.toString());
    case Reading::Absent: return absent();
    case Reading::None: break;
    }
    return {};
}

int indexIn(const Key& key, qsizetype count, const std::function<int(const QString&)>& find)
{
    switch (key.kind) {
    case Key::Kind::Position: return key.index >= 0 && key.index < count ? key.index : -1;
    case Key::Kind::Name: return find(key.name);
    case Key::Kind::None: case Key::Kind::Absent: break;
    }
    return -1;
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

} // namespace modKeys
