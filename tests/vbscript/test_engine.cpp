// The control facade: Reset, AddObject, AddCode, Run, Eval,
// ExecuteStatement, the last error, the budget of each call, and the
// compile cache shared by engines.

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "fake_host.h"
#include "vbscript/Compiler.h"
#include "vbscript/Convert.h"

using namespace vbs;
using namespace vbs::testing;

namespace {

// What the script host does for every Execute.
Value execute(Engine& engine, const std::u16string& code, Value param, const std::vector<ObjectRef>& objects)
{
    engine.Reset();
    engine.UseSafeSubset = true;
    engine.AllowUI = false;
    engine.AddObject(u"Game", objects[0]);
    engine.AddObject(u"Form", objects[1]);
    engine.AddObject(u"Net", objects[2]);
    engine.AddCode(u"Function Value(Array)\r\n" + code + u"\r\nEnd Function");
    return engine.Run(u"Value", {std::move(param)});
}

std::vector<ObjectRef> threeObjects()
{
    auto game = std::make_shared<FakeHost>(u"clsGame");
    game->on("Round", [](Invoke, std::span<Value>) { return Value::integer(3); });
    return {game, std::make_shared<FakeHost>(u"frmMain"), std::make_shared<FakeHost>(u"clsNetGame")};
}

TEST(Engine, TheScriptHostSequenceReturnsTheFunctionValue)
{
    Engine engine;
    const auto objects = threeObjects();
    EXPECT_EQ(execute(engine, u"Value = Array * 2 + Game.Round", Value::integer(4), objects).asInt64(), 11);
    EXPECT_TRUE(execute(engine, u"x = 1", Value::integer(4), objects).isEmpty());
    const Value s = execute(engine, u"Value = TypeName(Form) & \"/\" & TypeName(Net) & \"/\" & Array", str("p"), objects);
    EXPECT_EQ(toString(s), u"frmMain/clsNetGame/p");
    // A condition of the dice vector: Array is one element.
    EXPECT_TRUE(execute(engine, u"Value = Array >= 2", Value::integer(3), objects).asBoolean());
}

TEST(Engine, ResetDropsCodeVariablesAndObjects)
{
    EchoEngine e;
    e.engine.AddObject(u"Game", std::make_shared<FakeHost>(u"clsGame"));
    e.engine.AddCode(u"Dim kept : kept = 5\r\nFunction F() : F = 1 : End Function");
    EXPECT_EQ(e.eval("kept").asInt64(), 5);
    e.engine.Reset();
    EXPECT_TRUE(e.eval("kept").isEmpty());
    EXPECT_EQ(e.text("TypeName(Game)"), "Empty");
    EXPECT_THROW(e.engine.Run(u"F"), Error);
    EXPECT_EQ(e.engine.Error().number, 35);
}

// The host's sequence again with the same objects and code keeps them
// when the run changed nothing; whatever a run did change, the next
// sequence starts from a clean engine all the same.
TEST(Engine, ARepeatedSequenceStartsCleanWhateverTheRunChanged)
{
    struct Case {
        const char16_t* code;
        const char* first;  // the value of the first run, as CStr gives it
        const char* second; // of the same sequence again
    } cases[] = {
        {u"Value = TypeName(Leftover) : ExecuteGlobal \"Leftover = 7\"", "Empty", "Empty"},
        {u"Value = TypeName(Shown) : ExecuteGlobal \"Sub Shown() : End Sub\"", "Empty", "Empty"},
        {u"Value = Err.Number : On Error Resume Next : x = 1 / 0", "0", "0"},
        {u"Value = TypeName(Game) : ExecuteGlobal \"Dim Game\"", "clsGame", "clsGame"},
        {u"Value = Array * 2", "8", "8"},
    };
    const auto objects = threeObjects();
    for (const Case& c : cases) {
        Engine engine;
        EXPECT_EQ(toUtf8(toString(execute(engine, c.code, Value::integer(4), objects))), c.first) << toUtf8(c.code);
        EXPECT_EQ(toUtf8(toString(execute(engine, c.code, Value::integer(4), objects))), c.second) << toUtf8(c.code);
    }
}

TEST(Engine, ASequenceThatDiffersFromTheKeptOneGetsOnlyItsOwnSteps)
{
    EchoEngine e;
    const auto objects = threeObjects();
    const auto others = threeObjects();
    const std::u16string code = u"Value = TypeName(Form) & Array";
    execute(e.engine, code, Value::integer(1), objects);
    EXPECT_EQ(toUtf8(toString(execute(e.engine, code, Value::integer(2), objects))), "frmMain2");

    // Another object under a kept name.
    auto otherForm = std::make_shared<FakeHost>(u"frmOther");
    EXPECT_EQ(toUtf8(toString(execute(e.engine, code, Value::integer(3), {objects[0], otherForm, objects[2]}))),
              "frmOther3");
    // Part of the steps, then a call that is no step: only that part is there.
    execute(e.engine, code, Value::integer(1), objects);
    e.engine.Reset();
    e.engine.AddObject(u"Game", objects[0]);
    EXPECT_EQ(e.text("TypeName(Game) & TypeName(Form)"), "clsGameEmpty");
    EXPECT_THROW(e.engine.Run(u"Value", {Value::integer(1)}), Error);
    EXPECT_EQ(e.engine.Error().number, 35);
    // All the steps and one more.
    execute(e.engine, code, Value::integer(1), objects);
    e.engine.Reset();
    for (const char16_t* name : {u"Game", u"Form", u"Net"})
        e.engine.AddObject(name, objects[name[0] == u'G' ? 0 : name[0] == u'F' ? 1 : 2]);
    e.engine.AddCode(u"Function Value(Array)\r\n" + code + u"\r\nEnd Function");
    e.engine.AddObject(u"Extra", others[0]);
    EXPECT_EQ(e.text("TypeName(Extra) & Value(5)"), "clsGamefrmMain5");
    // A name that differs in its last unit only, and one in its case only.
    for (const char16_t* name : {u"Gamf", u"GAME"}) {
        execute(e.engine, code, Value::integer(1), objects);
        e.engine.Reset();
        e.engine.AddObject(name, objects[1]);
        EXPECT_EQ(e.text("TypeName(Game) & TypeName(Gamf)"), name[1] == u'a' ? "EmptyfrmMain" : "frmMainEmpty");
    }
    // Nothing after the Reset.
    e.engine.Reset();
    EXPECT_EQ(e.text("TypeName(Game) & TypeName(Extra)"), "EmptyEmpty");
    // Code that runs statements is never kept: it runs again every time.
    for (int i = 0; i < 2; ++i) {
        e.engine.Reset();
        EXPECT_EQ(e.run("Echo TypeName(Counted) : Counted = 1"), (std::vector<std::string>{"Empty"}));
    }
}

// ResetWith is Reset and AddObject for each object, whatever came
// between two calls with the same key.
TEST(Engine, ResetWithGivesWhatResetAndAddObjectGive)
{
    const auto objects = threeObjects();
    const auto otherForm = std::make_shared<FakeHost>(u"frmOther");
    const uint64_t key = Engine::NewNamesKey();
    const std::u16string code = u"Function Value(Array)\r\nValue = TypeName(Game) & TypeName(Form) & TypeName(Net) & "
                                u"TypeName(Gamf) & Array\r\nEnd Function";
    const std::string kept = "clsGamefrmMainclsNetGameEmpty1";
    Engine engine;
    const auto withKey = [&](uint64_t k, std::initializer_list<const char16_t*> names, const ObjectRef& form,
                             const std::u16string& extra = {}) {
        const char16_t* const* n = names.begin();
        const Engine::NamedObject named[] = {{n[0], objects[0]}, {n[1], form}, {n[2], objects[2]}};
        engine.ResetWith(k, named);
        engine.AddCode(extra.empty() ? code : extra);
        return toUtf8(toString(engine.Run(u"Value", {Value::integer(1)})));
    };
    const auto byHand = [&](std::initializer_list<const char16_t*> names) {
        engine.Reset();
        const char16_t* const* n = names.begin();
        for (int i = 0; i < 3; ++i)
            engine.AddObject(n[i], objects[size_t(i)]);
        engine.AddCode(code);
        return toUtf8(toString(engine.Run(u"Value", {Value::integer(1)})));
    };
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(withKey(key, {u"Game", u"Form", u"Net"}, objects[1]), kept);
        EXPECT_EQ(withKey(key, {u"Game", u"Form", u"Net"}, otherForm), "clsGamefrmOtherclsNetGameEmpty1");
        EXPECT_EQ(withKey(key, {u"Game", u"Form", u"Net"}, objects[1]), kept);
        // The same objects under other names in between, by hand and under another key.
        EXPECT_EQ(byHand({u"Gamf", u"Form", u"Net"}), "EmptyfrmMainclsNetGameclsGame1");
        EXPECT_EQ(withKey(key, {u"Game", u"Form", u"Net"}, objects[1]), kept);
        EXPECT_EQ(withKey(Engine::NewNamesKey(), {u"Gamf", u"Form", u"Net"}, objects[1]),
                  "EmptyfrmMainclsNetGameclsGame1");
        EXPECT_EQ(withKey(key, {u"Game", u"Form", u"Net"}, objects[1]), kept);
        // A run that changes the globals, and code that is no kept step.
        EXPECT_EQ(withKey(key, {u"Game", u"Form", u"Net"}, objects[1],
                          u"Function Value(Array)\r\nExecuteGlobal \"Dim Game\" : Value = TypeName(Game)\r\nEnd Function"),
                  "Empty");
        EXPECT_EQ(withKey(key, {u"Game", u"Form", u"Net"}, objects[1]), kept);
        EXPECT_EQ(withKey(key, {u"Game", u"Form", u"Net"}, objects[1], u"Dim x\r\nFunction Value(Array)\r\nValue = TypeName(x) & TypeName(Net)\r\nEnd Function"),
                  "EmptyclsNetGame");
        EXPECT_EQ(withKey(key, {u"Game", u"Form", u"Net"}, objects[1]), kept);
    }
}

TEST(Engine, AResetAfterARunThatLeftAnInstanceRunsItsTerminate)
{
    EchoEngine e;
    const std::u16string code =
        u"Set k = New T : Set k.Self = k : Value = 1\r\nEnd Function\r\n"
        u"Class T\r\n Public Self\r\n Private Sub Class_Terminate() : Echo \"bye\" : End Sub\r\nEnd Class\r\n"
        u"Function Unused()";
    const auto objects = threeObjects();
    execute(e.engine, code, Value::integer(1), objects);
    EXPECT_TRUE(e.lines.empty());
    execute(e.engine, code, Value::integer(1), objects);
    EXPECT_EQ(e.lines, (std::vector<std::string>{"bye"}));
    e.engine.Reset();
    EXPECT_EQ(e.lines, (std::vector<std::string>{"bye", "bye"}));
}

TEST(Engine, EvalComparesAndExecuteStatementAssigns)
{
    EchoEngine e;
    e.engine.ExecuteStatement(u"a = 1 : b = 1");
    const Value same = e.eval("a = b");
    EXPECT_EQ(same.type(), Type::Boolean);
    EXPECT_TRUE(same.asBoolean());
    e.engine.ExecuteStatement(u"a = 2");
    EXPECT_FALSE(e.eval("a = b").asBoolean());
    auto host = std::make_shared<FakeHost>();
    e.engine.AddObject(u"Host", host);
    const Value obj = e.eval("Host");
    ASSERT_TRUE(obj.isObject());
    EXPECT_EQ(obj.asObject(), host);
    EXPECT_TRUE(host->log.empty()) << "Eval of an object must not call its default member";
}

TEST(Engine, RunChecksItsArguments)
{
    Engine engine;
    engine.AddCode(u"Function Add(a, b) : Add = a + b : End Function\r\nSub Nothing2() : End Sub");
    EXPECT_EQ(engine.Run(u"add", {Value::integer(2), Value::integer(3)}).asInt64(), 5);
    EXPECT_TRUE(engine.Run(u"Nothing2").isEmpty());
    EXPECT_THROW(engine.Run(u"Add", {Value::integer(2)}), Error);
    EXPECT_EQ(engine.Error().number, 450);
    EXPECT_THROW(engine.Run(u"Missing"), Error);
    EXPECT_EQ(engine.Error().number, 35);
}

TEST(Engine, RuntimeErrorsRecordWhereTheyHappened)
{
    Engine engine;
    engine.AddCode(u"Function Value(Array)\r\n  x = 1\r\n  Value = Array / 0\r\nEnd Function");
    try {
        engine.Run(u"Value", {Value::integer(1)});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), 11);
        EXPECT_EQ(e.line, 3);
    }
    const LastError& last = engine.Error();
    EXPECT_EQ(last.number, 11);
    EXPECT_EQ(last.description, u"Division by zero");
    EXPECT_EQ(last.source, u"Microsoft VBScript runtime error");
    EXPECT_EQ(last.line, 3);
    EXPECT_EQ(last.column, 3);
    EXPECT_EQ(last.text, u"  Value = Array / 0");
}

TEST(Engine, SyntaxErrorsRecordLineColumnAndText)
{
    Engine engine;
    EXPECT_THROW(engine.AddCode(u"x = 1\r\nIf x Then\r\n  y = (2 +\r\nEnd If"), Error);
    const LastError& last = engine.Error();
    EXPECT_EQ(last.number, 1023);
    EXPECT_EQ(last.source, u"Microsoft VBScript compilation error");
    EXPECT_EQ(last.line, 3);
    EXPECT_EQ(last.column, 11);
    EXPECT_EQ(last.text, u"  y = (2 +");
    // Nothing of the failed code ran or was defined.
    EXPECT_TRUE(engine.Eval(u"x").isEmpty());

    EXPECT_THROW(engine.Eval(u"1 +* 2"), Error);
    EXPECT_EQ(engine.Error().number, 1023);
    EXPECT_EQ(engine.Error().column, 4);
}

TEST(Engine, EveryCallHasItsOwnBudget)
{
    Engine engine;
    engine.limits.maxSteps = 5000;
    engine.AddCode(u"Function Spin(n) : For i = 1 To n : Next : Spin = n : End Function");
    // Each call may use most of the budget.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(engine.Run(u"Spin", {Value::integer(3000)}).asInt64(), 3000);
    EXPECT_THROW(engine.Run(u"Spin", {Value::long_(100000)}), Error);
    EXPECT_EQ(engine.Error().number, err::ScriptTooLong);
    // A broken limit leaves the engine usable.
    EXPECT_EQ(engine.Run(u"Spin", {Value::integer(10)}).asInt64(), 10);
}

TEST(Engine, TheTimeLimitEndsAnEndlessLoop)
{
    Engine engine;
    engine.limits.maxTime = std::chrono::milliseconds(50);
    engine.limits.maxSteps = UINT64_MAX / 2; // a fast machine would use up the default steps first
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(engine.AddCode(u"Do : Loop"), Error);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(engine.Error().number, err::ScriptTooLong);
    EXPECT_EQ(engine.Error().description, u"Script ran too long (more than 50 milliseconds)");
    EXPECT_LT(took, std::chrono::seconds(2));
}

// Compiling a huge text that a script built is work of the run too: it
// stops at the deadline, and the text compiles in a later run with time left.
TEST(Engine, TheTimeLimitStopsTheCompileOfHugeDynamicCode)
{
    Engine engine;
    engine.limits.maxTime = std::chrono::milliseconds(50);
    clearCompileCache();
    const std::u16string code = u"s = Replace(Space(600000), \" \", \"x = 1 + 2 : \") : ExecuteGlobal s";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(engine.AddCode(code), Error);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(engine.Error().number, err::ScriptTooLong);
    EXPECT_LT(took, std::chrono::milliseconds(1500));
    EXPECT_EQ(compileCacheSize(), 1u) << "only the outer code is cached, not the stopped compile";

    engine.Reset();
    engine.limits.maxTime = std::chrono::seconds(60);
    EXPECT_NO_THROW(engine.AddCode(u"ExecuteGlobal \"x = 1 + 2\" : y = x"));
    EXPECT_EQ(toLong(engine.Eval(u"y")), 3);
}

TEST(Engine, OnlyVbsErrorsLeaveTheFacade)
{
    Engine engine;
    auto host = std::make_shared<FakeHost>();
    host->on("NoMemory", [](Invoke, std::span<Value>) -> Value { throw std::bad_alloc(); });
    host->on("Logic", [](Invoke, std::span<Value>) -> Value { throw std::logic_error("broken"); });
    host->on("Weird", [](Invoke, std::span<Value>) -> Value { throw 42; });
    engine.AddObject(u"Host", host);
    const std::pair<const char16_t*, int> cases[] = {{u"Host.NoMemory", 7}, {u"Host.Logic", 51}, {u"Host.Weird", 51}};
    for (const auto& [code, number] : cases) {
        try {
            engine.AddCode(code);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), number);
        }
        // Catchable like any other error.
        engine.AddCode(std::u16string(u"On Error Resume Next\r\n") + code + u"\r\nn = Err.Number");
        EXPECT_EQ(engine.Eval(u"n").asInt64(), number);
    }
}

TEST(Engine, CompiledCodeIsSharedByText)
{
    const std::u16string code = u"Function Value(Array)\r\nValue = Array + 12345\r\nEnd Function";
    Engine first, second;
    first.AddCode(code);
    const size_t cached = compileCacheSize();
    second.AddCode(code);
    for (int i = 0; i < 10; ++i) {
        first.Reset();
        first.AddCode(code);
    }
    EXPECT_EQ(compileCacheSize(), cached);
    EXPECT_EQ(second.Run(u"Value", {Value::integer(1)}).asInt64(), 12346);
    EXPECT_EQ(first.Run(u"Value", {Value::integer(2)}).asInt64(), 12347);
    // A syntax error is cached too, and reported the same way each time.
    for (int i = 0; i < 2; ++i) {
        EXPECT_THROW(first.AddCode(u"x = (1"), Error);
        EXPECT_EQ(first.Error().number, 1006);
        EXPECT_EQ(first.Error().column, 7);
    }
}

// The host's hash only finds a program again: texts that share a hash,
// or a slot of the engine's table, each still run as themselves.
TEST(Engine, CodeAddedWithTheHostsHashRunsAsItsOwnText)
{
    const auto objects = threeObjects();
    const auto wrapped = [](int n) {
        return u"Function Value(Array)\r\nValue = Array + " + toString(Value::integer(n)) + u"\r\nEnd Function";
    };
    struct Case {
        int addend;
        size_t hash;
    } cases[] = {{1, 7}, {2, 7}, {3, 7 + 32}, {4, 8}, {1, 7}, {3, 7 + 32}, {2, 8}};
    Engine engine;
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            engine.Reset();
            engine.AddObject(u"Game", objects[0]);
            engine.AddObject(u"Form", objects[1]);
            engine.AddObject(u"Net", objects[2]);
            engine.AddCode(wrapped(c.addend), c.hash);
            EXPECT_EQ(engine.Run(u"Value", {Value::integer(10)}).asInt64(), 10 + c.addend) << c.addend;
        }
    }
    // A syntax error under a hash that found a program before.
    engine.Reset();
    EXPECT_THROW(engine.AddCode(u"x = (1", 7), Error);
    EXPECT_EQ(engine.Error().number, 1006);
    EXPECT_THROW(engine.Run(u"Value", {Value::integer(1)}), Error);
    EXPECT_EQ(engine.Error().number, 35);
}

TEST(Engine, EchoTextFormatsLikeCStr)
{
    EchoEngine e;
    EXPECT_EQ(e.text("Null"), "Null");
    EXPECT_EQ(e.text("Empty"), "");
    EXPECT_EQ(e.text("1/4"), "0.25");
    EXPECT_EQ(e.text("True"), "True");
    EXPECT_THROW(e.text("Array(1)"), Error);
}

TEST(Engine, RndStateBelongsToTheEngine)
{
    Engine a, b;
    const std::u16string first = u"Rnd";
    const float x = toSingle(a.Eval(first));
    EXPECT_FLOAT_EQ(x, 0.7055475f);
    EXPECT_FLOAT_EQ(toSingle(a.Eval(first)), 0.533424f);
    EXPECT_FLOAT_EQ(toSingle(b.Eval(first)), 0.7055475f);
    Engine c;
    c.ExecuteStatement(u"Randomize 0");
    EXPECT_FLOAT_EQ(toSingle(c.Eval(u"Rnd")), 0.7641413f);
}

} // namespace

namespace {

// Without the depth limit only the stack budget stops a recursion, and it
// is shared with engines nested inside host calls.
TEST(Engine, TheStackBudgetStopsRecursionOfNestedEngines)
{
    Engine outer;
    outer.limits.maxDepth = 1'000'000;
    auto host = std::make_shared<FakeHost>();
    int innerError = 0;
    host->on("Inner", [&](Invoke, std::span<Value>) {
        Engine inner;
        inner.limits.maxDepth = 1'000'000;
        inner.AddCode(u"Function Down(n) : Down = Down(n + 1) : End Function");
        try {
            inner.Run(u"Down", {Value::integer(0)});
        } catch (const Error& e) {
            innerError = e.number();
        }
        return Value();
    });
    outer.AddObject(u"Host", host);
    outer.AddCode(u"Function Down(n)\r\n  If n = 0 Then Host.Inner : Down = 0 Else Down = Down(n - 1)\r\nEnd Function\r\n"
                  u"Function Forever(n) : Forever = Forever(n + 1) : End Function");
    outer.Run(u"Down", {Value::integer(100)});
    EXPECT_EQ(innerError, err::OutOfStack);
    EXPECT_THROW(outer.Run(u"Forever", {Value::integer(0)}), Error);
    EXPECT_EQ(outer.Error().number, err::OutOfStack);
}

} // namespace

namespace {

TEST(Engine, ResetAndDestructionRunClassTerminate)
{
    std::vector<std::string> lines;
    {
        Engine engine;
        engine.ui.echo = [&](const std::u16string& l) { lines.push_back(toUtf8(l)); };
        const std::u16string cls =
            u"Class T\r\n Public Name\r\n Private Sub Class_Terminate() : Echo \"bye \" & Name : End Sub\r\nEnd Class\r\n";
        engine.AddCode(cls + u"Set kept = New T : kept.Name = \"first\"");
        engine.Reset();
        EXPECT_EQ(lines, (std::vector<std::string>{"bye first"}));
        engine.AddCode(cls + u"Set kept = New T : kept.Name = \"second\"");
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"bye first", "bye second"}));
}

} // namespace

namespace {

// Copies of a big array kept in a loop would eat all memory within the
// time limit; the memory budget stops them first.
TEST(Engine, CopiesOfBigArraysStopAtTheMemoryBudget)
{
    Engine engine;
    engine.limits.maxMemory = 64u << 20;
    EXPECT_THROW(engine.AddCode(u"ReDim a(1000000)\r\nDim keep(100)\r\n"
                                u"For i = 0 To 100 : keep(i) = a : a(0) = i : Next"),
                 Error);
    EXPECT_EQ(engine.Error().number, err::OutOfMemory);
    EXPECT_EQ(engine.Error().line, 3);
    // The same work within the budget is fine.
    engine.limits.maxMemory = 1u << 30;
    engine.AddCode(u"ReDim a(1000000)\r\nFor i = 0 To 10 : b = a : a(0) = i : Next");
}

} // namespace

// Names are one symbol in any letter case for the whole program, but each
// class keeps the spelling of its own declaration.
TEST(Engine, TypeNameSpellsTheClassAsItsScriptDeclaresIt)
{
    const struct {
        const char* code;
        const char* name;
    } cases[] = {
        {"Class plain : End Class\nEcho TypeName(New PLAIN)", "plain"},
        {"Class Plain : End Class\nEcho TypeName(New plain)", "Plain"},
        {"Class [PLAIN] : End Class\nEcho TypeName(New Plain)", "PLAIN"},
    };
    for (const auto& c : cases) {
        EchoEngine e;
        EXPECT_EQ(e.run(c.code), (std::vector<std::string>{c.name})) << c.code;
    }
}
