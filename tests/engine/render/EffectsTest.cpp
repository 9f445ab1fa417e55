/*
 * Checks particle systems and trails by advancing a test world in fixed 0.1 s steps, so that ages,
 * counts and positions can be worked out by hand. The fixture gives a test a fresh world holding
 * one particle system that has not been started. A particle test changes the settings, starts the
 * system with Play or Emit, steps the world and reads back the particles. The trail tests add an
 * object of their own and move it between steps instead.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTypes.h"
#include "tests/harness/AllocationCounter.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderTypes();
        tw = TestWorld::WithTempContent();
        // The expected numbers below rest on this step: one Step is 0.1 s, so ten make up the 1 s
        // duration.
        tw->world().SetFrameTime(0.1f);
        SceneObject& o = tw->world().CreateObject("Muzzle");
        ps = o.AddComponent<ParticleSystem>();
        ps->startLifetime = 0.5f;
        ps->duration = 1;
    }
    std::unique_ptr<TestWorld> tw;
    // Points into the world that tw holds, so it must not be used once tw is gone.
    ParticleSystem* ps = nullptr;
};

TEST_F(EffectsTest, BurstLivesItsLifetime) {
    ps->bursts = {{0, 12}};
    EXPECT_FALSE(ps->IsAlive());
    ps->Play();
    EXPECT_TRUE(ps->IsAlive());
    tw->world().Step();
    EXPECT_EQ(ps->ParticleCount(), 12);
    tw->world().StepFrames(4);  // 0.5 s after the burst
    EXPECT_EQ(ps->ParticleCount(), 12);
    tw->world().Step();
    EXPECT_EQ(ps->ParticleCount(), 0);
    tw->world().StepFrames(5);
    EXPECT_FALSE(ps->IsAlive()) << "a one-cycle system ends after its duration";
}

TEST_F(EffectsTest, EmissionRateOverTheCycle) {
    ps->emissionRate = 20;
    // Longer than the 1.5 s the test runs, so no particle expires and the count equals the number
    // emitted: 20 per second gives 2 a step, 10 after five steps.
    ps->startLifetime = 10;
    ps->Play();
    tw->world().StepFrames(5);
    EXPECT_EQ(ps->ParticleCount(), 10);
    tw->world().StepFrames(10);  // the cycle ends at 1 s: 20 in all
    EXPECT_EQ(ps->ParticleCount(), 20);
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_TRUE(ps->IsAlive());
}

TEST_F(EffectsTest, LoopingRepeatsBurstsAndStopLetsParticlesFinish) {
    ps->looping = true;
    ps->bursts = {{0.5f, 3}};
    ps->startLifetime = 0.25f;
    ps->Play();
    int seen = 0;
    for (int i = 0; i < 30; ++i) {
        tw->world().Step();
        // Keeps the peak, since the count falls back to zero between bursts. A burst is gone after
        // 0.25 s and the next comes 1 s later, so two never add up to 6.
        seen = std::max(seen, ps->ParticleCount());
    }
    EXPECT_EQ(seen, 3);
    EXPECT_TRUE(ps->IsPlaying());
    ps->Stop();
    EXPECT_FALSE(ps->IsPlaying());
    tw->world().StepFrames(10);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(EffectsTest, EmitIsCappedAndMovesParticlesForward) {
    ps->maxParticles = 5;
    ps->startSpeed = 10;
    ps->coneAngle = 0;
    ps->startLifetime = 5;
    ps->Emit(8);
    EXPECT_EQ(ps->ParticleCount(), 5);
    // Emit works without Play. One step at speed 10 covers 10 * 0.1 = 1 unit, and a cone angle of
    // 0 keeps it on the z axis.
    tw->world().Step();
    EXPECT_NEAR(ps->ParticleAt(0).position.z, 1.0f, 1e-4f);
    EXPECT_NEAR(ps->ParticleAt(0).position.x, 0.0f, 1e-4f);
}

TEST_F(EffectsTest, ColourBlendsOverLife) {
    ps->startColor = {1, 0, 0, 1};
    ps->endColor = {0, 0, 1, 0};
    ps->startLifetime = 1;
    ps->Emit(1);
    tw->world().StepFrames(5);
    Color c = ps->ParticleAt(0).color;
    EXPECT_NEAR(c.r, 0.5f, 1e-4f);
    EXPECT_NEAR(c.b, 0.5f, 1e-4f);
    EXPECT_NEAR(c.a, 0.5f, 1e-4f);
}

TEST_F(EffectsTest, PlayWithChildrenReachesTheWholeEffect) {
    SceneObject& child = tw->world().CreateObject("Smoke", &ps->GetTransform());
    auto* smoke = child.AddComponent<ParticleSystem>();
    smoke->bursts = {{0, 4}};
    ps->bursts = {{0, 2}};
    // Passing false starts this system alone; the default argument used below starts the child
    // too.
    ps->Play(false);
    tw->world().Step();
    EXPECT_EQ(smoke->ParticleCount(), 0);
    ps->Play();
    tw->world().Step();
    EXPECT_EQ(smoke->ParticleCount(), 4);
    ps->Stop();
    EXPECT_FALSE(smoke->IsPlaying());
}

TEST_F(EffectsTest, PlayingAllocatesNothing) {
    SceneObject& child = tw->world().CreateObject("Smoke", &ps->GetTransform());
    child.AddComponent<ParticleSystem>()->bursts = {{0, 4}};
    ps->bursts = {{0, 6}};
    ps->Play();
    // The first run comes before the counter is created, so allocations made on first use are not
    // counted.
    tw->world().Step();
    AllocationCounter counter;
    for (int i = 0; i < 200; ++i) {
        ps->Play();
        tw->world().Step();
    }
    EXPECT_EQ(counter.Count(), 0);
}

TEST_F(EffectsTest, TrailKeepsTheLastSecondsOfPath) {
    SceneObject& bullet = tw->world().CreateObject("Tracer");
    auto* trail = bullet.AddComponent<Trail>();
    trail->time = 0.25f;
    trail->startWidth = 0.1f;
    trail->endWidth = 0;
    for (int i = 0; i < 10; ++i) {
        bullet.GetTransform().SetPosition({0, 0, static_cast<float>(i)});
        // Moving first and stepping second lets the step record the new position.
        tw->world().Step();
    }
    // Points at most 0.25 s old: this frame's and the two before it.
    ASSERT_EQ(trail->PointCount(), 3);
    EXPECT_EQ(trail->PointAt(2).position, Vector3(0, 0, 9));
    EXPECT_NEAR(trail->WidthAt(trail->PointAt(2)), 0.1f, 1e-5f);
    // The oldest point is 0.2 s old, 0.2 / 0.25 = 0.8 of the way from 0.1 to 0, which leaves 0.02.
    EXPECT_NEAR(trail->WidthAt(trail->PointAt(0)), 0.02f, 1e-5f);
    trail->emitting = false;
    // After three more steps the newest point is 0.3 s old, past the 0.25 s limit.
    tw->world().StepFrames(3);
    EXPECT_EQ(trail->PointCount(), 0);
}

TEST_F(EffectsTest, TrailSkipsPointsCloserThanTheMinimum) {
    SceneObject& o = tw->world().CreateObject("Slow");
    auto* trail = o.AddComponent<Trail>();
    // Well beyond the 1 s of the test, so points go missing through distance and not through age.
    trail->time = 10;
    trail->minVertexDistance = 1;
    for (int i = 0; i < 10; ++i) {
        o.GetTransform().SetPosition({0, 0, i * 0.3f});
        tw->world().Step();
    }
    EXPECT_EQ(trail->PointCount(), 3);  // at 0, 1.2, 2.4
}

}  // namespace
}  // namespace fps::test
