#include "game/clsRandom.h"

#include <array>

namespace {

std::mt19937_64 entropySeeded()
{
    std::random_device device;
    std::array<std::random_device::result_type, 8> words;
    for (auto& w : words)
        w = device();
    std::seed_seq seq(words.begin(), words.end());
    return std::mt19937_64(seq);
}

} // namespace

clsRandom::clsRandom() : engine_(entropySeeded()) {}

clsRandom::clsRandom(uint64_t Seed) : engine_(Seed) {}

int clsRandom::Between(int Low, int High)
{
    if (High <= Low)
        return Low;
    const uint64_t range = uint64_t(int64_t(High) - int64_t(Low)) + 1;
    // Rejecting the lowest 2^64 mod range raw values leaves a multiple of
    // range, so the remainder favours no value.
    const uint64_t reject = (0 - range) % range;
    uint64_t x;
    do
        x = engine_();
    while (x < reject);
    return int(int64_t(Low) + int64_t(x % range));
}
