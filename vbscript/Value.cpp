#include "vbscript/Value.h"

#include <new>

#include "vbscript/Error.h"

namespace vbs {

namespace {
const std::u16string& emptyString()
{
    static const std::u16string empty;
    return empty;
}

thread_local MemoryAccount* currentAccount = nullptr;

// What a block costs beyond the bytes asked for: the allocator's header and
// a shared count. Charged once per block, so many small values cost what
// they really take.
constexpr size_t kBlockOverhead = 32;

// A string and its charge in one block.
struct StringBox {
    explicit StringBox(std::u16string&& s) noexcept : text(std::move(s)) {}
    std::u16string text;
    MemoryCharge charge;
};

size_t arrayBytes(const ArrayData& a)
{
    return sizeof(ArrayData) + 3 * kBlockOverhead + a.elems.capacity() * sizeof(Value) +
           a.dims.capacity() * sizeof(Dimension);
}

} // namespace

// ---- memory accounting

void MemoryAccount::charge(size_t bytes)
{
    const uint64_t before = held_.fetch_add(bytes, std::memory_order_relaxed) - kOpen;
    if (before + bytes > budget) {
        held_.fetch_sub(bytes, std::memory_order_relaxed);
        throw Error(err::OutOfMemory);
    }
}

void MemoryAccount::credit(size_t bytes) noexcept
{
    if (held_.fetch_sub(bytes, std::memory_order_acq_rel) == bytes)
        delete this;
}

void MemoryAccount::close() noexcept
{
    if (held_.fetch_sub(kOpen, std::memory_order_acq_rel) == kOpen)
        delete this;
}

MemoryAccount* MemoryAccount::current() noexcept
{
    return currentAccount;
}

MemoryAccount::Use::Use(MemoryAccount* account) noexcept : saved_(currentAccount)
{
    currentAccount = account;
}

MemoryAccount::Use::~Use()
{
    currentAccount = saved_;
}

void MemoryCharge::set(size_t bytes)
{
    MemoryAccount* account = currentAccount;
    if (account && account == account_) {
        if (bytes > bytes_)
            account->charge(bytes - bytes_);
        else
            account->credit(bytes_ - bytes);
        bytes_ = bytes;
        return;
    }
    if (account)
        account->charge(bytes);
    if (account_)
        account_->credit(bytes_);
    account_ = account;
    bytes_ = account ? bytes : 0;
}

// ---- Value

Value Value::string(std::u16string s)
{
    auto box = std::make_shared<StringBox>(std::move(s));
    box->charge.set(sizeof(StringBox) + kBlockOverhead + (box->text.capacity() + 1) * sizeof(char16_t));
    const std::u16string* text = &box->text;
    Value v;
    v.type_ = Type::String;
    new (&v.str_) std::shared_ptr<const std::u16string>(std::move(box), text);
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
    new (&v.obj_) ObjectRef(std::move(o));
    return v;
}

Value Value::array(std::shared_ptr<ArrayData> a)
{
    if (!a)
        a = std::make_shared<ArrayData>();
    a->charge.set(arrayBytes(*a));
    Value v;
    v.type_ = Type::Array;
    new (&v.arr_) std::shared_ptr<ArrayData>(std::move(a));
    return v;
}

Value Value::array(std::vector<Value> elems)
{
    auto a = std::make_shared<ArrayData>();
    a->dims.push_back(Dimension{0, int32_t(elems.size())});
    a->elems = std::move(elems);
    return array(std::move(a));
}

void Value::copyFrom(const Value& other)
{
    switch (type_) {
    case Type::String: new (&str_) std::shared_ptr<const std::u16string>(other.str_); break;
    case Type::Object: new (&obj_) ObjectRef(other.obj_); break;
    case Type::Array: new (&arr_) std::shared_ptr<ArrayData>(other.arr_); break;
    default: i64_ = other.i64_; break;
    }
}

void Value::moveFrom(Value& other) noexcept
{
    switch (type_) {
    case Type::String: new (&str_) std::shared_ptr<const std::u16string>(std::move(other.str_)); other.str_.~shared_ptr(); break;
    case Type::Object: new (&obj_) ObjectRef(std::move(other.obj_)); other.obj_.~ObjectRef(); break;
    case Type::Array: new (&arr_) std::shared_ptr<ArrayData>(std::move(other.arr_)); other.arr_.~shared_ptr(); break;
    default: i64_ = other.i64_; return;
    }
    other.type_ = Type::Empty;
    other.i64_ = 0;
}

namespace {

// Arrays of arrays and objects holding objects can nest a million levels
// deep; releasing them recursively would overflow the stack. The outermost
// release drains a list instead, so nesting costs heap, not stack.
struct Graveyard {
    bool draining = false;
    std::vector<std::shared_ptr<void>> pending;
};

thread_local Graveyard graveyard;

template <class T>
void releaseShared(std::shared_ptr<T>& p) noexcept
{
    if (p.use_count() != 1) {
        p.~shared_ptr<T>();
        return;
    }
    Graveyard& g = graveyard;
    if (g.draining) {
        try {
            g.pending.emplace_back(std::move(p));
        } catch (...) {
            // No room to defer: release at once.
        }
        p.~shared_ptr<T>();
        return;
    }
    g.draining = true;
    p.~shared_ptr<T>();
    while (!g.pending.empty()) {
        std::shared_ptr<void> last = std::move(g.pending.back());
        g.pending.pop_back();
        last.reset();
    }
    g.draining = false;
}

} // namespace

void Value::release() noexcept
{
    switch (type_) {
    case Type::String: str_.~shared_ptr(); break;
    case Type::Object: releaseShared(obj_); break;
    case Type::Array: releaseShared(arr_); break;
    default: break;
    }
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
    return type_ == Type::String && str_ ? *str_ : emptyString();
}

const ObjectRef& Value::asObject() const noexcept
{
    static const ObjectRef none;
    return type_ == Type::Object ? obj_ : none;
}

const std::shared_ptr<ArrayData>& Value::arrayRef() const noexcept
{
    static const std::shared_ptr<ArrayData> none;
    return type_ == Type::Array ? arr_ : none;
}

ArrayData& Value::mutableArray()
{
    if (type_ != Type::Array) {
        *this = array(std::shared_ptr<ArrayData>());
    } else if (arr_.use_count() > 1) {
        auto copy = std::make_shared<ArrayData>(*arr_);
        copy->charge.set(arrayBytes(*copy));
        arr_ = std::move(copy);
    }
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
