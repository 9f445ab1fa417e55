// The shooting range as shipped: the player, driven through the key map,
// shoots the training dummy's parts, a bottle and the backstop.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/nav/NavRegistration.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsRegistration.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/input/kx_Input.h"
#include "fpskit/misc/kx_ObjectPooling.h"
#include "fpskit/weapon/kx_Gun.h"
#include "game/GameTypes.h"
#include "game/bullets/HitBox.h"
#include "game/combat/HealthManager.h"
#include "tests/harness/TestWorld.h"

namespace {

using fps::KeyCode;
using fps::SceneObject;
using fps::Vector3;

// The dummy's health for the test: it keeps every blow.
class DummyHealth : public HealthManager {
    FPS_TYPE(DummyHealth, HealthManager)
public:
    struct Blow {
        float damage;
        std::string part;
    };
    std::vector<Blow> blows;
    int GetHealth() override { return 100; }
    int GetMaxHealth() override { return 100; }
    void TakeDamage(Vector3, Vector3, float damage, fps::Collider* part,
                    fps::SceneObject*) override {
        // `part` may be null, and then the blow is kept under an empty name.
        blows.push_back({damage, part ? part->Owner().Name() : std::string()});
    }
    using HealthManager::TakeDamage;
};
void DummyHealth::Reflect(fps::TypeBuilder<DummyHealth>&) {}

// Plays the shipped scene through scripted keys. ShootAt aims and fires, the scene's own gun and
// pool do the rest, and the tests read the dummy's blows, the pool's copies and the counted
// sounds.
class RangeScenarioTest : public ::testing::Test {
protected:
    void SetUp() override {
        fps::RegisterCoreTypes();
        fps::RegisterPhysicsTypes();
        fps::RegisterNavTypes();
        RegisterFpskitTypes();
        RegisterGameTypes();
        fps::Register<DummyHealth>();
        ASSERT_TRUE(world().LoadScene("Range"));
        kx_Input::Initialize();
        dummy = world().Find("Dummy");
        ASSERT_NE(dummy, nullptr);
        // The health comes from the test, after the load has already enabled the dummy's hit
        // boxes.
        health = dummy->AddComponent<DummyHealth>();
        // The hit boxes find their health when enabled.
        dummy->SetActive(false);
        dummy->SetActive(true);
        eyes = world().Find("Player/Recoil/Eyes");
        // Falls back to the bare name, so that the eyes are still found when they hang under a
        // different path.
        if (!eyes) eyes = world().Find("Eyes");
        ASSERT_NE(eyes, nullptr);
        gun = world().FindObjectOfType<kx_Gun>();
        ASSERT_NE(gun, nullptr);
        world().StepSeconds(0.5);
    }
    fps::World& world() { return tw.world(); }
    fps::ScriptedInput& script() { return fps::Input::Current()->Scripted(); }

    // Aims down the sights at `point`, fires once and lets the bullet fly.
    void ShootAt(Vector3 point) {
        world().StepSeconds(1.5);  // the recoil settles, the fire rate has passed
        script().PressKey(fps::MouseButton(1));
        for (int i = 0; i < 20; ++i) {
            // Aimed again before each step, because a step may turn the eyes away from the point.
            Look(point);
            world().Step();
        }
        Look(point);
        script().PressKey(KeyCode::Mouse0);
        // One step with the button down: a frame must see the press before the release, while a
        // longer hold could let the gun fire again.
        world().Step();
        script().ReleaseKey(KeyCode::Mouse0);
        script().ReleaseKey(fps::MouseButton(1));
        world().StepSeconds(0.3);
    }
    // Works from where the eyes stand now, so the aim is stale once the player or the recoil has
    // moved them.
    void Look(Vector3 point) {
        fps::Transform& t = eyes->GetTransform();
        t.SetRotation(fps::Quaternion::LookRotation(point - t.Position()));
    }
    Vector3 PartCentre(const char* name) {
        return world().Find(std::string("Dummy/") + name)->GetTransform().Position();
    }

    fps::test::TestWorld tw;
    SceneObject* dummy = nullptr;
    SceneObject* eyes = nullptr;
    DummyHealth* health = nullptr;
    kx_Gun* gun = nullptr;
};

TEST_F(RangeScenarioTest, TheDummysPartsTakeTheirShareOfTheRiflesDamage) {
    // The blows below are worked from 24: 48 for the head, 24 for the chest, 12 for the hips. A
    // changed catalogue figure stops the test here instead of looking like wrong multipliers.
    ASSERT_EQ(gun->Damage(), 24) << "the assault rifle of the catalogue";
    ShootAt(PartCentre("Head"));
    ShootAt(PartCentre("Chest"));
    ShootAt(PartCentre("Hips"));
    ASSERT_EQ(health->blows.size(), 3u);
    EXPECT_EQ(health->blows[0].part, "Head");
    EXPECT_EQ(health->blows[0].damage, 48) << "head x2";
    EXPECT_EQ(health->blows[1].part, "Chest");
    EXPECT_EQ(health->blows[1].damage, 24);
    EXPECT_EQ(health->blows[2].part, "Hips");
    EXPECT_EQ(health->blows[2].damage, 12) << "floor(0.5 x 24)";
    // Three shots cost three rounds, 30 - 3 = 27, so none of the one-step clicks fired twice.
    EXPECT_EQ(gun->bulletsLeft(), 27);
}

TEST_F(RangeScenarioTest, ABottleBreaksAndTheBackstopTakesAnImpactFromThePool) {
    fps::NullAudioBackend& audio = *world().System<fps::AudioSystem>().Null();
    EXPECT_EQ(audio.CountPlays("audio/impact_concrete"), 0) << "idle pool copies stay silent";
    // Held by a Ref, since the hit destroys the bottle's object and it is asked about afterwards.
    fps::Ref<SceneObject> bottle(world().Find("Lanes/Bottle2"));
    ASSERT_TRUE(bottle);
    ShootAt(bottle->GetTransform().Position());
    EXPECT_FALSE(bottle) << "one hit breaks a bottle";
    auto* pool = world().FindObjectOfType<kx_ObjectPooling>();
    // Counts the copies in use; an entry whose object is gone adds 0.
    auto active = [&](const char* name) {
        int n = 0;
        for (auto& o : pool->pools.at(name).PoolList)
            n += o && o->ActiveSelf() ? 1 : 0;
        return n;
    };
    // Taken after the bottle shot, whose bullet may have left a concrete impact of its own. Only
    // the difference made by the next shot is checked.
    int before = active("decalc");
    int sounds = audio.CountPlays("audio/impact_concrete");
    ShootAt({-1.5f, 3, 24.5f});  // clear of the dummy
    EXPECT_EQ(active("decalc"), before + 1);
    EXPECT_EQ(audio.CountPlays("audio/impact_concrete"), sounds + 1);
    EXPECT_GE(audio.CountPlays("audio/ar_shot"), 2) << "the shots themselves";
    EXPECT_TRUE(health->blows.empty());
}

}  // namespace
