// The arsenal's content in the shooting range: every template and asset
// loads, a thrown grenade hurts two dummies, a launcher round bursts on the
// backstop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/LoadContext.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/nav/NavRegistration.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/render/ParticleSystem.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/explosion/kx_DamageArea.h"
#include "fpskit/explosion/kx_ExplosionDamage.h"
#include "fpskit/explosion/kx_GrenadeLauncherProjectile.h"
#include "fpskit/explosion/kx_Projectile.h"
#include "fpskit/input/kx_Input.h"
#include "fpskit/weapon/kx_Gun.h"
#include "fpskit/weapon/kx_GunManager.h"
#include "game/GameTypes.h"
#include "game/combat/HealthManager.h"
#include "game/explosion/Explosion.h"
#include "tests/harness/TestWorld.h"

namespace {

using fps::KeyCode;
using fps::SceneObject;
using fps::Vector3;

// Keeps the damage of blows that arrive through the overload with a position, and leaves health at
// 100 so a dummy cannot die during a test. Overriding one overload hides the others, hence the
// using line.
class RangeBlastHealth : public HealthManager {
    FPS_TYPE(RangeBlastHealth, HealthManager)
public:
    std::vector<float> blows;
    int GetHealth() override { return 100; }
    int GetMaxHealth() override { return 100; }
    void TakeDamage(Vector3, Vector3, float damage, fps::Collider*, fps::SceneObject*) override {
        blows.push_back(damage);
    }
    using HealthManager::TakeDamage;
};
void RangeBlastHealth::Reflect(fps::TypeBuilder<RangeBlastHealth>&) {}

// Scenes and templates name their components by type, so each test runs this before its first load
// or template lookup.
void RegisterAll() {
    fps::RegisterCoreTypes();
    fps::RegisterPhysicsTypes();
    fps::RegisterNavTypes();
    RegisterFpskitTypes();
    RegisterGameTypes();
}

TEST(ArsenalContentTest, EveryTemplateAndAssetLoads) {
    RegisterAll();
    fps::test::TestWorld tw;
    for (const char* name :
         {"weapons/Knife", "weapons/HandGrenade", "weapons/GrenadeLauncher",
          "explosion/KitExplosion", "explosion/GrenadeBody", "explosion/ImpactGrenadeBody",
          "explosion/LauncherRound", "explosion/MolotovBody", "explosion/MolotovFire",
          "explosion/SmokeBody", "explosion/SmokeCloud", "props/ExplosiveBarrel", "props/AmmoBox",
          "props/RifleAmmunition", "props/MedicalKit", "props/Door", "props/DecalManager",
          "props/ItemManager", "pool/BulletMark"}) {
        // A fresh error for each name keeps one failure's message out of the next. EXPECT rather
        // than ASSERT lets the loop go on, so one run lists every template that fails.
        fps::LoadError e;
        EXPECT_NE(tw.world().Templates().TryGet(name, e), nullptr) << name << ": " << e.Message();
    }
    for (const char* path : {"loadouts/Assault", "loadouts/Sniper", "loadouts/Support",
                             "loadouts/Engineer", "decals/SurfaceDecals"}) {
        fps::LoadError e;
        EXPECT_NE(tw.world().Assets().TryLoad(path, nullptr, e), nullptr)
            << path << ": " << e.Message();
    }
}

class ArsenalRangeTest : public ::testing::Test {
protected:
    // The types must be known before the Range scene loads, and the rifle and eyes can be looked
    // up only after it. The ASSERTs end SetUp early, so a missing object is reported here and not
    // as a null pointer later.
    void SetUp() override {
        RegisterAll();
        fps::Register<RangeBlastHealth>();
        ASSERT_TRUE(world().LoadScene("Range"));
        kx_Input::Initialize();
        rifle = world().FindObjectOfType<kx_Gun>();
        ASSERT_NE(rifle, nullptr);
        eyes = world().Find("Player/Eyes");
        ASSERT_NE(eyes, nullptr);
        world().StepSeconds(1.5);
    }
    fps::World& world() { return tw.world(); }
    fps::ScriptedInput& script() { return fps::Input::Current()->Scripted(); }

    // The weapon of template `name` in the player's hands instead of the rifle.
    kx_Gun* Hold(const char* name) {
        SceneObject* t = world().Templates().Get(name);
        EXPECT_NE(t, nullptr) << name;
        if (!t) return nullptr;
        // The rifle is switched off, not destroyed, so its transform can still give the parent
        // that the new weapon is placed under.
        rifle->Owner().SetActive(false);
        SceneObject& w = world().Instantiate(*t, rifle->GetTransform().Parent());
        world().StepSeconds(1.2);  // past the draw clip (the launcher's lasts 1 s)
        return w.GetComponent<kx_Gun>();
    }
    // Puts a recording health on a dummy. The health is added after the dummy's hit boxes already
    // exist, so the dummy is switched off and on again to make them look it up; without that they
    // would not report to it.
    RangeBlastHealth* DummyAt(SceneObject& dummy, Vector3 at) {
        dummy.GetTransform().SetPosition(at);
        auto* h = dummy.AddComponent<RangeBlastHealth>();
        // The hit boxes find their health when enabled.
        dummy.SetActive(false);
        dummy.SetActive(true);
        return h;
    }
    // Holds the trigger through exactly one step. The release comes after the step, so the press
    // is still down while the world updates.
    void Pull() {
        script().PressKey(KeyCode::Mouse0);
        world().Step();
        script().ReleaseKey(KeyCode::Mouse0);
    }

    // Declared before the two pointers, which refer to objects inside this world and are valid
    // only while it lives.
    fps::test::TestWorld tw;
    kx_Gun* rifle = nullptr;
    SceneObject* eyes = nullptr;
};

TEST_F(ArsenalRangeTest, AGrenadeThrownBetweenTwoDummiesHurtsBoth) {
    SceneObject* first = world().Find("Dummy");
    ASSERT_NE(first, nullptr);
    // Cloned before DummyAt adds a health to the first dummy. Done the other way round, the copy
    // would carry a cloned health and then be given another.
    SceneObject& second = world().Instantiate(*first);
    RangeBlastHealth* a = DummyAt(*first, {-1.5f, 0, 9});
    RangeBlastHealth* b = DummyAt(second, {1.5f, 0, 9});
    kx_Gun* grenade = Hold("weapons/HandGrenade");
    ASSERT_NE(grenade, nullptr);
    ASSERT_EQ(grenade->WeaponType(), GunType::Grenade);
    // The aim point is on the floor midway between the dummies: they stand at x -1.5 and 1.5 with
    // z 9, so (0, 0, 9) is 1.5 from both.
    eyes->GetTransform().SetRotation(
        fps::Quaternion::LookRotation(Vector3{0, 0, 9} - eyes->GetTransform().Position()));
    Pull();
    // The grenade leaves the hand DelayFire seconds after the press, so the count of thrown
    // projectiles is read a little after that.
    world().StepSeconds(grenade->DelayFire + 0.1);
    ASSERT_EQ(grenade->ProjectilesThrown(), 1);
    // Covers the flight and the fuse. The blast must still exist at the end of this wait, and be
    // gone 1.6 s later.
    world().StepSeconds(3.2);
    EXPECT_EQ(a->blows.size(), 1u);
    EXPECT_EQ(b->blows.size(), 1u);
    ASSERT_FALSE(a->blows.empty());
    EXPECT_GE(a->blows[0], grenade->Info.Damage * 0.5f) << "the catalogue's grenade damage, scaled";
    ASSERT_NE(world().FindObjectOfType<kx_ExplosionDamage>(), nullptr);
    world().StepSeconds(1.6);
    EXPECT_EQ(world().FindObjectOfType<kx_ExplosionDamage>(), nullptr)
        << "the blast removed itself";
}

TEST_F(ArsenalRangeTest, ARifleBulletSetsOffABarrelAndItsNeighbour) {
    SceneObject* t = world().Templates().Get("props/ExplosiveBarrel");
    ASSERT_NE(t, nullptr);
    auto* first = world().Instantiate(*t, Vector3{-1, 0, 7}, {}).GetComponent<Explosion>();
    // About 1.1 from the first barrel (1 in x, 0.5 in z). The bullet is aimed at the first one
    // only, so this one can go off only through the chain.
    auto* second = world().Instantiate(*t, Vector3{-2, 0, 7.5f}, {}).GetComponent<Explosion>();
    world().StepSeconds(1.5);
    // Read after the wait, so the aim follows where the barrel stands now. The extra 0.6 lifts the
    // aim from the barrel's origin to its body.
    Vector3 at = first->GetTransform().Position() + Vector3{0, 0.6f, 0};
    eyes->GetTransform().SetRotation(
        fps::Quaternion::LookRotation(at - eyes->GetTransform().Position()));
    Pull();
    world().StepSeconds(0.3);
    EXPECT_TRUE(first->HasGoneOff());
    EXPECT_TRUE(second->HasGoneOff()) << "set off by its neighbour";
    EXPECT_TRUE(first->_explosionAudioVisual->ActiveSelf());
}

// Each blast is heard once, where and when it goes off, and nothing booms
// before the first one.
TEST_F(ArsenalRangeTest, EveryBlastPlaysTheExplosionSoundAsItGoesOff) {
    // The null backend makes no sound but records each play with its clip, time and position,
    // which is what the checks below read.
    fps::NullAudioBackend& audio = *world().System<fps::AudioSystem>().Null();
    SceneObject* t = world().Templates().Get("props/ExplosiveBarrel");
    ASSERT_NE(t, nullptr);
    auto* barrel = world().Instantiate(*t, Vector3{-1, 0, 7}, {}).GetComponent<Explosion>();
    world().StepSeconds(1.5);
    EXPECT_EQ(audio.CountPlays("audio/explosion"), 0) << "a barrel standing is silent";
    Vector3 at = barrel->GetTransform().Position() + Vector3{0, 0.6f, 0};
    eyes->GetTransform().SetRotation(
        fps::Quaternion::LookRotation(at - eyes->GetTransform().Position()));
    // Taken before Pull, because the step inside Pull may already fire the shot. The first boom
    // must fall between this time and 0.3 s after it.
    const double shot = world().System<fps::AudioSystem>().Now();
    Pull();
    world().StepSeconds(0.3);
    ASSERT_TRUE(barrel->HasGoneOff());
    ASSERT_EQ(audio.CountPlays("audio/explosion"), 1);

    // Hold also lets 1.2 s pass, which keeps the second blast well clear of the first in the
    // record.
    kx_Gun* launcher = Hold("weapons/GrenadeLauncher");
    ASSERT_NE(launcher, nullptr);
    eyes->GetTransform().SetRotation(
        fps::Quaternion::LookRotation(Vector3{0, 2, 24.9f} - eyes->GetTransform().Position()));
    Pull();
    kx_ExplosionDamage* blast = nullptr;
    // Steps one at a time and stops at the first step that shows a blast, so the time read below
    // is the moment of the burst. The limit of 120 ends the loop if the round never bursts.
    for (int i = 0; i < 120 && !blast; ++i) {
        world().Step();
        blast = world().FindObjectOfType<kx_ExplosionDamage>();
    }
    ASSERT_NE(blast, nullptr);
    const double burst = world().System<fps::AudioSystem>().Now();
    // Copied now, since the blast object removes itself after a while and the comparison comes
    // later.
    const Vector3 burstAt = blast->GetTransform().Position();
    // One more step, so a sound that starts on the step after the blast appears is counted too.
    // The 0.05 s tolerance on its time allows for that delay.
    world().Step();
    EXPECT_EQ(audio.CountPlays("audio/explosion"), 2) << "the launcher round's blast";

    std::vector<fps::NullAudioBackend::PlayRecord> booms;
    // The record holds plays of other clips too, so the booms are picked out by clip name, after a
    // check that the record has a clip at all.
    for (std::size_t i = 0; i < audio.PlayCount(); ++i)
        if (audio.PlayAt(i).clip && audio.PlayAt(i).clip->ClipName() == "audio/explosion")
            booms.push_back(audio.PlayAt(i));
    ASSERT_EQ(booms.size(), 2u);
    EXPECT_GE(booms[0].time, shot);
    EXPECT_LE(booms[0].time, shot + 0.3);
    EXPECT_LT((booms[0].position - barrel->GetTransform().Position()).Magnitude(), 1.5f);
    EXPECT_NEAR(booms[1].time, burst, 0.05);
    EXPECT_LT((booms[1].position - burstAt).Magnitude(), 0.01f) << "heard where it burst";
    EXPECT_FLOAT_EQ(booms[1].spatialBlend, 1);
}

// A round of `name` dropped from above the range floor by "Thrower".
kx_Projectile* DropRound(fps::World& world, const char* name, Vector3 at) {
    SceneObject* t = world.Templates().Get(name);
    EXPECT_NE(t, nullptr) << name;
    if (!t) return nullptr;
    // Nearly straight down but tilted forward: a direction exactly along the vertical would be
    // parallel to the usual up axis and leave the rotation's roll undefined.
    SceneObject& o = world.Instantiate(*t, at, fps::Quaternion::LookRotation({0, -1, 0.2f}));
    auto* round = o.GetComponent<kx_Projectile>();
    BulletData data;
    data.Speed = 6;
    // VantaActor is optional and must be given a value before its name can be set. The name
    // travels with the round, and the fire it leaves is later checked for it.
    data.VantaActor.emplace();
    data.VantaActor->Name = "Thrower";
    round->InitProjectile(data);
    return round;
}

TEST_F(ArsenalRangeTest, AMolotovCatchesFireWhereItLandsAndTheFireBurnsOut) {
    // Held as a Ref because the round is destroyed on landing; the Ref then reads false where a
    // plain pointer would dangle.
    fps::Ref<kx_Projectile> round(DropRound(world(), "explosion/MolotovBody", {0, 3, 9}));
    ASSERT_TRUE(round);
    kx_DamageArea* fire = nullptr;
    for (int i = 0; i < 120 && !fire; ++i) {
        world().Step();
        fire = world().FindObjectOfType<kx_DamageArea>();
    }
    ASSERT_NE(fire, nullptr) << "it broke on the floor";
    EXPECT_FALSE(round);
    EXPECT_LT(fire->GetTransform().Position().y, 0.3f) << "on the ground";
    EXPECT_EQ(fire->from, "Thrower");
    EXPECT_EQ(world().FindObjectOfType<kx_ExplosionDamage>(), nullptr) << "a fire, no blast";
    // The lifetime is read from the fire before the wait begins. Afterwards the fire is gone and
    // its pointer must not be used, so the next check searches the world again.
    world().StepSeconds(fire->lifetime + 0.5);
    EXPECT_EQ(world().FindObjectOfType<kx_DamageArea>(), nullptr) << "burnt out";
}

TEST_F(ArsenalRangeTest, ASmokeRoundReleasesACloudThatClearsAfterItsLifetime) {
    fps::Ref<kx_Projectile> round(DropRound(world(), "explosion/SmokeBody", {0, 0.5f, 9}));
    ASSERT_TRUE(round);
    // The two waits bracket the 2 s fuse: the round must still be there at 1.9 s and be gone at
    // 2.2 s.
    world().StepSeconds(1.9);
    ASSERT_TRUE(round) << "the fuse runs 2 s";
    world().StepSeconds(0.3);
    EXPECT_FALSE(round);
    SceneObject* cloud = world().Find("SmokeCloud");
    ASSERT_NE(cloud, nullptr);
    // The Ref outlives the cloud, so the last check can ask whether the particle system is gone.
    fps::Ref<fps::ParticleSystem> smoke(cloud->GetComponent<fps::ParticleSystem>());
    ASSERT_TRUE(smoke);
    world().StepSeconds(3);
    EXPECT_GT(smoke->ParticleCount(), 20) << "a thick cloud";
    EXPECT_EQ(world().FindObjectOfType<kx_ExplosionDamage>(), nullptr) << "smoke does not blast";
    world().StepSeconds(13);
    EXPECT_FALSE(smoke) << "cleared";
}

TEST_F(ArsenalRangeTest, ALauncherRoundBurstsWhereItMeetsTheBackstop) {
    SceneObject* dummy = world().Find("Dummy");
    ASSERT_NE(dummy, nullptr);
    // Off the line of fire but within the blast. The aim point (0, 2, 24.9) is near the burst,
    // which is expected at about z 24.5; from there the dummy is 2 away in x, 2.5 in z and 2 in
    // height, about 3.8 in all against a radius of 6.
    RangeBlastHealth* near = DummyAt(*dummy, {-2, 0, 22});
    kx_Gun* launcher = Hold("weapons/GrenadeLauncher");
    ASSERT_NE(launcher, nullptr);
    // Read before the shot, so the test holds whatever magazine size the template gives.
    const int rounds = launcher->bulletsLeft();
    eyes->GetTransform().SetRotation(
        fps::Quaternion::LookRotation(Vector3{0, 2, 24.9f} - eyes->GetTransform().Position()));
    Pull();
    EXPECT_EQ(launcher->bulletsLeft(), rounds - 1);
    ASSERT_NE(world().FindObjectOfType<kx_GrenadeLauncherProjectile>(), nullptr) << "in flight";
    kx_ExplosionDamage* blast = nullptr;
    for (int i = 0; i < 120 && !blast; ++i) {
        world().Step();
        blast = world().FindObjectOfType<kx_ExplosionDamage>();
    }
    ASSERT_NE(blast, nullptr) << "the round burst";
    EXPECT_NEAR(blast->GetTransform().Position().z, 24.5f, 0.6f) << "at the backstop's face";
    EXPECT_FLOAT_EQ(blast->explosionRadius, 6) << "the launcher's radius, not its impact force";
    EXPECT_EQ(world().FindObjectOfType<kx_GrenadeLauncherProjectile>(), nullptr);
    // The loop stops on the step in which the blast first appears; one more step gives it time to
    // deal its blow.
    world().Step();
    EXPECT_EQ(near->blows.size(), 1u) << "the dummy beside the impact";
}

}  // namespace

namespace {

TEST(PlayerLoadoutTest, ThePlayerTemplateSpawnsWithTheAssaultLoadout) {
    RegisterAll();
    fps::test::TestWorld tw;
    SceneObject* t = tw.world().Templates().Get("Player");
    ASSERT_NE(t, nullptr);
    SceneObject& player = tw.world().Instantiate(*t);
    // One step lets the new player's components start and fill the equipment slots before they are
    // read.
    tw.world().Step();
    auto* manager = player.GetComponentInChildren<kx_GunManager>(true);
    ASSERT_NE(manager, nullptr);
    // An ASSERT, because the loop below indexes slots 0 to 3 and would read past the end of a
    // shorter list.
    ASSERT_EQ(manager->PlayerEquip.size(), 4u);
    const int want[] = {0, 1, 6, 5};  // rifle, pistol, grenade, knife
    for (int slot = 0; slot < 4; ++slot) {
        ASSERT_TRUE(manager->PlayerEquip[slot]) << slot;
        EXPECT_EQ(manager->PlayerEquip[slot]->GunID, want[slot]) << slot;
    }
    EXPECT_EQ(manager->GetCurrentGunID(), 0);
    int active = 0;
    // An entry in AllGuns may be empty and then counts as 0. The condition groups as (g && active)
    // ? 1 : 0, so the owner is not touched for an empty entry.
    for (auto& g : manager->AllGuns)
        active += g && g->Owner().ActiveSelf() ? 1 : 0;
    EXPECT_EQ(active, 1) << "only the rifle in hand";
}

}  // namespace
