#include <gtest/gtest.h>

#include <cmath>

#include "app/AutopilotAim.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kFireAngle = 2.5f;

TEST(AutopilotAimTest, TheBotTurnsAtOnceAndIsOnTargetAtOnce) {
    AutopilotAim aim(AimHand::Bot(360));
    const AutopilotAim::Step near = aim.Track(3, -2, kFireAngle, 1, kFrame);
    EXPECT_FLOAT_EQ(near.yaw, 3);
    EXPECT_FLOAT_EQ(near.pitch, -2);
    EXPECT_FALSE(near.onTarget);
    const AutopilotAim::Step far = aim.Track(90, 1, kFireAngle, 1, kFrame);
    EXPECT_FLOAT_EQ(far.yaw, 6);  // 360 degrees a second
    EXPECT_TRUE(aim.Track(1, 1, kFireAngle, 1, kFrame).onTarget);
}

TEST(AutopilotAimTest, APersonWaitsTheirReactionTimeOnEachNewEnemy) {
    AutopilotAim aim(AimHand::Human(), 7);
    const float reaction = aim.Hand().reactionTime;
    ASSERT_GT(reaction, 0.2f);
    ASSERT_LT(reaction, 0.3f);
    for (int round = 0; round < 2; ++round) {
        aim.NewEnemy();
        float t = 0;
        int still = 0;
        AutopilotAim::Step s;
        // Even with the enemy right in the sights nothing happens before it.
        while ((t += kFrame) < reaction - 1e-4f) {
            s = aim.Track(0.1f, 0.1f, kFireAngle, 1, kFrame);
            EXPECT_EQ(s.yaw, 0);
            EXPECT_EQ(s.pitch, 0);
            EXPECT_FALSE(s.onTarget);
            ++still;
        }
        EXPECT_GE(still, static_cast<int>(reaction / kFrame) - 1);
        for (int i = 0; i < 3; ++i)
            s = aim.Track(20, 0, kFireAngle, 1, kFrame);
        EXPECT_GT(s.yaw, 0) << "round " << round;
    }
}

TEST(AutopilotAimTest, APersonTurnsNoFasterThanAWristAndLandsALittleOff) {
    AutopilotAim aim(AimHand::Human(), 3);
    const AimHand hand = aim.Hand();
    ASSERT_LT(hand.turnSpeed, 360);
    aim.NewEnemy();
    // An enemy 120 degrees round, the view turning as told.
    float yaw = 120;
    float pitch = -10;
    float fastest = 0;
    int onTarget = 0;
    float worst = 0;
    float best = 1e9f;
    for (int frame = 0; frame < 600; ++frame) {
        const AutopilotAim::Step s = aim.Track(yaw, pitch, kFireAngle, 1, kFrame);
        fastest = std::fmax(fastest, std::fabs(s.yaw) / kFrame);
        EXPECT_LE(std::fabs(s.yaw), hand.turnSpeed * kFrame + 1e-4f);
        EXPECT_LE(std::fabs(s.pitch), hand.turnSpeed * kFrame + 1e-4f);
        yaw -= s.yaw;
        pitch -= s.pitch;
        if (frame > 120) {
            onTarget += s.onTarget ? 1 : 0;
            worst = std::fmax(worst, std::fabs(yaw));
            best = std::fmin(best, std::fabs(yaw));
        }
    }
    // The long swing ran at the limit, and it took its time.
    EXPECT_NEAR(fastest, hand.turnSpeed, 1e-2f);
    // Settled: it fires, aiming within its error of the enemy but not on it.
    EXPECT_GT(onTarget, 400);
    EXPECT_LE(worst, hand.aimError + 1e-3f);
    EXPECT_GT(worst, 0.05f);
    EXPECT_LT(best, worst);
}

TEST(AutopilotAimTest, APersonFollowsAnEnemyRunningAcrossTheView) {
    AutopilotAim aim(AimHand::Human(), 11);
    aim.NewEnemy();
    float yaw = 0;
    const float drift = 40 * kFrame;  // 40 degrees a second
    float lag = 0;
    for (int frame = 0; frame < 300; ++frame) {
        yaw += drift;
        yaw -= aim.Track(yaw, 0, kFireAngle, 1, kFrame).yaw;
        if (frame > 120) lag = std::fmax(lag, std::fabs(yaw));
    }
    // Within its aim error and a frame's drift, not trailing ever further behind.
    EXPECT_LT(lag, aim.Hand().aimError + 2 * drift + 0.5f);
}

}  // namespace
