/*
 * Computes the expected score still to come for the states that can arise between turns: the set
 * of filled categories, the upper state and the number of saved throws. build works backwards from
 * the full set: expertTerminal turns the values of states with one category more into the worth of
 * entering each throw, and Turn carries these back to the start of the turn. save and load keep
 * the finished table in a file, tied to its game by a digest.
 */
#include "strategy/ExpertTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <bit>
#include <limits>
#include <thread>

namespace {

constexpr char Magic[4] = {'N', 'L', 'V', 'T'};
constexpr int32_t FormatVersion = 2;

struct Header {
    char magic[4];
    int32_t version;
    uint64_t digest;
    int32_t categories;
    int32_t states;
    int32_t banks;
    uint64_t count;
};

} // namespace

bool ExpertTable::fits(const GameNumbers& g)
{
    const int n = g.categories();
    // Tested before stateCount, which shifts by the number of categories.
    if (n < 1 || n > GameNumbers::MaxCategories || g.throwsPerTurn < 1 || g.cap < 0 || g.banked < 0)
        return false;
    return stateCount(g) <= MaxStates;
}

uint64_t ExpertTable::stateCount(const GameNumbers& g)
{
    return (uint64_t(1) << g.categories()) * uint64_t(g.upperStates()) * uint64_t(g.bankStates());
}

// Fills terminal with the best entry for each throw: its points plus the table's value once that
// category is filled. b is the number of throws saved for the next turn. The values in t with one
// category more must already be final. If no category is open, minus infinity remains.
void expertTerminal(const GameNumbers& g, const ExpertTable& t, uint32_t filled, int u, int b, float* terminal)
{
    constexpr float None = -std::numeric_limits<float>::infinity();
    std::fill(terminal, terminal + dicespace::Throws, None);
    for (int c = 0; c < g.categories(); ++c) {
        if (filled & (1u << c))
            continue;
        const uint32_t next = filled | (1u << c);
        const std::array<int, dicespace::Throws>& v = g.value[c];
        if (!g.upper[c] || g.cap == 0) {
            // An entry here leaves u unchanged, so the value afterwards is the same for each throw
            // and is read once. In the other branch it depends on the points entered.
            const float after = t.value(next, u, b);
            for (int i = 0; i < dicespace::Throws; ++i)
                terminal[i] = std::max(terminal[i], float(v[i]) + after);
        } else {
            for (int i = 0; i < dicespace::Throws; ++i)
                terminal[i] = std::max(terminal[i], float(v[i]) + t.value(next, g.nextUpper(c, u, v[i]), b));
        }
    }
}

bool ExpertTable::build(const GameNumbers& g, int threads, const std::atomic<bool>* stop)
{
    values_.clear();
    if (!fits(g))
        return false;
    const dicespace::Space& s = dicespace::space();
    const int n = g.categories();
    const int states = g.upperStates();
    const uint32_t full = (1u << n) - 1;
    const int throws = g.throwsPerTurn;
    const int banks = g.bankStates();
    // A turn with b saved throws has throws + b of them; after its first
    // throw the rest are to come.
    const int longest = throws + banks - 2;

    // The upper states each set of filled upper categories can reach.
    std::vector<int> uppers;
    std::vector<uint32_t> upperOf(n, 0);
    for (int c = 0; c < n; ++c)
        if (g.upper[c]) {
            upperOf[c] = 1u << uppers.size();
            uppers.push_back(c);
        }
    const uint32_t upperSets = 1u << uppers.size();
    std::vector<char> reach(size_t(upperSets) * states, 0);
    reach[0] = 1;
    // Ascending order is enough: adding a category gives a larger set number, so a set's states
    // are complete when the loop reaches it.
    for (uint32_t set = 0; set < upperSets; ++set)
        for (int u = 0; u < states; ++u) {
            if (!reach[size_t(set) * states + u])
                continue;
            for (size_t i = 0; i < uppers.size(); ++i) {
                if (set & (1u << i))
                    continue;
                const uint32_t to = set | (1u << i);
                for (int x : g.value[uppers[i]])
                    reach[size_t(to) * states + g.nextUpper(uppers[i], u, x)] = 1;
            }
        }
    auto upperPart = [&](uint32_t filled) {
        uint32_t set = 0;
        for (size_t i = 0; i < uppers.size(); ++i)
            if (filled & (1u << uppers[i]))
                set |= 1u << i;
        return set;
    };

    std::vector<float> values(size_t(full + 1) * states * banks, 0.0f);
    states_ = states;
    banks_ = banks;
    categories_ = n;
    // With everything filled only the bonus at u == cap counts. Throws still saved are worth
    // nothing, so each b gets the same value.
    for (int u = 0; u < states; ++u)
        for (int b = 0; b < banks; ++b)
            values[(size_t(full) * states + u) * banks + b] = (u == g.cap) ? float(g.bonus) : 0.0f;

    std::vector<std::vector<uint32_t>> levels(n + 1);
    // Grouped by the number of filled categories, because a state needs only states with one more.
    // With three categories, 001 reads 011 and 101. The full set is left out, being filled above.
    for (uint32_t m = 0; m < full; ++m)
        levels[std::popcount(m)].push_back(m);

    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    values_.swap(values); // value() reads the table as it grows
    for (int level = n - 1; level >= 0; --level) {
        const std::vector<uint32_t>& masks = levels[level];
        // The threads take masks from this counter. Each writes only the slots of its own masks
        // and reads the level finished before, so the table needs no lock. The join below must
        // therefore come before the next level starts.
        std::atomic<size_t> nextMask{0};
        auto work = [&] {
            dicespace::Turn turn(s);
            std::vector<std::array<float, dicespace::Throws>> terminals(banks);
            std::vector<const float*> stages(banks);
            for (int b = 0; b < banks; ++b)
                stages[b] = terminals[b].data();
            for (;;) {
                const size_t i = nextMask.fetch_add(1);
                if (i >= masks.size() || (stop && stop->load(std::memory_order_relaxed)))
                    return;
                const uint32_t m = masks[i];
                const char* reachable = &reach[size_t(upperPart(m)) * states];
                for (int u = 0; u < states; ++u) {
                    if (!reachable[u])
                        continue;
                    // Entering with j throws to come saves min(j, banked) of them.
                    for (int b = 0; b < banks; ++b)
                        expertTerminal(g, *this, m, u, b, terminals[b].data());
                    // One pass serves every b: the entry values depend on the throws left, not on
                    // how many the turn began with.
                    turn.evaluate(std::span<const float* const>(stages.data(), stages.size()), longest);
                    for (int b = 0; b < banks; ++b) {
                        double v = 0;
                        // Averages over the first throw, which uses all five dice. With 3 throws a
                        // turn and b = 2, 3 - 1 + 2 = 4 throws remain after it.
                        for (int t = 0; t < dicespace::Throws; ++t)
                            v += s.throwChance[t] * turn.throwValue(throws - 1 + b, t);
                        values_[(size_t(m) * states + u) * banks + b] = float(v);
                    }
                }
            }
        };
        // Allows one thread per eight masks, counting the calling thread: a level of 13 masks
        // starts no extra thread, one of 1716 allows up to 214.
        const int use = int(std::min<size_t>(size_t(threads), std::max<size_t>(1, masks.size() / 8)));
        std::vector<std::thread> pool;
        for (int k = 1; k < use; ++k)
            pool.emplace_back(work);
        work();
        for (std::thread& t : pool)
            t.join();
        if (stop && stop->load()) {
            values_.clear();
            return false;
        }
    }
    return true;
}

bool ExpertTable::save(const QString& file, uint64_t digest) const
{
    if (isEmpty())
        return false;
    QDir().mkpath(QFileInfo(file).absolutePath());
    // QSaveFile writes to a temporary file and replaces the old one only on commit, which also
    // reports earlier write errors.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    Header h{};
    std::copy(Magic, Magic + 4, h.magic);
    h.version = FormatVersion;
    h.digest = digest;
    h.categories = categories_;
    h.states = states_;
    h.banks = banks_;
    h.count = values_.size();
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(reinterpret_cast<const char*>(values_.data()), qint64(values_.size() * sizeof(float)));
    return out.commit();
}

bool ExpertTable::load(const QString& file, const GameNumbers& g)
{
    QFile in(file);
    if (!fits(g) || !in.open(QIODevice::ReadOnly))
        return false;
    Header h{};
    if (in.read(reinterpret_cast<char*>(&h), sizeof h) != qint64(sizeof h))
        return false;
    const uint64_t count = stateCount(g);
    if (!std::equal(Magic, Magic + 4, h.magic) || h.version != FormatVersion || h.digest != g.digest() ||
        h.categories != g.categories() || h.states != g.upperStates() || h.banks != g.bankStates() || h.count != count)
        return false;
    std::vector<float> values(count);
    const qint64 bytes = qint64(count * sizeof(float));
    if (in.read(reinterpret_cast<char*>(values.data()), bytes) != bytes || !in.atEnd())
        return false;
    // Swapped in only after everything has been read and checked, so a failed load keeps the table
    // held before.
    values_.swap(values);
    states_ = h.states;
    banks_ = h.banks;
    categories_ = h.categories;
    return true;
}
