#include "strategy/GameNumbers.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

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

} // namespace

uint64_t GameNumbers::digest() const
{
    Fnv f;
    const int32_t version = 1;
    f.add(version);
    for (int c = 0; c < categories(); ++c) {
        f.add(names[c].constData(), size_t(names[c].size()) * sizeof(QChar));
        f.add(int32_t(upper[c]));
        f.add(value[c].data(), sizeof(int) * value[c].size());
    }
    f.add(int32_t(cap));
    f.add(bonus);
    f.add(int32_t(throwsPerTurn));
    return f.h;
}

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
