#pragma once
// The dice's random source: one generator, seeded once, from the system's
// entropy for a real game or from a given seed for the simulator and the
// tests. Every draw is uniform; a whole run replays from the same seed on
// every machine, because both the engine and the reduction to a range are
// fixed here rather than left to the standard library's distributions.

#include <cstdint>
#include <random>

class clsRandom {
public:
    // Seeded from the system's entropy.
    clsRandom();
    // Seeded with Seed: the same seed gives the same draws.
    explicit clsRandom(uint64_t Seed);
    virtual ~clsRandom() = default;

    clsRandom(const clsRandom&) = delete;
    clsRandom& operator=(const clsRandom&) = delete;

    // A whole number from Low to High inclusive, every one equally likely.
    // Virtual so that a test can script the draws.
    virtual int Between(int Low, int High);

    // A face of a die, 1 to 6.
    int Face() { return Between(1, 6); }

private:
    std::mt19937_64 engine_;
};
