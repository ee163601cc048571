#include "vbscript/Value.h"

#include <stdexcept>

namespace vbs {

namespace {
const std::u16string& emptyString()
{
    static const std::u16string empty;
    return empty;
}
} // namespace

Value Value::string(std::u16string s)
{
    Value v;
    v.type_ = Type::String;
    v.str_ = std::make_shared<const std::u16string>(std::move(s));
    return v;
}

Value Value::fromUtf8(std::string_view s)
{
    return string(vbs::fromUtf8(s));
}

Value Value::object(ObjectRef o)
{
    Value v;
    v.type_ = Type::Object;
    v.obj_ = std::move(o);
    return v;
}

Value Value::array(std::shared_ptr<ArrayData> a)
{
    Value v;
    v.type_ = Type::Array;
    v.arr_ = a ? std::move(a) : std::make_shared<ArrayData>();
    return v;
}

Value Value::array(std::vector<Value> elems)
{
    auto a = std::make_shared<ArrayData>();
    a->dims.push_back(Dimension{0, int32_t(elems.size())});
    a->elems = std::move(elems);
    return array(std::move(a));
}

bool Value::isNumeric() const noexcept
{
    switch (type_) {
    case Type::Integer:
    case Type::Long:
    case Type::Single:
    case Type::Double:
    case Type::Currency:
    case Type::Date:
    case Type::Boolean:
    case Type::Byte:
        return true;
    default:
        return false;
    }
}

const std::u16string& Value::asString() const noexcept
{
    return str_ ? *str_ : emptyString();
}

ArrayData& Value::mutableArray()
{
    if (!arr_)
        arr_ = std::make_shared<ArrayData>();
    else if (arr_.use_count() > 1)
        arr_ = std::make_shared<ArrayData>(*arr_);
    return *arr_;
}

std::string Value::toUtf8() const
{
    return vbs::toUtf8(asString());
}

std::u16string fromUtf8(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        size_t len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c >> 5) == 0x6) { cp = c & 0x1F; len = 2; }
        else if ((c >> 4) == 0xE) { cp = c & 0x0F; len = 3; }
        else if ((c >> 3) == 0x1E) { cp = c & 0x07; len = 4; }
        else { out.push_back(0xFFFD); ++i; continue; }
        if (i + len > s.size()) { out.push_back(0xFFFD); break; }
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2) { ok = false; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) { out.push_back(0xFFFD); ++i; continue; }
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::string toUtf8(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::u16string foldCase(std::u16string_view s)
{
    std::u16string out(s);
    for (char16_t& c : out) {
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
        else if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
            c = char16_t(c + 32);
    }
    return out;
}

} // namespace vbs
