#include "vbscript/Lexer.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "vbscript/Convert.h"
#include "vbscript/Error.h"
#include "vbscript/Parser.h"

namespace vbs {

namespace {

struct Keyword {
    const char* name;
    Tok kind;
};

constexpr Keyword keywords[] = {
    {"And", Tok::And}, {"ByRef", Tok::ByRef}, {"ByVal", Tok::ByVal}, {"Call", Tok::Call},
    {"Case", Tok::Case}, {"Class", Tok::Class}, {"Const", Tok::Const}, {"Dim", Tok::Dim},
    {"Do", Tok::Do}, {"Each", Tok::Each}, {"Else", Tok::Else}, {"ElseIf", Tok::ElseIf},
    {"Empty", Tok::Empty}, {"End", Tok::End}, {"Eqv", Tok::Eqv}, {"Erase", Tok::Erase},
    {"Exit", Tok::Exit}, {"False", Tok::False}, {"For", Tok::For}, {"Function", Tok::Function},
    {"GoTo", Tok::GoTo}, {"If", Tok::If}, {"Imp", Tok::Imp}, {"In", Tok::In}, {"Is", Tok::Is},
    {"Let", Tok::Let}, {"Loop", Tok::Loop}, {"Me", Tok::Me}, {"Mod", Tok::Mod}, {"New", Tok::New},
    {"Next", Tok::Next}, {"Not", Tok::Not}, {"Nothing", Tok::Nothing}, {"Null", Tok::Null},
    {"On", Tok::On}, {"Option", Tok::Option}, {"Or", Tok::Or}, {"Preserve", Tok::Preserve},
    {"Private", Tok::Private}, {"Public", Tok::Public}, {"ReDim", Tok::ReDim},
    {"Select", Tok::Select}, {"Set", Tok::Set}, {"Stop", Tok::Stop}, {"Sub", Tok::Sub},
    {"Then", Tok::Then}, {"To", Tok::To}, {"True", Tok::True}, {"Until", Tok::Until},
    {"Wend", Tok::Wend}, {"While", Tok::While}, {"With", Tok::With}, {"Xor", Tok::Xor},
};

// Reserved words by symbol id: Tok::Ident where the id is no reserved word.
struct KeywordTable {
    std::vector<Tok> byId;
    KeywordTable()
    {
        for (const Keyword& k : keywords) {
            const Symbol s = intern(std::string_view(k.name));
            if (byId.size() <= s.id)
                byId.resize(s.id + 1, Tok::Ident);
            byId[s.id] = k.kind;
        }
    }
    Tok lookup(Symbol s) const { return s.id < byId.size() ? byId[s.id] : Tok::Ident; }
};

const KeywordTable& keywordTable()
{
    static const KeywordTable table;
    return table;
}

[[noreturn]] void compileError(int number, uint32_t line, uint32_t col, std::string description = {})
{
    Error e(number, std::move(description), compileErrorSource);
    e.line = int(line);
    e.column = int(col);
    throw e;
}

bool isLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x2000);
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool isIdentChar(char16_t c) { return isLetter(c) || isDigit(c) || c == u'_'; }

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == 0xA0 || c == 0xFEFF;
}

int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

class Lexer {
public:
    explicit Lexer(std::u16string_view src) : src_(src) {}

    Lexed run()
    {
        out_.tokens.reserve(src_.size() / 3 + 4);
        while (true) {
            compileCheckpoint();
            skipBlanks();
            if (pos_ >= src_.size())
                break;
            lexOne();
        }
        push(Tok::Eof, lastEnd_ > lineStart_ ? lastEnd_ : pos_);
        return std::move(out_);
    }

private:
    char16_t peek(size_t ahead = 0) const
    {
        return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : char16_t(0);
    }
    uint32_t colAt(size_t p) const { return uint32_t(p - lineStart_ + 1); }

    void push(Tok kind, size_t start, uint32_t value = 0)
    {
        Token t;
        t.kind = kind;
        t.space = sawSpace_;
        t.line = line_;
        t.col = colAt(start);
        t.value = value;
        out_.tokens.push_back(t);
        sawSpace_ = false;
        lastEnd_ = pos_;
    }

    Tok lastKind() const { return out_.tokens.empty() ? Tok::Newline : out_.tokens.back().kind; }

    bool atStatementStart() const
    {
        const Tok k = lastKind();
        return k == Tok::Newline || k == Tok::Colon || k == Tok::Then || k == Tok::Else;
    }

    void newline(size_t start)
    {
        if (src_[pos_] == u'\r' && peek(1) == u'\n')
            pos_ += 2;
        else
            ++pos_;
        // A line end is reported where the code of the line ends, before
        // trailing blanks and comments.
        push(Tok::Newline, lastEnd_ > lineStart_ ? lastEnd_ : start);
        ++line_;
        lineStart_ = pos_;
    }

    void skipToLineEnd()
    {
        while (pos_ < src_.size() && src_[pos_] != u'\n' && src_[pos_] != u'\r')
            ++pos_;
    }

    // Blanks, and line continuations: a "_" followed by nothing but blanks
    // up to the line end joins the next line.
    void skipBlanks()
    {
        while (pos_ < src_.size()) {
            const char16_t c = src_[pos_];
            if (isBlank(c)) {
                ++pos_;
                sawSpace_ = true;
            } else if (c == u'_' ) {
                size_t p = pos_ + 1;
                while (p < src_.size() && isBlank(src_[p]))
                    ++p;
                if (p < src_.size() && src_[p] != u'\r' && src_[p] != u'\n')
                    return; // not a continuation: lexOne reports it
                if (p < src_.size()) {
                    p += (src_[p] == u'\r' && p + 1 < src_.size() && src_[p + 1] == u'\n') ? 2 : 1;
                    ++line_;
                    lineStart_ = p;
                }
                pos_ = p;
                sawSpace_ = true;
            } else {
                return;
            }
        }
    }

    void lexOne()
    {
        const size_t start = pos_;
        const char16_t c = src_[pos_];
        if (c == u'\r' || c == u'\n') {
            newline(start);
            return;
        }
        if (c == u'\'') {
            skipToLineEnd();
            return;
        }
        if (isLetter(c)) {
            lexIdentifier(start);
            return;
        }
        if (isDigit(c) || (c == u'.' && isDigit(peek(1)) && !dotIsMember())) {
            lexNumber(start);
            return;
        }
        switch (c) {
        case u'"': lexString(start); return;
        case u'#': lexDate(start); return;
        case u'[': lexBracketed(start); return;
        case u'&':
            if ((peek(1) == u'H' || peek(1) == u'h') && hexDigit(peek(2)) >= 0 && radixEnds(16)) {
                lexRadix(start, 16);
                return;
            }
            if ((peek(1) == u'O' || peek(1) == u'o') && peek(2) >= u'0' && peek(2) <= u'7' && radixEnds(8)) {
                lexRadix(start, 8);
                return;
            }
            ++pos_;
            push(Tok::Amp, start);
            return;
        case u':': ++pos_; push(Tok::Colon, start); return;
        case u'(': ++pos_; push(Tok::LParen, start); return;
        case u')': ++pos_; push(Tok::RParen, start); return;
        case u',': ++pos_; push(Tok::Comma, start); return;
        case u'.': ++pos_; push(Tok::Dot, start); return;
        case u'+': ++pos_; push(Tok::Plus, start); return;
        case u'-': ++pos_; push(Tok::Minus, start); return;
        case u'*': ++pos_; push(Tok::Star, start); return;
        case u'/': ++pos_; push(Tok::Slash, start); return;
        case u'\\': ++pos_; push(Tok::Backslash, start); return;
        case u'^': ++pos_; push(Tok::Caret, start); return;
        case u'=':
            ++pos_;
            if (peek() == u'<') { ++pos_; push(Tok::Le, start); }
            else if (peek() == u'>') { ++pos_; push(Tok::Ge, start); }
            else push(Tok::Eq, start);
            return;
        case u'<':
            ++pos_;
            if (peek() == u'>') { ++pos_; push(Tok::Ne, start); }
            else if (peek() == u'=') { ++pos_; push(Tok::Le, start); }
            else push(Tok::Lt, start);
            return;
        case u'>':
            ++pos_;
            if (peek() == u'<') { ++pos_; push(Tok::Ne, start); }
            else if (peek() == u'=') { ++pos_; push(Tok::Ge, start); }
            else push(Tok::Gt, start);
            return;
        default:
            compileError(1032, line_, colAt(start));
        }
    }

    // ".5" is a number unless it follows something a member can follow.
    bool dotIsMember() const
    {
        if (sawSpace_ || out_.tokens.empty())
            return false;
        const Tok k = out_.tokens.back().kind;
        return k == Tok::Ident || k == Tok::RParen || k == Tok::Me;
    }

    void lexIdentifier(size_t start)
    {
        while (pos_ < src_.size() && isIdentChar(src_[pos_]))
            ++pos_;
        const size_t len = pos_ - start;
        if (len > 255)
            compileError(1030, line_, colAt(start));
        const Symbol sym = intern(src_.substr(start, len));
        noteClassName(src_.substr(start, len));
        const bool afterDot = !out_.tokens.empty() && out_.tokens.back().kind == Tok::Dot;
        if (afterDot) {
            push(Tok::Ident, start, sym.id);
            return;
        }
        if (sym == names().rem && atStatementStart()) {
            skipToLineEnd();
            return;
        }
        const Tok kw = keywordTable().lookup(sym);
        push(kw, start, sym.id);
    }

    void lexBracketed(size_t start)
    {
        ++pos_;
        const size_t nameStart = pos_;
        while (pos_ < src_.size() && src_[pos_] != u']' && src_[pos_] != u'\r' && src_[pos_] != u'\n')
            ++pos_;
        if (pos_ >= src_.size() || src_[pos_] != u']')
            compileError(1007, line_, colAt(pos_));
        const size_t len = pos_ - nameStart;
        ++pos_;
        if (len == 0)
            compileError(1010, line_, colAt(start));
        if (len > 255)
            compileError(1030, line_, colAt(start));
        noteClassName(src_.substr(nameStart, len));
        push(Tok::Ident, start, intern(src_.substr(nameStart, len)).id);
    }

    void noteClassName(std::u16string_view name)
    {
        if (!out_.tokens.empty() && out_.tokens.back().kind == Tok::Class)
            out_.classNames.emplace_back(out_.tokens.size(), std::u16string(name));
    }

    uint32_t literal(Value v)
    {
        out_.literals.push_back(std::move(v));
        return uint32_t(out_.literals.size() - 1);
    }

    void lexNumber(size_t start)
    {
        bool isFloat = false;
        while (isDigit(peek()))
            ++pos_;
        if (peek() == u'.') {
            isFloat = true;
            ++pos_;
            while (isDigit(peek()))
                ++pos_;
        }
        if (peek() == u'e' || peek() == u'E') {
            size_t p = pos_ + 1;
            if (p < src_.size() && (src_[p] == u'+' || src_[p] == u'-'))
                ++p;
            if (p < src_.size() && isDigit(src_[p])) {
                isFloat = true;
                pos_ = p;
                while (isDigit(peek()))
                    ++pos_;
            }
        }
        if (isLetter(peek()) || peek() == u'_')
            compileError(1002, line_, colAt(pos_));
        std::string text;
        text.reserve(pos_ - start);
        for (size_t i = start; i < pos_; ++i)
            text.push_back(char(src_[i]));
        Value v;
        if (!isFloat) {
            // Leading zeros are still decimal; integers grow Integer -> Long -> Double.
            double d = 0;
            uint64_t n = 0;
            bool big = false;
            for (char ch : text) {
                if (!big) {
                    n = n * 10 + uint64_t(ch - '0');
                    if (n > 2147483647ull)
                        big = true;
                }
            }
            if (!big) {
                v = n <= 32767 ? Value::integer(int16_t(n)) : Value::long_(int32_t(n));
            } else {
                d = std::strtod(text.c_str(), nullptr);
                if (!std::isfinite(d))
                    compileError(1031, line_, colAt(start));
                v = Value::double_(d);
            }
        } else {
            const double d = std::strtod(text.c_str(), nullptr);
            if (!std::isfinite(d))
                compileError(1031, line_, colAt(start));
            v = Value::double_(d);
        }
        push(Tok::Number, start, literal(std::move(v)));
    }

    // Whether &H... / &O... is a whole literal; "a"&Hello concatenates.
    bool radixEnds(int radix) const
    {
        size_t p = pos_ + 2;
        while (p < src_.size() && (radix == 16 ? hexDigit(src_[p]) >= 0 : (src_[p] >= u'0' && src_[p] <= u'7')))
            ++p;
        if (p < src_.size() && src_[p] == u'&')
            ++p;
        if (p >= src_.size() || !isIdentChar(src_[p]))
            return true;
        // "&h01or&h02": an operator word may follow the digits directly.
        size_t end = p;
        while (end < src_.size() && isIdentChar(src_[end]))
            ++end;
        std::u16string word(src_.substr(p, end - p));
        for (char16_t& c : word)
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c - u'A' + u'a');
        for (std::u16string_view w : {u"or", u"xor", u"imp", u"mod", u"is", u"to", u"step", u"then"})
            if (word == w)
                return true;
        return false;
    }

    // &H and &O literals: a 16-bit Integer pattern when short and without a
    // trailing "&", otherwise a 32-bit Long that is stored as an Integer
    // when its value fits.
    void lexRadix(size_t start, int radix)
    {
        pos_ += 2;
        uint64_t n = 0;
        int digits = 0;
        bool overflow = false;
        while (true) {
            const int d = radix == 16 ? hexDigit(peek()) : (peek() >= u'0' && peek() <= u'7' ? peek() - u'0' : -1);
            if (d < 0)
                break;
            n = n * uint64_t(radix) + uint64_t(d);
            if (n > 0xFFFFFFFFull)
                overflow = true;
            ++digits;
            ++pos_;
        }
        const bool amp = peek() == u'&';
        if (amp)
            ++pos_;
        if (overflow)
            compileError(1031, line_, colAt(start));
        Value v;
        const bool shortForm = !amp && (radix == 16 ? digits <= 4 : n <= 0xFFFF);
        if (shortForm) {
            v = Value::integer(int16_t(uint16_t(n)));
        } else {
            const int32_t l = int32_t(uint32_t(n));
            v = (l >= -32768 && l <= 32767) ? Value::integer(int16_t(l)) : Value::long_(l);
        }
        push(Tok::Number, start, literal(std::move(v)));
    }

    void lexString(size_t start)
    {
        ++pos_;
        std::u16string s;
        while (true) {
            if (pos_ >= src_.size() || src_[pos_] == u'\r' || src_[pos_] == u'\n')
                compileError(1033, line_, colAt(start));
            const char16_t c = src_[pos_++];
            if (c == u'"') {
                if (peek() == u'"') {
                    s.push_back(u'"');
                    ++pos_;
                    continue;
                }
                break;
            }
            s.push_back(c);
        }
        push(Tok::String, start, literal(Value::string(std::move(s))));
    }

    void lexDate(size_t start)
    {
        ++pos_;
        const size_t textStart = pos_;
        while (pos_ < src_.size() && src_[pos_] != u'#' && src_[pos_] != u'\r' && src_[pos_] != u'\n')
            ++pos_;
        if (pos_ >= src_.size() || src_[pos_] != u'#')
            compileError(1002, line_, colAt(start), "Syntax error (date literal not closed by '#')");
        std::u16string_view text = src_.substr(textStart, pos_ - textStart);
        ++pos_;
        while (!text.empty() && isBlank(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && isBlank(text.back()))
            text.remove_suffix(1);
        std::optional<double> serial;
        try {
            serial = parseDate(text);
        } catch (const Error&) {
            serial.reset();
        }
        if (!serial)
            compileError(1002, line_, colAt(start), "Syntax error (invalid date literal)");
        push(Tok::Date, start, literal(Value::date(*serial)));
    }

    std::u16string_view src_;
    size_t pos_ = 0;
    size_t lineStart_ = 0;
    size_t lastEnd_ = 0; // just after the last token
    uint32_t line_ = 1;
    bool sawSpace_ = false;
    Lexed out_;
};

} // namespace

Lexed lex(std::u16string_view source)
{
    return Lexer(source).run();
}

const Names& names()
{
    static const Names n = [] {
        Names r;
        auto s = [](const char* t) { return intern(std::string_view(t)); };
        r.property = s("Property");
        r.default_ = s("Default");
        r.error = s("Error");
        r.explicit_ = s("Explicit");
        r.step = s("Step");
        r.get = s("Get");
        r.resume = s("Resume");
        r.randomize = s("Randomize");
        r.echo = s("Echo");
        r.err = s("Err");
        r.eval = s("Eval");
        r.execute = s("Execute");
        r.executeGlobal = s("ExecuteGlobal");
        r.getRef = s("GetRef");
        r.createObject = s("CreateObject");
        r.getObject = s("GetObject");
        r.msgBox = s("MsgBox");
        r.inputBox = s("InputBox");
        r.classInitialize = s("Class_Initialize");
        r.classTerminate = s("Class_Terminate");
        r.rem = s("Rem");
        return r;
    }();
    return n;
}

} // namespace vbs
