#pragma once
// The small game type the flow and window tests play: its categories score
// simply, so a test can tell every value from the dice.

#include <QString>

#include <tuple>
#include <vector>

using TypeEntry = std::tuple<int, QString, QString>; // region, name, code
using TypeEntries = std::vector<TypeEntry>;

// Ones and Twos above, Chance below (the sum of all dice); a bonus of 10 from
// an upper sum of 6.
inline TypeEntries smallType()
{
    return {
        {0, "Ones", "Value = Array.Source(1) * 1"},
        {0, "Twos", "Value = Array.Source(2) * 2"},
        {1, "Chance", "Value = Array.Summarize"},
        {2, "BonusCondition", "Value = 6"},
        {2, "BonusValue", "Value = 10"},
    };
}
