/*
 * Holds two shortcuts for turning about the vertical, UprightRotation and UprightDeltaAngle, to
 * the exact floats that the general Quaternion::Euler and mathf::DeltaAngle give. Both tests draw
 * their input from Angles and judge results with SameFloat, so a change in the last bit or in the
 * sign of a zero fails. The generators have fixed seeds, so the same build tries the same angles
 * on each run.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "engine/nav/UprightTurn.h"

namespace fps::test {
namespace {

// Same bits, or both not a number: the agents' recorded runs depend on it.
::testing::AssertionResult SameFloat(float got, float want) {
    // A plain == would take 0.0f and -0.0f for equal and a NaN for different from itself, so bits
    // are compared first and NaNs with differing bits are let through after.
    if (std::bit_cast<std::uint32_t>(got) == std::bit_cast<std::uint32_t>(want) ||
        (std::isnan(got) && std::isnan(want)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << got << " (bits " << std::bit_cast<std::uint32_t>(got) << ") is not " << want
           << " (bits " << std::bit_cast<std::uint32_t>(want) << ")";
}

// Edge values and a wide random spread: whole turns, signed zeros, near
// multiples of 180, tiny and huge magnitudes, infinities and NaN.
std::vector<float> Angles() {
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> a = {0.0f,    -0.0f,    1e-30f,   -1e-30f,      1e-45f,  0.005f,  90.0f,
                            -90.0f,  179.999f, 180.0f,   -180.0f,      180.01f, 359.99f, 360.0f,
                            -360.0f, 360.01f,  -359.99f, 540.0f,       720.0f,  1e7f,    -1e7f,
                            3e38f,   inf,      -inf,     std::nanf("")};
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> heading(-400.0f, 400.0f);
    for (int i = 0; i < 20000; ++i)
        a.push_back(heading(rng));
    // Raw bit patterns spread over the whole range of exponents, which the even spread above does
    // not, and now and then give a NaN.
    for (int i = 0; i < 2000; ++i)
        a.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(rng())));
    return a;
}

TEST(UprightTurnTest, RotationIsEulersAboutTheVerticalBitForBit) {
    for (float y : Angles()) {
        Quaternion got = UprightRotation(y), want = Quaternion::Euler(0, y, 0);
        ASSERT_TRUE(SameFloat(got.x, want.x)) << "x of yaw " << y;
        ASSERT_TRUE(SameFloat(got.y, want.y)) << "y of yaw " << y;
        ASSERT_TRUE(SameFloat(got.z, want.z)) << "z of yaw " << y;
        ASSERT_TRUE(SameFloat(got.w, want.w)) << "w of yaw " << y;
    }
}

TEST(UprightTurnTest, DeltaAngleIsTheGeneralOneBitForBit) {
    std::vector<float> a = Angles();
    std::mt19937 rng(9);
    for (float current : a) {
        // With 25 edge values among 22025 entries, two of them seldom meet here; the fixed pairs
        // below bring some together on purpose.
        float target = a[rng() % a.size()];
        ASSERT_TRUE(
            SameFloat(UprightDeltaAngle(current, target), mathf::DeltaAngle(current, target)))
            << "from " << current << " to " << target;
    }
    // Headings a whole turn apart and more take the general way.
    for (auto [current, target] : {std::pair{-180.0f, 180.0f}, std::pair{180.0f, -180.0f},
                                   std::pair{-180.01f, 180.01f}, std::pair{0.0f, 1080.5f}})
        EXPECT_TRUE(
            SameFloat(UprightDeltaAngle(current, target), mathf::DeltaAngle(current, target)));
}

}  // namespace
}  // namespace fps::test
