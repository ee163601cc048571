// String built-ins against VBScript's documented results.
#include <cctype>

#include "test_builtins_fixture.h"

using namespace vbs;
using namespace vbs::testing;

using StringBuiltins = BuiltinTest;

TEST_F(StringBuiltins, LenLeftRightMid)
{
    check({
        {"Len", {I(123)}, "Long 3"},
        {"Len", {Empty}, "Long 0"},
        {"Len", {Null}, "Null"},
        {"Len", {D(0.5)}, "Long 3"},
        {"Len", {S("abc")}, "Long 3"},
        {"Left", {B(true), I(2)}, "\"Tr\""},
        {"Left", {S("abc"), I(5)}, "\"abc\""},
        {"Left", {S("abc"), I(0)}, "\"\""},
        {"Left", {S("abc"), D(1.5)}, "\"ab\""},
        {"Left", {S("abc"), I(-1)}, "error 5"},
        {"Left", {S("abc"), Null}, "error 94"},
        {"Left", {Null, I(1)}, "Null"},
        {"Left", {S("abc"), S("2")}, "\"ab\""},
        {"Right", {S("abcdef"), I(2)}, "\"ef\""},
        {"Right", {S("abc"), I(9)}, "\"abc\""},
        {"Right", {S("abc"), I(-1)}, "error 5"},
        {"Mid", {S("abcdef"), I(2), I(3)}, "\"bcd\""},
        {"Mid", {S("abcdef"), I(3)}, "\"cdef\""},
        {"Mid", {S("abc"), I(4)}, "\"\""},
        {"Mid", {S("abc"), I(2), I(99)}, "\"bc\""},
        {"Mid", {S("abc"), I(0)}, "error 5"},
        {"Mid", {S("abc"), Empty}, "error 5"},
        {"Mid", {S("abc"), I(1), I(-1)}, "error 5"},
        {"Mid", {Null, I(1)}, "Null"},
        {"Mid", {S("abc"), Null}, "error 94"},
    });
}

TEST_F(StringBuiltins, InStrAndInStrRev)
{
    check({
        {"InStr", {S("abcabc"), S("c")}, "Long 3"},
        {"InStr", {I(4), S("abcabc"), S("c")}, "Long 6"},
        {"InStr", {S("abc"), S("x")}, "Long 0"},
        {"InStr", {S("aBc"), S("b")}, "Long 0"},
        {"InStr", {I(1), S("aBc"), S("b"), I(1)}, "Long 2"},
        {"InStr", {I(1), S("abc"), S("b"), I(2)}, "error 5"},
        {"InStr", {I(0), S("abc"), S("b")}, "error 5"},
        {"InStr", {Null, S("abc"), S("b")}, "error 94"},
        {"InStr", {S("abc"), Null}, "Null"},
        {"InStr", {Null, S("b")}, "Null"},
        {"InStr", {S("abc"), S("")}, "Long 1"},
        {"InStr", {I(3), S("abc"), S("")}, "Long 3"},
        {"InStr", {I(4), S("abc"), S("")}, "Long 0"},
        {"InStr", {S(""), S("")}, "Long 0"},
        {"InStr", {I(9), S("abc"), S("a")}, "Long 0"},
        {"InStr", {I(123), S("2")}, "Long 2"},
        {"InStr", {S("12345"), I(34)}, "Long 3"},

        {"InStrRev", {S("abcabc"), S("c")}, "Long 6"},
        {"InStrRev", {S("abcabc"), S("c"), I(5)}, "Long 3"},
        {"InStrRev", {S("abcabc"), S("bc"), I(6)}, "Long 5"},
        {"InStrRev", {S("abcabc"), S("bc"), I(5)}, "Long 2"},
        {"InStrRev", {S("abc"), S("a"), I(4)}, "Long 0"},
        {"InStrRev", {S("abc"), S(""), I(2)}, "Long 2"},
        {"InStrRev", {S("abc"), S("")}, "Long 3"},
        {"InStrRev", {S("aBc"), S("b"), I(-1), I(1)}, "Long 2"},
        {"InStrRev", {S("abc"), S("a"), I(0)}, "error 5"},
        {"InStrRev", {S("abc"), S("a"), I(-2)}, "error 5"},
        {"InStrRev", {Null, S("a")}, "error 94"},
        {"InStrRev", {S("ab"), S("abc")}, "Long 0"},
    });
}

// Long patterns take another search path than short ones; every search
// built-in must still find exactly what a plain search finds, overlapping
// and repeated prefixes included, in both comparison modes.
TEST_F(StringBuiltins, LongPatternsAreFoundWhereAPlainSearchFindsThem)
{
    uint32_t seed = 12345;
    const auto random = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    // Few letters, so patterns of 9 to 16 occur, overlap and nearly occur.
    const auto word = [&](size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i)
            s += "abAB"[random(i % 7 == 6 ? 4 : 2)];
        return s;
    };
    const auto lower = [](std::string s) {
        for (char& c : s)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (int round = 0; round < 400; ++round) {
        const std::string pattern = word(9 + random(8));
        std::string text = word(random(60));
        if (round % 3 == 0) // a planted match, sometimes twice
            text.insert(random(uint32_t(text.size() + 1)), round % 2 ? pattern + pattern.substr(random(9)) : pattern);
        for (int mode = 0; mode < 2; ++mode) {
            const std::string t = mode ? lower(text) : text, f = mode ? lower(pattern) : pattern;
            const size_t start = 1 + random(uint32_t(text.size() + 1));
            const size_t first = t.find(f, start - 1);
            const std::string where = "InStr in \"" + text + "\" of \"" + pattern + "\" mode " + std::to_string(mode);
            EXPECT_EQ(run("InStr", {I(int(start)), S(text.c_str()), S(pattern.c_str()), I(mode)}),
                      "Long " + std::to_string(first == std::string::npos || start > text.size() ? 0 : first + 1))
                << where;
            const size_t end = start > text.size() ? text.size() : start;
            const size_t last = end >= f.size() ? t.rfind(f, end - f.size()) : std::string::npos;
            EXPECT_EQ(run("InStrRev", {S(text.c_str()), S(pattern.c_str()), I(int(end ? end : 1)), I(mode)}),
                      "Long " + std::to_string(last == std::string::npos || end == 0 ? 0 : last + 1))
                << where;
            std::string replaced, parts = "(";
            size_t from = 0;
            for (size_t p = t.find(f); p != std::string::npos; p = t.find(f, p + f.size())) {
                replaced += text.substr(from, p - from) + "#";
                parts += "\"" + text.substr(from, p - from) + "\", ";
                from = p + f.size();
            }
            replaced += text.substr(from);
            parts += "\"" + text.substr(from) + "\")";
            EXPECT_EQ(run("Replace", {S(text.c_str()), S(pattern.c_str()), S("#"), I(1), I(-1), I(mode)}),
                      "\"" + replaced + "\"")
                << where;
            if (!text.empty()) {
                EXPECT_EQ(run("Split", {S(text.c_str()), S(pattern.c_str()), I(-1), I(mode)}), parts) << where;
            }
            EXPECT_EQ(run("Filter", {Value::array({S(text.c_str())}), S(pattern.c_str()), B(true), I(mode)}),
                      t.find(f) != std::string::npos ? "(\"" + text + "\")" : "()")
                << where;
        }
    }
}

TEST_F(StringBuiltins, CaseAndTrim)
{
    check({
        {"UCase", {S("aBc1ä")}, "\"ABC1Ä\""},
        {"LCase", {S("AbC1ÄÉ")}, "\"abc1äé\""},
        {"UCase", {S("ÿ")}, "\"Ÿ\""},
        {"LCase", {S("ĀŁŹ")}, "\"āłź\""},
        {"UCase", {S("αβγ жз")}, "\"ΑΒΓ ЖЗ\""},
        {"UCase", {Null}, "Null"},
        {"LCase", {I(12)}, "\"12\""},
        {"Trim", {S("  a b  ")}, "\"a b\""},
        {"LTrim", {S("  a  ")}, "\"a  \""},
        {"RTrim", {S("  a  ")}, "\"  a\""},
        {"Trim", {S("\ta\t")}, "\"\ta\t\""},
        {"Trim", {Null}, "Null"},
    });
}

TEST_F(StringBuiltins, SpaceStringReverse)
{
    check({
        {"Space", {I(3)}, "\"   \""},
        {"Space", {D(2.5)}, "\"  \""},
        {"Space", {I(0)}, "\"\""},
        {"Space", {I(-1)}, "error 5"},
        {"Space", {Null}, "error 94"},
        {"String", {I(3), S("xyz")}, "\"xxx\""},
        {"String", {I(2), I(65)}, "\"AA\""},
        {"String", {I(2), I(321)}, "\"AA\""},
        {"String", {I(2), S("")}, "error 5"},
        {"String", {I(-1), S("x")}, "error 5"},
        {"String", {I(2), Null}, "Null"},
        {"StrReverse", {S("abc")}, "\"cba\""},
        {"StrReverse", {S("")}, "\"\""},
        {"StrReverse", {Null}, "error 94"},
    });
}

TEST_F(StringBuiltins, SizeLimitsAreScriptErrors)
{
    ctx.maxString = 1000;
    EXPECT_EQ(run("Space", {L(2000000000)}), "error 14");
    EXPECT_EQ(run("String", {L(2000000000), S("x")}), "error 14");
    EXPECT_EQ(run("Replace", {S("aaaa"), S("a"), S(std::string(300, 'b').c_str())}), "error 14");
    EXPECT_EQ(run("Escape", {S(std::string(400, ' ').c_str())}), "error 14");
    EXPECT_EQ(run("FormatNumber", {I(1), L(2000000000)}), "error 14");
    ctx.maxArray = 3;
    EXPECT_EQ(run("Split", {S("a b c d")}), "error 7");
    EXPECT_EQ(run("Split", {S("a b c d"), S(" "), I(3)}), "(\"a\", \"b\", \"c d\")");
    EXPECT_EQ(run("Array", {I(1), I(2), I(3), I(4)}), "error 7");
    std::vector<Value> many(10, S(std::string(150, 'x').c_str()));
    EXPECT_EQ(run("Join", {Value::array(many)}), "error 14");
}

TEST_F(StringBuiltins, StrComp)
{
    check({
        {"StrComp", {S("a"), S("b")}, "Integer -1"},
        {"StrComp", {S("b"), S("a")}, "Integer 1"},
        {"StrComp", {S("a"), S("a")}, "Integer 0"},
        {"StrComp", {S("a"), S("A")}, "Integer 1"},
        {"StrComp", {S("a"), S("A"), I(1)}, "Integer 0"},
        {"StrComp", {S("a"), S("B"), I(1)}, "Integer -1"},
        {"StrComp", {S("ab"), S("abc")}, "Integer -1"},
        {"StrComp", {S("10"), I(9)}, "Integer -1"},
        {"StrComp", {Null, S("a")}, "Null"},
        {"StrComp", {S("a"), S("b"), I(3)}, "error 5"},
    });
}

TEST_F(StringBuiltins, ReplaceStartsResultAtStart)
{
    check({
        {"Replace", {S("abcabc"), S("b"), S("X")}, "\"aXcaXc\""},
        {"Replace", {S("abcabc"), S("b"), S("X"), I(3)}, "\"caXc\""},
        {"Replace", {S("abcabc"), S("b"), S("X"), I(1), I(1)}, "\"aXcabc\""},
        {"Replace", {S("abcabc"), S("b"), S("X"), I(1), I(0)}, "\"abcabc\""},
        {"Replace", {S("abcabc"), S("b"), S("X"), I(1), I(-1)}, "\"aXcaXc\""},
        {"Replace", {S("aBcabc"), S("b"), S("X"), I(1), I(-1), I(1)}, "\"aXcaXc\""},
        {"Replace", {S("aaaa"), S("aa"), S("b")}, "\"bb\""},
        {"Replace", {S("aaa"), S("aa"), S("b")}, "\"ba\""},
        {"Replace", {S("abc"), S(""), S("X")}, "\"abc\""},
        {"Replace", {S("abc"), S("b"), S("")}, "\"ac\""},
        {"Replace", {S("abc"), S("a"), S("X"), I(4)}, "\"\""},
        {"Replace", {S("abc"), S("a"), S("X"), I(0)}, "error 5"},
        {"Replace", {S("abc"), S("a"), S("X"), I(1), I(-2)}, "error 5"},
        {"Replace", {S("abc"), S("a"), S("X"), I(1), I(-1), I(2)}, "error 5"},
        {"Replace", {S("abc"), Null, S("X")}, "error 94"},
        {"Replace", {Null, S("a"), S("X")}, "error 94"},
        {"Replace", {I(1212), I(1), I(3)}, "\"3232\""},
    });
}

TEST_F(StringBuiltins, SplitJoinFilter)
{
    check({
        {"Split", {S("a b  c")}, "(\"a\", \"b\", \"\", \"c\")"},
        {"Split", {S("a,b,c"), S(",")}, "(\"a\", \"b\", \"c\")"},
        {"Split", {S("a,b,c"), S(","), I(2)}, "(\"a\", \"b,c\")"},
        {"Split", {S("a,b,c"), S(","), I(1)}, "(\"a,b,c\")"},
        {"Split", {S("a,b,c"), S(","), I(0)}, "()"},
        {"Split", {S("aXbxc"), S("x"), I(-1), I(1)}, "(\"a\", \"b\", \"c\")"},
        {"Split", {S("aXbxc"), S("x")}, "(\"aXb\", \"c\")"},
        {"Split", {S("abc"), S("")}, "(\"abc\")"},
        {"Split", {S("")}, "()"},
        {"Split", {S(",")}, "(\",\")"},
        {"Split", {S(","), S(",")}, "(\"\", \"\")"},
        {"Split", {S("a"), S(","), I(-2)}, "error 5"},
        {"Split", {Null}, "error 94"},
        {"Join", {Value::array({S("a"), I(1), B(true)})}, "\"a 1 True\""},
        {"Join", {Value::array({S("a"), S("b")}), S("")}, "\"ab\""},
        {"Join", {Value::array({S("a"), Null, Empty, S("b")}), S("-")}, "\"a---b\""},
        {"Join", {Value::array(std::vector<Value>{})}, "\"\""},
        {"Join", {S("abc")}, "error 13"},
        {"Join", {Value::array({Obj(S("x")), S("y")})}, "\"x y\""},
        {"Filter", {Value::array({S("apple"), S("Banana"), S("cherry")}), S("an")}, "(\"Banana\")"},
        {"Filter", {Value::array({S("apple"), S("Banana"), S("cherry")}), S("a"), B(false)}, "(\"cherry\")"},
        {"Filter", {Value::array({S("Apple"), S("pear")}), S("A"), B(true), I(1)}, "(\"Apple\", \"pear\")"},
        {"Filter", {Value::array({S("x")}), S("q")}, "()"},
        {"Filter", {Value::array({I(12), I(3)}), I(1)}, "(\"12\")"},
        {"Filter", {S("x"), S("x")}, "error 13"},
    });
    // The split array is zero-based with UBound -1 when empty.
    const Value empty = call("Split", {S("")});
    ASSERT_TRUE(empty.isArray());
    EXPECT_EQ(empty.asArray().dims.at(0).upper(), -1);
}

TEST_F(StringBuiltins, CharacterCodes)
{
    check({
        {"Asc", {S("A")}, "Integer 65"},
        {"Asc", {S("ABC")}, "Integer 65"},
        {"Asc", {S("é")}, "Integer 233"},
        {"Asc", {S("€")}, "Integer 63"},
        {"Asc", {I(5)}, "Integer 53"},
        {"Asc", {S("")}, "error 5"},
        {"Asc", {Empty}, "error 5"},
        {"Asc", {Null}, "error 94"},
        {"AscW", {S("€")}, "Integer 8364"},
        {"AscW", {Value::string(std::u16string(1, char16_t(0xFFFF)))}, "Integer -1"},
        {"AscB", {S("€")}, "Integer 172"},
        {"Chr", {I(65)}, "\"A\""},
        {"Chr", {D(65.5)}, "\"B\""},
        {"Chr", {I(256)}, "error 5"},
        {"Chr", {I(-1)}, "error 5"},
        {"Chr", {Null}, "error 94"},
        {"ChrW", {I(8364)}, "\"€\""},
        {"ChrW", {L(65535)}, "\"\xEF\xBF\xBF\""},
        {"ChrW", {I(-1)}, "\"\xEF\xBF\xBF\""},
        {"ChrW", {L(65536)}, "error 5"},
        {"ChrW", {L(-32769)}, "error 5"},
    });
    EXPECT_EQ(call("Chr", {I(0)}).asString(), std::u16string(1, u'\0'));
}

TEST_F(StringBuiltins, EscapeAndUnescape)
{
    check({
        {"Escape", {S("a b+c/ä€")}, "\"a%20b+c/%E4%u20AC\""},
        {"Escape", {S("@*_-.")}, "\"@*_-.\""},
        {"Unescape", {S("a%20b%u20AC%zz%2")}, "\"a b€%zz%2\""},
        {"Escape", {Null}, "Null"},
    });
}

TEST_F(StringBuiltins, ObjectsGiveTheirDefaultValue)
{
    auto thing = std::make_shared<FakeObject>(S("hello"));
    const Value obj = Value::object(thing);
    EXPECT_EQ(run("Len", {obj}), "Long 5");
    EXPECT_EQ(run("UCase", {obj}), "\"HELLO\"");
    EXPECT_EQ(run("Mid", {obj, Obj(I(2)), Obj(I(2))}), "\"el\"");
    EXPECT_EQ(thing->calls, 3);
    EXPECT_EQ(run("Len", {Value::object(std::make_shared<FakeObject>(Empty, false))}), "error 438");
    EXPECT_EQ(run("Len", {Value::nothing()}), "error 91");
}

TEST_F(StringBuiltins, BadArgumentsNameTheFunction)
{
    EXPECT_EQ(run("Mid", {S("abc"), I(0)}, true), "error 5: Invalid procedure call or argument: 'Mid'");
    EXPECT_EQ(run("Left", {S("abc"), S("x")}, true), "error 13: Type mismatch: 'Left'");
    EXPECT_EQ(run("Space", {Null}, true), "error 94: Invalid use of Null: 'Space'");
    EXPECT_EQ(run("Space", {L(2000000000)}, true), "error 14: Out of string space");
}
