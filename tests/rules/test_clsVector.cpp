// The dice vector: the operations game types are written in.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "TestErrors.h"
#include "fixtures.h"
#include "rules/clsScript.h"
#include "rules/clsVector.h"

using rulestest::describe;
using rulestest::diceOf;
using testerrors::errorNumber;
using vbs::Value;

namespace {

// The vector of the throw 2, 2, 3, 5, 5: empty, 2, 1, empty, 2, empty.
struct Throw : ::testing::Test {
    clsVector v;
    // Position n holds how many dice show n, as a Double, and faces that were not thrown stay
    // Empty instead of 0. The tests below count on that difference.
    void SetUp() override { v.setSource(diceOf({2, 2, 3, 5, 5})); }
};

Value zeroBased(std::vector<Value> elems) { return Value::array(std::move(elems)); }
// Builds an array whose positions run from 1, as dice arrays do, but with any number and type of
// elements. Summarize and its relatives use the position as a factor, so the lower bound changes
// their results.
Value oneBased(std::vector<Value> elems)
{
    auto a = std::make_shared<vbs::ArrayData>();
    // The size has to be read before the next line moves the elements away.
    a->dims.push_back(vbs::Dimension{1, int32_t(elems.size())});
    a->elems = std::move(elems);
    return Value::array(std::move(a));
}

} // namespace

TEST_F(Throw, SumsProductsAndBounds)
{
    // Each element times its position, added up: 2 * 2 + 1 * 3 + 2 * 5 = 17, the sum of the dice.
    EXPECT_EQ(describe(v.Summarize()), "Double 17");
    // The same products multiplied: 4 * 3 * 10 = 120. Empty elements are skipped; as factors they
    // would make the result 0.
    EXPECT_EQ(describe(v.Multiply()), "Double 120");
    EXPECT_EQ(describe(v.Divide()), "Double 0"); // starts from the empty element at 1
    EXPECT_EQ(v.Count(), 6);
    // true asks for the lower bound, false for the upper.
    EXPECT_EQ(v.Bounds(true), 1);
    EXPECT_EQ(v.Bounds(false), 6);
    EXPECT_EQ(v.Highest(), 2); // 2 and 5 both twice: the lower position
    // Lowest and Highest return positions, not elements: the smallest count is 1, at position 3.
    EXPECT_EQ(v.Lowest(), 3);
}

TEST_F(Throw, SourceByPosition)
{
    EXPECT_EQ(describe(v.Source(Value::long_(2))), "Double 2");
    EXPECT_EQ(describe(v.Source(Value::long_(1))), "Empty");
    // Fractions round with ties to even, so 2.5 reads position 2 and 3.5 position 4. A text counts
    // as far as it reads as a number, so "5 dice" is 5.
    struct Case {
        Value index;
        const char* element;
    } cases[] = {
        {rulestest::str(u"3"), "Double 1"},
        {rulestest::str(u" 5 "), "Double 2"},
        {rulestest::str(u"2.5"), "Double 2"}, // ties to even
        {Value::double_(3.5), "Empty"},       // 4
        {rulestest::str(u"5 dice"), "Double 2"},
        {Value::double_(1.4), "Empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.index));
        EXPECT_EQ(describe(v.Source(c.index)), c.element);
    }
    // The element takes the value as given, here a text where the others are counts.
    v.setSource(Value::long_(4), rulestest::str(u"four"));
    EXPECT_EQ(describe(v.Source(Value::long_(4))), "String \"four\"");

    // 0 and 7 lie just outside 1 To 6. "none" and Empty read as 0, so they fail with the same
    // error, for reading and writing alike.
    for (const Value& outside : {Value::long_(0), Value::long_(7), rulestest::str(u"none"), Value()}) {
        SCOPED_TRACE(describe(outside));
        EXPECT_EQ(errorNumber([&] { v.Source(outside); }), 9);
        EXPECT_EQ(errorNumber([&] { v.setSource(outside, Value::long_(1)); }), 9);
    }
    // The whole array is a copy: changing it changes nothing here.
    Value copy = v.Source();
    copy.mutableArray().elems[0] = Value::long_(9);
    EXPECT_EQ(describe(v.Source(Value::long_(1))), "Empty");
}

// Every key is a position: a text is what Val reads from it, any other key
// but a number is its text.
TEST_F(Throw, AnyIndexReadsAsAPosition)
{
    // Currency values are stored in ten-thousandths, so 25000 is 2.5 and rounds to position 2.
    struct Case {
        Value index;
        const char* element;
    } cases[] = {
        {rulestest::str(u"&H3"), "Double 1"},
        {rulestest::str(u"5e0"), "Double 2"},
        {rulestest::str(u"2,9"), "Double 2"}, // Val stops at the comma
        {Value::currency(25000), "Double 2"}, // 2.5
        {Value::date(3), "Empty"},            // "1/2/1900": 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.index));
        EXPECT_EQ(describe(v.Source(c.index)), c.element);
    }
    // Numbers too large or too small do not raise an overflow; they end as position 2147483647 and
    // fail as out of range. -2147483646 is the lowest position still reported as itself. Null and
    // arrays have no text to read and raise errors of their own.
    struct Failure {
        Value index;
        int number;
        const char* description;
    } failures[] = {
        {Value::boolean(true), 9, "position 0 of"}, // "True" reads 0
        {rulestest::str(u"abc"), 9, "position 0 of"},
        {Value::double_(1e20), 9, "position 2147483647 of"},
        {Value::double_(-1e20), 9, "position 2147483647 of"},
        {Value::double_(-2147483647.0), 9, "position 2147483647 of"},
        {Value::double_(-2147483646.0), 9, "position -2147483646 of"},
        {Value::long_(-2147483647), 9, "position 2147483647 of"}, // whole numbers alike
        {Value::long_(INT32_MIN), 9, "position 2147483647 of"},
        {Value::long_(INT32_MAX), 9, "position 2147483647 of"},
        {Value::long_(-2147483646), 9, "position -2147483646 of"},
        {Value::integer(-3), 9, "position -3 of"},
        {Value::integer(7), 9, "position 7 of"},
        {Value::null(), 94, ""},
        {Value::array(std::vector<Value>{Value::long_(2)}), 13, ""},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(describe(f.index));
        std::string description;
        EXPECT_EQ(errorNumber([&] { v.Source(f.index); }, &description), f.number);
        EXPECT_NE(description.find(f.description), std::string::npos) << description;
    }
}

TEST_F(Throw, Conditions)
{
    // The code runs once for each element, with Array standing for that element, and the result
    // counts the true verdicts. Positions 2 and 5 pass here, so the count is 2.
    EXPECT_EQ(describe(v.Condition("Value = Array >= 2")), "Integer 2");
    // No true verdict gives Empty, not 0.
    EXPECT_EQ(describe(v.Condition("Value = Array > 5")), "Empty");
    EXPECT_EQ(describe(v.Condition("Value = IsEmpty(Array)")), "Integer 3");
    // A verdict that is empty or Null counts as false; any number but 0 as true.
    EXPECT_EQ(describe(v.Condition("")), "Empty");
    EXPECT_EQ(describe(v.Condition("Value = Null")), "Empty");
    // The elements themselves are the verdicts: 2, 1 and 2 count as true, the three empty ones as
    // false.
    EXPECT_EQ(describe(v.Condition("Value = Array")), "Integer 3");
}

TEST_F(Throw, ConditionErrorsReachTheCaller)
{
    std::string why;
    // The error is thrown to the C++ caller, and its description carries the condition's text and
    // the line within the condition, here the second.
    EXPECT_EQ(errorNumber([&] { v.Condition("x = 1\r\nValue = 1 / 0"); }, &why), 11);
    EXPECT_NE(why.find("x = 1"), std::string::npos) << why;
    EXPECT_NE(why.find("line 2"), std::string::npos) << why;
    EXPECT_EQ(errorNumber([&] { v.Condition("Value = \"yes\""); }), 13); // no truth value
    // Code that cannot be parsed raises as well; the test does not fix the number.
    EXPECT_NE(errorNumber([&] { v.Exclude("Value = (", 1); }), 0);
}

// Correspond runs the condition for each element and combines the verdicts from left to right with
// the operator chosen by number: 0 is And, 1 is Or, 4 is Imp. For True, False, True, operator 4
// first gives False, and False Imp True is True.
TEST(clsVector, Correspond)
{
    clsVector v;
    v.setSource(zeroBased({Value::long_(1), Value::long_(0), Value::long_(1)})); // verdicts True, False, True
    const char* isOne = "Value = (Array = 1)";
    const char* results[] = {"Boolean False", "Boolean True", "Boolean False", "Boolean False", "Boolean True"};
    for (int op = 0; op <= 4; ++op) {
        SCOPED_TRACE(op);
        EXPECT_EQ(describe(v.Correspond(isOne, op)), results[op]);
    }
    // An operator number outside 0 to 4 raises nothing.
    EXPECT_EQ(describe(v.Correspond(isOne, 9)), "Boolean True"); // the first verdict

    v.setSource(zeroBased({Value::long_(1), Value::long_(0)}));
    EXPECT_EQ(describe(v.Correspond(isOne, 4)), "Boolean False"); // True Imp False

    // Verdicts combine bit by bit as they come.
    v.setSource(zeroBased({Value::long_(6), Value::long_(3)}));
    // 6 is 110 and 3 is 011 in binary: And leaves 010, which is 2, and Or gives 111, which is 7.
    // The result keeps the type Long instead of turning into a Boolean.
    EXPECT_EQ(describe(v.Correspond("Value = Array", 0)), "Long 2");
    EXPECT_EQ(describe(v.Correspond("Value = Array", 1)), "Long 7");

    // A lower bound above the upper one empties the vector. With no verdicts to combine, the
    // result is Empty, not False.
    v.Keep(1, 0);
    EXPECT_EQ(describe(v.Correspond(isOne, 0)), "Empty");
}

TEST_F(Throw, ExcludeKeepsTheHighestPair)
{
    // A new vector walks from the last position down. Position 6 is Empty, counts as below 2 and
    // is excluded; position 5 holds 2 and is kept. That uses up the one allowed, so the pair at
    // position 2 becomes 0 too.
    v.Exclude("Value = Array < 2", 1);
    EXPECT_EQ(describe(v.Source()), "Array(1 To 6) Integer 0 Integer 0 Integer 0 Integer 0 Double 2 Integer 0");
}

// Exclude sets elements for which the condition is true to FalsePart, or 0 without one, and keeps
// the others or replaces them by TruePart. After the allowed number of kept elements the walk
// stops and the rest become 0 untested, even when FalsePart is given. An allowance of -1 sets no
// limit.
TEST(clsVector, ExcludeWalks)
{
    struct Case {
        const char* what;
        int direction;
        int allow;
        // Unset means that the argument is left out of the call. A row with falsePart must set
        // truePart too, since the call below passes both and reads truePart unchecked.
        std::optional<Value> truePart, falsePart;
        const char* source;
    } cases[] = {
        {"every element tested", 1, -1, {}, {}, "Array(1 To 6) Integer 0 Double 3 Integer 0 Integer 0 Double 2 Double 1"},
        {"upwards, one kept", 0, 1, {}, {}, "Array(1 To 6) Integer 0 Double 3 Integer 0 Integer 0 Integer 0 Integer 0"},
        {"downwards, two kept", 1, 2, {}, {}, "Array(1 To 6) Integer 0 Integer 0 Integer 0 Integer 0 Double 2 Double 1"},
        {"none allowed", 1, 0, {}, {}, "Array(1 To 6) Integer 0 Integer 0 Integer 0 Integer 0 Integer 0 Integer 0"},
        {"kept ones take TruePart", 1, -1, Value::long_(7), {}, "Array(1 To 6) Integer 0 Long 7 Integer 0 Integer 0 Long 7 Long 7"},
        {"excluded ones take FalsePart", 1, -1, Value::long_(7), rulestest::str(u"x"),
         "Array(1 To 6) String \"x\" Long 7 String \"x\" String \"x\" Long 7 Long 7"},
        {"after the last kept one, 0 untested", 1, 2, Value::long_(7), rulestest::str(u"x"),
         "Array(1 To 6) Integer 0 Integer 0 Integer 0 Integer 0 Long 7 Long 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsVector v;
        v.setSource(diceOf({2, 2, 2, 5, 5, 6})); // empty, 3, empty, empty, 2, 1
        // 0 walks upwards from position 1, 1 downwards from 6. With one kept, upwards leaves the 3
        // at position 2; with two kept, downwards leaves positions 6 and 5.
        v.setSearchDirection(c.direction);
        if (c.falsePart)
            v.Exclude("Value = IsEmpty(Array)", c.allow, *c.truePart, *c.falsePart);
        else if (c.truePart)
            v.Exclude("Value = IsEmpty(Array)", c.allow, *c.truePart);
        else
            v.Exclude("Value = IsEmpty(Array)", c.allow);
        EXPECT_EQ(describe(v.Source()), c.source);
    }
}

TEST_F(Throw, KeepNarrowsAndEmpties)
{
    // The kept elements keep their positions: the array now runs from 2 to 4, and Summarize still
    // gives 2 * 2 + 1 * 3 = 7.
    v.Keep(2, 4);
    EXPECT_EQ(describe(v.Source()), "Array(2 To 4) Double 2 Double 1 Empty");
    EXPECT_EQ(v.Bounds(true), 2);
    EXPECT_EQ(v.Count(), 3);
    EXPECT_EQ(describe(v.Summarize()), "Double 7");
    // Keep can narrow but not widen: one bound outside 2 To 4 is enough to raise 9.
    EXPECT_EQ(errorNumber([&] { v.Keep(1, 3); }), 9);
    EXPECT_EQ(errorNumber([&] { v.Keep(3, 5); }), 9);

    // Bounds in reverse order are no error but empty the vector. From here Count and Lowest give
    // -1, and Condition and Divide give Empty, while access by position and Bounds raise 9.
    v.Keep(4, 2);
    EXPECT_EQ(v.Count(), -1);
    EXPECT_EQ(v.Lowest(), -1);
    EXPECT_EQ(describe(v.Condition("Value = True")), "Empty");
    EXPECT_EQ(describe(v.Divide()), "Empty");
    EXPECT_EQ(errorNumber([&] { v.Bounds(true); }), 9);
    EXPECT_EQ(errorNumber([&] { v.Source(Value::long_(2)); }), 9);
}

TEST(clsVector, LowestAndHighestSkipWhatIsNotAbove0)
{
    clsVector v;
    // True is -1 as a number, so none of the four is above 0. -1 then means no position, which
    // cannot be mistaken for position 0 of this array.
    v.setSource(zeroBased({Value::long_(0), Value(), Value::long_(-3), Value::boolean(true)}));
    EXPECT_EQ(v.Lowest(), -1);
    EXPECT_EQ(v.Highest(), -1);
    // Both values occur twice and the first position wins: 1.5 at 1 and 4 at 0.
    v.setSource(zeroBased({Value::long_(4), Value::double_(1.5), Value::long_(4), Value::double_(1.5)}));
    EXPECT_EQ(v.Lowest(), 1);
    EXPECT_EQ(v.Highest(), 0);
}

TEST(clsVector, ArithmeticFollowsTheVariantRules)
{
    clsVector v;
    // With Integer elements the results come out as Long, where the Double counts of dice give
    // Double.
    v.setSource(oneBased({Value::integer(5), Value::integer(3), Value::integer(2)}));
    EXPECT_EQ(describe(v.Summarize()), "Long 17");                 // 5*1 + 3*2 + 2*3
    EXPECT_EQ(describe(v.Multiply()), "Long 180");                 // 1 * 5 * 6 * 6
    EXPECT_EQ(describe(v.Divide()), "Double 0.138888888888889");   // 5 / 6 / 6, the first not multiplied
    // 30000 * 1 + 30000 * 2 is 90000, and 60000 alone is already above the Integer limit of 32767.
    v.setSource(oneBased({Value::integer(30000), Value::integer(30000)}));
    EXPECT_EQ(describe(v.Summarize()), "Long 90000");              // widens instead of overflowing
    v.setSource(zeroBased({Value(), Value::long_(2), rulestest::str(u"x"), Value::long_(0)}));
    EXPECT_EQ(describe(v.Divide()), "Double 0");   // Empty / 2; "x" fails and is skipped; 0 is skipped
    // Divide passes over an element that fails, but Summarize raises its error.
    EXPECT_EQ(errorNumber([&] { v.Summarize(); }), 13); // "x" * 2
    // Null spreads through the sum, so one Null element makes the whole result Null.
    v.setSource(zeroBased({Value::null(), Value::long_(2)}));
    EXPECT_EQ(describe(v.Summarize()), "Null");
}

// A vector that was given no array differs from one that Keep has emptied: Bounds and access by
// position raise 13 here, where the emptied one raises 9. Count, Divide and Source without an
// index raise nothing.
TEST(clsVector, WithoutAnArray)
{
    clsVector v;
    EXPECT_EQ(v.Count(), -1);
    EXPECT_EQ(describe(v.Divide()), "Empty");
    EXPECT_EQ(describe(v.Source()), "Empty");
    // Kept as a list of calls so that one loop can check them. The trace number is the index in
    // this list.
    const std::vector<std::function<void()>> operations{
        [&] { v.Summarize(); }, [&] { v.Multiply(); }, [&] { v.Lowest(); }, [&] { v.Highest(); },
        [&] { v.Bounds(true); }, [&] { v.Condition("Value = 1"); }, [&] { v.Correspond("Value = 1", 0); },
        [&] { v.Keep(1, 2); }, [&] { v.Exclude("Value = 1"); }, [&] { v.Source(Value::long_(1)); },
    };
    for (size_t i = 0; i < operations.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(errorNumber(operations[i]), 13);
    }
}

TEST(clsVector, CloneCopiesSourceNotDirection)
{
    clsVector v;
    v.setSource(diceOf({1, 1}));
    v.setSearchDirection(0);
    // The caller owns the vector that Clone returns.
    std::unique_ptr<clsVector> copy(v.Clone());
    // The original was set to 0, but the copy starts with 1, the direction of a new vector.
    EXPECT_EQ(copy->SearchDirection(), 1);
    EXPECT_EQ(describe(copy->Source()), describe(v.Source()));
    // Writing to the copy leaves the original's count of two ones alone, so they do not share the
    // array.
    copy->setSource(Value::long_(1), Value::long_(5));
    EXPECT_EQ(describe(v.Source(Value::long_(1))), "Double 2");
}

TEST(clsVector, ScriptsUseItAsArray)
{
    clsScript script;
    clsVector v;
    v.setSource(diceOf({6, 6, 6, 1, 2}));
    // The throw gives 1, 1, three empty elements and 3. Copy is cut to two elements while Array
    // keeps six. Exclude then leaves position 6 alone, with TruePart 3, so Summarize is 3 * 6 = 18
    // and Highest is 6.
    const Value r = script.Execute(
        "Set Copy = Array.Clone\r\n"
        "Copy.Keep 1, 2\r\n"
        "Array.Exclude \"Value = Array < 3\", 1, 3\r\n"
        "Value = Array.Summarize & \" \" & Copy.Count & \" \" & Array.Source(6) & \" \" & Array.Highest & \" \" & Array.SearchDirection",
        clsBridge::wrapValue(&v));
    EXPECT_EQ(script.lastErrorText(), "");
    EXPECT_EQ(describe(r), "String \"18 2 3 6 1\"");

    // A failing condition fails the category, naming the condition.
    script.Execute("A = 1\r\nValue = Array.Condition(\"Value = 1 / 0\")", clsBridge::wrapValue(&v));
    EXPECT_EQ(script.lastError().number, 11);
    EXPECT_EQ(script.lastError().line, 2);
    EXPECT_NE(script.lastErrorText().indexOf("Value = 1 / 0"), -1) << script.lastErrorText().toStdString();
}

// The members scoring code calls most take a shorter way through the bridge;
// scripts see them as any other member: in any letter case, with their
// arguments converted, their errors, and the other forms of the same names
// (writes, other numbers of arguments) going the usual way.
TEST(clsVector, ScriptsSeeTheQuickMembersAsAnyOther)
{
    clsScript script;
    // Each row ends in Value, which is compared with its type. In the first, 3.5 reads position 4,
    // which is Empty and joins as nothing, hence the blank at the end. In the third, 17 + 120 * 0
    // + 6 is 23. A wrong number of arguments and a write to Count both give 450, an unknown
    // position 9.
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"Value = Array.source(2) & \" \" & ARRAY.SOURCE(\"5\") & \" \" & Array.Source(3.5)", "String \"2 2 \""},
        {"a = Array.Source : a(2) = 9 : Value = UBound(a) & \" \" & Array.Source(2)", "String \"6 2\""},
        {"Value = Array.summarize + Array.MULTIPLY * 0 + Array.count", "Double 23"},
        {"Value = Array.Condition(Empty)", "Empty"}, // no code leaves Value empty every time
        {"Value = Array.Condition(\"Value = Array >= 2\") & \" \" & Array.condition(\"Value = Array = 1\")",
         "String \"2 1\""},
        {"Array.Source(2) = 4 : Value = Array.Source(2)", "Integer 4"},
        {"Array.Source = Split(\"a b\") : Value = Array.Count", "Long 2"},
        {"On Error Resume Next : x = Array.Source(9) : Value = Err.Number", "Long 9"},
        {"On Error Resume Next : x = Array.Source(1, 2) : Value = Err.Number", "Long 450"},
        {"On Error Resume Next : x = Array.Summarize(1) : Value = Err.Number", "Long 450"},
        {"On Error Resume Next : Array.Count = 1 : Value = Err.Number", "Long 450"},
        {"On Error Resume Next : x = Array.Condition : Value = Err.Number", "Long 450"},
    };
    for (const auto& c : cases) {
        // A new vector for each row, since some rows write to it; the script host is shared.
        clsVector v;
        v.setSource(diceOf({2, 2, 3, 5, 5}));
        const Value r = script.Execute(QString::fromLatin1(c.code), clsBridge::wrapValue(&v));
        // Holds for the On Error Resume Next rows as well: an error the script handles itself is
        // not left behind as a failure.
        EXPECT_EQ(script.lastErrorText(), "") << c.code;
        EXPECT_EQ(describe(r), c.expected) << c.code;
    }
}

// Conditions reach the Game of their own vector, also when its host served
// another vector (of another game, or of a game since destroyed) before.
TEST(clsVector, ConditionsReachTheGameOfTheirVector)
{
    rulestest::GameStub first, second;
    // The vector lives for one call, so a Game left over from an earlier call can come from the
    // condition host alone. The condition runs for each of the six elements, empty ones included,
    // so a call bumps its game six times.
    const auto bumpAll = [](QObject* game) {
        clsVector v;
        v.setSource(diceOf({1, 2}));
        v.setHostObjects(game, nullptr, nullptr);
        return v.Condition("Game.Bump\r\nValue = True");
    };
    EXPECT_EQ(describe(bumpAll(&first)), "Integer 6");
    EXPECT_EQ(describe(bumpAll(&second)), "Integer 6");
    EXPECT_EQ(describe(bumpAll(&second)), "Integer 6");
    EXPECT_EQ(first.bumps, 6);
    // Two calls of six; bumps sent to a previous game would show in these totals.
    EXPECT_EQ(second.bumps, 12);
    {
        rulestest::GameStub gone;
        EXPECT_EQ(describe(bumpAll(&gone)), "Integer 6");
    }
    auto* late = new rulestest::GameStub; // may take the address of the one destroyed
    EXPECT_EQ(describe(bumpAll(late)), "Integer 6");
    // Equal addresses must not pass for the same game: the bumps have to arrive at the new object
    // even if it stands where the destroyed one stood.
    EXPECT_EQ(late->bumps, 6);
    delete late;
    EXPECT_EQ(first.bumps, 6);
}
