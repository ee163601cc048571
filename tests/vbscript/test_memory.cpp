// What the engine's code holds in memory: the budget that stops a script
// (error 7), the accounting of copies, shared values and what is freed,
// the cycles of class instances that Reset and teardown free, and the one
// budget that all Class_Terminate code of a Reset or teardown shares.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "fake_host.h"
#include "vbscript/Convert.h"

using namespace vbs;
using namespace vbs::testing;

namespace {

constexpr size_t MiB = size_t(1) << 20;

// What an engine holds with nothing defined: the baseline every Reset must
// come back to.
size_t emptyEngineMemory()
{
    Engine engine;
    engine.AddCode(u"x = 1");
    engine.Reset();
    return engine.MemoryInUse();
}

// Each kind of storage a script can make without bound stops at the
// budget, whatever the size of one piece (big strings once slipped
// through just under 1 MiB, and small ones were never counted).
TEST(Memory, EveryKindOfStorageStopsAtTheBudget)
{
    struct Case {
        const char* what;
        const char16_t* code;
    };
    const Case cases[] = {
        {"strings just under 1 MiB", u"ReDim keep(100000)\r\nFor i = 0 To 100000 : keep(i) = Space(524287) : Next"},
        {"small strings", u"ReDim keep(400000)\r\nFor i = 0 To 400000 : keep(i) = \"s\" & i : Next"},
        {"arrays", u"ReDim keep(400000)\r\nFor i = 0 To 400000 : keep(i) = Array(1, 2, 3, 4) : Next"},
        {"copies of a shared array",
         u"a = Array(1, 2, 3, 4, 5, 6, 7, 8)\r\nReDim keep(400000)\r\nFor i = 0 To 400000 : keep(i) = a : keep(i)(0) = i : Next"},
        {"class instances",
         u"Class C : Public A, B, D : End Class\r\nReDim keep(400000)\r\nFor i = 0 To 400000 : Set keep(i) = New C : Next"},
        {"procedure references",
         u"Sub P : End Sub\r\nReDim keep(400000)\r\nFor i = 0 To 400000 : Set keep(i) = GetRef(\"P\") : Next"},
        {"a string grown in place", u"s = \"x\"\r\nDo : s = s & s : Loop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine engine;
        engine.limits.maxMemory = 8 * MiB;
        EXPECT_THROW(engine.AddCode(c.code), Error);
        EXPECT_EQ(engine.Error().number, err::OutOfMemory);
        EXPECT_LE(engine.MemoryInUse(), engine.limits.maxMemory);
        engine.Reset();
        EXPECT_EQ(engine.MemoryInUse(), emptyEngineMemory());
    }
}

// The array of four million elements that a script filled with strings
// just under 1 MiB reached 4 GB: it stops at the budget.
TEST(Memory, TheBigArrayOfBigStringsStopsAtTheBudget)
{
    Engine engine;
    engine.limits.maxMemory = 160 * MiB;
    EXPECT_THROW(engine.AddCode(u"ReDim keep(4000000)\r\nFor i = 0 To 4000000\r\n  keep(i) = Space(524287)\r\nNext"), Error);
    EXPECT_EQ(engine.Error().number, err::OutOfMemory);
    EXPECT_EQ(engine.Error().line, 3);
    EXPECT_LE(engine.MemoryInUse(), engine.limits.maxMemory);
    EXPECT_GT(engine.MemoryInUse(), engine.limits.maxMemory - 2 * MiB);
}

// Making, copying, sharing and dropping big values many times in one
// engine never adds up: the count goes back to where it was.
TEST(Memory, TheAccountDoesNotDriftOverManyRuns)
{
    EchoEngine e;
    e.engine.limits.maxMemory = 16 * MiB;
    const std::string work =
        "s = Space(200000)\r\n"
        "t = s & s : u = t : v = \"x\" & Mid(u, 2)\r\n"              // shared, then copied
        "a = Array(s, t, u) : b = a : b(0) = Left(t, 1000)\r\n"      // an array copied on write
        "ReDim Preserve a(10) : Erase b\r\n"
        "Class Node : Public Other, Pad : End Class\r\n"
        "Set n = New Node : n.Pad = t : Set n.Other = New Node : n.Other.Pad = a\r\n"
        "x = Join(Split(Left(s, 2000), \" \"), \",\") : y = Replace(Left(t, 2000), \" \", \"ab\")\r\n";
    e.run(work);
    e.engine.Reset();
    const size_t baseline = e.engine.MemoryInUse();
    for (int round = 0; round < 24; ++round) {
        // Kept until the next run overwrites it, and dropped by Reset.
        e.run(work);
        e.run(work + "s = Empty : t = Empty : u = Empty : v = Empty : a = Empty : Set n = Nothing : x = Empty : y = Empty");
        if (round % 2)
            e.engine.Reset();
    }
    e.engine.Reset();
    EXPECT_EQ(e.engine.MemoryInUse(), baseline);
}

// A value the host keeps stays counted while it lives, and is credited
// back when it goes, even after its engine is gone.
TEST(Memory, ValuesKeptByTheHostAreCountedUntilTheyGo)
{
    Value kept;
    {
        Engine engine;
        engine.AddCode(u"x = 1");
        const size_t before = engine.MemoryInUse();
        kept = engine.Eval(u"Array(Space(100000), Space(100000))");
        EXPECT_GE(engine.MemoryInUse(), before + 400000);
        engine.Reset();
        EXPECT_GE(engine.MemoryInUse(), before + 400000);
        Value copy = kept; // shared: nothing more
        EXPECT_LT(engine.MemoryInUse(), before + 400000 + 1000);
        kept = Value();
        copy = Value();
        EXPECT_EQ(engine.MemoryInUse(), before);
        kept = engine.Eval(u"Space(10)");
    }
    EXPECT_EQ(toString(kept), u"          "); // outlives its engine and its account
}

// Two instances pointing at each other, made in a loop: every run leaked
// them all. Reset frees them, each Class_Terminate running once.
TEST(Memory, ResetFreesCyclesOfInstances)
{
    EchoEngine e;
    e.engine.limits.maxMemory = 16 * MiB;
    const std::string cycles =
        "Class N\r\n"
        "  Public Other, Pad\r\n"
        "  Private Sub Class_Terminate : Echo \"bye\" : End Sub\r\n"
        "End Class\r\n"
        "For i = 1 To 50\r\n"
        "  Set a = New N : Set b = New N : Set a.Other = b : Set b.Other = a\r\n"
        "  a.Pad = Space(10000) : b.Pad = Array(a, b, Array(a))\r\n"   // through arrays too
        "Next\r\n"
        "Set a = Nothing : Set b = Nothing\r\n"
        "Class Ring : Public Next_ : End Class\r\n"
        "Set first = New Ring : Set r = first\r\n"
        "For i = 1 To 5000 : Set r.Next_ = New Ring : Set r = r.Next_ : Next\r\n" // a long ring
        "Set r.Next_ = first : Set r = Nothing : Set first = Nothing\r\n";
    e.engine.AddCode(u"x = 1");
    e.engine.Reset();
    const size_t baseline = e.engine.MemoryInUse();
    size_t terminated = 0;
    for (int run = 0; run < 8; ++run) {
        e.run(cycles);
        EXPECT_GT(e.engine.MemoryInUse(), baseline + 1 * MiB);
        e.engine.Reset();
        terminated += e.lines.size();
        EXPECT_EQ(e.engine.MemoryInUse(), baseline) << "run " << run;
    }
    EXPECT_EQ(terminated, 8u * 100u);
}

// What the host still holds stays whole across Reset, cycle and all; when
// the engine goes, its instances are emptied, so they free themselves
// once the host lets go.
TEST(Memory, InstancesTheHostHoldsStayWholeUntilTheEngineGoes)
{
    std::vector<std::string> lines;
    std::weak_ptr<Object> watched;
    Value held;
    {
        Engine engine;
        engine.ui.echo = [&](const std::u16string& l) { lines.push_back(toUtf8(l)); };
        engine.AddCode(u"Class N\r\n  Public Other, Name\r\n"
                       u"  Private Sub Class_Terminate : Echo \"bye \" & Name : End Sub\r\nEnd Class\r\n"
                       u"Set a = New N : a.Name = \"a\" : Set b = New N : b.Name = \"b\"\r\n"
                       u"Set a.Other = b : Set b.Other = a\r\n"
                       u"Set c = New N : c.Name = \"c\" : Set c.Other = c");
        held = engine.Eval(u"Array(a)");
        engine.Reset();
        EXPECT_EQ(lines, std::vector<std::string>{"bye c"});
        engine.AddCode(u"Function NameOf(x) : NameOf = x(0).Other.Other.Other.Name : End Function");
        EXPECT_EQ(toString(engine.Run(u"NameOf", {held})), u"b");
        watched = held.asArray().elems[0].asObject();
        engine.Reset();
        EXPECT_EQ(lines.size(), 1u);
        held = Value();
        // No longer held: the next Reset frees the cycle.
        EXPECT_FALSE(watched.expired());
        engine.Reset();
        EXPECT_TRUE(watched.expired());
        EXPECT_EQ(lines, (std::vector<std::string>{"bye c", "bye a", "bye b"}));

        engine.AddCode(u"Class M : Public Other : End Class\r\n"
                       u"Set a = New M : Set b = New M : Set a.Other = b : Set b.Other = a");
        held = engine.Eval(u"a");
        watched = held.asObject();
    }
    EXPECT_FALSE(watched.expired()); // still held
    held = Value();
    EXPECT_TRUE(watched.expired()); // the cycle went with the engine
}

// Twenty instances whose Class_Terminate never ends took a budget each to
// Reset (40 s). All the Class_Terminate code of one Reset, or of the
// teardown, shares one budget: the first is stopped, the rest never run.
TEST(Memory, ClassTerminateAtResetAndTeardownSharesOneBudget)
{
    using namespace std::chrono;
    const std::u16string code =
        u"Class T\r\n  Public Other\r\n  Private Sub Class_Terminate\r\n    Echo \"stuck\" : Do : Loop\r\n  End Sub\r\nEnd Class\r\n"
        u"Dim keep(19)\r\nFor i = 0 To 19 : Set keep(i) = New T : Next\r\n"
        u"Set a = New T : Set b = New T : Set a.Other = b : Set b.Other = a : Set a = Nothing : Set b = Nothing";
    for (const bool teardown : {false, true}) {
        SCOPED_TRACE(teardown ? "teardown" : "Reset");
        std::vector<std::string> lines;
        auto engine = std::make_unique<Engine>();
        engine->limits.maxTime = milliseconds(200);
        engine->ui.echo = [&](const std::u16string& l) { lines.push_back(toUtf8(l)); };
        engine->AddCode(code);
        const auto start = steady_clock::now();
        if (teardown)
            engine.reset();
        else
            engine->Reset();
        EXPECT_LT(steady_clock::now() - start, milliseconds(1500));
        EXPECT_EQ(lines, std::vector<std::string>{"stuck"});
        if (!teardown) {
            // The next call has a budget of its own.
            engine->AddCode(u"Echo \"after\"");
            EXPECT_EQ(lines.back(), "after");
        }
    }
}

} // namespace
