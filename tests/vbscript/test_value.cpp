// The Variant: value semantics of arrays, and releasing deeply nested values.

#include <gtest/gtest.h>

#include "vbscript/Object.h"
#include "vbscript/Value.h"

using namespace vbs;

namespace {

TEST(Value, ArraysAreCopiedOnWrite)
{
    Value a = Value::array(std::vector<Value>{Value::integer(1), Value::integer(2)});
    Value b = a;
    b.mutableArray().elems[0] = Value::fromUtf8("changed");
    EXPECT_EQ(a.asArray().elems[0].asInt64(), 1);
    EXPECT_EQ(b.asArray().elems[0].toUtf8(), "changed");
    // An unshared array is written in place.
    const ArrayData* before = &b.asArray();
    b.mutableArray().elems[1] = Value::integer(5);
    EXPECT_EQ(&b.asArray(), before);
}

TEST(Value, MovesLeaveEmptyAndCopiesShare)
{
    Value s = Value::string(u"text");
    Value t = std::move(s);
    EXPECT_TRUE(s.isEmpty()); // NOLINT(bugprone-use-after-move): moved-from values are Empty
    EXPECT_EQ(t.asString(), u"text");
    Value u = t;
    EXPECT_EQ(&u.asString(), &t.asString());
    u = Value::integer(3);
    EXPECT_EQ(t.asString(), u"text");
    EXPECT_EQ(u.type(), Type::Integer);
    EXPECT_EQ(Value::string(u"abc").asObject(), nullptr);
    EXPECT_EQ(Value::integer(1).asString(), u"");
}

TEST(Value, DeeplyNestedValuesReleaseWithoutRecursion)
{
    // A million levels would overflow the stack if released recursively.
    Value v;
    for (int i = 0; i < 1'000'000; ++i)
        v = Value::array(std::vector<Value>{std::move(v)});
    v = Value();

    struct Holder : Object {
        Value inner;
        std::u16string typeName() const override { return u"Holder"; }
        Value invoke(Symbol, Invoke, std::span<Value>) override { return {}; }
    };
    Value chain;
    for (int i = 0; i < 1'000'000; ++i) {
        auto h = std::make_shared<Holder>();
        h->inner = std::move(chain);
        chain = Value::object(h);
    }
    chain = Value();
    SUCCEED();
}

} // namespace
