// The camera probe: activers, the cast period, detection calls and named triggers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/CoreTypes.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/PrimitiveColliders.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_UpdateManager.h"
#include "fpskit/player/kx_CameraRay.h"
#include "tests/harness/TestWorld.h"

namespace {

// Steps a small world frame by frame and checks when a camera probe casts and whom it tells.
// Lookable is the listener: it sits beside a box collider and counts the calls the probe makes on
// it. Each test starts with a new world holding an update manager and a probe, puts objects on the
// +z axis, switches the probe on through an activer or a trigger, steps, and reads the counters.
// While on, the probe casts only on every fifth frame, so a changed scene can take up to five
// steps to show in the counters.
class Lookable : public fps::Component, public IRayDetectable {
    FPS_TYPE(Lookable, fps::Component)

public:
    int detected = 0, undetected = 0;
    // World frame number of each detection, so that a test can check the cast period and not just
    // the total.
    std::vector<std::uint64_t> frames;
    void OnRayDetectedByPlayer() override {
        ++detected;
        frames.push_back(GetWorld().Clock().FrameCount());
    }
    void OnUnDetectedByPlayer() override { ++undetected; }
};
void Lookable::Reflect(fps::TypeBuilder<Lookable>&) {}

class CameraRayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fps::RegisterCoreTypes();
        fps::RegisterPhysicsTypes();
        RegisterFpskitTypes();
    }
    void SetUp() override {
        world().CreateObject("Updates").AddComponent<kx_UpdateManager>();
        ray = world().CreateObject("Camera").AddComponent<kx_CameraRay>();
    }
    // Collider and listener go on the same object. With the default size, a pickup at z = 1.5 has
    // its near face at z = 1.
    Lookable* Pickup(const char* name, fps::Vector3 at, fps::Vector3 size = {1, 1, 1}) {
        fps::SceneObject& o = world().CreateObject(name);
        o.GetTransform().SetPosition(at);
        o.AddComponent<fps::BoxCollider>()->SetSize(size);
        return o.AddComponent<Lookable>();
    }
    fps::World& world() { return tw.world(); }
    fps::test::TestWorld tw;
    kx_CameraRay* ray = nullptr;
};

TEST_F(CameraRayTest, ActiverIdsAreMadeUniqueAndKeepTheProbeOn) {
    EXPECT_FALSE(ray->IsCurrentlyDetecting());
    // SetActiver returns the id really given, which may differ from the one asked for; the
    // returned id is the one to switch off with.
    EXPECT_EQ(ray->SetActiver(true, 0), 0);
    EXPECT_EQ(ray->SetActiver(true, 0), 1) << "a second holder of id 0 gets a fresh id";
    EXPECT_TRUE(ray->IsCurrentlyDetecting());
    ray->SetActiver(false, 0);
    EXPECT_TRUE(ray->IsCurrentlyDetecting()) << "one activer left";
    ray->SetActiver(false, 1);
    EXPECT_FALSE(ray->IsCurrentlyDetecting());
    ray->SetActiver(false, 7);  // unknown ids change nothing
    EXPECT_FALSE(ray->IsCurrentlyDetecting());
}

TEST_F(CameraRayTest, CastsEveryFifthFrameAndTellsTheObjectLookedAt) {
    Lookable* pickup = Pickup("Rifle", {0, 0, 1.5f});
    world().Step();
    const std::uint64_t on = world().Clock().FrameCount();
    ray->SetActiver(true, 0);
    // Twenty frames end one short of the next cast at on + 21, so exactly four casts fall inside.
    world().StepFrames(20);
    // Frames 1, 6, 11 and 16 after switching on.
    EXPECT_EQ(pickup->frames, (std::vector<std::uint64_t>{on + 1, on + 6, on + 11, on + 16}));
    EXPECT_EQ(pickup->detected, 4) << "told on every cast that hits it";
    EXPECT_EQ(pickup->undetected, 0);
    // Looking away: told once, at the next cast.
    ray->GetTransform().SetRotation(fps::Quaternion::Euler(0, 180, 0));
    // Holds the casts at on + 21 and on + 26; a count of 1 shows that the second miss is not told
    // again.
    world().StepFrames(10);
    EXPECT_EQ(pickup->undetected, 1);
    EXPECT_EQ(ray->m_currentDetectedItem.Get(), nullptr);
}

TEST_F(CameraRayTest, SwitchingOffTellsTheCurrentObject) {
    Lookable* pickup = Pickup("Rifle", {0, 0, 1.5f});
    ray->SetActiver(true, 3);
    world().StepFrames(2);
    ASSERT_EQ(pickup->detected, 1);
    ray->SetActiver(false, 3);
    // Read without a step in between: the call comes from inside SetActiver, not from a later
    // cast.
    EXPECT_EQ(pickup->undetected, 1);
    world().StepFrames(10);
    EXPECT_EQ(pickup->detected, 1) << "no casts while off";
}

TEST_F(CameraRayTest, MovingToAnotherObjectAndToPlainColliders) {
    Lookable* a = Pickup("A", {0, 0, 1.5f});
    ray->SetActiver(true, 0);
    world().StepFrames(1);
    a->Owner().GetTransform().SetPosition({0, 10, 0});
    Lookable* b = Pickup("B", {0, 0, 1.2f});
    // One cast falls in these five frames, and it both releases A and reports B.
    world().StepFrames(5);
    EXPECT_EQ(a->undetected, 1);
    EXPECT_EQ(b->detected, 1);
    // A collider that is not detectable clears the current object.
    b->Owner().GetTransform().SetPosition({0, 10, 10});
    fps::SceneObject& wall = world().CreateObject("Wall");
    wall.GetTransform().SetPosition({0, 0, 1});
    wall.AddComponent<fps::BoxCollider>()->SetSize({2, 2, 0.2f});
    world().StepFrames(5);
    EXPECT_EQ(b->undetected, 1);
    EXPECT_EQ(ray->m_currentDetectedItem.Get(), nullptr);
}

TEST_F(CameraRayTest, BothMethodsHitWhenOnlyTheRayDoes) {
    ray->castMethod = CastMethod::Both;
    ray->boxDimesion = {0.01f, 0.01f, 0.01f};
    // Thin pole straight ahead; then a box probe offset so only a ray along the axis could tell.
    Lookable* pole = Pickup("Pole", {0, 0, 1.5f}, {0.05f, 2, 0.05f});
    ray->SetActiver(true, 0);
    world().StepFrames(1);
    EXPECT_EQ(pole->detected, 1);
    ray->castMethod = CastMethod::Ray;
    world().StepFrames(5);
    EXPECT_EQ(pole->detected, 2);
    // The pole's near face is at 1.5 - 0.025 = 1.475 m, out of reach at 1 m until ExtraRayDistance
    // is added.
    ray->DistanceCheck = 1;
    world().StepFrames(5);
    EXPECT_EQ(pole->undetected, 1) << "beyond the probe's reach";
    ray->ExtraRayDistance = 1;
    world().StepFrames(5);
    EXPECT_EQ(pole->detected, 3) << "the extra distance lengthens the probe";
}

TEST_F(CameraRayTest, NamedTriggersHearHitsAndMisses) {
    std::vector<std::string> heard;
    CameraRayTriggerInfo door{"Door", 0, [&](bool hit) { heard.push_back(hit ? "hit" : "lost"); }};
    // Writes a text of its own, so a wrongly accepted duplicate would show up in heard.
    CameraRayTriggerInfo again{"Door", 0, [&](bool) { heard.push_back("second"); }};
    EXPECT_EQ(ray->AddTrigger(door), 0);
    EXPECT_EQ(ray->AddTrigger(again), 0) << "a name already there: 0 and nothing changes";
    // AddTrigger brings its own activer, which is why the probe runs here without SetActiver and
    // stops after RemoveTrigger.
    EXPECT_EQ(ray->activers.size(), 1u);
    fps::SceneObject& o = world().CreateObject("Door");
    o.GetTransform().SetPosition({0, 0, 1.5f});
    o.AddComponent<fps::BoxCollider>()->SetSize({1, 1, 0.2f});
    world().StepFrames(1);
    o.GetTransform().SetPosition({0, 10, 0});
    world().StepFrames(5);
    world().StepFrames(5);  // a second miss says nothing more
    EXPECT_EQ(heard, (std::vector<std::string>{"hit", "lost"}));
    ray->RemoveTrigger(door);
    EXPECT_FALSE(ray->IsCurrentlyDetecting());
    EXPECT_TRUE(ray->triggers.empty());
}

}  // namespace
