// Script arithmetic on single values, as the dice vector uses it.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "rules/modVariantMath.h"

using rulestest::describe;
using rulestest::str;
using vbs::Value;
namespace vm = modVariantMath;

// Calls the arithmetic, logic and comparison functions on single values and compares the results
// with literals. Results of arithmetic and logic are described as text with their type, so a right
// number of the wrong type fails. Comparisons give -1, 0 or 1, or no value when Null takes part.
TEST(modVariantMath, ResultTypes)
{
    // The results are computed while the table is built, so an unexpected error in one row ends
    // the test before the loop. Sums that outgrow their type widen: 32767 + 1 becomes a Long. True
    // counts as -1, hence -2 for two of them. Eqv sets the bits on which both sides agree: 5 and 3
    // differ in 6, and the complement of 6 is -7. Null gives way where the other operand settles
    // the answer, as in And with False.
    struct Case {
        Value result;
        const char* expected;
    } cases[] = {
        {vm::add(Value(), Value()), "Integer 0"},
        {vm::add(Value(), Value::long_(3)), "Long 3"},
        {vm::add(Value::integer(32767), Value::integer(1)), "Long 32768"},
        {vm::add(Value::long_(2147483647), Value::long_(1)), "Double 2147483648"},
        {vm::add(Value::double_(1.5), Value::long_(1)), "Double 2.5"},
        {vm::add(Value::boolean(true), Value::boolean(true)), "Integer -2"},
        {vm::add(str(u"a"), str(u"b")), "String \"ab\""},
        {vm::add(str(u"1"), Value::long_(2)), "Double 3"},
        {vm::add(Value::null(), Value::long_(2)), "Null"},
        {vm::multiply(Value::double_(2), Value::long_(5)), "Double 10"},
        {vm::multiply(Value(), Value::long_(5)), "Long 0"},
        {vm::multiply(Value::integer(200), Value::integer(200)), "Long 40000"},
        {vm::divide(Value(), Value::long_(4)), "Double 0"},
        {vm::divide(Value::long_(1), Value::long_(4)), "Double 0.25"},
        {vm::logical(vm::Logic::And, Value::boolean(true), Value::boolean(false)), "Boolean False"},
        {vm::logical(vm::Logic::Imp, Value::boolean(true), Value::boolean(false)), "Boolean False"},
        {vm::logical(vm::Logic::Imp, Value::boolean(false), Value::boolean(false)), "Boolean True"},
        {vm::logical(vm::Logic::Or, Value::long_(5), Value::integer(3)), "Long 7"},
        {vm::logical(vm::Logic::Eqv, Value::integer(5), Value::integer(3)), "Integer -7"},
        {vm::logical(vm::Logic::And, Value::null(), Value::boolean(false)), "Boolean False"},
        {vm::logical(vm::Logic::Or, Value::null(), Value::boolean(false)), "Null"},
        {vm::logical(vm::Logic::Imp, Value::boolean(false), Value::null()), "Boolean True"},
        {vm::logical(vm::Logic::Xor, Value(), Value::boolean(true)), "Integer -1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(c.result), c.expected);

    // A text that is no number cannot be added to a number, and an Empty divisor counts as 0; both
    // must raise an error, not return a value.
    EXPECT_THROW(vm::add(str(u"x"), Value::long_(1)), vbs::Error);
    EXPECT_THROW(vm::divide(Value::long_(1), Value()), vbs::Error);
}

TEST(modVariantMath, Comparisons)
{
    EXPECT_EQ(vm::compareWithZero(Value()), 0);
    EXPECT_EQ(vm::compareWithZero(Value::double_(0.5)), 1);
    // True is -1 as a number, so it lies below zero.
    EXPECT_EQ(vm::compareWithZero(Value::boolean(true)), -1);
    EXPECT_EQ(vm::compareWithZero(str(u"0")), 0);
    EXPECT_EQ(vm::compareWithZero(str(u"abc")), 1); // a text that is no number is above 0
    // Null has no order, and the missing value keeps it apart from 0, which means equal.
    EXPECT_EQ(vm::compareWithZero(Value::null()), std::nullopt);

    EXPECT_EQ(vm::compare(Value::double_(2), Value::long_(3)), -1);
    EXPECT_EQ(vm::compare(Value(), Value::long_(0)), 0);
    EXPECT_EQ(vm::compare(str(u"b"), str(u"a")), 1);
    // The text is not converted here, though compareWithZero above does read "0" as a number.
    EXPECT_EQ(vm::compare(str(u"1"), Value::long_(5)), 1); // a text is above any number
    EXPECT_EQ(vm::compare(Value::null(), Value::long_(1)), std::nullopt);
}
