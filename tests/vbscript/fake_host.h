#pragma once
// A small host object for engine tests: named properties and methods built
// from lambdas, a log of every invoke, an optional default member and
// enumeration, like the bridge offers our QObjects.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vbscript/Engine.h"
#include "vbscript/Error.h"
#include "vbscript/Object.h"

namespace vbs::testing {

class FakeHost : public Object {
public:
    using Handler = std::function<Value(Invoke kind, std::span<Value> args)>;

    explicit FakeHost(std::u16string name = u"FakeHost") : name_(std::move(name)) {}

    std::u16string typeName() const override { return name_; }

    // A member; "" is the default member.
    FakeHost& on(const std::string& member, Handler h)
    {
        handlers_[member.empty() ? 0u : intern(std::string_view(member)).id] = std::move(h);
        return *this;
    }

    Value invoke(Symbol member, Invoke kind, std::span<Value> args) override
    {
        std::string entry = member ? toUtf8(symbolName(member)) : std::string("<default>");
        entry += kind == Invoke::Get ? " get" : kind == Invoke::Let ? " let" : kind == Invoke::Set ? " set" : " call";
        for (const Value& a : args)
            entry += " " + describe(a);
        log.push_back(entry);
        auto it = handlers_.find(member.id);
        if (it == handlers_.end())
            throw Error(err::NoSuchMember);
        return it->second(kind, args);
    }

    bool enumerate(std::vector<Value>& out) override
    {
        if (!items)
            return false;
        out = *items;
        return true;
    }

    static std::string describe(const Value& v)
    {
        switch (v.type()) {
        case Type::Empty: return "Empty";
        case Type::Null: return "Null";
        case Type::String: return "\"" + v.toUtf8() + "\"";
        case Type::Object: return v.isNothing() ? "Nothing" : "<" + toUtf8(v.asObject()->typeName()) + ">";
        case Type::Array: return "<array>";
        case Type::Boolean: return v.asBoolean() ? "True" : "False";
        case Type::Integer:
        case Type::Long:
        case Type::Byte: return std::to_string(v.asInt64());
        default: return std::to_string(v.asDouble());
        }
    }

    std::vector<std::string> log;
    std::shared_ptr<std::vector<Value>> items; // For Each; null: not a collection

private:
    std::u16string name_;
    std::map<uint32_t, Handler> handlers_;
};

// An engine that records Echo lines.
struct EchoEngine {
    Engine engine;
    std::vector<std::string> lines;
    EchoEngine()
    {
        engine.ui.echo = [this](const std::u16string& line) { lines.push_back(toUtf8(line)); };
    }
    // Runs code and returns what it printed, one line per entry.
    std::vector<std::string> run(const std::string& code)
    {
        lines.clear();
        engine.AddCode(fromUtf8(code));
        return lines;
    }
    Value eval(const std::string& expr) { return engine.Eval(fromUtf8(expr)); }
    std::string text(const std::string& expr) { return toUtf8(engine.EchoText(eval(expr))); }
};

inline Value str(const char* s) { return Value::fromUtf8(s); }

} // namespace vbs::testing
