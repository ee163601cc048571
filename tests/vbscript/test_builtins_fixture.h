#pragma once
// A small engine stand-in for calling built-ins directly, and a compact
// printed form of results ("Integer 3", "\"abc\"", "error 5") so a table of
// cases checks subtype and value at once.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "vbscript/Builtins.h"
#include "vbscript/Convert.h"
#include "vbscript/Error.h"
#include "vbscript/Object.h"

namespace vbs::testing {

// An object whose default member is `value` (none when hasDefault is false).
class FakeObject : public Object {
public:
    explicit FakeObject(Value v, bool hasDefault = true) : value(std::move(v)), hasDefault(hasDefault) {}
    std::u16string typeName() const override { return u"FakeThing"; }
    Value invoke(Symbol, Invoke, std::span<Value>) override
    {
        if (!hasDefault)
            throw Error(err::NoSuchMember);
        ++calls;
        return value;
    }
    Value value;
    bool hasDefault;
    int calls = 0;
};

class FakeContext : public BuiltinContext {
public:
    Engine& engine() override { throw std::logic_error("built-ins do not need the engine"); }
    uint32_t& rndSeed() override { return seed; }
    float& rndLast() override { return last; }
    void checkStringLength(size_t length) override
    {
        if (length > maxString)
            throw Error(14);
    }
    void checkArraySize(size_t elements) override
    {
        if (elements > maxArray)
            throw Error(err::OutOfMemory);
    }
    Value defaultValue(const Value& object) override
    {
        if (object.isNothing())
            throw Error(91);
        return object.asObject()->invoke(Symbol{}, Invoke::Get, {});
    }

    uint32_t seed = kRndInitialSeed;
    float last = float(kRndInitialSeed) / 16777216.0f;
    size_t maxString = 1000;
    size_t maxArray = 100;
};

inline Value S(const char* s) { return Value::fromUtf8(s); }
inline Value I(int v) { return Value::integer(int16_t(v)); }
inline Value L(int32_t v) { return Value::long_(v); }
inline Value D(double v) { return Value::double_(v); }
inline Value B(bool v) { return Value::boolean(v); }
inline Value Dt(double serial) { return Value::date(serial); }
inline Value Obj(Value v) { return Value::object(std::make_shared<FakeObject>(std::move(v))); }
inline Value Cur(int64_t scaled) { return Value::currency(scaled); }
inline const Value Null = Value::null();
// An argument left out in the middle of a call: Replace(s, a, b, , , 1).
inline const Value Missing = Value::error(-2147352572);
inline const Value Empty;

inline std::string typeName(Type t)
{
    switch (t) {
    case Type::Integer: return "Integer";
    case Type::Long: return "Long";
    case Type::Single: return "Single";
    case Type::Double: return "Double";
    case Type::Currency: return "Currency";
    case Type::Date: return "Date";
    case Type::Boolean: return "Boolean";
    case Type::Byte: return "Byte";
    case Type::Error: return "Error";
    default: return "?";
    }
}

// The printed form of a value: its subtype and CStr, strings quoted, arrays
// as their elements in parentheses.
inline std::string show(const Value& v)
{
    switch (v.type()) {
    case Type::Empty: return "Empty";
    case Type::Null: return "Null";
    case Type::String: return "\"" + v.toUtf8() + "\"";
    case Type::Object: return v.isNothing() ? "Nothing" : "Object";
    case Type::Array: {
        std::string out = "(";
        const auto& elems = v.asArray().elems;
        for (size_t i = 0; i < elems.size(); ++i)
            out += (i ? ", " : "") + show(elems[i]);
        return out + ")";
    }
    case Type::Error: return "Error " + std::to_string(v.asInt64());
    default: return typeName(v.type()) + " " + toUtf8(toString(v));
    }
}

class BuiltinTest : public ::testing::Test {
protected:
    // Calls a built-in by name; the argument count must be one it accepts.
    Value call(const char* name, std::vector<Value> args = {})
    {
        const Builtin* b = findBuiltin(intern(std::string_view(name)));
        if (!b)
            throw std::logic_error(std::string("no built-in ") + name);
        if (int(args.size()) < b->minArgs || (b->maxArgs >= 0 && int(args.size()) > b->maxArgs))
            throw std::logic_error(std::string("wrong argument count for ") + name);
        return b->fn(ctx, args);
    }

    // The printed result, or "error N" (with the description after a colon
    // when withText is set).
    std::string run(const char* name, std::vector<Value> args = {}, bool withText = false)
    {
        try {
            return show(call(name, std::move(args)));
        } catch (const Error& e) {
            return "error " + std::to_string(e.number()) + (withText ? ": " + e.description() : "");
        }
    }

    struct Case {
        const char* fn;
        std::vector<Value> args;
        const char* expected;
    };

    void check(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            std::string where = c.fn;
            where += "(";
            for (size_t i = 0; i < c.args.size(); ++i)
                where += (i ? ", " : "") + show(c.args[i]);
            where += ")";
            EXPECT_EQ(run(c.fn, c.args), c.expected) << where;
        }
    }

    FakeContext ctx;
};

} // namespace vbs::testing
