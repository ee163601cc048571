#include "vbscript/RegExp.h"

#include <re2/re2.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "vbscript/Convert.h"
#include "vbscript/Engine.h"
#include "vbscript/Error.h"
#include "vbscript/Interpreter.h"

namespace vbs {

namespace {

constexpr int kBadPattern = 5017; // "Syntax error in regular expression"

// RE2's own bound on one compiled pattern (program and DFA cache). Each
// compiled RegExp is charged this much to the engine's memory budget.
constexpr int64_t kMaxPatternMemory = int64_t(1) << 20;

// The work of one search beside the characters it reads.
constexpr size_t kSearchWork = 256;

// What RE2's fallback simulation takes for one instruction at one byte, at
// most (measured, with room for a slower machine).
constexpr double kNanosPerInstructionAndByte = 20;

[[noreturn]] void badPattern(std::string_view what)
{
    throw Error(kBadPattern, errorText(kBadPattern, what));
}

// ---- pattern translation
//
// VBScript's patterns are JScript's. RE2 reads a different dialect: \s
// lacks \v, \z \A \Q \C \p mean other things, [] and [^] do not exist, an
// unknown escape is an error. So the translation spells every character
// other than letters and digits as \x{...} and writes each construct out in
// RE2's terms; nothing is passed through that could mean more in RE2.

constexpr const char* kSpaceItems = "\\t\\n\\x{B}\\f\\r\\x{20}";
constexpr const char* kNonSpaceItems = "\\x{0}-\\x{8}\\x{E}-\\x{1F}\\x{21}-\\x{10FFFF}";

bool isOctal(char16_t c) { return c >= u'0' && c <= u'7'; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

void appendHex(std::string& out, char32_t c)
{
    static const char digits[] = "0123456789ABCDEF";
    char buf[8];
    int n = 0;
    do {
        buf[n++] = digits[c & 0xF];
        c >>= 4;
    } while (c);
    out += "\\x{";
    while (n)
        out += buf[--n];
    out += '}';
}

// Capturing groups of the pattern: "(" not followed by "?", outside classes.
int countGroups(std::u16string_view p)
{
    int n = 0;
    bool inClass = false;
    for (size_t i = 0; i < p.size(); ++i) {
        const char16_t c = p[i];
        if (c == u'\\')
            ++i;
        else if (inClass)
            inClass = c != u']';
        else if (c == u'[')
            inClass = true;
        else if (c == u'(' && (i + 1 >= p.size() || p[i + 1] != u'?'))
            ++n;
    }
    return n;
}

class Translator {
public:
    explicit Translator(std::u16string_view p) : p_(p), groups_(countGroups(p)) {}

    std::string run()
    {
        while (i_ < p_.size()) {
            const char16_t c = p_[i_];
            switch (c) {
            case u'\\': {
                ++i_;
                const Atom a = escape(false);
                if (a.text)
                    out_ += a.text;
                else
                    literal(a.c);
                break;
            }
            case u'[': ++i_; charClass(); break;
            case u'(': ++i_; group(); break;
            case u')': case u'|': case u'*': case u'+': case u'?': case u'^': case u'$':
                out_ += char(c);
                ++i_;
                break;
            case u'.': out_ += "[^\\n]"; ++i_; break;
            case u'{':
                if (!quantifier())
                    literal(u'{'), ++i_;
                break;
            default: literal(codePoint()); break;
            }
        }
        return std::move(out_);
    }

    int groups() const { return groups_; }

private:
    struct Atom {
        char32_t c = 0;
        const char* text = nullptr; // a class (\d) or an assertion (\b) in RE2's words
    };

    void literal(char32_t c)
    {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_')
            out_ += char(c);
        else
            appendHex(out_, c);
    }

    // One character of the pattern; a surrogate pair is one code point.
    char32_t codePoint()
    {
        const char16_t c = p_[i_++];
        if (c >= 0xD800 && c < 0xDC00 && i_ < p_.size() && p_[i_] >= 0xDC00 && p_[i_] < 0xE000)
            return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (p_[i_++] - 0xDC00);
        if (c >= 0xD800 && c < 0xE000)
            badPattern("unpaired surrogate");
        return c;
    }

    // n hex digits at i_, or nothing (i_ unchanged).
    std::optional<char32_t> hex(int n)
    {
        if (i_ + size_t(n) > p_.size())
            return std::nullopt;
        char32_t v = 0;
        for (int k = 0; k < n; ++k) {
            const int d = hexDigit(p_[i_ + size_t(k)]);
            if (d < 0)
                return std::nullopt;
            v = v * 16 + char32_t(d);
        }
        i_ += size_t(n);
        return v;
    }

    // After a backslash.
    Atom escape(bool inClass)
    {
        if (i_ >= p_.size())
            badPattern("trailing backslash");
        const char16_t c = p_[i_];
        switch (c) {
        case u'd': ++i_; return {0, "\\d"};
        case u'D': ++i_; return {0, "\\D"};
        case u'w': ++i_; return {0, "\\w"};
        case u'W': ++i_; return {0, "\\W"};
        case u's': ++i_; return {0, inClass ? kSpaceItems : "[\\t\\n\\x{B}\\f\\r\\x{20}]"};
        case u'S': ++i_; return {0, inClass ? kNonSpaceItems : "[^\\t\\n\\x{B}\\f\\r\\x{20}]"};
        case u'b': ++i_; return inClass ? Atom{8, nullptr} : Atom{0, "\\b"};
        case u'B':
            ++i_;
            return inClass ? Atom{u'B', nullptr} : Atom{0, "\\B"};
        case u'f': ++i_; return {0xC, nullptr};
        case u'n': ++i_; return {0xA, nullptr};
        case u'r': ++i_; return {0xD, nullptr};
        case u't': ++i_; return {0x9, nullptr};
        case u'v': ++i_; return {0xB, nullptr};
        case u'c':
            if (i_ + 1 < p_.size() && ((p_[i_ + 1] >= u'a' && p_[i_ + 1] <= u'z') || (p_[i_ + 1] >= u'A' && p_[i_ + 1] <= u'Z'))) {
                i_ += 2;
                return {char32_t(p_[i_ - 1] % 32), nullptr};
            }
            return {u'\\', nullptr}; // "\c" without a letter is a backslash, then the c
        case u'x': {
            ++i_;
            if (const auto v = hex(2))
                return {*v, nullptr};
            return {u'x', nullptr};
        }
        case u'u': {
            ++i_;
            const auto v = hex(4);
            if (!v)
                return {u'u', nullptr};
            if (*v >= 0xD800 && *v < 0xDC00 && i_ + 1 < p_.size() && p_[i_] == u'\\' && p_[i_ + 1] == u'u') {
                const size_t at = i_;
                i_ += 2;
                const auto low = hex(4);
                if (low && *low >= 0xDC00 && *low < 0xE000)
                    return {0x10000 + ((*v - 0xD800) << 10) + (*low - 0xDC00), nullptr};
                i_ = at;
            }
            if (*v >= 0xD800 && *v < 0xE000)
                badPattern("unpaired surrogate");
            return {*v, nullptr};
        }
        default: break;
        }
        if (isDigit(c)) {
            if (!inClass && c != u'0') {
                size_t j = i_;
                long n = 0;
                while (j < p_.size() && isDigit(p_[j]) && n < 1000)
                    n = n * 10 + (p_[j++] - u'0');
                if (n <= groups_)
                    badPattern("back-references (\\" + std::to_string(n) + ") are not supported");
            }
            if (!isOctal(c)) {
                ++i_;
                return {c, nullptr};
            }
            // An octal escape: \0 to \377.
            char32_t v = 0;
            const size_t most = c <= u'3' ? 3 : 2;
            for (size_t k = 0; k < most && i_ < p_.size() && isOctal(p_[i_]); ++k)
                v = v * 8 + (p_[i_++] - u'0');
            return {v, nullptr};
        }
        return {codePoint(), nullptr}; // any other character stands for itself
    }

    void group()
    {
        if (i_ >= p_.size() || p_[i_] != u'?') {
            out_ += '(';
            return;
        }
        const char16_t k = i_ + 1 < p_.size() ? p_[i_ + 1] : u'\0';
        if (k == u':') {
            out_ += "(?:";
            i_ += 2;
            return;
        }
        if (k == u'=' || k == u'!')
            badPattern(k == u'=' ? "look-ahead (?=...) is not supported" : "look-ahead (?!...) is not supported");
        if (k == u'<' && i_ + 2 < p_.size() && (p_[i_ + 2] == u'=' || p_[i_ + 2] == u'!'))
            badPattern("look-behind is not supported");
        badPattern("unknown group (?");
    }

    // {n}, {n,} or {n,m} at i_, copied; false (nothing read) when it is none.
    bool quantifier()
    {
        size_t j = i_ + 1;
        const size_t firstDigits = j;
        while (j < p_.size() && isDigit(p_[j]))
            ++j;
        if (j == firstDigits)
            return false;
        if (j < p_.size() && p_[j] == u',') {
            ++j;
            while (j < p_.size() && isDigit(p_[j]))
                ++j;
        }
        if (j >= p_.size() || p_[j] != u'}')
            return false;
        for (size_t k = i_; k <= j; ++k)
            out_ += char(p_[k]);
        i_ = j + 1;
        return true;
    }

    Atom classAtom()
    {
        if (p_[i_] == u'\\') {
            ++i_;
            return escape(true);
        }
        return {codePoint(), nullptr};
    }

    void charClass()
    {
        bool negated = false;
        if (i_ < p_.size() && p_[i_] == u'^') {
            negated = true;
            ++i_;
        }
        if (i_ < p_.size() && p_[i_] == u']') {
            // [] matches nothing, [^] any character.
            ++i_;
            out_ += negated ? "[\\x{0}-\\x{10FFFF}]" : "[^\\x{0}-\\x{10FFFF}]";
            return;
        }
        out_ += negated ? "[^" : "[";
        for (;;) {
            if (i_ >= p_.size())
                badPattern("missing ]");
            if (p_[i_] == u']') {
                ++i_;
                break;
            }
            const Atom a = classAtom();
            if (!a.text && i_ + 1 < p_.size() && p_[i_] == u'-' && p_[i_ + 1] != u']') {
                ++i_;
                const Atom b = classAtom();
                if (!b.text) {
                    if (b.c < a.c)
                        badPattern("range out of order in character class");
                    appendHex(out_, a.c);
                    out_ += '-';
                    appendHex(out_, b.c);
                } else {
                    // [a-\d]: the dash is a character of its own
                    appendHex(out_, a.c);
                    appendHex(out_, u'-');
                    out_ += b.text;
                }
                continue;
            }
            if (a.text)
                out_ += a.text;
            else
                appendHex(out_, a.c);
        }
        out_ += ']';
    }

    std::u16string_view p_;
    size_t i_ = 0;
    int groups_;
    std::string out_;
};

// ---- subjects

// UTF-16 to UTF-8 for RE2. An unpaired surrogate becomes U+FFFD: still one
// UTF-16 unit, so offsets map back one to one.
std::string toSubject(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

size_t sequenceLength(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Byte offsets of the UTF-8 subject to UTF-16 offsets, walking forward
// from the last place asked (matches come in order, so the walk is linear).
class OffsetMap {
public:
    explicit OffsetMap(const std::string& s) : s_(s) {}
    int32_t at(size_t byte)
    {
        if (byte < byte_) {
            byte_ = anchorByte_;
            unit_ = anchorUnit_;
        }
        while (byte_ < byte) {
            const size_t len = sequenceLength(static_cast<unsigned char>(s_[byte_]));
            unit_ += len == 4 ? 2 : 1;
            byte_ += len;
        }
        return int32_t(unit_);
    }
    // Later questions ask no earlier than here.
    void anchor()
    {
        anchorByte_ = byte_;
        anchorUnit_ = unit_;
    }

private:
    const std::string& s_;
    size_t byte_ = 0, unit_ = 0;
    size_t anchorByte_ = 0, anchorUnit_ = 0;
};

// ---- the objects

struct Names {
    Symbol pattern = intern(std::string_view("Pattern"));
    Symbol ignoreCase = intern(std::string_view("IgnoreCase"));
    Symbol global = intern(std::string_view("Global"));
    Symbol multiLine = intern(std::string_view("MultiLine"));
    Symbol test = intern(std::string_view("Test"));
    Symbol execute = intern(std::string_view("Execute"));
    Symbol replace = intern(std::string_view("Replace"));
    Symbol count = intern(std::string_view("Count"));
    Symbol item = intern(std::string_view("Item"));
    Symbol value = intern(std::string_view("Value"));
    Symbol firstIndex = intern(std::string_view("FirstIndex"));
    Symbol length = intern(std::string_view("Length"));
    Symbol subMatches = intern(std::string_view("SubMatches"));
};

const Names& names()
{
    static const Names n;
    return n;
}

// The engine whose budget a member call counts against, for the call.
class EngineCall {
public:
    explicit EngineCall(const std::weak_ptr<LifeToken>& token) : token_(token.lock())
    {
        if (!token_ || !token_->impl)
            throw Error(err::ObjectRequired, "Object required (its script engine is gone)");
        scope_.emplace(*token_->impl);
    }
    BuiltinContext& ctx() { return *token_->impl; }

private:
    std::shared_ptr<LifeToken> token_;
    std::optional<Engine::Impl::RunScope> scope_;
};

template <class F>
Value guarded(const std::weak_ptr<LifeToken>& token, F&& f)
{
    EngineCall call(token);
    try {
        return f(call.ctx());
    } catch (...) {
        throw Engine::Impl::asError(std::current_exception());
    }
}

void noArguments(std::span<Value> args)
{
    if (!args.empty())
        throw Error(err::WrongArgumentCount);
}

void readOnly(Invoke kind)
{
    if (kind == Invoke::Let || kind == Invoke::Set)
        throw Error(err::WrongArgumentCount);
}

// What Execute found: the subject and, per match, the start and end (UTF-16
// offsets) of the match and of each group, -1 for a group that took no part.
struct MatchData {
    std::u16string subject;
    int groups = 0;
    std::vector<int32_t> spans;
    MemoryCharge charge;

    size_t stride() const { return 2 * size_t(groups + 1); }
    size_t count() const { return spans.size() / stride(); }
    void recharge() { charge.set(sizeof(MatchData) + subject.capacity() * 2 + spans.capacity() * 4); }
};

int32_t itemIndex(BuiltinContext& ctx, std::span<Value> args, size_t count)
{
    if (args.size() != 1)
        throw Error(err::WrongArgumentCount);
    const Value v = ctx.defaultValue(args[0]);
    if (v.isNull())
        throw Error(err::InvalidUseOfNull);
    const int32_t i = toLong(v);
    if (i < 0 || size_t(i) >= count)
        throw Error(err::InvalidCall);
    return i;
}

// Count, Item (the default member) and For Each of the read-only
// collections (Matches, SubMatches): Size elements, At(i) making element i.
template <class At>
Value collectionMember(BuiltinContext& ctx, Symbol member, Invoke kind, std::span<Value> args, size_t Size, At at)
{
    readOnly(kind);
    if (member == names().count) {
        noArguments(args);
        return Value::long_(int32_t(Size));
    }
    if (member && member != names().item)
        raiseNoSuchMember(member);
    return at(size_t(itemIndex(ctx, args, Size)));
}

bool isCollectionMember(Symbol member) { return member == names().count || member == names().item; }

template <class At>
void collectionElements(BuiltinContext& ctx, std::vector<Value>& out, size_t Size, At at)
{
    ctx.checkArraySize(Size);
    ctx.chargeWork(Size);
    out.reserve(out.size() + Size);
    for (size_t i = 0; i < Size; ++i)
        out.push_back(at(i));
}

// One match of a match table, as the Match and SubMatches objects see it.
class MatchPart : public Object {
public:
    MatchPart(std::shared_ptr<const MatchData> data, size_t match, std::weak_ptr<LifeToken> token)
        : data_(std::move(data)), match_(match), token_(std::move(token))
    {
        engineOwn_ = true;
        charge_.set(sizeof(*this) + 48);
    }

protected:
    // The spans of this match: the whole match, then each group's.
    const int32_t* spans() const { return &data_->spans[match_ * data_->stride()]; }
    // The subject's text in a span; a span that took no part is Empty.
    Value text(const int32_t* s) const
    {
        if (s[0] < 0)
            return Value();
        return Value::string(std::u16string_view(data_->subject).substr(size_t(s[0]), size_t(s[1] - s[0])));
    }

    std::shared_ptr<const MatchData> data_;
    size_t match_;
    std::weak_ptr<LifeToken> token_;
    MemoryCharge charge_;
};

class SubMatchesObject final : public MatchPart {
public:
    using MatchPart::MatchPart;
    std::u16string typeName() const override { return u"ISubMatches"; }

    Value invoke(Symbol member, Invoke kind, std::span<Value> args) override
    {
        return guarded(token_, [&](BuiltinContext& ctx) {
            return collectionMember(ctx, member, kind, args, size_t(data_->groups), [&](size_t g) { return item(g); });
        });
    }

    bool hasMember(Symbol member) const override { return isCollectionMember(member); }

    bool enumerate(std::vector<Value>& out) override
    {
        guarded(token_, [&](BuiltinContext& ctx) {
            collectionElements(ctx, out, size_t(data_->groups), [&](size_t g) { return item(g); });
            return Value();
        });
        return true;
    }

private:
    Value item(size_t group) const { return text(spans() + 2 * (group + 1)); }
};

class MatchObject final : public MatchPart {
public:
    using MatchPart::MatchPart;
    std::u16string typeName() const override { return u"IMatch2"; }

    Value invoke(Symbol member, Invoke kind, std::span<Value> args) override
    {
        return guarded(token_, [&](BuiltinContext&) {
            const Names& n = names();
            readOnly(kind);
            if (member == n.subMatches) {
                // m.SubMatches(0): the arguments go to the collection's Item
                auto sub = std::make_shared<SubMatchesObject>(data_, match_, token_);
                if (args.empty())
                    return Value::object(std::move(sub));
                return sub->invoke(Symbol{}, kind, args);
            }
            noArguments(args);
            const int32_t* s = spans();
            if (!member || member == n.value)
                return text(s);
            if (member == n.firstIndex)
                return Value::long_(s[0]);
            if (member == n.length)
                return Value::long_(s[1] - s[0]);
            raiseNoSuchMember(member);
        });
    }

    bool hasMember(Symbol member) const override
    {
        const Names& n = names();
        return member == n.value || member == n.firstIndex || member == n.length || member == n.subMatches;
    }
};

class MatchesObject final : public Object {
public:
    MatchesObject(std::shared_ptr<const MatchData> data, std::weak_ptr<LifeToken> token)
        : data_(std::move(data)), token_(std::move(token))
    {
        engineOwn_ = true;
        charge_.set(sizeof(*this) + 48);
    }
    std::u16string typeName() const override { return u"IMatchCollection2"; }

    Value invoke(Symbol member, Invoke kind, std::span<Value> args) override
    {
        return guarded(token_, [&](BuiltinContext& ctx) {
            return collectionMember(ctx, member, kind, args, data_->count(), [&](size_t i) { return match(i); });
        });
    }

    bool hasMember(Symbol member) const override { return isCollectionMember(member); }

    bool enumerate(std::vector<Value>& out) override
    {
        guarded(token_, [&](BuiltinContext& ctx) {
            collectionElements(ctx, out, data_->count(), [&](size_t i) { return match(i); });
            return Value();
        });
        return true;
    }

private:
    Value match(size_t i) const { return Value::object(std::make_shared<MatchObject>(data_, i, token_)); }

    std::shared_ptr<const MatchData> data_;
    std::weak_ptr<LifeToken> token_;
    MemoryCharge charge_;
};

class RegExpObject final : public Object {
public:
    explicit RegExpObject(std::weak_ptr<LifeToken> token) : token_(std::move(token))
    {
        engineOwn_ = true;
        recharge();
    }

    std::u16string typeName() const override { return u"IRegExp2"; }

    Value invoke(Symbol member, Invoke kind, std::span<Value> args) override
    {
        return guarded(token_, [&](BuiltinContext& ctx) { return call(ctx, member, kind, args); });
    }

    bool hasMember(Symbol member) const override
    {
        const Names& n = names();
        return member == n.pattern || member == n.ignoreCase || member == n.global || member == n.multiLine ||
               member == n.test || member == n.execute || member == n.replace;
    }

private:
    Value call(BuiltinContext& ctx, Symbol member, Invoke kind, std::span<Value> args)
    {
        const Names& n = names();
        const bool put = kind == Invoke::Let || kind == Invoke::Set;
        if (member == n.pattern || member == n.ignoreCase || member == n.global || member == n.multiLine) {
            if (args.size() != (put ? 1u : 0u))
                throw Error(err::WrongArgumentCount);
            if (member == n.pattern) {
                if (!put)
                    return Value::string(pattern_);
                std::u16string p = toString(ctx.defaultValue(args[0]));
                pattern_ = std::move(p);
                dropCompiled();
                return Value();
            }
            bool& flag = member == n.ignoreCase ? ignoreCase_ : member == n.global ? global_ : multiLine_;
            if (!put)
                return Value::boolean(flag);
            const bool b = toBoolean(ctx.defaultValue(args[0]));
            if (&flag != &global_ && b != flag)
                dropCompiled();
            flag = b;
            return Value();
        }
        if (member == n.test || member == n.execute || member == n.replace) {
            if (put)
                throw Error(err::WrongArgumentCount);
            if (args.size() != (member == n.replace ? 2u : 1u))
                throw Error(err::WrongArgumentCount);
            std::u16string subject = toString(ctx.defaultValue(args[0]));
            if (member == n.test)
                return test(ctx, subject);
            if (member == n.execute)
                return execute(ctx, std::move(subject));
            return replace(ctx, subject, toString(ctx.defaultValue(args[1])));
        }
        if (!member)
            throw Error(err::NoSuchMember);
        raiseNoSuchMember(member);
    }

    void recharge()
    {
        charge_.set(sizeof(*this) + 48 + pattern_.capacity() * 2 + (re_ ? size_t(kMaxPatternMemory) : 0));
    }

    void dropCompiled()
    {
        re_.reset();
        recharge();
    }

    const RE2& compiled(BuiltinContext& ctx)
    {
        if (re_)
            return *re_;
        ctx.chargeWork(pattern_.size() * 8);
        Translator t(pattern_);
        std::string translated = (multiLine_ ? "(?m)" : "") + t.run();
        RE2::Options options;
        options.set_log_errors(false);
        options.set_case_sensitive(!ignoreCase_);
        options.set_max_mem(kMaxPatternMemory);
        // The charge goes first: past the budget nothing is compiled.
        charge_.set(sizeof(*this) + 48 + pattern_.capacity() * 2 + size_t(kMaxPatternMemory));
        auto re = std::make_unique<RE2>(translated, options);
        if (!re->ok()) {
            recharge();
            switch (re->error_code()) {
            case RE2::ErrorMissingParen: badPattern("missing )");
            case RE2::ErrorUnexpectedParen: badPattern("unexpected )");
            case RE2::ErrorRepeatArgument: badPattern("nothing to repeat");
            case RE2::ErrorRepeatSize: badPattern("bad repeat count (at most 1000)");
            case RE2::ErrorRepeatOp: badPattern("bad repetition operator");
            case RE2::ErrorPatternTooLarge: badPattern("pattern too large");
            default: badPattern("invalid pattern");
            }
        }
        // Each search may have to read the rest of the subject, at a cost
        // that grows with the program when RE2 falls back from its DFA.
        programSize_ = size_t(re->ProgramSize());
        cost_ = 1 + programSize_ / 16;
        groups_ = t.groups();
        re_ = std::move(re);
        return *re_;
    }

    // The next match at or after byte pos of text, into m (groups + 1 pieces).
    // A search reads at least up to the end of its match; for some patterns
    // it reads on to the end of the subject, so the time it took counts too
    // (a unit a nanosecond), which keeps the time limit's checks frequent
    // however many searches a Global Execute makes.
    bool search(BuiltinContext& ctx, const RE2& re, const std::string& text, size_t pos, std::vector<re2::StringPiece>& m)
    {
        // RE2 falls back from its DFA to a simulation that may keep every
        // instruction of the program alive at each character: a search that
        // could take longer than the whole time limit that way is refused
        // as work past the budget, before it starts.
        const Limits& limits = ctx.engine().limits;
        const double worst = double(text.size() - pos) * double(programSize_) * kNanosPerInstructionAndByte;
        if (worst > double(std::chrono::duration_cast<std::chrono::nanoseconds>(limits.maxTime).count()))
            ctx.chargeWork(std::numeric_limits<size_t>::max() / 2);
        const auto started = std::chrono::steady_clock::now();
        const bool found = re.Match(text, pos, text.size(), RE2::UNANCHORED, m.data(), int(m.size()));
        const size_t read = (found ? size_t(m[0].data() - text.data()) + m[0].size() : text.size()) - pos;
        const auto took = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started);
        ctx.chargeWork(std::max(read * cost_ + kSearchWork, size_t(took.count())));
        return found;
    }

    // Where the search after a match at [start, end) begins: an empty match
    // moves on by one character, as JScript's lastIndex does.
    static size_t nextStart(const std::string& text, size_t start, size_t end)
    {
        if (end > start)
            return end;
        return end < text.size() ? end + sequenceLength(static_cast<unsigned char>(text[end])) : text.size() + 1;
    }

    Value test(BuiltinContext& ctx, const std::u16string& subject)
    {
        const RE2& re = compiled(ctx);
        MemoryCharge temp;
        temp.set(subject.size() * 3);
        const std::string text = toSubject(subject);
        ctx.chargeWork(subject.size());
        std::vector<re2::StringPiece> m(1);
        return Value::boolean(search(ctx, re, text, 0, m));
    }

    Value execute(BuiltinContext& ctx, std::u16string subject)
    {
        const RE2& re = compiled(ctx);
        auto data = std::make_shared<MatchData>();
        data->subject = std::move(subject);
        data->groups = groups_;
        data->recharge();
        MemoryCharge temp;
        temp.set(data->subject.size() * 3);
        const std::string text = toSubject(data->subject);
        ctx.chargeWork(data->subject.size());
        OffsetMap map(text);
        std::vector<re2::StringPiece> m(size_t(groups_ + 1));
        for (size_t pos = 0; pos <= text.size();) {
            if (!search(ctx, re, text, pos, m))
                break;
            const size_t start = size_t(m[0].data() - text.data());
            const size_t end = start + m[0].size();
            if (data->spans.size() + data->stride() > data->spans.capacity()) {
                const size_t want = std::max<size_t>(data->stride() * 4, data->spans.capacity() * 2);
                data->charge.set(sizeof(MatchData) + data->subject.capacity() * 2 + want * 4);
                data->spans.reserve(want);
            }
            for (const re2::StringPiece& g : m) {
                if (!g.data()) {
                    data->spans.push_back(-1);
                    data->spans.push_back(-1);
                    continue;
                }
                const size_t b = size_t(g.data() - text.data());
                data->spans.push_back(map.at(b));
                data->spans.push_back(map.at(b + g.size()));
            }
            map.at(start);
            map.anchor();
            if (!global_)
                break;
            pos = nextStart(text, start, end);
        }
        data->recharge();
        return Value::object(std::make_shared<MatchesObject>(std::move(data), token_));
    }

    Value replace(BuiltinContext& ctx, const std::u16string& subject, const std::u16string& with)
    {
        const RE2& re = compiled(ctx);
        MemoryCharge temp;
        temp.set(subject.size() * 3);
        const std::string text = toSubject(subject);
        ctx.chargeWork(subject.size());
        OffsetMap map(text);
        std::vector<re2::StringPiece> m(size_t(groups_ + 1));
        std::vector<int32_t> spans(m.size() * 2);
        std::u16string out;
        size_t copied = 0; // of subject, in UTF-16 units
        const auto append = [&](std::u16string_view piece) {
            ctx.checkStringLength(out.size() + piece.size());
            ctx.chargeWork(piece.size());
            out += piece;
        };
        bool any = false;
        for (size_t pos = 0; pos <= text.size();) {
            if (!search(ctx, re, text, pos, m))
                break;
            any = true;
            const size_t start = size_t(m[0].data() - text.data());
            const size_t end = start + m[0].size();
            for (size_t g = 0; g < m.size(); ++g) {
                if (!m[g].data()) {
                    spans[2 * g] = spans[2 * g + 1] = -1;
                    continue;
                }
                const size_t b = size_t(m[g].data() - text.data());
                spans[2 * g] = map.at(b);
                spans[2 * g + 1] = map.at(b + m[g].size());
            }
            map.at(start);
            map.anchor();
            append(std::u16string_view(subject).substr(copied, size_t(spans[0]) - copied));
            expand(with, subject, spans, append);
            copied = size_t(spans[1]);
            if (!global_)
                break;
            pos = nextStart(text, start, end);
        }
        if (!any)
            return Value::string(subject);
        append(std::u16string_view(subject).substr(copied));
        return Value::string(std::move(out));
    }

    // The replacement text with $& (the match), $` and $' (the text before
    // and after it), $1..$99 (the groups that exist) and $$ (a dollar).
    template <class Append>
    void expand(std::u16string_view with, std::u16string_view subject, const std::vector<int32_t>& spans,
                const Append& append) const
    {
        const auto span = [&](size_t g) {
            const int32_t a = spans[2 * g];
            return a < 0 ? std::u16string_view() : subject.substr(size_t(a), size_t(spans[2 * g + 1] - a));
        };
        size_t from = 0;
        for (size_t i = 0; i + 1 < with.size(); ++i) {
            if (with[i] != u'$')
                continue;
            const char16_t c = with[i + 1];
            size_t used = 2;
            std::u16string_view piece;
            if (c == u'$') {
                piece = u"$";
            } else if (c == u'&') {
                piece = span(0);
            } else if (c == u'`') {
                piece = subject.substr(0, size_t(spans[0]));
            } else if (c == u'\'') {
                piece = subject.substr(size_t(spans[1]));
            } else if (isDigit(c)) {
                const size_t one = size_t(c - u'0');
                const size_t two = i + 2 < with.size() && isDigit(with[i + 2]) ? one * 10 + size_t(with[i + 2] - u'0') : 0;
                if (two >= 1 && two <= size_t(groups_)) {
                    piece = span(two);
                    used = 3;
                } else if (one >= 1 && one <= size_t(groups_)) {
                    piece = span(one);
                } else {
                    continue; // no such group: the text stays as it is
                }
            } else {
                continue;
            }
            append(with.substr(from, i - from));
            append(piece);
            i += used - 1;
            from = i + 1;
        }
        append(with.substr(from));
    }

    std::weak_ptr<LifeToken> token_;
    std::u16string pattern_;
    bool ignoreCase_ = false;
    bool global_ = false;
    bool multiLine_ = false;
    std::unique_ptr<RE2> re_;
    int groups_ = 0;
    size_t cost_ = 1;
    size_t programSize_ = 0;
    MemoryCharge charge_;
};

} // namespace

ObjectRef newRegExp(std::weak_ptr<LifeToken> token)
{
    return std::make_shared<RegExpObject>(std::move(token));
}

} // namespace vbs
