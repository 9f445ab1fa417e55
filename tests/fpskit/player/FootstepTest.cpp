// Footsteps: the surface under the feet picks the sound group; the speed picks the rate.
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/PrimitiveColliders.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/player/kx_CameraRay.h"
#include "fpskit/player/kx_Footstep.h"
#include "tests/harness/TestWorld.h"

namespace {

// The library under test has two groups: one with an empty name holding clips[0] and "Metal"
// holding clips[1], so a case can name the clip it expects by index. The raw pointers refer to
// things made in or handed to the world inside tw.
class FootstepTest : public ::testing::Test {
protected:
    void SetUp() override {
        fps::RegisterCoreTypes();
        fps::RegisterPhysicsTypes();
        RegisterFpskitTypes();
        auto lib = std::make_unique<kx_FootStepsLibrary>();
        for (const char* name : {"stone", "metal"}) {
            // Adopt takes over the clip and hands back a pointer of a more general type, hence the
            // cast. The kept pointer is only for comparing with lastClip.
            clips.push_back(static_cast<fps::AudioClip*>(
                world().Assets().Adopt(std::string("test/") + name,
                                       fps::AudioClip::FromSamples(name, {0, 0.1f}, 1, 44100))));
        }
        // The order matters: a tag that matches no group falls back to the first one, so the
        // "Grass" case expects clips[0].
        lib->Groups = {{"", {fps::Ref<fps::AudioClip>(clips[0])}},
                       {"Metal", {fps::Ref<fps::AudioClip>(clips[1])}}};
        library =
            static_cast<kx_FootStepsLibrary*>(world().Assets().Adopt("test/steps", std::move(lib)));
        fps::SceneObject& feet = world().CreateObject("Feet");
        feet.GetTransform().SetPosition({0, 0.1f, 0});
        footstep = feet.AddComponent<kx_Footstep>();
        footstep->footStepsLibrary.Reset(library);
    }
    fps::SceneObject& Floor(const char* tag, float x) {
        fps::SceneObject& o = world().CreateObject(tag);
        o.SetTag(tag);
        // A box 1 high centred at -0.5 has its top at y = 0, just below feet held at 0.1. Boxes 2
        // wide at x = 0, 4 and 8 cover -1 to 1, 3 to 5 and 7 to 9, so a downward ray meets one
        // floor at most.
        o.GetTransform().SetPosition({x, -0.5f, 0});
        o.AddComponent<fps::BoxCollider>()->SetSize({2, 1, 2});
        return o;
    }
    fps::World& world() { return tw.world(); }
    fps::test::TestWorld tw;
    std::vector<fps::AudioClip*> clips;
    kx_FootStepsLibrary* library = nullptr;
    kx_Footstep* footstep = nullptr;
};

TEST_F(FootstepTest, TheSurfaceTagPicksTheGroup) {
    Floor("Metal", 0);
    Floor("Grass", 4);
    fps::SceneObject& terrain = Floor("Terrain", 8);
    // This object carries the tag "Terrain", yet the case below expects an empty tag: the
    // component's answer takes the place of the object's own tag.
    terrain.AddComponent<kx_TerrainSurfaces>();
    world().Step();
    struct Case {
        float x;
        const char* tag;
        int clip;
    } cases[] = {
        {0, "Metal", 1},
        {4, "Grass", 0},  // no group of its own: the first group
        {8, "", 0},       // the terrain stub answers no tag
    };
    for (const Case& c : cases) {
        footstep->GetTransform().SetPosition({c.x, 0.1f, 0});
        world().Step();
        // Read after the world step, so that a footstep played during the step itself could not be
        // mistaken for the one asked for here.
        const int before = footstep->stepsPlayed;
        footstep->DetectAndPlaySurface();
        EXPECT_EQ(footstep->stepsPlayed, before + 1) << c.x;
        EXPECT_EQ(footstep->lastTag, c.tag) << c.x;
        EXPECT_EQ(footstep->lastClip, clips[c.clip]) << c.x;
        EXPECT_GE(footstep->lastPitch, 0.95f);
        EXPECT_LE(footstep->lastPitch, 1.05f);
        EXPECT_FLOAT_EQ(footstep->lastVolume, 0.7f);
    }
    // Nothing within 5 m below: no step.
    footstep->GetTransform().SetPosition({40, 0.1f, 0});
    // The last floor ends at x = 9, so at x = 40 the ray has nothing to hit and the counter must
    // stay put.
    world().Step();
    const int before = footstep->stepsPlayed;
    footstep->DetectAndPlaySurface();
    EXPECT_EQ(footstep->stepsPlayed, before);
}

TEST_F(FootstepTest, StepsComeFasterWhenRunning) {
    Floor("Metal", 0);
    world().Step();
    struct Case {
        float speed;
        float rate;
    } cases[] = {{7, 0.34f}, {4, 0.44f}, {2, 0.54f}};
    for (const Case& c : cases) {
        int steps = 0;
        footstep->UpdateStep(c.speed);  // sets the rate for this speed
        // Counting starts after the first call, so a step played by that call is left out.
        const int start = footstep->stepsPlayed;
        const double t0 = world().Clock().Time();
        while (world().Clock().Time() - t0 < 3.0) {
            world().Step();
            footstep->UpdateStep(c.speed);
        }
        steps = footstep->stepsPlayed - start;
        // Three seconds give about 8.8 steps at 0.34 s, 6.8 at 0.44 s and 5.6 at 0.54 s. The
        // tolerance of 1.5 absorbs where in its interval the count begins and ends.
        EXPECT_NEAR(steps, 3.0 / c.rate, 1.5) << c.speed;
    }
}

TEST(CameraRayDetectableEventTest, RaisesItsLists) {
    fps::RegisterCoreTypes();
    RegisterFpskitTypes();
    fps::test::TestWorld tw;
    auto* e = tw.world().CreateObject("Sign").AddComponent<kx_CameraRayDetectableEvent>();
    int on = 0, off = 0;
    e->onDetected.AddListener([&] { ++on; });
    e->onUndetected.AddListener([&] { ++off; });
    // The calls go through the interface, not the concrete type. Two detections in a row raise the
    // list twice, so repeats are not merged.
    IRayDetectable& d = *e;
    d.OnRayDetectedByPlayer();
    d.OnRayDetectedByPlayer();
    d.OnUnDetectedByPlayer();
    EXPECT_EQ(on, 2);
    EXPECT_EQ(off, 1);
}

}  // namespace
