/*
 * Checks when a hold-out timer reports survival, both for a timer that starts itself and for one
 * started by a call. Each case builds a 2 s timer in a fresh world, steps whole frames for 6 s of
 * game time and notes how often and when onSurvived fires. A negative expected time means that it
 * must stay silent and idle.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/core/CoreTypes.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/GameTypes.h"
#include "game/campaign/SurviveTimer.h"
#include "tests/harness/TestWorld.h"

namespace {

// One hold-out: how it is started and when its survival is told.
struct TimerCase {
    const char* name;
    bool autoStart;
    double startedAt;   // game seconds of a StartCountdown call; negative: none
    double survivedAt;  // expected game seconds of the raise; negative: never
};

// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const TimerCase& c, std::ostream* os) {
    *os << c.name;
}

class SurviveTimerTest : public ::testing::TestWithParam<TimerCase> {
protected:
    void SetUp() override {
        fps::RegisterCoreTypes();
        RegisterGameTypes();
    }
    fps::test::TestWorld tw;
};

TEST_P(SurviveTimerTest, RaisesOnceAfterItsDurationFromItsStart) {
    const TimerCase& c = GetParam();
    fps::World& world = tw.world();
    SurviveTimer* timer = world.CreateObject("Hold").AddComponent<SurviveTimer>();
    timer->duration = 2;
    timer->autoStart = c.autoStart;
    int raised = 0;
    double raisedAt = -1;
    timer->onSurvived.AddListener([&] {
        ++raised;
        raisedAt = world.Clock().Time();
    });
    bool startCalled = false;
    const double start = world.Clock().Time();
    // The latest raise is due at 3 s, so the window leaves about 3 s more in which a second one
    // would be caught.
    while (world.Clock().Time() - start < 6) {
        if (c.startedAt >= 0 && !startCalled && world.Clock().Time() - start >= c.startedAt) {
            timer->StartCountdown();
            startCalled = true;
        }
        world.Step();
    }
    if (c.survivedAt < 0) {
        EXPECT_EQ(raised, 0);
        EXPECT_FALSE(timer->Running());
        return;
    }
    ASSERT_EQ(raised, 1);
    // Within a frame or two of the due time: the count runs on whole frames.
    EXPECT_GE(raisedAt - start, c.survivedAt - 1e-6);
    EXPECT_LE(raisedAt - start, c.survivedAt + 2.0 / 60);
    EXPECT_FALSE(timer->Running());
}

// A start call at 1 s gives 1 + 2 = 3 s when nothing ran before it. With the count already
// running, the same call changes nothing and the raise stays at 2 s.
INSTANTIATE_TEST_SUITE_P(Starts, SurviveTimerTest,
                         ::testing::Values(TimerCase{"CountsFromTheFirstFrame", true, -1, 2},
                                           TimerCase{"WaitsForItsStart", false, -1, -1},
                                           TimerCase{"CountsFromAStartCall", false, 1, 3},
                                           TimerCase{"ALaterStartDoesNotRestartIt", true, 1, 2}),
                         [](const ::testing::TestParamInfo<TimerCase>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
