/*
 * Checks how a key, given as a script Value or a QVariant, is read as a position, a name, absent
 * or none under rules that differ in a few fields. Each case of the main table names the function
 * that builds its rule, the key and the expected reading as text; modKeys::read makes the Key, and
 * describe turns it into such a text. The later tests cover the unrounded number a key keeps, the
 * errors for values without a text, the lookup of a key in a collection, and the number parser
 * val.
 */
#include <gtest/gtest.h>

#include <QObject>

#include <limits>
#include <string>
#include <variant>

#include "support/modKeys.h"
#include "vbscript/Convert.h"
#include "vbscript/Error.h"

using modKeys::Key;
using modKeys::Reading;
using modKeys::Rule;
using modKeys::Texts;
using vbs::Value;

namespace {

// Writes a key in the form the expected readings use. The switch has no default, so a compiler can
// warn about a kind that was added without a case; None leaves the switch and takes the last
// return.
std::string describe(const Key& key)
{
    switch (key.kind) {
    case Key::Kind::Position: return "index " + std::to_string(key.index);
    case Key::Kind::Name: return "name '" + key.name.toStdString() + "'";
    case Key::Kind::Absent: return "absent";
    case Key::Kind::None: break;
    }
    return "none";
}

Value str(const char16_t* s) { return Value::string(s); }

// Labels a failed case with the type and text of its key. Turning a Value into text can raise, and
// the label then falls back to the type number, so that the error does not replace the failure
// being reported.
std::string given(const std::variant<Value, QVariant>& key)
{
    // typeName is null for an invalid QVariant, and a std::string must not be built from a null
    // pointer.
    if (const auto* v = std::get_if<QVariant>(&key))
        return std::string(v->typeName() ? v->typeName() : "invalid") + " " + v->toString().toStdString();
    const Value& v = std::get<Value>(key);
    try {
        return "type " + std::to_string(int(v.type())) + " " + QString::fromStdU16String(vbs::toString(v)).toStdString();
    } catch (const vbs::Error&) {
        return "type " + std::to_string(int(v.type()));
    }
}

// The rules tell apart by what they change.
Rule scriptKeys() { return {}; }
// The base is taken off after rounding: 1 gives index 0, and 0.5 rounds to 0 and gives -1.
Rule oneBased()
{
    Rule r;
    r.base = 1;
    return r;
}
// A text stays a name even when it looks like a number, so '2' is not position 2. A date goes by
// its number instead of its text: date 2 is index 2, while the default rule makes date 1 a name.
Rule textsAreNames()
{
    Rule r;
    r.texts = Texts::Names;
    r.date = Reading::Number;
    return r;
}
// Every key a position, as Val reads its text; INT32_MAX stands for beyond.
Rule valOfText()
{
    Rule r;
    r.texts = Texts::Val;
    // These types become text before Val reads them. True starts with no digit and gives 0, and
    // date 3 has a text that starts with 1, so it gives index 1.
    r.empty = r.null = r.boolean = r.date = r.object = Reading::Text;
    // The limit holds on both sides of zero: 2147483646 is the last value kept, and -2147483647
    // already comes out as 2147483647.
    r.limit = INT32_MAX - 1;
    r.outside = INT32_MAX;
    return r;
}
// Numbers and booleans go by their text as well: 2.5 is read back from its text and rounds to 2,
// while true becomes the word, which is a name.
Rule qtText()
{
    Rule r;
    r.texts = Texts::CNumbers;
    r.empty = r.null = r.boolean = r.number = r.object = Reading::Text;
    return r;
}
// Absent differs from none here: an empty or null key counts as no key given, while an object or a
// list is a key that cannot be used.
Rule cLocaleOrAbsent()
{
    Rule r;
    r.texts = Texts::CLocaleNumbers;
    r.empty = r.null = Reading::Absent;
    return r;
}

// The rule text is only a label for failures, and make builds the rule itself. The variant keeps
// Values and QVariants apart, because they can read differently under the same rule.
struct Case {
    const char* rule;
    Rule (*make)();
    std::variant<Value, QVariant> key;
    std::string read;
};

} // namespace

TEST(modKeys, AKeyIsAPositionOrAName)
{
    // Only the address of this object matters: a null QObject pointer reads as absent under the
    // last rule, a real one as none.
    static QObject object;
    const Value array = Value::array(std::vector<Value>{Value::long_(1)});
    // Currency counts in ten-thousandths, so 15000 is 1.5 and rounds to 2. Under the default rule
    // NaN and numbers beyond 2147483647 on either side of zero give -1, so -2147483648 is already
    // outside although an int could hold it.
    const Case cases[] = {
        // Numbers round to the nearest whole number, ties to even.
        {"script", scriptKeys, Value::long_(3), "index 3"},
        {"script", scriptKeys, Value::double_(2.5), "index 2"},
        {"script", scriptKeys, Value::double_(3.5), "index 4"},
        {"script", scriptKeys, Value::double_(-2.5), "index -2"},
        {"script", scriptKeys, Value::currency(15000), "index 2"},
        {"script", scriptKeys, Value::double_(2147483647.0), "index 2147483647"},
        {"script", scriptKeys, Value::double_(-2147483647.0), "index -2147483647"},
        {"script", scriptKeys, Value::double_(-2147483648.0), "index -1"},
        {"script", scriptKeys, Value::double_(1e20), "index -1"},
        {"script", scriptKeys, Value::double_(std::numeric_limits<double>::quiet_NaN()), "index -1"},
        {"script", scriptKeys, Value::boolean(true), "index -1"},
        {"script", scriptKeys, Value(), "index 0"},
        {"script", scriptKeys, Value::null(), "none"},
        {"script", scriptKeys, array, "none"},
        {"script", scriptKeys, Value::object(nullptr), "none"},
        {"script", scriptKeys, Value::date(1), "name '12/31/1899'"},
        // Texts that IsNumeric takes are positions; the others are names as given.
        {"script", scriptKeys, str(u"  3 "), "index 3"},
        {"script", scriptKeys, str(u"2.5"), "index 2"},
        {"script", scriptKeys, str(u"&H10"), "index 16"},
        {"script", scriptKeys, str(u"1e1"), "index 10"},
        {"script", scriptKeys, str(u"1,000"), "index 1000"},
        {"script", scriptKeys, str(u"(2)"), "index -2"},
        {"script", scriptKeys, str(u" Ones"), "name ' Ones'"},
        {"script", scriptKeys, str(u""), "name ''"},
        {"script", scriptKeys, str(u"1e999"), "index -1"},
        {"script", scriptKeys, QVariant("7"), "index 7"}, // a QVariant text reads the same
        {"1-based", oneBased, Value::long_(1), "index 0"},
        {"1-based", oneBased, Value::double_(0.5), "index -1"},
        {"1-based", oneBased, Value::double_(-2147483647.0), "index -2147483648"},
        {"1-based", oneBased, Value::double_(1e20), "index -1"},
        {"names", textsAreNames, str(u"2"), "name '2'"},
        {"names", textsAreNames, Value::double_(1.5), "index 2"},
        {"names", textsAreNames, Value::date(2), "index 2"},
        {"val", valOfText, str(u"5 dice"), "index 5"},
        {"val", valOfText, str(u"abc"), "index 0"},
        {"val", valOfText, str(u"1,000"), "index 1"},
        {"val", valOfText, Value::boolean(true), "index 0"},
        {"val", valOfText, Value(), "index 0"},
        {"val", valOfText, Value::date(3), "index 1"},
        {"val", valOfText, Value::double_(2147483646.0), "index 2147483646"},
        {"val", valOfText, Value::double_(-2147483647.0), "index 2147483647"},
        {"val", valOfText, Value::double_(-1e20), "index 2147483647"},
        // Every Qt key as its text: no group separators, True a name, a byte its character.
        {"qt text", qtText, QVariant(" 2 "), "index 2"},
        {"qt text", qtText, QVariant("1e1"), "index 10"},
        {"qt text", qtText, QVariant("1,000"), "name '1,000'"},
        {"qt text", qtText, QVariant("&H10"), "name '&H10'"},
        {"qt text", qtText, QVariant("inf"), "index -1"},
        {"qt text", qtText, QVariant(2.5), "index 2"},
        {"qt text", qtText, QVariant(true), "name 'true'"},
        {"qt text", qtText, QVariant::fromValue(uchar('4')), "index 4"},
        {"qt text", qtText, QVariant(), "name ''"},
        {"qt text", qtText, QVariant::fromValue(nullptr), "name ''"},
        {"qt text", qtText, QVariant::fromValue<QObject*>(&object), "name ''"},
        {"qt text", qtText, QVariant(QStringList{"a"}), "name 'a'"},
        // By type: group separators, True is -1, no key for Empty and Null.
        {"c locale", cLocaleOrAbsent, QVariant("1,000"), "index 1000"},
        {"c locale", cLocaleOrAbsent, QVariant(" &H10"), "name ' &H10'"},
        {"c locale", cLocaleOrAbsent, QVariant(true), "index -1"},
        {"c locale", cLocaleOrAbsent, QVariant(false), "index 0"},
        {"c locale", cLocaleOrAbsent, QVariant::fromValue(uchar(4)), "index 4"},
        {"c locale", cLocaleOrAbsent, QVariant(QByteArray("3")), "index 3"},
        {"c locale", cLocaleOrAbsent, QVariant(), "absent"},
        {"c locale", cLocaleOrAbsent, QVariant::fromValue(nullptr), "absent"},
        {"c locale", cLocaleOrAbsent, QVariant::fromValue<QObject*>(nullptr), "absent"},
        {"c locale", cLocaleOrAbsent, QVariant::fromValue<QObject*>(&object), "none"},
        {"c locale", cLocaleOrAbsent, QVariant(QVariantList{1}), "none"},
    };
    for (const Case& c : cases) {
        const Rule rule = c.make();
        // visit passes the key on in its own type, so one loop covers script values and Qt values.
        const Key key = std::visit([&](const auto& k) { return modKeys::read(k, rule); }, c.key);
        EXPECT_EQ(describe(key), c.read) << c.rule << " rule, key " << given(c.key);
    }
}

TEST(modKeys, APositionKeepsTheNumberItWasReadFrom)
{
    const Key key = modKeys::read(Value::double_(-0.4), Rule{});
    EXPECT_EQ(key.index, 0);
    EXPECT_EQ(key.number, -0.4); // negative, though it rounds to 0
}

TEST(modKeys, TextsRaiseWhereTheLanguageDoes)
{
    // Null, an array and a null object have no text for Val to read, so this rule raises 94 or 13.
    // The default rule reads the same kinds of key as none without an error.
    struct Case {
        Value key;
        int number;
    } cases[] = {{Value::null(), 94}, {Value::array(std::vector<Value>{}), 13}, {Value::object(nullptr), 13}};
    for (const Case& c : cases) {
        try {
            modKeys::read(c.key, valOfText());
            // Reached only when read returned normally. ADD_FAILURE does not leave the test, so
            // the remaining cases still run.
            ADD_FAILURE() << "no error for type " << int(c.key.type());
        } catch (const vbs::Error& e) {
            EXPECT_EQ(e.number(), c.number);
        }
    }
}

TEST(modKeys, IndexInCountsAndFindsNames)
{
    // Plays a collection that knows a single name, b at index 1, in any letter case; -1 means the
    // name is unknown.
    const auto find = [](const QString& name) { return name.compare(QLatin1String("b"), Qt::CaseInsensitive) == 0 ? 1 : -1; };
    struct Case {
        Value key;
        int index;
    } cases[] = {
        {Value::long_(0), 0}, {Value::long_(2), 2}, {Value::long_(3), -1}, {Value::long_(-1), -1},
        {str(u"B"), 1},       {str(u"c"), -1},      {Value::null(), -1},
    };
    // With a count of 3 the positions 0 to 2 are accepted, and 3 and -1 both give -1. Null reads
    // as none and ends as -1 too, so a caller sees one result for every miss.
    for (const Case& c : cases)
        EXPECT_EQ(modKeys::indexIn(modKeys::read(c.key, Rule{}), 3, find), c.index) << int(c.key.type());
    EXPECT_EQ(modKeys::indexIn(modKeys::read(QVariant(), cLocaleOrAbsent()), 3, find), -1);
}

TEST(modKeys, ValReadsTheNumberATextBeginsWith)
{
    // Spaces are skipped even between digits, so "1 2" gives 12, and reading stops at the first
    // character that cannot continue the number, so "1,000" gives 1. A text that starts with no
    // number gives 0 instead of an error.
    struct Case {
        const char16_t* text;
        double value;
    } cases[] = {
        {u"3", 3}, {u" 2.5 ", 2.5}, {u"5 dice", 5}, {u"1 2", 12}, {u"-4", -4}, {u"1e2", 100},
        {u"&H10", 16}, {u"&O17", 15}, {u"abc", 0}, {u"", 0}, {u".5", 0.5}, {u"1,000", 1}, {u"True", 0},
    };
    // The label narrows each char16_t to a char, which keeps these texts readable because they are
    // all ASCII.
    for (const Case& c : cases)
        EXPECT_EQ(modKeys::val(c.text), c.value) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
}
