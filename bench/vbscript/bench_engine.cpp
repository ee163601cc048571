// The engine's speed targets: the script host's full Execute sequence
// (under 2 microseconds), a parse of a 50-line script (under 50
// microseconds), and a category whose code calls the dice vector.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "vbscript/Convert.h"
#include "vbscript/Engine.h"
#include "vbscript/Error.h"
#include "vbscript/Parser.h"

namespace {

// A host object that answers every member at once, as cheaply as possible.
class FakeVector : public vbs::Object {
public:
    std::u16string typeName() const override { return u"clsVector"; }
    vbs::Value invoke(vbs::Symbol, vbs::Invoke, std::span<vbs::Value> args) override
    {
        // The argument count decides the answer: Array.Sum with none gives 2 and Array.Condition
        // with one text gives 3, so a test for >= 1 succeeds without the condition text being run.
        return vbs::Value::integer(int16_t(args.size() + 2));
    }
};

// A dice vector whose Condition runs the condition for each face on an
// engine of its own, as the real one does.
class NestedVector : public vbs::Object {
public:
    std::u16string typeName() const override { return u"clsVector"; }
    vbs::Value invoke(vbs::Symbol, vbs::Invoke, std::span<vbs::Value> args) override
    {
        // The condition text becomes the body of a function named Value, so it answers by
        // assigning to Value. args[0] is read unchecked, so a call needs at least one argument.
        const std::u16string code = u"Function Value(Array)\r\n" + vbs::toString(args[0]) + u"\r\nEnd Function";
        int hits = 0;
        for (int face = 1; face <= 6; ++face) {
            inner_.Reset();
            inner_.AddCode(code);
            // The faces go in as 1, 2, 3, 0, 1, 2, so "Value = Array >= 2" holds for three of the
            // six and the call returns 3.
            if (vbs::toBoolean(inner_.Run(u"Value", {vbs::Value::integer(int16_t(face % 4))})))
                ++hits;
        }
        return vbs::Value::integer(int16_t(hits));
    }

private:
    // Separate from the engine running the calling script, which the Reset for each face would
    // otherwise hit in mid-run. As a member it is built once, outside the timed loop.
    vbs::Engine inner_;
};

struct Host {
    vbs::ObjectRef game = std::make_shared<FakeVector>();
    vbs::ObjectRef form = std::make_shared<FakeVector>();
    vbs::ObjectRef net = std::make_shared<FakeVector>();
};

void executeSequence(benchmark::State& state, const std::u16string& scode, vbs::ObjectRef param)
{
    Host host;
    vbs::Engine engine;
    // Joined before the timed loop, so string building stays out of the measurement; the engine
    // and host objects are likewise reused by each pass.
    const std::u16string code = u"Function Value(Array)\r\n" + scode + u"\r\nEnd Function";
    for (auto _ : state) {
        engine.Reset();
        engine.UseSafeSubset = true;
        engine.AllowUI = false;
        engine.AddObject(u"Game", host.game);
        engine.AddObject(u"Form", host.form);
        engine.AddObject(u"Net", host.net);
        engine.AddCode(code);
        vbs::Value v = engine.Run(u"Value", {vbs::Value::object(param)});
        benchmark::DoNotOptimize(v);
    }
}

void BM_ExecuteSequence(benchmark::State& state)
{
    executeSequence(state, u"Value = 1", std::make_shared<FakeVector>());
}
BENCHMARK(BM_ExecuteSequence);

void BM_CategoryWithCondition(benchmark::State& state)
{
    executeSequence(state, u"If Array.Condition(\"Value = Array >= 2\") >= 1 Then Value = Array.Sum Else Value = 0",
                    std::make_shared<FakeVector>());
}
BENCHMARK(BM_CategoryWithCondition);

void BM_CategoryWithNestedCondition(benchmark::State& state)
{
    executeSequence(state, u"If Array.Condition(\"Value = Array >= 2\") >= 1 Then Value = 25 Else Value = 0",
                    std::make_shared<NestedVector>());
}
BENCHMARK(BM_CategoryWithNestedCondition);

// 50 lines of the kind game types and language packs hold.
std::u16string fiftyLines()
{
    std::u16string s;
    s += u"Option Explicit\r\nDim total, i, names(5)\r\n";
    s += u"Function Value(Array)\r\n";
    for (int i = 0; i < 10; ++i) {
        const std::u16string n = vbs::fromUtf8(std::to_string(i + 1));
        s += u"  If Array.Count(" + n + u") >= 3 Then\r\n";
        s += u"    total = total + Array.Sum * " + n + u" ' a comment\r\n";
        s += u"  ElseIf Array.Max = " + n + u" And Not Array.Has(\"x\") Then\r\n";
        // The doubled quotes are the script's escape for a quote inside a string; the number is
        // joined on with &.
        s += u"    names(1) = \"Full \"\"house\"\" \" & " + n + u"\r\n";
        s += u"  End If\r\n";
    }
    s += u"  Value = total\r\nEnd Function\r\n";
    while (std::count(s.begin(), s.end(), u'\n') < 50)
        s += u"total = total + 1 : i = i * 2\r\n";
    return s;
}

void BM_Parse50Lines(benchmark::State& state)
{
    const std::u16string source = fiftyLines();
    // Reports the length really parsed: 3 opening lines, ten blocks of 5 and 2 closing lines make
    // 55.
    state.counters["lines"] = double(std::count(source.begin(), source.end(), u'\n'));
    for (auto _ : state) {
        auto program = vbs::parseProgram(source, vbs::ParseMode{});
        benchmark::DoNotOptimize(program);
    }
}
BENCHMARK(BM_Parse50Lines);

void BM_LoopOfArithmetic(benchmark::State& state)
{
    vbs::Engine engine;
    // Mod binds looser than * but tighter than +, so each pass adds (i * 2) Mod 7. Seven passes
    // add 21, so n = 1000 gives 142 * 21 + 21 = 3003, which fits a 16-bit Integer.
    engine.AddCode(u"Function Run(n)\r\n  s = 0\r\n  For i = 1 To n\r\n    s = s + i * 2 Mod 7\r\n  Next\r\n  Run = s\r\nEnd Function");
    for (auto _ : state) {
        vbs::Value v = engine.Run(u"Run", {vbs::Value::integer(1000)});
        benchmark::DoNotOptimize(v);
    }
    // Counts passes of the script's loop, so this 1000 must match the argument given to Run.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LoopOfArithmetic);

} // namespace

BENCHMARK_MAIN();
