// Math built-ins and the Rnd generator.
#include <cmath>

#include "test_builtins_fixture.h"

using namespace vbs;
using namespace vbs::testing;

using MathBuiltins = BuiltinTest;

TEST_F(MathBuiltins, AbsAndSgnKeepOrChooseTheSubtype)
{
    check({
        {"Abs", {I(-5)}, "Integer 5"},
        {"Abs", {I(-32768)}, "Long 32768"},
        {"Abs", {L(-2147483647 - 1)}, "Double 2147483648"},
        {"Abs", {B(true)}, "Integer 1"},
        {"Abs", {S("-2.5")}, "Double 2.5"},
        {"Abs", {Empty}, "Integer 0"},
        {"Abs", {Null}, "Null"},
        {"Abs", {Cur(-15000)}, "Currency 1.5"},
        {"Abs", {Value::byte(3)}, "Byte 3"},
        {"Abs", {Value::single(-1.5f)}, "Single 1.5"},
        {"Abs", {S("x")}, "error 13"},
        {"Sgn", {D(-0.1)}, "Integer -1"},
        {"Sgn", {B(true)}, "Integer -1"},
        {"Sgn", {Empty}, "Integer 0"},
        {"Sgn", {S("3")}, "Integer 1"},
        {"Sgn", {Cur(-1)}, "Integer -1"},
        {"Sgn", {Null}, "error 94"},
    });
}

TEST_F(MathBuiltins, IntFixRound)
{
    check({
        {"Int", {D(-1.99)}, "Double -2"},
        {"Fix", {D(-1.99)}, "Double -1"},
        {"Int", {D(1.99)}, "Double 1"},
        {"Int", {B(true)}, "Integer -1"},
        {"Int", {Empty}, "Integer 0"},
        {"Int", {S("2.5")}, "Double 2"},
        {"Int", {Null}, "Null"},
        {"Int", {Cur(-15000)}, "Currency -2"},
        {"Fix", {Cur(-15000)}, "Currency -1"},
        {"Int", {Cur(-20000)}, "Currency -2"},
        {"Int", {Value::single(2.7f)}, "Single 2"},
        {"Int", {Dt(36526.75)}, "Date 1/1/2000"},
        {"Int", {L(7)}, "Long 7"},
        {"Round", {D(2.5)}, "Double 2"},
        {"Round", {D(3.5)}, "Double 4"},
        {"Round", {D(-2.5)}, "Double -2"},
        {"Round", {D(-3.5)}, "Double -4"},
        {"Round", {D(0.5)}, "Double 0"},
        {"Round", {I(7)}, "Integer 7"},
        {"Round", {B(true)}, "Boolean True"},
        {"Round", {S("2.5")}, "Double 2"},
        {"Round", {Empty}, "Integer 0"},
        {"Round", {Null}, "Null"},
        {"Round", {D(1234.5678), I(2)}, "Double 1234.57"},
        {"Round", {D(0.125), I(2)}, "Double 0.12"},
        {"Round", {D(0.375), I(2)}, "Double 0.38"},
        {"Round", {D(1.5), I(20)}, "Double 1.5"},
        {"Round", {Cur(25000)}, "Currency 2"},
        {"Round", {Cur(12346), I(2)}, "Currency 1.23"},
        {"Round", {Cur(12250), I(2)}, "Currency 1.22"},
        {"Round", {Value::single(2.5f)}, "Single 2"},
        {"Round", {D(2.5), I(-1)}, "error 5"},
        {"Round", {D(2.5), Null}, "error 94"},
    });
}

TEST_F(MathBuiltins, RealFunctions)
{
    check({
        {"Sqr", {I(4)}, "Double 2"},
        {"Sqr", {I(-1)}, "error 5"},
        {"Sqr", {B(true)}, "error 5"},
        {"Sqr", {Null}, "Null"},
        {"Exp", {I(0)}, "Double 1"},
        {"Exp", {I(1000)}, "error 6"},
        {"Log", {I(1)}, "Double 0"},
        {"Log", {I(0)}, "error 5"},
        {"Log", {I(-1)}, "error 5"},
        {"Sin", {I(0)}, "Double 0"},
        {"Cos", {I(0)}, "Double 1"},
        {"Tan", {I(0)}, "Double 0"},
        {"Atn", {S("1")}, "Double 0.785398163397448"},
        {"Sin", {S("x")}, "error 13"},
    });
    EXPECT_DOUBLE_EQ(call("Exp", {I(1)}).asDouble(), std::exp(1.0));
}

TEST_F(MathBuiltins, HexAndOctPrintBitPatterns)
{
    check({
        {"Hex", {I(-1)}, "\"FFFF\""},
        {"Hex", {I(-32767)}, "\"8001\""},
        {"Hex", {L(-32768)}, "\"FFFF8000\""},
        {"Hex", {D(-1)}, "\"FFFFFFFF\""},
        {"Hex", {B(true)}, "\"FFFF\""},
        {"Hex", {L(255)}, "\"FF\""},
        {"Hex", {D(2.5)}, "\"2\""},
        {"Hex", {D(3.5)}, "\"4\""},
        {"Hex", {Empty}, "\"0\""},
        {"Hex", {Null}, "Null"},
        {"Hex", {D(1e10)}, "error 6"},
        {"Hex", {S("x")}, "error 13"},
        {"Hex", {S("&H1F")}, "\"1F\""},
        {"Oct", {I(-1)}, "\"177777\""},
        {"Oct", {I(8)}, "\"10\""},
        {"Oct", {L(-1)}, "\"37777777777\""},
    });
}

// The documented sequence of a fresh engine and the reseeding rules.
TEST_F(MathBuiltins, RndSequence)
{
    EXPECT_EQ(run("Rnd", {I(0)}), "Single 1.953125E-02"); // 327680 / 2^24
    const char* first[] = {"Single 0.7055475", "Single 0.533424", "Single 0.5795186", "Single 0.2895625",
                           "Single 0.301948"};
    for (const char* expected : first)
        EXPECT_EQ(run("Rnd"), expected);
    // Rnd(0) repeats, a positive argument steps like no argument.
    EXPECT_EQ(run("Rnd", {I(0)}), "Single 0.301948");
    const float next = call("Rnd", {I(5)}).asDouble();
    EXPECT_EQ(ctx.rndLast(), next);

    // A negative argument reseeds from its bits, whatever came before.
    EXPECT_EQ(run("Rnd", {I(-1)}), "Single 0.224007");
    run("Rnd");
    EXPECT_EQ(run("Rnd", {I(-1)}), "Single 0.224007");
    EXPECT_EQ(run("Rnd", {Null}), "error 94");
}

TEST_F(MathBuiltins, RandomizeMixesIntoTheCurrentSeed)
{
    const Value zero = I(0);
    randomize(ctx, &zero);
    EXPECT_EQ(run("Rnd"), "Single 0.7641413");

    // The same seed repeats a sequence only from the same prior state.
    const Value seed = I(123);
    FakeContext a, b;
    randomize(a, &seed);
    randomize(b, &seed);
    EXPECT_EQ(a.seed, b.seed);
    b.seed = (b.seed * 16598013u + 12820163u) & 0xFFFFFF; // b draws once first
    randomize(b, &seed);
    EXPECT_NE(a.seed, b.seed);
    EXPECT_EQ(a.seed & 0xFF, uint32_t(kRndInitialSeed & 0xFF));

    // Without an argument the timer seeds it; the seed stays 24 bits.
    randomize(ctx, nullptr);
    EXPECT_LT(ctx.seed, 1u << 24);
    const Value null = Null;
    EXPECT_THROW(randomize(ctx, &null), Error);
    const Value obj = Obj(I(0));
    ctx.seed = kRndInitialSeed;
    randomize(ctx, &obj);
    EXPECT_EQ(run("Rnd"), "Single 0.7641413");
}

// The dice idiom gives every face and nothing else.
TEST_F(MathBuiltins, DiceIdiomCoversOneToSix)
{
    int seen[8] = {};
    for (int i = 0; i < 600; ++i) {
        const double r = call("Rnd").asDouble();
        const Value face = call("Int", {D(6 * r + 1)});
        ASSERT_GE(face.asDouble(), 1);
        ASSERT_LE(face.asDouble(), 6);
        ++seen[int(face.asDouble())];
    }
    for (int f = 1; f <= 6; ++f)
        EXPECT_GT(seen[f], 50) << f;
}
