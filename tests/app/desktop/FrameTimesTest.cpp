/*
 * Feeds known frame durations to FrameTimes and checks which ones its percentiles return.
 */
#include <gtest/gtest.h>

#include "app/FrameTimes.h"
#include "tests/harness/AllocationCounter.h"

namespace {

TEST(FrameTimesTest, PercentilesByNearestRank) {
    // Added longest first, so the answers can't depend on arrival order; p = 150 must give the
    // largest value.
    FrameTimes t(100);
    EXPECT_EQ(t.Percentile(50), 0);
    for (int i = 100; i >= 1; --i)
        t.Add(i / 1000.0);
    struct Case {
        double p, expected;
    };
    for (const Case c :
         {Case{0, 0.001}, Case{50, 0.050}, Case{99, 0.099}, Case{100, 0.100}, Case{150, 0.100}})
        EXPECT_DOUBLE_EQ(t.Percentile(c.p), c.expected) << c.p;
}

TEST(FrameTimesTest, KeepsOnlyTheLatestFrames) {
    FrameTimes t(4);
    // Seven values into four slots: the three 9.0s must drop out, leaving 1.0 to 4.0.
    for (double v : {9.0, 9.0, 9.0, 1.0, 2.0, 3.0, 4.0})
        t.Add(v);
    EXPECT_EQ(t.Count(), 4u);
    EXPECT_DOUBLE_EQ(t.Percentile(100), 4.0);
    EXPECT_DOUBLE_EQ(t.Percentile(0), 1.0);
}

TEST(FrameTimesTest, AddingAndReadingDoNotAllocate) {
    FrameTimes t(64);
    // Starts after t is built, so construction isn't counted.
    fps::test::AllocationCounter counter;
    for (int i = 0; i < 200; ++i)
        t.Add(i * 0.001);
    const double p = t.Percentile(99);
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_GT(p, 0);
}

}  // namespace
