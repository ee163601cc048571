// Runs that host objects start on other engines from inside a run (the
// script host's Execute, a dice vector's Condition, a language constant's
// Eval) share the budget of the run they are in: its deadline, what it has
// left of its steps and of its memory. A game type from the network must
// not buy itself a fresh budget with every host call.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fake_host.h"
#include "vbscript/Compiler.h"
#include "vbscript/Convert.h"

using namespace vbs;
using namespace vbs::testing;
using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

constexpr size_t MiB = size_t(1) << 20;
constexpr uint64_t kNoStepLimit = UINT64_MAX / 2;

// The outer script's engine and a "Script" object whose members run code
// on engines of their own, as the game's hosts do.
struct Nesting {
    EchoEngine outer;
    std::shared_ptr<FakeHost> script = std::make_shared<FakeHost>(u"clsScript");
    Limits innerLimits;  // of every engine the members make
    Engine kept;         // the one engine Condition and Crash reuse
    // Spins a little, then nests once more: a chain without end.
    std::u16string chain = u"t = Timer : Do While Timer - t < 0.05 : Loop : Script.Execute Script.Chain";

    Nesting()
    {
        // A new engine for every call, so that calls nest on new engines;
        // it goes (and what its code left runs Class_Terminate) in the call.
        script->on("Execute", [this](Invoke, std::span<Value> a) {
            Engine inner;
            inner.limits = innerLimits;
            inner.AddObject(u"Script", script);
            inner.AddCode(toString(a[0]));
            return Value();
        });
        script->on("Eval", [this](Invoke, std::span<Value> a) {
            Engine inner;
            inner.limits = innerLimits;
            inner.AddObject(u"Script", script);
            return inner.Eval(toString(a[0]));
        });
        // A host that swallows what went wrong in the nested run.
        script->on("TryExecute", [this](Invoke, std::span<Value> a) {
            Engine inner;
            inner.limits = innerLimits;
            try {
                inner.AddCode(toString(a[0]));
            } catch (const Error& e) {
                return Value::long_(e.number());
            }
            return Value::long_(0);
        });
        // Like a dice vector: the condition for each of 20 entries on one
        // engine, an entry that fails counting as false.
        script->on("Condition", [this](Invoke, std::span<Value> a) {
            const std::u16string code = u"Function Value(Array)\r\n" + toString(a[0]) + u"\r\nEnd Function";
            int hits = 0;
            for (int entry = 0; entry < 20; ++entry) {
                kept.Reset();
                kept.limits = innerLimits;
                kept.AddCode(code);
                try {
                    if (toBoolean(kept.Run(u"Value", {Value::integer(int16_t(entry))})))
                        ++hits;
                } catch (const Error&) {
                }
            }
            return Value::long_(hits);
        });
        // Runs the code on the kept engine, then fails in C++ if the code did not.
        script->on("Crash", [this](Invoke, std::span<Value> a) -> Value {
            kept.limits = innerLimits;
            kept.AddCode(toString(a[0]));
            throw std::runtime_error("host failed");
        });
        // Host work that takes long by itself, then fails or not.
        script->on("Wait", [](Invoke, std::span<Value>) {
            std::this_thread::sleep_for(50ms);
            return Value();
        });
        script->on("WaitAndFail", [](Invoke, std::span<Value>) -> Value {
            std::this_thread::sleep_for(50ms);
            throw Error(1234, "The host refused", "clsScript");
        });
        script->on("Long", [](Invoke, std::span<Value>) {
            std::this_thread::sleep_for(600ms);
            return Value();
        });
        script->on("Chain", [this](Invoke, std::span<Value>) { return Value::string(chain); });
        outer.engine.AddObject(u"Script", script);
    }

    // Runs code on the outer engine; the error number (0 none) and how long it took.
    std::pair<int, milliseconds> run(const std::string& code)
    {
        const auto start = steady_clock::now();
        int number = 0;
        try {
            outer.run(code);
        } catch (const Error& e) {
            number = e.number();
        }
        return {number, duration_cast<milliseconds>(steady_clock::now() - start)};
    }
};

// With a budget of its own for every nested run, each of these would run
// for many seconds or for ever; all end at the outer run's deadline.
TEST(SharedBudget, NestedRunsEndAtTheOuterDeadline)
{
    struct Case {
        const char* name;
        std::string code;
    };
    const std::string spin = "t = Timer : Do While Timer - t < 0.25 : Loop";
    const std::string terminate =
        "Class T\" & vbCrLf & \"Private Sub Class_Terminate : Do : Loop : End Sub\" & vbCrLf & \"End Class\" & vbCrLf & "
        "\"Set keep = New T";
    const std::vector<Case> cases = {
        {"a loop of nested runs", "For i = 1 To 100 : Script.Execute \"" + spin + "\" : Next"},
        {"Eval on another engine", "For i = 1 To 100 : x = Script.Eval(\"Script.Execute(\"\"" + spin + "\"\")\") : Next"},
        {"a chain of nested runs", "Script.Execute Script.Chain"},
        {"three engines deep", "For i = 1 To 100 : Script.Execute \"Script.Execute \"\"Do : Loop\"\"\" : Next"},
        {"entries of one host call", "x = Script.Condition(\"" + spin + " : Value = True\")"},
        {"a host that swallows the error", "Do : n = Script.TryExecute(\"Do : Loop\") : Loop"},
        {"a host call that takes long itself", "For i = 1 To 20 : Script.Wait : Next"},
        {"Class_Terminate as the engine goes", "For i = 1 To 20 : Script.Execute \"" + terminate + "\" : Next"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Nesting n;
        n.outer.engine.limits.maxTime = 300ms;
        n.outer.engine.limits.maxSteps = kNoStepLimit;
        n.innerLimits.maxSteps = kNoStepLimit; // only the time may stop them
        const auto [number, took] = n.run(c.code);
        EXPECT_EQ(number, err::ScriptTooLong);
        EXPECT_EQ(n.outer.engine.Error().description, u"Script ran too long (more than 300 milliseconds)");
        EXPECT_LT(took, 1500ms);
    }
}

// A huge text the script built and handed to the host compiles on the
// outer run's time: the compile stops at its deadline, and the cache
// keeps nothing of it (compiling the whole text takes several deadlines).
TEST(SharedBudget, ACompileInANestedRunStopsAtTheDeadline)
{
    Nesting n;
    n.outer.engine.limits.maxTime = 50ms;
    clearCompileCache();
    EXPECT_EQ(n.run("s = Replace(Space(600000), \" \", \"x = 1 + 2 : \") : Script.Execute s").first, err::ScriptTooLong);
    EXPECT_EQ(n.outer.engine.Error().description, u"Script ran too long (more than 50 milliseconds)");
    EXPECT_EQ(compileCacheSize(), 1u) << "only the outer code is cached";
}

// A nested run past the shared deadline fails in the host call; whether the
// host passes that on or not, or fails for its own reasons once the time is
// up, the outer script cannot resume after it.
TEST(SharedBudget, OnErrorResumeNextDoesNotOutliveTheDeadline)
{
    for (const char* call : {"Script.Execute \"Do : Loop\"", "n = Script.TryExecute(\"Do : Loop\")", "Script.WaitAndFail"}) {
        SCOPED_TRACE(call);
        Nesting n;
        n.outer.engine.limits.maxTime = 300ms;
        n.outer.engine.limits.maxSteps = kNoStepLimit;
        n.innerLimits.maxSteps = kNoStepLimit;
        const auto [number, took] =
            n.run(std::string("On Error Resume Next\nFor i = 1 To 50 : ") + call + " : Next\nEcho \"resumed\"\n");
        EXPECT_EQ(number, err::ScriptTooLong);
        EXPECT_TRUE(n.outer.lines.empty());
        EXPECT_LT(took, 1500ms);
    }
}

// Steps of nested runs count for the outer run, also when each is too
// short to check its own count.
TEST(SharedBudget, NestedStepsCountForTheOuterRun)
{
    struct Case {
        const char* name;
        std::string code;
        int error;
    };
    const std::vector<Case> cases = {
        {"within the budget", "For i = 1 To 20 : Script.Execute \"For j = 1 To 100 : Next\" : Next", 0},
        {"many short runs", "For i = 1 To 100 : Script.Execute \"For j = 1 To 100 : Next\" : Next", err::ScriptTooLong},
        {"one long run", "Script.Execute \"For j = 1 To 100000 : Next\"", err::ScriptTooLong},
        {"many short runs, resumed",
         "On Error Resume Next\nFor i = 1 To 100 : Script.Execute \"For j = 1 To 100 : Next\" : Next\nEcho 1",
         err::ScriptTooLong},
        {"a host that swallows the error", "Do : n = Script.TryExecute(\"For j = 1 To 100 : Next\") : Loop",
         err::ScriptTooLong},
        {"runs of a third engine",
         "For i = 1 To 100 : Script.Execute \"Script.Execute \"\"For j = 1 To 100 : Next\"\"\" : Next",
         err::ScriptTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Nesting n;
        n.outer.engine.limits.maxSteps = 5000;
        EXPECT_EQ(n.run(c.code).first, c.error);
        EXPECT_TRUE(n.outer.lines.empty());
        if (c.error) {
            EXPECT_EQ(n.outer.engine.Error().description, u"Script ran too long (more than 5000 steps)");
        }
    }
}

TEST(SharedBudget, ANestedRunTakesNoMoreMemoryThanTheOuterHasLeft)
{
    Nesting n;
    n.outer.engine.limits.maxMemory = 8 * MiB;
    const std::string nested = "Script.Execute \"s = Space(2 * 1024 * 1024)\""; // 4 MiB
    EXPECT_EQ(n.run(nested).first, 0);
    // With 6 MiB of the 8 held, the nested engine's own 256 MiB do not help.
    EXPECT_EQ(n.run("big = Space(3 * 1024 * 1024) : " + nested).first, err::OutOfMemory);
    EXPECT_EQ(n.run("big = Empty : big = Space(3 * 1024 * 1024)\n"
                    "x = Script.Condition(\"Value = Len(Space(2 * 1024 * 1024)) > 0\")\n"
                    "Echo x")
                  .first,
              0);
    EXPECT_EQ(n.outer.lines, std::vector<std::string>{"0"});
    // Run by the host itself, the engine has its own budget again.
    EXPECT_NO_THROW(n.kept.AddCode(u"s = Space(2 * 1024 * 1024)"));
}

// Nested runs that end well, and nested errors that are not about the
// budget, leave the outer run as it was.
TEST(SharedBudget, NestedRunsThatEndWellLeaveTheOuterRunGoing)
{
    Nesting n;
    n.outer.engine.limits.maxTime = 300ms;
    n.outer.engine.limits.maxSteps = 20000;
    EXPECT_EQ(n.run("For i = 1 To 5 : total = total + Script.Eval(\"6 * 7\") : Next\n"
                    "For i = 1 To 5 : Script.Execute \"For j = 1 To 1000 : Next\" : Next\n"
                    "x = Script.Condition(\"Value = Array Mod 2 = 0\")\n"
                    "On Error Resume Next\n"
                    "Script.Execute \"x = 1 / 0\"\n"
                    "Echo total, x, Err.Number\n")
                  .first,
              0);
    EXPECT_EQ(n.outer.lines, std::vector<std::string>{"210 10 11"});

    // A nested engine's own shorter limit still stops it, as an error of
    // the nested run that the outer script may handle.
    n.outer.engine.limits.maxTime = 2000ms;
    n.outer.engine.limits.maxSteps = kNoStepLimit;
    n.innerLimits.maxTime = 50ms;
    n.innerLimits.maxSteps = kNoStepLimit;
    const auto [number, took] = n.run("On Error Resume Next\nScript.Execute \"Do : Loop\"\nEcho Err.Number\n");
    EXPECT_EQ(number, 0);
    EXPECT_EQ(n.outer.lines, std::vector<std::string>{"9001"});
    EXPECT_LT(took, 1000ms);
}

// What a run shared ends with it: the next run on any of the engines, by
// the host, starts with a budget of its own, also after nested runs that
// left by an exception.
TEST(SharedBudget, TheNextTopLevelRunHasAFreshBudget)
{
    Nesting n;
    n.outer.engine.limits.maxTime = 300ms;
    n.outer.engine.limits.maxSteps = 5000;
    n.innerLimits.maxSteps = kNoStepLimit;
    EXPECT_EQ(n.run("Script.Crash \"x = 1\"").first, 51);
    EXPECT_EQ(n.run("Script.Crash \"Do : Loop\"").first, err::ScriptTooLong);
    EXPECT_EQ(n.run("For i = 1 To 100 : Script.Execute \"For j = 1 To 100 : Next\" : Next").first, err::ScriptTooLong);
    EXPECT_EQ(n.run("On Error Resume Next : x = Script.Condition(\"Do : Loop\")").first, err::ScriptTooLong);

    // Longer than the outer's deadline and more steps than its budget.
    n.kept.limits.maxTime = 2000ms;
    n.kept.limits.maxSteps = kNoStepLimit;
    n.kept.Reset();
    EXPECT_NO_THROW(n.kept.AddCode(u"t = Timer : Do While Timer - t < 0.4 And Timer >= t : Loop"));
    Engine other;
    EXPECT_NO_THROW(other.AddCode(u"For j = 1 To 20000 : Next"));
    // And the outer engine itself.
    EXPECT_EQ(n.run("For j = 1 To 4000 : Next : x = Script.Eval(\"1\")").first, 0);
    n.outer.engine.limits.maxSteps = kNoStepLimit;
    EXPECT_EQ(n.run("t = Timer : Do While Timer - t < 0.1 And Timer >= t : x = Script.Eval(\"1\") : Loop").first, 0);
}

} // namespace

// A run whose first act is a long host call: its time starts with that call,
// not at its first step afterwards.
TEST(SharedBudget, TheTimeStartsAtTheFirstHostCall)
{
    Nesting n;
    n.outer.engine.limits.maxTime = 300ms;
    n.outer.engine.limits.maxSteps = kNoStepLimit;
    const auto [number, took] = n.run("Script.Long : Do : Loop");
    EXPECT_EQ(number, err::ScriptTooLong);
    EXPECT_LT(took, 850ms); // 600 ms in the host, then no more than a check
}
