/*
 * Numbers the multisets of up to five dice and evaluates a turn over those numbers. build() runs
 * on the first call of space() and also fills lookup(), which keepIndex and throwIndex read later,
 * so both rely on space() having run. In Turn, evaluate writes the entry values as stage 0, and
 * each stage(j) then works from the results of stage j - 1.
 */
#include "strategy/DiceSpace.h"

#include <algorithm>
#include <limits>

namespace dicespace {

namespace {

// Reads the six counts as digits of a base 6 number. With five dice a count is at most 5, so each
// multiset gets its own number: one die showing 1 and one showing 6 give 6^5 + 1 = 7777.
int packed(const Counts& c)
{
    int p = 0;
    for (int f = 1; f <= 6; ++f)
        p = p * 6 + c[f];
    return p;
}

std::vector<int>& lookup()
{
    static std::vector<int> table(6 * 6 * 6 * 6 * 6 * 6, -1);
    return table;
}

double factorial(int n)
{
    double r = 1;
    for (int i = 2; i <= n; ++i)
        r *= i;
    return r;
}

// The chance of these counts from throwing their dice.
double chanceOf(const Counts& c, int dice)
{
    // The factorials give the number of orders, each with chance 1/6^dice. For 1 1 1 1 2 that is
    // 120 / 24 = 5 orders, so 5/7776. dice must equal the sum of c.
    double r = factorial(dice);
    for (int f = 1; f <= 6; ++f)
        r /= factorial(c[f]);
    for (int i = 0; i < dice; ++i)
        r /= 6;
    return r;
}

Space build()
{
    Space s;
    Counts c{};
    // Every multiset of 0 to 5 dice, by its number of dice.
    for (int n = 0; n <= Dice; ++n) {
        for (c[1] = 0; c[1] <= n; ++c[1])
            for (c[2] = 0; c[1] + c[2] <= n; ++c[2])
                for (c[3] = 0; c[1] + c[2] + c[3] <= n; ++c[3])
                    for (c[4] = 0; c[1] + c[2] + c[3] + c[4] <= n; ++c[4])
                        for (c[5] = 0; c[1] + c[2] + c[3] + c[4] + c[5] <= n; ++c[5]) {
                            c[6] = uint8_t(n - c[1] - c[2] - c[3] - c[4] - c[5]);
                            // As n ascends, the indices run on by number of dice: 0 for the empty
                            // keep, 1 to 6 for one die, 210 to 461 for five. The table first and
                            // the loops in stage depend on this.
                            lookup()[packed(c)] = int(s.keep.size());
                            s.byDice[n].push_back(int(s.keep.size()));
                            s.keep.push_back(c);
                            s.keepDice.push_back(n);
                        }
        c[6] = 0;
    }
    s.plus.assign(s.keep.size(), {});
    s.minus.assign(s.keep.size(), {});
    s.keepThrow.assign(s.keep.size(), -1);
    for (int k = 0; k < int(s.keep.size()); ++k) {
        for (int f = 0; f <= 6; ++f) {
            s.plus[k][f] = -1;
            s.minus[k][f] = -1;
        }
        for (int f = 1; f <= 6; ++f) {
            Counts d = s.keep[k];
            if (s.keepDice[k] < Dice) {
                ++d[f];
                s.plus[k][f] = int16_t(lookup()[packed(d)]);
                --d[f];
            }
            if (d[f] > 0) {
                --d[f];
                s.minus[k][f] = int16_t(lookup()[packed(d)]);
            }
        }
        if (s.keepDice[k] == Dice) {
            s.keepThrow[k] = int(s.throwKeep.size());
            s.throwKeep.push_back(k);
            s.throwChance.push_back(chanceOf(s.keep[k], Dice));
        }
    }
    for (int n = 0; n <= Dice; ++n)
        s.first[n + 1] = s.first[n] + int(s.byDice[n].size());
    s.up.assign(s.keep.size(), {});
    s.down.assign(s.keep.size(), {});
    for (int k = 0; k < int(s.keep.size()); ++k) {
        int d = 0;
        for (int f = 1; f <= 6; ++f) {
            s.up[k][f - 1] = s.plus[k][f] < 0 ? int16_t(Keeps) : s.plus[k][f];
            if (s.minus[k][f] >= 0)
                s.down[k][d++] = s.minus[k][f];
        }
        while (d < 6)
            s.down[k][d++] = int16_t(Keeps);
    }
    s.outcomes.resize(s.keep.size());
    for (int k = 0; k < int(s.keep.size()); ++k) {
        const int free = Dice - s.keepDice[k];
        for (int r : s.byDice[free]) {
            Counts d = s.keep[k];
            for (int f = 1; f <= 6; ++f)
                d[f] = uint8_t(d[f] + s.keep[r][f]);
            s.outcomes[k].push_back({int16_t(s.keepThrow[lookup()[packed(d)]]), float(chanceOf(s.keep[r], free))});
        }
    }
    return s;
}

} // namespace

int Space::keepIndex(const Counts& c) const
{
    int n = 0;
    for (int f = 1; f <= 6; ++f)
        n += c[f];
    // The sum is tested before the lookup: a total of at most five also keeps each count a valid
    // digit.
    return n <= Dice ? lookup()[packed(c)] : -1;
}

int Space::throwIndex(const DiceCounts& d) const
{
    Counts c{};
    int n = 0;
    for (int f = 1; f <= 6; ++f) {
        // Tested before the narrowing to uint8_t, which would turn -1 into 255.
        if (d[f] < 0 || d[f] > Dice)
            return -1;
        c[f] = uint8_t(d[f]);
        n += d[f];
    }
    if (n != Dice)
        return -1;
    return keepThrow[lookup()[packed(c)]];
}

DiceCounts Space::throwCounts(int t) const
{
    std::vector<int> faces;
    const Counts& c = keep[throwKeep[t]];
    for (int f = 1; f <= 6; ++f)
        for (int i = 0; i < c[f]; ++i)
            faces.push_back(f);
    return DiceCounts::Of(std::span<const int>(faces.data(), faces.size()));
}

const Space& space()
{
    static const Space s = build();
    return s;
}

void Turn::evaluate(std::span<const float* const> Terminals, int throwsLeft)
{
    const float* Terminal = Terminals[0];
    if (int(kept_.size()) < throwsLeft + 1) {
        kept_.resize(throwsLeft + 1);
        best_.resize(throwsLeft + 1);
    }
    // Stage 0 gets values for five dice only, which is all that stage 1 reads from it.
    for (int t = 0; t < Throws; ++t)
        best_[0][s_.throwKeep[t]] = Terminal[t];
    // A single Terminal is not passed on, because holding all five dice already carries its value
    // through the stages. With three of them, stage 4 uses Terminals[2].
    for (int j = 1; j <= throwsLeft; ++j)
        stage(j, Terminals.size() > 1 ? Terminals[std::min<size_t>(j, Terminals.size() - 1)] : nullptr);
}

void Turn::stage(int j, const float* terminal)
{
    float* kept = kept_[j].data();
    float* best = best_[j].data();
    const float* before = best_[j - 1].data();
    const int five = s_.first[Dice];
    // Keeping all five: the same dice with one throw fewer to come.
    for (int k = five; k < Keeps; ++k)
        kept[k] = before[k];
    // Fewer: the mean over the next die's face (keeps of more dice first).
    for (int k = five - 1; k >= 0; --k) {
        // These six keeps have one die more, so this pass has already computed them. Below five
        // dice the padding index Keeps, for which kept has no slot, does not occur.
        const auto& p = s_.up[k];
        kept[k] = (kept[p[0]] + kept[p[1]] + kept[p[2]] + kept[p[3]] + kept[p[4]] + kept[p[5]]) * (1.0f / 6.0f);
    }
    // The best subset of each set (keeps of fewer dice first).
    best[Keeps] = -std::numeric_limits<float>::infinity();
    best[0] = kept[0];
    for (int k = 1; k < Keeps; ++k) {
        const auto& m = s_.down[k];
        // Any smaller subset of k lies within k less one die, so these six slots cover them all.
        // Padded slots read best[Keeps], which is minus infinity.
        const float a = std::max(std::max(best[m[0]], best[m[1]]), std::max(best[m[2]], best[m[3]]));
        const float b = std::max(best[m[4]], best[m[5]]);
        best[k] = std::max(kept[k], std::max(a, b));
    }
    // Entering now, the throws to come saved, may beat every hold.
    if (terminal)
        for (int t = 0; t < Throws; ++t) {
            const int k = s_.throwKeep[t];
            best[k] = std::max(best[k], terminal[t]);
        }
}

} // namespace dicespace
