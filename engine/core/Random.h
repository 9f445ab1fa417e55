#pragma once

#include <cstdint>

namespace fps {

// A seedable random stream (xoshiro128**): the same seed gives the same
// sequence on every machine. Parts that must not disturb the game's shared
// stream keep one of their own.
class RandomStream {
public:
    RandomStream() = default;
    explicit RandomStream(std::uint64_t seed) { Seed(seed); }

    void Seed(std::uint64_t seed);
    std::uint32_t Next();
    // Uniform in [0, 1].
    float Value();
    // Uniform in [min, max].
    float Range(float min, float max) { return min + (max - min) * Value(); }
    // Uniform in [min, max); min when max <= min.
    int Range(int min, int max);

private:
    std::uint32_t state_[4] = {0x9e3779b9u, 0x243f6a88u, 0xb7e15162u, 0x7f4a7c15u};
};

// The game's shared random stream.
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
