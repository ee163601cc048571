#pragma once
// The optimal solitaire play of a game type: for every state between turns
// (the categories filled, the upper state) the expected score still to come,
// bonus included, when every later decision maximises it. Built by backward
// induction from the full sheet; the states with the same number of filled
// categories depend only on states with more, so each such level is shared
// out among threads.

#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

#include "strategy/GameNumbers.h"

class ExpertTable {
public:
    // More states than this are not built (the memory and the time would be
    // out of proportion); Medium plays such a game type.
    static constexpr uint64_t MaxStates = GameNumbers::MaxTableStates;
    static bool fits(const GameNumbers& g);

    // Builds the table; threads <= 0 takes the machine's cores. Returns false
    // (and leaves the table empty) when stop was raised meanwhile or the game
    // type does not fit.
    bool build(const GameNumbers& g, int threads = 0, const std::atomic<bool>* stop = nullptr);

    bool isEmpty() const { return values_.empty(); }
    // Expected score still to come with filled (bit c: category c entered),
    // upper state u and saved throws b, between turns.
    float value(uint32_t filled, int u, int b = 0) const
    {
        return values_[(size_t(filled) * states_ + u) * banks_ + b];
    }
    // The empty sheet's value: the expected final score of optimal play.
    double start() const { return isEmpty() ? 0.0 : value(0, 0); }
    // The number of states, counting the saved throws.
    static uint64_t stateCount(const GameNumbers& g);

    // The table on disk: a small header with the game type's digest, then
    // the values. load() fails (and leaves the table as it was) when the file
    // is missing, cut short or made for other numbers.
    bool save(const QString& file, uint64_t digest) const;
    bool load(const QString& file, const GameNumbers& g);

private:
    int states_ = 1;
    int banks_ = 1;
    int categories_ = 0;
    std::vector<float> values_;
};

// The terminal values of one turn in state (filled, u) for the table: for
// every throw the best entry's value plus the value of the state it leads
// to, with saved throws b.
void expertTerminal(const GameNumbers& g, const ExpertTable& t, uint32_t filled, int u, int b, float* terminal);
