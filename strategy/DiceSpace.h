#pragma once
// The throws of five dice as the strategies see them: the 252 distinct
// throws (multisets of five faces) and the 462 kept multisets of 0 to 5 dice,
// with what is needed to evaluate one turn quickly. A turn is evaluated from
// its end: the value of each throw when it must be entered, then for each
// kept set the mean over the free dice thrown, then for each throw the best
// set it can keep. Rolling one die at a time makes the mean cheap: keeping k
// and throwing the rest is worth the mean, over the six faces, of keeping k
// plus that face and throwing the rest.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "model/DiceCounts.h"

namespace dicespace {

constexpr int Dice = 5;
constexpr int Throws = 252;
constexpr int Keeps = 462;

using Counts = std::array<uint8_t, 7>; // [0] unused, [f] dice showing f

struct Space {
    std::vector<Counts> keep;          // every kept multiset, by index
    std::vector<int> keepDice;         // its number of dice
    std::vector<std::array<int16_t, 7>> plus;  // keep + one die of face f (-1 at five dice)
    std::vector<std::array<int16_t, 7>> minus; // keep less one die of face f (-1 when none)
    std::vector<int> throwKeep;        // throw index -> keep index of its five dice
    std::vector<int> keepThrow;        // keep index -> throw index (-1 below five dice)
    std::vector<double> throwChance;   // chance of each throw of five free dice
    std::vector<int> byDice[Dice + 1]; // keep indices by their number of dice
    // The keeps are numbered by their number of dice: those of n dice are
    // first[n] .. first[n + 1] - 1.
    int first[Dice + 2] = {};
    // For the turn's loops, without branches: up[k] the six keeps k + one
    // die (below five dice); down[k] the keeps k less one die, each face
    // once, padded with Keeps (a slot that never wins).
    std::vector<std::array<int16_t, 6>> up, down;
    // The throws that keeping k and throwing the rest can give, with their
    // chances, one by one.
    struct Outcome {
        int16_t throwIndex;
        float chance;
    };
    std::vector<std::vector<Outcome>> outcomes;

    int keepIndex(const Counts& c) const;
    int throwIndex(const DiceCounts& d) const;
    DiceCounts throwCounts(int t) const;
};

// The one instance, built on first use (thread-safe).
const Space& space();

// One turn's evaluation over its remaining throws. Terminal[t] is the value
// of entering after throw t; stage j (1 .. throwsLeft) is the value with j
// throws still to come.
class Turn {
public:
    explicit Turn(const Space& s) : s_(s) {}

    // Fills the stages for up to throwsLeft further throws after a throw
    // whose values when entered are Terminal (252 values).
    void evaluate(const float* Terminal, int throwsLeft) { evaluate(std::span<const float* const>(&Terminal, 1), throwsLeft); }
    // The same when an entry's value depends on the throws still to come
    // (they are saved for later turns): Terminals[j] is worth entering with j
    // throws to come, the last one for j beyond them.
    void evaluate(std::span<const float* const> Terminals, int throwsLeft);
    // The value of keeping keep and throwing the rest, with j throws to come
    // counting that one (1 .. the throwsLeft given to evaluate).
    float keepValue(int j, int keep) const { return kept_[j][keep]; }
    // The value of the throw t with j throws still to come (0: must enter).
    float throwValue(int j, int t) const { return best_[j][s_.throwKeep[t]]; }
    // The value of a turn's start: nothing kept, throwsLeft throws to come.
    float startValue(int throwsLeft) const { return kept_[throwsLeft][0]; }
private:
    void stage(int j, const float* terminal);
    const Space& s_;
    // Per stage j: kept_[j][k] the value of keeping k; best_[j][k] the best
    // over every subset of k (for five dice, the throw's value); best_ has
    // one slot more, for down's padding.
    std::vector<std::array<float, Keeps>> kept_;
    std::vector<std::array<float, Keeps + 1>> best_;
};

} // namespace dicespace
