#pragma once
// A game type as the strategies play it: the value of every category for
// each of the 252 throws (read once from the scripts), which categories are
// upper ones, the upper bonus and the throws of a turn. The upper sum matters
// only up to the bonus threshold, so it is kept capped there: with cap K the
// upper states are 0 .. K, and K means the bonus is won. A bonus that every
// sheet earns, or none can, needs no upper state (K = 0, won or not from the
// start).
//
// A table's states between turns: the categories filled, the upper state
// and the throws saved (when they are).

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "strategy/DiceSpace.h"

class clsGame;

struct GameNumbers {
    // A state keeps the filled categories as bits of 32.
    static constexpr int MaxCategories = 30;
    // Reads the game's type through its scripts: every category's value for
    // every throw, the bonus as the sheet applies it ("BonusCondition" run
    // once, its result compared with the upper sum as the sheet compares;
    // "BonusValue" as the total counts its text), the throws of a turn from
    // the dice. None when the strategies cannot play it: no categories, a
    // script error, more than MaxCategories, negative upper values with a bonus to reach, a
    // threshold too high to weigh, or a turn without throws.
    static std::optional<GameNumbers> read(clsGame& game);

    QStringList names;                               // the categories in sheet order
    std::vector<bool> upper;                         // per category
    std::vector<std::array<int, dicespace::Throws>> value; // per category and throw
    int cap = 0;          // K: the upper states are 0 .. K
    double bonus = 0;     // what state K adds at the end of the game
    int throwsPerTurn = 3;
    // With throws saved (the dice's DiceResetValue false) the throws left
    // at an entry carry into the player's next turn: the states between
    // turns then also count them, up to this many (0: they are lost), as
    // many as MaxTableStates allows up to SavedThrowsWeighed. Beyond it a
    // saved throw still counts in its turn, as a throw to come.
    int banked = 0;
    static constexpr int SavedThrowsWeighed = 6;
    // The most states a table between turns may have (32 MB of values).
    static constexpr uint64_t MaxTableStates = uint64_t(1) << 23;

    int categories() const { return int(names.size()); }
    int upperStates() const { return cap + 1; }
    int bankStates() const { return banked + 1; }
    // The upper state after entering value v of category c in state u.
    int nextUpper(int c, int u, int v) const
    {
        if (!upper[c] || cap == 0)
            return u;
        const int n = u + v;
        return n >= cap ? cap : n;
    }
    // Everything a table depends on, as a 64-bit digest.
    uint64_t digest() const;
};

// What Medium looks at beyond this turn: each category's mean when a turn
// aims at it alone.
class MediumGuide {
public:
    explicit MediumGuide(const GameNumbers& g);

    double aimed(int c) const { return aimed_[c]; }

private:
    std::vector<double> aimed_;
};
