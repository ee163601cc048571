// libFuzzer target for the whole engine: compiles and runs the input with
// the program's limits, then calls what it defined and resets the engine.
// Nothing but vbs::Error may come out, and nothing may crash. Built by
// tests/vbscript/fuzz/run.sh.

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vbscript/Compiler.h"
#include "vbscript/Convert.h"
#include "vbscript/Engine.h"

namespace {

// A host object that answers every member.
class Host : public vbs::Object {
public:
    std::u16string typeName() const override { return u"Host"; }
    vbs::Value invoke(vbs::Symbol, vbs::Invoke, std::span<vbs::Value> args) override
    {
        return vbs::Value::integer(int16_t(args.size()));
    }
};

// What one run of the host's sequence gave.
struct Outcome {
    int error = 0;
    vbs::Type type = vbs::Type::Empty;
    std::u16string text;
    bool operator==(const Outcome&) const = default;
    // Limits of time, memory and stack depend on more than the code.
    bool limited() const { return error == vbs::err::ScriptTooLong || error == vbs::err::OutOfMemory || error == vbs::err::OutOfStack; }
};

Outcome hostRun(vbs::Engine& engine, const vbs::ObjectRef& host, const std::u16string& code)
{
    Outcome o;
    try {
        engine.Reset();
        engine.AddObject(u"Game", host);
        engine.AddObject(u"Form", host);
        engine.AddCode(code);
        const vbs::Value v = engine.Run(u"Value", {vbs::Value::integer(2)});
        o.type = v.type();
        if (!v.isObject() && !v.isArray())
            o.text = vbs::toString(v);
    } catch (const vbs::Error& e) {
        o.error = e.number();
    }
    return o;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::u16string source = vbs::fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    // The program's own limits: what a hostile game type meets in the game.
    vbs::Engine engine;
    engine.ui.echo = [](const std::u16string&) {};
    try {
        engine.AddCode(source);
    } catch (const vbs::Error&) {
    }
    try {
        engine.Run(u"Value", {vbs::Value::integer(1)});
    } catch (const vbs::Error&) {
    }
    try {
        engine.Eval(source);
    } catch (const vbs::Error&) {
    }
    // The script host's sequence, again and again: what a run changed must
    // never show in the next one, whether the Reset kept the setup, put
    // other code in its place or started afresh. Where the input reads no
    // clock and no random numbers, every run gives what a new engine gives.
    const vbs::ObjectRef host = std::make_shared<Host>();
    const std::u16string wrapped = u"Function Value(Array)\r\n" + source + u"\r\nEnd Function";
    const std::u16string other = u"Function Value(Array)\r\nValue = Array + 1\r\nEnd Function";
    // Shorter runs: an input that meets the time limit would meet it five
    // times more (and such outcomes are not compared).
    engine.limits.maxTime = std::chrono::milliseconds(250);
    std::vector<Outcome> outcomes;
    for (const std::u16string* code : {&wrapped, &wrapped, &other, &wrapped})
        outcomes.push_back(hostRun(engine, host, *code));
    const std::u16string folded = vbs::foldCase(source);
    bool deterministic = true;
    for (const char16_t* word : {u"rnd", u"randomize", u"time", u"now", u"date"})
        deterministic = deterministic && folded.find(word) == std::u16string::npos;
    if (deterministic) {
        vbs::Engine fresh;
        fresh.limits.maxTime = engine.limits.maxTime;
        fresh.ui.echo = [](const std::u16string&) {};
        const Outcome expected = hostRun(fresh, host, wrapped);
        for (size_t i : {size_t(0), size_t(1), size_t(3)})
            if (!expected.limited() && !outcomes[i].limited() && !(outcomes[i] == expected))
                std::abort();
    }
    engine.Reset();
    if (vbs::compileCacheSize() > 512)
        vbs::clearCompileCache();
    return 0;
}
