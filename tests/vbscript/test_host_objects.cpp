// Host objects: every member access of a script reaches vbs::Object::invoke
// with the member's symbol and the kind of access, as the bridge to our
// QObjects expects it.

#include <gtest/gtest.h>

#include "fake_host.h"
#include "vbscript/Convert.h"

using namespace vbs;
using namespace vbs::testing;

namespace {

using Log = std::vector<std::string>;

// A game with players and a dice vector, like the objects scoring code sees.
struct Scene {
    std::shared_ptr<FakeHost> game = std::make_shared<FakeHost>(u"clsGame");
    std::shared_ptr<FakeHost> players = std::make_shared<FakeHost>(u"clsPlayers");
    std::shared_ptr<FakeHost> dice = std::make_shared<FakeHost>(u"clsVector");
    std::vector<std::u16string> names{u"Ann", u"Bob"};
    // Slot 0 stands for no face and stays 0, so a face number indexes the vector directly. These
    // counts are two 1s and three 3s, the numbers the tests below rely on.
    std::vector<int> counts{0, 2, 0, 3, 0, 0, 0}; // by face 1..6
    EchoEngine e;

    // The handlers capture this, so they read the Scene's fields at the time of each call: a name
    // changed by one script line is seen by the next. A Scene must therefore stay where it was
    // built, since a copy's hosts would still work on the first one's fields.
    Scene()
    {
        // An indexed property: a[0] is the index and, for a Let, a[1] is the value assigned.
        // Beyond the list a Let does nothing and a Get gives an empty string; a negative index
        // turns into a huge size_t and fails the same range check.
        players->on("PlayerName", [this](Invoke kind, std::span<Value> a) {
            const size_t i = size_t(toLong(a[0]));
            if (kind == Invoke::Let) {
                if (i < names.size())
                    names[i] = toString(a[1]);
                return Value();
            }
            return i < names.size() ? Value::string(names[i]) : Value::string(u"");
        });
        players->on("Count", [this](Invoke, std::span<Value>) { return Value::long_(int32_t(names.size())); });
        // The empty name registers the default member, which is reached when a script uses the
        // object itself as a value or calls it with arguments.
        players->on("", [this](Invoke, std::span<Value> a) {
            if (a.empty())
                return Value::long_(int32_t(names.size())); // the default member: Count
            return Value::string(names[size_t(toLong(a[0]))]);
        });
        // A Set replaces the shared pointer that the Get below returns, so later reads of Players
        // reach the new object. The cast is unchecked: tests may only Set a FakeHost here.
        game->on("Players", [this](Invoke kind, std::span<Value> a) {
            if (kind == Invoke::Set) {
                players = std::static_pointer_cast<FakeHost>(a[0].asObject());
                return Value();
            }
            return Value::object(players);
        });
        game->on("Title", [](Invoke, std::span<Value>) { return str("Nelvo"); });
        game->on("Fail", [](Invoke, std::span<Value>) -> Value {
            throw Error(1234, "The host refused", "clsGame.Fail");
        });
        game->on("Crash", [](Invoke, std::span<Value>) -> Value { throw std::runtime_error("boom"); });
        game->on("Next", [](Invoke, std::span<Value>) { return str("keyword member"); });
        // The sum is built in 64 bits and narrowed to a Long once, at the end.
        game->on("Sum", [](Invoke, std::span<Value> a) {
            int64_t s = 0;
            for (const Value& v : a)
                s += toLong(v);
            return Value::long_(int32_t(s));
        });
        // A face past the end of counts gives Empty instead of an error.
        dice->on("Source", [this](Invoke, std::span<Value> a) {
            const size_t face = size_t(toLong(a[0]));
            return face < counts.size() ? Value::integer(int16_t(counts[face])) : Value();
        });
        // Runs a condition for every face on an engine of its own, as the
        // dice vector does, while the caller's engine is inside Run.
        dice->on("Condition", [this](Invoke, std::span<Value> a) {
            const std::u16string code = toString(a[0]);
            int hits = 0;
            // Starts at 1 because slot 0 is no face.
            for (size_t face = 1; face < counts.size(); ++face) {
                Engine inner;
                // The parameter is named Array, so inside the condition that name means the count
                // of one face, not the dice object. With "Value = Array >= 2" the counts 2, 0, 3,
                // 0, 0, 0 give True for faces 1 and 3, so the result is 2.
                inner.AddCode(u"Function Value(Array)\r\n" + code + u"\r\nEnd Function");
                if (toBoolean(inner.Run(u"Value", {Value::integer(int16_t(counts[face]))})))
                    ++hits;
            }
            return Value::long_(hits);
        });
        e.engine.AddObject(u"Game", game);
        e.engine.AddObject(u"Array", dice);
    }
};

// The kind depends on how the script uses the member: an assignment arrives as let, a statement as
// call, with or without the Call keyword, and a use inside an expression as get.
TEST(HostObjects, MemberAccessReachesInvokeWithItsKind)
{
    Scene s;
    EXPECT_EQ(s.e.run("Echo Array.Source(3)\n"
                      "Game.Players.PlayerName(0) = \"Cleo\"\n"
                      "Echo Game.Players.PlayerName(0)\n"
                      "Game.Sum 1, 2\n"
                      "Call Game.Sum(3, 4)\n"
                      "Echo Game.Sum(5, 6)\n"),
              (Log{"3", "Cleo", "11"}));
    EXPECT_EQ(s.dice->log, (Log{"Source get 3"}));
    // Players is logged as get even in the line that assigns a name: only the last member of the
    // chain receives the let, and everything before it is read first.
    EXPECT_EQ(s.game->log, (Log{"Players get", "Players get", "Sum call 1 2", "Sum call 3 4", "Sum get 5 6"}));
    EXPECT_EQ(s.players->log, (Log{"PlayerName let 0 \"Cleo\"", "PlayerName get 0"}));
    EXPECT_EQ(s.names[0], u"Cleo");
}

// Without Set the assignment stores the default member's value, here the Long 2. With Set the
// variable keeps the object, and the default member is read at each use: o + 1 is 3, o(1) is Bob,
// and both & and = work with 2.
TEST(HostObjects, ObjectsAsValuesUseTheDefaultMember)
{
    Scene s;
    EXPECT_EQ(s.e.run("x = Game.Players\n"
                      "Echo TypeName(x), x\n"
                      "Set o = Game.Players\n"
                      "Echo TypeName(o), o.Count, o(1), o + 1, \"n=\" & o\n"
                      "If o = 2 Then Echo \"compared by default\"\n"),
              (Log{"Long 2", "clsPlayers 2 Bob 3 n=2", "compared by default"}));
}

TEST(HostObjects, SetOfAPropertyPassesTheObject)
{
    Scene s;
    auto other = std::make_shared<FakeHost>(u"Other");
    other->on("Count", [](Invoke, std::span<Value>) { return Value::integer(9); });
    s.e.engine.AddObject(u"Other", other);
    s.e.run("Set Game.Players = Other\nEcho Game.Players.Count\n");
    // Only the first entry is checked, because the Echo that follows reads Players again and adds
    // a get to the log.
    EXPECT_EQ(s.game->log.front(), "Players set <Other>");
    EXPECT_EQ(s.e.lines, (Log{"9"}));
}

// The outer Run is still active while Condition builds and runs six inner engines, so engines must
// not disturb one another's running state. Array is the dice object in the outer function and a
// plain number in the inner ones.
TEST(HostObjects, ConditionRunsNestedEnginesDuringACall)
{
    Scene s;
    s.e.engine.AddCode(u"Function Value(Array)\r\nValue = Array.Condition(\"Value = Array >= 2\")\r\nEnd Function");
    const Value v = s.e.engine.Run(u"Value", {Value::object(s.dice)});
    // The Long made by the host comes back through the script function with its type unchanged.
    EXPECT_EQ(v.type(), Type::Long);
    EXPECT_EQ(v.asInt64(), 2);
}

TEST(HostObjects, KeywordsAfterADotAreMemberNames)
{
    Scene s;
    EXPECT_EQ(s.e.run("Echo Game.Next\n"), (Log{"keyword member"}));
}

TEST(HostObjects, ForEachEnumeratesAHostCollection)
{
    Scene s;
    // Items is what the fake host enumerates; Game is given none, so the loop over it below fails
    // with error 451.
    s.players->items = std::make_shared<std::vector<Value>>(std::vector<Value>{str("Ann"), str("Bob")});
    EXPECT_EQ(s.e.run("For Each p In Game.Players : Echo p : Next\n"), (Log{"Ann", "Bob"}));
    EXPECT_THROW(s.e.run("For Each p In Game : Next\n"), Error);
    EXPECT_EQ(s.e.engine.Error().number, 451);
}

// Both kinds of C++ exception become script errors: a vbs::Error keeps its number, description and
// source, while another std::exception arrives as number 51.
TEST(HostObjects, HostErrorsReachTheScriptAsErr)
{
    Scene s;
    EXPECT_EQ(s.e.run("On Error Resume Next\n"
                      "x = Game.Fail()\n"
                      "Echo Err.Number, Err.Description, Err.Source\n"
                      "Err.Clear\n"
                      "Game.Crash\n"
                      "Echo Err.Number\n"),
              (Log{"1234 The host refused clsGame.Fail", "51"}));

    try {
        s.e.run("y = 1\nGame.Fail\n");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), 1234);
        EXPECT_EQ(e.source(), "clsGame.Fail");
    }
    // The engine keeps the error after the exception has been caught, and adds the line number and
    // text of the failing statement.
    const LastError& last = s.e.engine.Error();
    EXPECT_EQ(last.number, 1234);
    EXPECT_EQ(last.source, u"clsGame.Fail");
    EXPECT_EQ(last.line, 2);
    EXPECT_EQ(last.text, u"Game.Fail");
}

TEST(HostObjects, UnknownMembersAreNamedInTheMessage)
{
    Scene s;
    try {
        s.e.run("x = Game.Missing(1)\n");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), 438);
        EXPECT_EQ(e.description(), "Object doesn't support this property or method: 'Missing'");
    }
}

// The host uses a script's class instance through the same invoke interface that host objects
// implement, with script visibility still applied: the private Hidden can neither be called nor
// found.
TEST(HostObjects, ScriptObjectsCanBeCalledByTheHost)
{
    EchoEngine e;
    e.run("Class Greeter\n"
          "  Public Name\n"
          "  Public Default Function Greet(who) : Greet = \"Hi \" & who & \" from \" & Name : End Function\n"
          "  Private Sub Hidden() : End Sub\n"
          "End Class\n"
          "Function Make() : Set Make = New Greeter : Make.Name = \"script\" : End Function\n");
    const Value g = e.engine.Run(u"Make");
    ASSERT_TRUE(g.isObject());
    const ObjectRef obj = g.asObject();
    EXPECT_EQ(obj->typeName(), u"Greeter");
    std::vector<Value> args{str("host")};
    // An empty Symbol selects the default member, Greet, which reads the Name that Make has set.
    EXPECT_EQ(toString(obj->invoke(Symbol{}, Invoke::Get, args)), u"Hi host from script");
    std::vector<Value> name{str("renamed")};
    // Set as "name" and read back as "Name": member lookup ignores case.
    obj->invoke(intern(std::string_view("name")), Invoke::Let, name);
    EXPECT_EQ(toString(obj->invoke(intern(std::string_view("Name")), Invoke::Get, {})), u"renamed");
    EXPECT_THROW(obj->invoke(intern(std::string_view("Hidden")), Invoke::Call, {}), Error);
    EXPECT_FALSE(obj->hasMember(intern(std::string_view("Hidden"))));

    // An instance keeps its class's code: it still works after a Reset.
    e.engine.Reset();
    // The instance's data survives as well as its code: Greet still sees the name set before the
    // Reset.
    EXPECT_EQ(toString(obj->invoke(Symbol{}, Invoke::Get, args)), u"Hi host from renamed");
}

TEST(HostObjects, ObjectsOutliveTheirEngineSafely)
{
    ObjectRef obj;
    {
        EchoEngine e;
        e.run("Class C\n Public Function F() : F = 1 : End Function\n"
              " Private Sub Class_Terminate() : Echo \"bye\" : End Sub\nEnd Class\n");
        // The instance leaves the block alive while its engine is destroyed, so a later invoke has
        // nothing to run on and must throw.
        obj = e.engine.Eval(u"New C").asObject();
    }
    EXPECT_THROW(obj->invoke(intern(std::string_view("F")), Invoke::Get, {}), Error);
    obj.reset(); // the engine is gone: no Class_Terminate, no crash
}

TEST(HostObjects, IdentityDecidesIs)
{
    // Two wrappers of one host thing are the same object for Is.
    struct Wrapper : FakeHost {
        // Serves only as an address to compare, so the address of the engine does as well as any
        // for the third, different object.
        const void* target;
        explicit Wrapper(const void* t) : target(t) {}
        const void* identity() const override { return target; }
    };
    int thing = 0;
    EchoEngine e;
    e.engine.AddObject(u"A", std::make_shared<Wrapper>(&thing));
    e.engine.AddObject(u"B", std::make_shared<Wrapper>(&thing));
    e.engine.AddObject(u"C", std::make_shared<Wrapper>(&e));
    EXPECT_EQ(e.run("Echo A Is B, A Is C\n"), (Log{"True False"}));
}

// The Reset comes from a host call in the middle of Go. The running code and the variable passed
// by reference must last until Go ends, so the append still finds "still here".
TEST(HostObjects, AHostResetDuringARunDoesNotPullTheRugOut)
{
    EchoEngine e;
    auto host = std::make_shared<FakeHost>();
    host->on("ResetEngine", [&](Invoke, std::span<Value>) {
        e.engine.Reset();
        e.engine.AddCode(u"Function Other() : Other = 2 : End Function");
        return Value();
    });
    e.engine.AddObject(u"Host", host);
    e.run("Dim kept : kept = \"still here\"\n"
          "Sub Go(byRefArg)\n"
          "  Host.ResetEngine\n"
          "  byRefArg = byRefArg & \"!\"\n"
          "  Echo byRefArg\n"
          "End Sub\n"
          "Go kept\n");
    EXPECT_EQ(e.lines, (Log{"still here!"}));
    // Other was added inside the handler, right after the Reset, and must still be defined once
    // the interrupted run has finished.
    EXPECT_EQ(e.engine.Run(u"Other").asInt64(), 2);
}

} // namespace
