/*
 * Expands one 64-bit seed into four 32-bit state words and steps them with shifts, rotations and
 * xors. Value and Range each take their result from a single Next call. The Random functions
 * forward to one shared stream, so the order in which its callers draw decides what each of them
 * gets.
 */
#include "engine/core/Random.h"

namespace fps {

namespace {
RandomStream g_stream;

std::uint32_t Rotl(std::uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
}  // namespace

void RandomStream::Seed(std::uint64_t seed) {
    std::uint64_t x = seed;
    std::uint64_t a = SplitMix(x), b = SplitMix(x);
    state_[0] = static_cast<std::uint32_t>(a);
    state_[1] = static_cast<std::uint32_t>(a >> 32);
    state_[2] = static_cast<std::uint32_t>(b);
    state_[3] = static_cast<std::uint32_t>(b >> 32);
    // Next maps an all-zero state to itself, so it would return 0 forever; one set bit prevents
    // that.
    if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
}

std::uint32_t RandomStream::Next() {
    std::uint32_t* s = state_;
    const std::uint32_t result = Rotl(s[1] * 5, 7) * 9;
    // Taken before s[1] changes below.
    const std::uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

float RandomStream::Value() {
    return static_cast<float>(Next() >> 8) / static_cast<float>(0xFFFFFF);
}

int RandomStream::Range(int min, int max) {
    if (max <= min) return min;
    // Widened first, because max - min can exceed an int.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Scales by the high half of the product: for Range(0, 10), a draw of 0x80000000 gives 5.
    return static_cast<int>(
        min + static_cast<std::int64_t>((static_cast<std::uint64_t>(Next()) * span) >> 32));
}

void Random::Seed(std::uint64_t seed) {
    g_stream.Seed(seed);
}
std::uint32_t Random::Next() {
    return g_stream.Next();
}
float Random::Value() {
    return g_stream.Value();
}
float Random::Range(float min, float max) {
    return g_stream.Range(min, max);
}
int Random::Range(int min, int max) {
    return g_stream.Range(min, max);
}

}  // namespace fps
