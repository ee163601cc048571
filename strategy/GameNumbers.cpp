/*
 * Runs a game type's scripts for every category and throw and keeps the results as plain numbers,
 * so that later evaluation needs no script. read() refuses what the strategies cannot play and
 * reduces the bonus to a small capped state, which sets the size of a table. digest() condenses
 * those numbers so that a stored table can be matched to them, and MediumGuide derives from them
 * what a turn aimed at one category yields.
 */
#include "strategy/GameNumbers.h"

#include <QLocale>
#include <QtNumeric>
#include <QVariant>

#include <algorithm>
#include <cmath>

#include "game/clsGame.h"

namespace {

// Each byte is mixed in by an exclusive or and a multiplication modulo 2^64, so the order of the
// bytes counts too.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void add(const void* data, size_t n)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    }
    template <typename T>
    void add(const T& v) { add(&v, sizeof v); }
};

// Bonus thresholds above this are beyond what the strategies weigh: such a
// game type is played by Easy.
constexpr int MaxCap = 500;

} // namespace

uint64_t GameNumbers::digest() const
{
    Fnv f;
    // Part of the hash, so a change here changes the digest and tables saved under the old one no
    // longer match.
    const int32_t version = 2;
    f.add(version);
    for (int c = 0; c < categories(); ++c) {
        f.add(names[c].constData(), size_t(names[c].size()) * sizeof(QChar));
        f.add(int32_t(upper[c]));
        f.add(value[c].data(), sizeof(int) * value[c].size());
    }
    f.add(int32_t(cap));
    f.add(bonus);
    f.add(int32_t(throwsPerTurn));
    f.add(int32_t(banked));
    return f.h;
}

// A category's own values serve as the turn's terminal values, so the mean ignores the bonus and
// the other categories.
MediumGuide::MediumGuide(const GameNumbers& g)
{
    const int throws = std::max(g.throwsPerTurn, 1);
    dicespace::Turn turn(dicespace::space());
    std::array<float, dicespace::Throws> terminal{};
    for (int c = 0; c < g.categories(); ++c) {
        for (int t = 0; t < dicespace::Throws; ++t)
            terminal[t] = float(g.value[c][t]);
        turn.evaluate(terminal.data(), throws);
        aimed_.push_back(turn.startValue(throws));
    }
}

std::optional<GameNumbers> GameNumbers::read(clsGame& game)
{
    clsType* type = game.Types();
    clsScript* script = game.Script();
    if (!type || !script)
        return std::nullopt;
    const dicespace::Space& s = dicespace::space();
    GameNumbers g;
    g.throwsPerTurn = game.Dices() ? game.Dices()->DiceStartValue() : 3;
    if (g.throwsPerTurn < 1)
        return std::nullopt;

    // The sheet's order: the upper categories, then the lower ones.
    for (int region = 0; region <= 1; ++region)
        for (int i = 0; i < type->GameCount(); ++i)
            if (type->GameRegion(QVariant(i)) == region) {
                const QString name = type->GameName(QVariant(i));
                // Tested with a colon, as sheet labels end in one. clsStrategy::position skips sum
                // and bonus lines, so a category named like one could not be matched there.
                if (name.isEmpty() || clsDatabase::IsSumOrBonus(name + QLatin1Char(':')))
                    return std::nullopt;
                g.names << name;
                g.upper.push_back(region == 0);
            }
    if (g.names.isEmpty() || g.categories() > MaxCategories)
        return std::nullopt;
    g.value.resize(g.names.size());
    int maxUpper = 0;
    bool negativeUpper = false;
    for (int c = 0; c < g.categories(); ++c) {
        int best = 0;
        for (int t = 0; t < dicespace::Throws; ++t) {
            const int v = type->CalulateValue(QVariant(g.names[c]), s.throwCounts(t));
            if (script->lastError().number != 0)
                return std::nullopt;
            g.value[c][t] = v;
            best = std::max(best, v);
            negativeUpper = negativeUpper || (g.upper[c] && v < 0);
        }
        if (g.upper[c])
            maxUpper += best;
    }

    const QVariant empty(QStringLiteral(""));
    // Failing code gives no bonus, as on the sheet.
    const std::optional<QVariant> condition = game.DatabaseExecute(QStringLiteral("BonusCondition"), empty);
    const double threshold = condition ? clsDatabase::BonusThreshold(*condition).value_or(qQNaN()) : qQNaN();
    const std::optional<QVariant> value = condition ? game.DatabaseExecute(QStringLiteral("BonusValue"), empty) : std::nullopt;
    const double bonus = value ? clsDatabase::NumericValue(clsDatabase::ResultText(*value)) : 0;
    // Five dice counted by face reach 5 * (1 + ... + 6) = 105: a threshold of 63 can be met, one
    // of 120 cannot.
    if (std::isnan(threshold) || double(maxUpper) < threshold) {
        g.cap = 0; // never won
        g.bonus = 0;
    } else if (threshold <= 0) {
        // A later negative entry could take the sum below the threshold again, which a capped
        // state cannot show.
        if (negativeUpper)
            return std::nullopt;
        g.cap = 0; // always won
        g.bonus = bonus;
    } else {
        if (negativeUpper || threshold > MaxCap)
            return std::nullopt;
        // Upper sums are whole numbers: a threshold of 62.5 is first met at 63.
        g.cap = int(std::ceil(threshold));
        g.bonus = bonus;
    }
    if (game.Dices() && !game.Dices()->DiceResetValue()) {
        // With 15 categories and cap 63 there are 32768 * 64 = 2^21 states; four times that is
        // just MaxTableStates, so banked stops at 3.
        const uint64_t states = (uint64_t(1) << g.categories()) * uint64_t(g.upperStates());
        while (g.banked < SavedThrowsWeighed && states * uint64_t(g.banked + 2) <= MaxTableStates)
            ++g.banked;
    }
    return g;
}

