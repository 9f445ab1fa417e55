#pragma once

#include <cstdint>

namespace fps {

// The game's seedable random generator (xoshiro128**): the same seed gives the
// same sequence on every machine.
class Random {
public:
    static void Seed(std::uint64_t seed);
    // Uniform in [0, 1].
    static float Value();
    // Uniform in [min, max].
    static float Range(float min, float max);
    // Uniform in [min, max); min when max <= min.
    static int Range(int min, int max);
    static std::uint32_t Next();
};

}  // namespace fps
