// The turn evaluation and the Expert table against figures found another
// way: by hand, and by brute force over every ordered throw of the dice.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <numeric>
#include <unordered_map>

#include "strategy/DiceSpace.h"
#include "strategy/ExpertTable.h"
#include "strategy/GameNumbers.h"

using namespace dicespace;

namespace {

using Faces = std::array<int, 5>;

int key(Faces d)
{
    std::sort(d.begin(), d.end());
    int k = 0;
    for (int f : d)
        k = k * 7 + f;
    return k;
}

// The value of a turn by brute force: every hold of the five dice and every
// ordered fall of the free ones. Terminal(d, j) is the value of entering d
// with j throws still to come.
double bruteTurn(const std::function<double(const Faces&, int)>& terminal, int throws)
{
    std::vector<std::unordered_map<int, double>> memo(throws);
    std::function<double(const Faces&, int)> value = [&](const Faces& d, int left) -> double {
        if (left == 0)
            return terminal(d, 0);
        const int k = key(d);
        if (auto it = memo[left].find(k); it != memo[left].end())
            return it->second;
        double best = terminal(d, left);
        for (int hold = 0; hold < 32; ++hold) {
            int free = 0;
            for (int j = 0; j < 5; ++j)
                free += !(hold & (1 << j));
            int outcomes = 1;
            for (int i = 0; i < free; ++i)
                outcomes *= 6;
            double sum = 0;
            for (int o = 0; o < outcomes; ++o) {
                Faces n = d;
                int code = o;
                for (int j = 0; j < 5; ++j)
                    if (!(hold & (1 << j))) {
                        n[j] = code % 6 + 1;
                        code /= 6;
                    }
                sum += value(n, left - 1);
            }
            best = std::max(best, sum / outcomes);
        }
        memo[left][k] = best;
        return best;
    };
    double sum = 0;
    for (int o = 0; o < 7776; ++o) {
        Faces d;
        int code = o;
        for (int j = 0; j < 5; ++j) {
            d[j] = code % 6 + 1;
            code /= 6;
        }
        sum += value(d, throws - 1);
    }
    return sum / 7776;
}

// Three throws, the entry's value not depending on the throws left.
double bruteTurn(const std::function<double(const Faces&)>& terminal)
{
    return bruteTurn([&](const Faces& d, int) { return terminal(d); }, 3);
}

int count(const Faces& d, int face)
{
    return int(std::count(d.begin(), d.end(), face));
}

int sum(const Faces& d)
{
    return std::accumulate(d.begin(), d.end(), 0);
}

// The numbers of a game type made from C++ scoring functions.
GameNumbers numbersOf(const std::vector<std::pair<bool, std::function<int(const Faces&)>>>& categories, int cap,
                      double bonus)
{
    const Space& s = space();
    GameNumbers g;
    for (const auto& [upper, score] : categories) {
        g.names << QStringLiteral("C%1").arg(g.names.size());
        g.upper.push_back(upper);
        std::array<int, Throws> v{};
        for (int t = 0; t < Throws; ++t) {
            Faces d{};
            int j = 0;
            for (int f = 1; f <= 6; ++f)
                for (int i = 0; i < s.keep[s.throwKeep[t]][f]; ++i)
                    d[j++] = f;
            v[t] = score(d);
        }
        g.value.push_back(v);
    }
    g.cap = cap;
    g.bonus = bonus;
    return g;
}

} // namespace

TEST(DiceSpace, CountsEveryThrowAndKeptSetWithChancesThatAddUp)
{
    const Space& s = space();
    EXPECT_EQ(int(s.throwKeep.size()), Throws);
    EXPECT_EQ(int(s.keep.size()), Keeps);
    EXPECT_NEAR(std::accumulate(s.throwChance.begin(), s.throwChance.end(), 0.0), 1.0, 1e-12);
    for (int k = 0; k < Keeps; ++k) {
        double total = 0;
        for (const Space::Outcome& o : s.outcomes[k]) {
            total += o.chance;
            // Every outcome still holds the kept dice.
            for (int f = 1; f <= 6; ++f)
                ASSERT_GE(s.keep[s.throwKeep[o.throwIndex]][f], s.keep[k][f]);
        }
        ASSERT_NEAR(total, 1.0, 1e-6) << k;
    }
    EXPECT_EQ(s.throwIndex(DiceCounts::Of({6, 6, 6, 6})), -1); // four dice are no throw
    EXPECT_EQ(s.throwCounts(s.throwIndex(DiceCounts::Of({3, 1, 3, 6, 2}))), DiceCounts::Of({1, 2, 3, 3, 6}));
}

// Keeping a set and throwing the rest, one die at a time, must equal the
// mean over the rest's falls counted out in full.
TEST(DiceSpace, KeptValuesEqualTheirOutcomesCountedOut)
{
    const Space& s = space();
    std::array<float, Throws> terminal{};
    for (int t = 0; t < Throws; ++t)
        terminal[t] = float((t * 37) % 101); // no structure to lean on
    Turn turn(s);
    turn.evaluate(terminal.data(), 2);
    for (int k = 0; k < Keeps; ++k) {
        double once = 0, twice = 0;
        for (const Space::Outcome& o : s.outcomes[k]) {
            once += o.chance * terminal[o.throwIndex];
            twice += o.chance * turn.throwValue(1, o.throwIndex);
        }
        ASSERT_NEAR(turn.keepValue(1, k), once, 1e-3) << k;
        ASSERT_NEAR(turn.keepValue(2, k), twice, 1e-3) << k;
    }
}

TEST(ExpertTable, ChanceAloneIsFiveTimesTheBestOfOneDie)
{
    // One die: 3.5 with one throw, 4.25 with two (keep 4 and up), 14/3 with
    // three (keep 5 and up); the five dice are independent.
    const GameNumbers g = numbersOf({{false, [](const Faces& d) { return sum(d); }}}, 0, 0);
    ExpertTable table;
    ASSERT_TRUE(table.build(g, 2));
    EXPECT_NEAR(table.start(), 5 * 14.0 / 3, 1e-4);
}

TEST(ExpertTable, EmptySheetValueMatchesBruteForce)
{
    // Sixes above and Chance below, a bonus of 10 from an upper sum of 18.
    auto sixes = [](const Faces& d) { return 6 * count(d, 6); };
    const double chanceTurn = bruteTurn([](const Faces& d) { return double(sum(d)); });
    const double sixesTurn = bruteTurn([&](const Faces& d) { return sixes(d) + (sixes(d) >= 18 ? 10.0 : 0.0); });
    const double start = bruteTurn([&](const Faces& d) {
        const double sixesFirst = sixes(d) + chanceTurn + (sixes(d) >= 18 ? 10.0 : 0.0);
        const double chanceFirst = sum(d) + sixesTurn;
        return std::max(sixesFirst, chanceFirst);
    });
    const GameNumbers g = numbersOf({{true, sixes}, {false, [](const Faces& d) { return sum(d); }}}, 18, 10);
    ExpertTable table;
    ASSERT_TRUE(table.build(g, 2));
    EXPECT_NEAR(table.start(), start, 1e-3);
    EXPECT_NEAR(table.value(0b01, 18), chanceTurn + 10, 1e-3); // Sixes entered, the bonus won
    EXPECT_NEAR(table.value(0b10, 0), sixesTurn, 1e-3);
}

// Throws saved: two turns of two throws each for two Chance categories; the
// throw left after the first entry is the second turn's third.
TEST(ExpertTable, SavedThrowsMatchBruteForce)
{
    auto chance = [](const Faces& d) { return sum(d); };
    GameNumbers g = numbersOf({{false, chance}, {false, chance}}, 0, 0);
    g.throwsPerTurn = 2;
    g.banked = 1;
    ExpertTable table;
    ASSERT_TRUE(table.build(g, 2));
    // One die's best with two throws is 4.25, with three 14/3.
    EXPECT_NEAR(table.value(0b01, 0, 0), 5 * 4.25, 1e-4);
    EXPECT_NEAR(table.value(0b01, 0, 1), 5 * 14.0 / 3, 1e-4);
    const double last[2] = {5 * 4.25, 5 * 14.0 / 3};
    const double start = bruteTurn([&](const Faces& d, int left) { return sum(d) + last[std::min(left, 1)]; }, 2);
    EXPECT_NEAR(table.start(), start, 1e-3);
    EXPECT_GT(start, 5 * 4.25 * 2 + 0.1); // saving the throw is worth something
}

TEST(ExpertTable, StopsWhenAskedAndRefusesWhatDoesNotFit)
{
    const GameNumbers g = numbersOf({{false, [](const Faces& d) { return sum(d); }}}, 0, 0);
    std::atomic<bool> stop{true};
    ExpertTable table;
    EXPECT_FALSE(table.build(g, 2, &stop));
    EXPECT_TRUE(table.isEmpty());

    GameNumbers none;
    EXPECT_FALSE(table.build(none, 2));
    GameNumbers many = g;
    for (int c = 1; c < 25; ++c) {
        many.names << QStringLiteral("C%1").arg(c);
        many.upper.push_back(false);
        many.value.push_back(g.value[0]);
    }
    EXPECT_FALSE(ExpertTable::fits(many));
}
