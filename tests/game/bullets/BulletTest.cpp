/*
 * Fires pooled player bullets and the enemies' own bullets through a small test world and checks
 * what they strike, what damage arrives and when they end. The base fixture registers the types,
 * builds templates and a pool, and fills one shot record. A test adjusts that record, places
 * tagged boxes on the firing line, fires and advances the world by a counted number of steps.
 * Results are read from recording components, the pool's active copies and the log. Distances and
 * times rest on the 0.02 s frame: 4 m a step for a player bullet, 2 m for an enemy's.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/CoreTypes.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_Behaviour.h"
#include "fpskit/core/kx_UpdateManager.h"
#include "fpskit/misc/kx_ObjectPooling.h"
#include "fpskit/misc/kx_PoolObjectDeactivator.h"
#include "fpskit/weapon/BulletData.h"
#include "fpskit/weapon/kx_Bullet.h"
#include "game/GameTypes.h"
#include "game/bullets/Bullet.h"
#include "game/bullets/BulletTarget.h"
#include "game/bullets/HitBox.h"
#include "game/combat/HealthManager.h"
#include "game/combat/PlayerHeartManager.h"
#include "tests/harness/TestWorld.h"

namespace {

using fps::Quaternion;
using fps::SceneObject;
using fps::Vector3;

// A health that remembers the located blows it took.
class RecordingHealth : public HealthManager {
    FPS_TYPE(RecordingHealth, HealthManager)
public:
    struct Blow {
        Vector3 location, direction;
        float damage;
        fps::Collider* part;
    };
    std::vector<Blow> blows;
    int GetHealth() override { return 100; }
    int GetMaxHealth() override { return 100; }
    // The attacker is dropped; the rest of the blow is kept. Declaring this override hides the
    // base's other TakeDamage forms, so the using line below brings them back for callers that
    // hold a RecordingHealth.
    void TakeDamage(Vector3 location, Vector3 direction, float damage, fps::Collider* part,
                    fps::SceneObject*) override {
        blows.push_back({location, direction, damage, part});
    }
    using HealthManager::TakeDamage;
};
void RecordingHealth::Reflect(fps::TypeBuilder<RecordingHealth>&) {}

// A damageable surface that counts what reached it.
class DamageableProp : public fps::Component, public IVantaDamageable {
    FPS_TYPE(DamageableProp, fps::Component)
public:
    std::vector<int> received;
    void ReceiveDamage(DamageData& d) override { received.push_back(d.Damage); }
};
void DamageableProp::Reflect(fps::TypeBuilder<DamageableProp>&) {}

// Gives each test a fresh world, a pool under the impact names the tests look for, and a shot
// record that may be changed before firing. GoogleTest builds a new fixture per test, so altered
// data doesn't carry over.
class BulletTest : public ::testing::Test {
protected:
    void SetUp() override {
        fps::RegisterCoreTypes();
        fps::RegisterPhysicsTypes();
        RegisterFpskitTypes();
        RegisterGameTypes();
        fps::Register<RecordingHealth>();
        fps::Register<DamageableProp>();
        // At a speed of 200 this frame gives 200 x 0.02 = 4 m per step, the figure behind the step
        // counts below; changing either number shifts them.
        world().SetFrameTime(0.02f);
        world().CreateObject("Kit").AddComponent<kx_UpdateManager>();

        SceneObject& bullet = world().Templates().Create("Bullet");
        bullet.AddComponent<kx_Bullet>()->HittableLayers = fps::kAllLayers;
        bullet.AddComponent<kx_PoolObjectDeactivator>()->lifeTime = 10;
        std::vector<kx_ObjectPooling::PreRegister> entries = {{"bullet", &bullet, 4}};
        for (const char* name :
             {"decal", "decalm", "decalw", "decalc", "decals", "decalwt", "blood"}) {
            SceneObject& t = world().Templates().Create(name);
            t.AddComponent<kx_PoolObjectDeactivator>()->lifeTime = 10;
            entries.push_back({name, &t, 2});
        }
        SceneObject& po = world().CreateObject("Pool");
        // The pool is switched off while its entries are filled in, so that they are in place when
        // switching it on starts the component.
        po.SetActive(false);
        pool = po.AddComponent<kx_ObjectPooling>();
        pool->pooledTemplates = entries;
        po.SetActive(true);

        data.Speed = 200;
        data.Damage = 25;
        data.IsLocalPlayer = true;
        data.VantaActor = VantaPlayer(true, true);
        data.VantaActor->Name = "NickName";
    }
    fps::World& world() { return tw.world(); }

    // Centres a box on `at`, so the face a +Z bullet meets lies at at.z - size.z / 2: a 1 m box at
    // 10 is struck at 9.5. The tag decides how a bullet treats the surface. The world owns the
    // object, so the reference ends with it.
    SceneObject& Box(const std::string& name, Vector3 at, Vector3 size, const std::string& tag) {
        SceneObject& o = world().CreateObject(name);
        o.GetTransform().SetPosition(at);
        o.AddComponent<fps::BoxCollider>()->SetSize(size);
        o.SetTag(tag);
        return o;
    }
    // A bullet leaving the origin along +Z (or `forward`).
    kx_Bullet* Fire(Vector3 from = {}, Vector3 forward = {0, 0, 1}) {
        SceneObject* o = pool->Instantiate("bullet", from, Quaternion::LookRotation(forward));
        auto* b = o->GetComponent<kx_Bullet>();
        // The pool may return a copy that flew before, so every shot is initialised anew. Tests
        // change `data` before calling Fire, since this is where the bullet is given it.
        b->InitProjectile(data);
        return b;
    }
    // Physics steps (one per frame at this frame time).
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            world().Step();
    }
    // Finds the first active copy in one pool, or null when none is active. Entries whose object
    // is gone are skipped; that can happen because impacts are parented to the surface they mark.
    SceneObject* ActiveFrom(const std::string& poolName) {
        for (auto& ref : pool->pools.at(poolName).PoolList)
            if (ref && ref->ActiveSelf()) return ref.Get();
        return nullptr;
    }

    fps::test::TestWorld tw;
    kx_ObjectPooling* pool = nullptr;
    BulletData data;
};

// The damage loses its fraction twice, once before and once after the multiplier. 33.9 becomes 33
// and then 33 x 2 = 66, where a single rounding at the end would give 67. A multiplier of 0 still
// delivers a blow, of 0 damage.
TEST_F(BulletTest, HitBoxDamageRoundsDownThroughTheMultiplier) {
    struct Case {
        float damage;
        float multiplier;
        int bone;
        int expected;
        bool headShot;
    } cases[] = {
        {25, 2.5f, HitBoxInfo::kHead, 62, true},  // 62.5 rounds down
        {25, 0.5f, 0, 12, false},                 // 12.5 rounds down
        {25, 1, 7, 25, false},
        {33.9f, 2, HitBoxInfo::kHead, 66, true},  // the bullet truncates first: 33 x 2
        {25, 0, 0, 0, false},
    };
    int row = 0;
    for (const Case& c : cases) {
        SceneObject& body = world().CreateObject("Enemy" + std::to_string(row));
        auto* health = body.AddComponent<RecordingHealth>();
        SceneObject& part = Box("Part" + std::to_string(row), {0, 0, 10}, {1, 1, 1}, "Enemy");
        part.GetTransform().SetParent(&body.GetTransform());
        auto* box = part.AddComponent<HitBox>();
        box->_healthManager.Reset(health);
        box->hitBoxInfo.Bone = c.bone;
        box->hitBoxInfo.DamageMultiplier = c.multiplier;
        box->hitBoxInfo.collider.Reset(part.GetComponent<fps::Collider>());
        data.Damage = c.damage;
        data.Position = {0, 0, -5};
        kx_Bullet* b = Fire();
        Steps(4);
        // Stops here when no blow came, since blows[0] would read past an empty vector. Exactly
        // one also shows that overlapping rays don't strike twice.
        ASSERT_EQ(health->blows.size(), 1u) << "row " << row;
        const auto& blow = health->blows[0];
        EXPECT_EQ(blow.damage, c.expected) << "row " << row;
        EXPECT_EQ(blow.part, part.GetComponent<fps::Collider>());
        // The blow lands on the collider's face, pushing away from the shooter.
        EXPECT_NEAR(blow.location.z, 9.5f, 1e-3f) << "row " << row;
        EXPECT_NEAR(blow.direction.z, 1.0f, 1e-4f);
        EXPECT_FALSE(b->Owner().ActiveSelf());
        EXPECT_NE(ActiveFrom("blood"), nullptr) << "blood on the body part";
        // Takes the part away with its parent at once. The next row puts a new part at the same
        // spot, where the old one could catch the bullet.
        world().DestroyImmediate(body);
        ++row;
    }
}

// Calls the hit box directly, without a bullet. The box writes its result into the caller's
// record: 30 x 2 = 60 and the head flag, for whoever reads it next.
TEST_F(BulletTest, HeadShotFlagReachesTheHealthThroughTheRecord) {
    SceneObject& part = Box("Head", {0, 0, 10}, {1, 1, 1}, "Enemy");
    auto* box = part.AddComponent<kx_HitBox>();
    box->hitBoxInfo.Bone = HitBoxInfo::kHead;
    box->hitBoxInfo.DamageMultiplier = 2;
    DamageData d;
    d.Damage = 30;
    box->ReceiveDamage(d);
    EXPECT_EQ(d.Damage, 60);
    EXPECT_TRUE(d.isHeadShot);
}

TEST_F(BulletTest, RangeCountsOverlappingRays) {
    // 4 m per step; counted 4 + 8(n - 1): the 14th test counts 108 m > 100.
    data.Range = 100;
    kx_Bullet* b = Fire();
    Steps(13);
    EXPECT_TRUE(b->Owner().ActiveSelf());
    // After 13 tests the count is 4 + 8 x 12 = 100, which equals the range and is still allowed;
    // only a count above it ends the bullet. The distance really flown is 13 x 4 = 52 m.
    EXPECT_FLOAT_EQ(b->totalTraveledDistance, 100);
    Steps(1);
    EXPECT_FALSE(b->Owner().ActiveSelf());
}

// The range is spent on the counted distance, not the true one. A wall at 50 m is met in the 13th
// step, between 48 and 52 m, while one at 60 m lies beyond the 14 x 4 = 56 m at which the count
// passes 100.
TEST_F(BulletTest, RangeBothWays) {
    data.Range = 100;
    SceneObject& near = Box("Near", {0, 0, 50}, {4, 4, 0.2f}, "Concrete");
    Fire();
    Steps(20);
    EXPECT_NE(ActiveFrom("decalc"), nullptr) << "50 m is inside a 100 m range";
    world().DestroyImmediate(near);
    Box("Far", {0, 0, 60}, {4, 4, 0.2f}, "Wood");
    Fire();
    Steps(30);
    EXPECT_EQ(ActiveFrom("decalw"), nullptr) << "the bullet ends after about 56 m of travel";
}

TEST_F(BulletTest, SurfaceTagsChooseTheImpactEffect) {
    struct Case {
        const char* tag;
        const char* pool;
    } cases[] = {{"Metal", "decalm"}, {"Wood", "decalw"},   {"Concrete", "decalc"},
                 {"Dirt", "decals"},  {"Water", "decalwt"}, {"Untagged", "decal"},
                 {"Glass", "decal"}};
    float z = 10;
    for (const Case& c : cases) {
        SceneObject& wall = Box(std::string("Wall") + c.tag, {0, 0, z}, {4, 4, 0.2f}, c.tag);
        kx_Bullet* b = Fire();
        Steps(5);
        EXPECT_FALSE(b->Owner().ActiveSelf()) << c.tag;
        SceneObject* fx = ActiveFrom(c.pool);
        ASSERT_NE(fx, nullptr) << c.tag;
        // The impact hangs on the wall and so would move with it. It sits on the near face, half
        // of 0.2 m in front of the centre.
        EXPECT_EQ(fx->GetTransform().Parent(), &wall.GetTransform()) << c.tag;
        EXPECT_NEAR(fx->GetTransform().Position().z, z - 0.1f, 1e-3f) << c.tag;
        // Looks along the surface normal, back toward the shooter.
        EXPECT_NEAR(fx->GetTransform().Forward().z, -1, 1e-3f) << c.tag;
        // Switched off by hand because Untagged and Glass share a pool: a copy left active by one
        // row could be taken for the next row's.
        fx->SetActive(false);
        world().DestroyImmediate(wall);
    }
}

TEST_F(BulletTest, IgnoreBulletSurfaceLetsTheBulletThrough) {
    Box("Glass", {0, 0, 6}, {4, 4, 0.1f}, "IgnoreBullet");
    Box("Wall", {0, 0, 20}, {4, 4, 0.2f}, "Concrete");
    kx_Bullet* b = Fire();
    Steps(10);
    EXPECT_FALSE(b->Owner().ActiveSelf());
    SceneObject* fx = ActiveFrom("decalc");
    ASSERT_NE(fx, nullptr);
    EXPECT_NEAR(fx->GetTransform().Position().z, 19.9f, 1e-3f);
}

TEST_F(BulletTest, MetalIsDamagedEvenWithoutTheDamageableCheck) {
    SceneObject& metal = Box("Tank", {0, 0, 10}, {4, 4, 1}, "Metal");
    auto* prop = metal.AddComponent<DamageableProp>();
    SceneObject& wood = Box("Crate", {5, 0, 10}, {4, 4, 1}, "Wood");
    auto* crate = wood.AddComponent<DamageableProp>();
    Fire();
    Fire({5, 0, 0});
    Steps(5);
    EXPECT_EQ(prop->received, std::vector<int>{25});
    EXPECT_TRUE(crate->received.empty()) << "wood needs checkDamageables";
}

// A hit takes one from the target's count whatever its damage: a count of 3 needs three hits,
// though a single shot carries 25.
TEST_F(BulletTest, BulletTargetFallsToItsLastHit) {
    SceneObject& bottle = Box("Bottle", {0, 0, 10}, {1, 1, 1}, "Untagged");
    auto* target = bottle.AddComponent<BulletTarget>();
    target->_health = 3;
    int destroyed = 0;
    target->OnDestroying.AddListener([&] { ++destroyed; });
    // A Ref turns false once its object is gone, so it can be asked after the last hit, when
    // `bottle` itself must not be touched.
    fps::Ref<SceneObject> ref(&bottle);
    for (int i = 0; i < 2; ++i) {
        Fire();
        Steps(5);
    }
    EXPECT_TRUE(ref);
    Fire();
    Steps(5);
    EXPECT_FALSE(ref);
    EXPECT_EQ(destroyed, 1);
}

// A count of 0 at the start marks a target that can't be broken. OnHit is called directly, so no
// bullet, collider or step is involved.
TEST_F(BulletTest, BulletTargetWithoutHealthIsNeverDestroyed) {
    SceneObject& o = world().CreateObject("Sign");
    auto* target = o.AddComponent<BulletTarget>();
    target->_health = 0;
    int destroyed = 0;
    target->OnDestroying.AddListener([&] { ++destroyed; });
    for (int i = 0; i < 3; ++i)
        target->OnHit();
    EXPECT_TRUE(o.IsLive());
    EXPECT_EQ(destroyed, 0);
}

TEST_F(BulletTest, ABulletThatMeetsNothingEndsAfterFiveSeconds) {
    kx_Bullet* b = Fire();
    // 5 s are 250 steps of 0.02 s. 249 steps stand at 4.98 s and two more at 5.02 s, which leaves
    // one step on either side of the limit.
    Steps(249);
    EXPECT_TRUE(b->Owner().ActiveSelf());
    Steps(2);
    EXPECT_FALSE(b->Owner().ActiveSelf());
}

TEST_F(BulletTest, ARecycledBulletIsNotEndedByItsEarlierFlight) {
    Box("Wall", {0, 0, 10}, {4, 4, 0.2f}, "Concrete");
    kx_Bullet* b = Fire();
    Steps(5);
    ASSERT_FALSE(b->Owner().ActiveSelf());
    // The same pooled object flies again 4.8 s later, away from the wall.
    Steps(240 - 5);
    // The pool decides which copy it returns, so up to four are taken, the size of the bullet
    // pool, until the same object comes round.
    SceneObject* again = nullptr;
    for (int i = 0; i < 4 && again != &b->Owner(); ++i)
        again = pool->Instantiate("bullet", {}, Quaternion::LookRotation({0, 0, -1}));
    b->InitProjectile(data);
    // 60 steps are 1.2 s. That is 6.0 s after the first shot, so its 5 s call would have fallen
    // due, but well inside the second flight's own 5 s.
    Steps(60);
    EXPECT_TRUE(b->Owner().ActiveSelf()) << "the first flight's 5 s call must not end it";
}

// The root object's name equals the shooter's Name in `data`. The bullet still ends at the body
// part, but leaves neither damage nor blood.
TEST_F(BulletTest, ABulletNeverHurtsItsShootersBody) {
    SceneObject& self = world().CreateObject("NickName");
    auto* health = self.AddComponent<RecordingHealth>();
    SceneObject& part = Box("Chest", {0, 0, 10}, {1, 1, 1}, "Enemy");
    part.GetTransform().SetParent(&self.GetTransform());
    part.AddComponent<HitBox>()->_healthManager.Reset(health);
    kx_Bullet* b = Fire();
    Steps(5);
    EXPECT_FALSE(b->Owner().ActiveSelf());
    EXPECT_TRUE(health->blows.empty());
    EXPECT_EQ(ActiveFrom("blood"), nullptr);
}

// The shot carries only an ID that nobody in this world answers to. That costs a log line, not the
// damage.
TEST_F(BulletTest, MissingShooterIsAWarningAndStillDamages) {
    data.VantaActor.reset();
    data.ActorViewID = 7;
    SceneObject& part = Box("Enemy", {0, 0, 10}, {1, 1, 1}, "AI");
    auto* health = part.AddComponent<RecordingHealth>();
    part.AddComponent<HitBox>()->_healthManager.Reset(health);
    Fire();
    Steps(5);
    EXPECT_EQ(health->blows.size(), 1u);
    EXPECT_TRUE(tw.log().Contains(
        "Bullet ownerID 7 not found, ignore this if a player just enter in the match."));
}

// The bullet goes from 20 m to 24 m in one step, across a wall 5 cm thick at 21 m. It never stands
// inside the wall at the end of a step, so only a ray along its path can find it.
TEST_F(BulletTest, SparseDetectionStillCoversEveryStep) {
    Box("Thin", {0, 0, 21}, {4, 4, 0.05f}, "Concrete");
    kx_Bullet* b = Fire();
    b->detectionStep = 3;
    Steps(12);
    EXPECT_FALSE(b->Owner().ActiveSelf());
    EXPECT_NE(ActiveFrom("decalc"), nullptr);
}

// A kit component that notes where a bullet's transform stands at each of
// its physics ticks (it ticks after the bullets fired before it was made).
class FlightWatcher : public kx_Behaviour {
    FPS_TYPE(FlightWatcher, kx_Behaviour)
public:
    fps::Ref<fps::Transform> watched;
    std::vector<float> z;
    void OnPhysicsTick() override { z.push_back(watched->Position().z); }
};
void FlightWatcher::Reflect(fps::TypeBuilder<FlightWatcher>&) {}

TEST_F(BulletTest, TheTransformMovesAtEveryPhysicsStepOfAFrame) {
    fps::Register<FlightWatcher>();
    // Three physics steps a frame; 4 m a step.
    world().SetFrameTime(0.06f);
    kx_Bullet* b = Fire();
    // Made after the bullet, so each sample already holds that step's movement: 4, 8 and 12 m.
    auto* watcher = world().CreateObject("Watcher").AddComponent<FlightWatcher>();
    watcher->watched.Reset(&b->GetTransform());
    world().Step();
    ASSERT_EQ(watcher->z.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(watcher->z[i], 4.0f * static_cast<float>(i + 1), 1e-4f) << "step " << i;
    EXPECT_NEAR(b->GetTransform().Position().z, 12, 1e-4f);
    // Each ray starts where the bullet stood one step before its last position.
    EXPECT_NEAR(b->oldPos.z, 8, 1e-4f);
    // Two steps' length: 12 - 4 = 8 m. Neighbouring rays overlap by a step, which is why the count
    // in RangeCountsOverlappingRays grows by 8 a test.
    EXPECT_NEAR(b->distanceSinceLastCheck, 8, 1e-4f);
    EXPECT_NEAR(b->dir.z, 1, 1e-6f);
    // Put under a moved, turned object in flight, it keeps flying in world space.
    SceneObject& carrier = world().CreateObject("Carrier");
    carrier.GetTransform().SetPositionAndRotation({5, 1, 0}, Quaternion::Euler(0, 90, 0));
    // The world pose is kept while the parent changes. The carrier is turned by 90 degrees, so
    // movement applied in its local space would take the bullet off the Z axis; x and y staying 0
    // rules that out.
    b->GetTransform().SetParent(&carrier.GetTransform(), true);
    watcher->z.clear();
    world().Step();
    ASSERT_EQ(watcher->z.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(watcher->z[i], 12 + 4.0f * static_cast<float>(i + 1), 1e-3f) << "step " << i;
    Vector3 at = b->GetTransform().Position();
    EXPECT_NEAR(at.x, 0, 1e-3f);
    EXPECT_NEAR(at.y, 0, 1e-3f);
    EXPECT_NEAR(b->oldPos.z, 20, 1e-3f);
}

// The bullet's HittableLayers take in all layers, yet this shot, marked IsLocalPlayer, passes the
// box on layer 30. The impact on the wooden wall behind proves that it flew on.
TEST_F(BulletTest, TheLocalPlayersLayerIsLeftOut) {
    SceneObject& own = Box("OwnBody", {0, 0, 6}, {4, 4, 0.5f}, "Concrete");
    own.SetLayer(30);
    Box("Wall", {0, 0, 20}, {4, 4, 0.2f}, "Wood");
    Fire();
    Steps(10);
    EXPECT_EQ(ActiveFrom("decalc"), nullptr);
    EXPECT_NE(ActiveFrom("decalw"), nullptr);
}

TEST_F(BulletTest, AHitPushesALooseBody) {
    SceneObject& crate = Box("Crate", {0, 0, 10}, {1, 1, 1}, "Wood");
    auto* body = crate.AddComponent<fps::RigidBody>();
    fps::RigidBody* pinned = nullptr;
    SceneObject& post = Box("Post", {3, 0, 10}, {1, 1, 1}, "Wood");
    pinned = post.AddComponent<fps::RigidBody>();
    // A kinematic body doesn't answer to forces, so the post is the control case: it is hit like
    // the crate and must stay at z = 10.
    pinned->SetKinematic(true);
    // Without gravity neither box drops off its firing line, and the crate's velocity comes from
    // the hit alone.
    fps::Physics::SetGravity({0, 0, 0});
    data.ImpactForce = 50;
    Fire();
    Fire({3, 0, 0});
    Steps(5);
    EXPECT_GT(body->Velocity().z, 0.01f);
    EXPECT_NEAR(post.GetTransform().Position().z, 10, 1e-4f);
}

// Adds the enemies' bullet, built as a plain object instead of drawn from the pool. Its fields are
// set while it is switched off, so that activation finds it placed, aimed and filled in. A speed
// of 100 gives 2 m a step.
class EnemyBulletTest : public BulletTest {
protected:
    SceneObject& EnemyBullet(Vector3 from, Vector3 forward) {
        SceneObject& o = world().CreateObject("EnemyBullet");
        o.SetActive(false);
        o.GetTransform().SetPositionAndRotation(from, Quaternion::LookRotation(forward));
        auto* b = o.AddComponent<Bullet>();
        SceneObject& hole = world().CreateObject("Hole", &o.GetTransform());
        b->_bulletHole.Reset(&hole);
        b->_decalLifeTime = 1;
        b->_speed = 100;
        b->_damage = 15;
        o.SetActive(true);
        return o;
    }
};

TEST_F(EnemyBulletTest, HitsThePlayerWithTheVignetteBlow) {
    SceneObject& player = Box("Player", {0, 0, 10}, {1, 2, 1}, "Player");
    auto* heart = player.AddComponent<PlayerHeartManager>();
    heart->health = 100;
    fps::Ref<SceneObject> shot(&EnemyBullet({}, {0, 0, 1}));
    Steps(10);
    EXPECT_EQ(heart->health, 85);
    EXPECT_TRUE(tw.log().Contains("Player hit"));
    EXPECT_TRUE(shot) << "it rests for its decal time";
    // The flight takes about 9.5 / 100 = 0.1 s and the rest 1 s; 10 + 55 steps are 1.3 s, past
    // both.
    Steps(55);
    EXPECT_FALSE(shot);
}

TEST_F(EnemyBulletTest, MissPlacesTheHoleJustOffTheSurface) {
    Box("Wall", {0, 0, 10}, {4, 4, 1}, "Untagged");
    SceneObject& shot = EnemyBullet({}, {0, 0, 1});
    Steps(10);
    auto* b = shot.GetComponent<Bullet>();
    EXPECT_TRUE(tw.log().Contains("Wall miss"));
    Vector3 hole = b->_bulletHole->GetTransform().Position();
    // The near face is at 10 - 0.5 = 9.5. The offset brings the mark toward the shooter, so that
    // it doesn't lie in the wall's own plane.
    EXPECT_NEAR(hole.z, 9.5f - Bullet::kHoleOffset, 1e-4f);
    EXPECT_EQ(b->_speed, 0);
}

// The lookup doesn't climb to the parent, although a health sits there. The child's collider is
// struck, so the shot is logged as a miss under the child's name.
TEST_F(EnemyBulletTest, PlayerHealthMustSitOnTheHitCollidersObject) {
    SceneObject& player = world().CreateObject("Player");
    auto* heart = player.AddComponent<PlayerHeartManager>();
    heart->health = 100;
    SceneObject& body = Box("Body", {0, 0, 10}, {1, 2, 1}, "Player");
    body.GetTransform().SetParent(&player.GetTransform());
    EnemyBullet({}, {0, 0, 1});
    Steps(10);
    EXPECT_EQ(heart->health, 100);
    EXPECT_TRUE(tw.log().Contains("Body miss"));
}

TEST_F(EnemyBulletTest, ABulletThatNeverHitsEndsAfterFiveSeconds) {
    fps::Ref<SceneObject> shot(&EnemyBullet({}, {0, 1, 0}));
    Steps(245);
    EXPECT_TRUE(shot);
    Steps(10);
    EXPECT_FALSE(shot);
}

TEST_F(EnemyBulletTest, APooledBulletRestsThenGoesBackSwitchedOffWithItsEffects) {
    Box("Wall", {0, 0, 10}, {4, 4, 1}, "Untagged");
    SceneObject& shot = EnemyBullet({}, {0, 0, 1});
    SceneObject& sparks = world().CreateObject("Sparks", &shot.GetTransform());
    sparks.SetActive(false);
    auto* b = shot.GetComponent<Bullet>();
    b->_sparksEffect.Reset(sparks.AddComponent<fps::ParticleSystem>());
    // From here the bullet counts as a pool's: at its end it switches itself off, where a plain
    // one destroys its object.
    b->TakeFromPool();
    fps::Ref<SceneObject> kept(&shot);
    Steps(10);
    EXPECT_TRUE(tw.log().Contains("Wall miss"));
    EXPECT_TRUE(sparks.ActiveSelf());
    // 55 steps are 1.1 s, about the 0.1 s of flight plus the 1 s of rest; 65 steps, 1.3 s, are
    // well past it.
    Steps(45);
    EXPECT_TRUE(shot.ActiveSelf()) << "it rests for its decal time";
    Steps(10);
    ASSERT_TRUE(kept) << "the pool's bullet is kept";
    EXPECT_FALSE(shot.ActiveSelf());
    EXPECT_FALSE(sparks.ActiveSelf());
}

TEST_F(EnemyBulletTest, APooledBulletThatMeetsNothingGoesBackAfterFiveSeconds) {
    SceneObject& shot = EnemyBullet({}, {0, 1, 0});
    shot.GetComponent<Bullet>()->TakeFromPool();
    Steps(245);
    EXPECT_TRUE(shot.ActiveSelf());
    Steps(10);
    EXPECT_FALSE(shot.ActiveSelf());
}

TEST_F(EnemyBulletTest, ABulletTakenAgainWhileFlyingStartsOverWhereItNowStands) {
    SceneObject& player = Box("Player", {0, 0, 10}, {1, 2, 1}, "Player");
    auto* heart = player.AddComponent<PlayerHeartManager>();
    heart->health = 100;
    // Flying away from the player; then handed out again, still active, on
    // the player's other side and firing away from it.
    SceneObject& shot = EnemyBullet({0, 0, 20}, {0, 0, 1});
    auto* b = shot.GetComponent<Bullet>();
    b->TakeFromPool();
    // Two seconds carry it to z = 20 + 200 = 220. A line from there to the new place at z = 5
    // would run through the player at 10.
    Steps(100);
    shot.GetTransform().SetPositionAndRotation({0, 0, 5}, Quaternion::LookRotation({0, 0, -1}));
    // Placed first and taken afterwards, because TakeFromPool starts the flight from where the
    // object stands at that moment.
    b->TakeFromPool();
    b->SetBulletData(15, 100, nullptr, nullptr, nullptr);
    // Its first line must start at (0, 0, 5), not where it flew: the line
    // from there would cross the player.
    Steps(3);
    EXPECT_EQ(heart->health, 100);
    // And its five seconds start again.
    Steps(240);
    // 3 + 240 steps are 4.86 s of the new flight but 6.86 s since the first one began, so a
    // surviving first limit would have ended it.
    EXPECT_TRUE(shot.ActiveSelf());
}

TEST_F(BulletTest, TheShippedPoolHoldsBulletsImpactsBloodAndTheEnemiesShots) {
    SceneObject* root = world().Templates().Get("pool/ObjectPooling");
    ASSERT_NE(root, nullptr);
    SceneObject& level = world().Instantiate(*root);
    auto* shipped = level.GetComponent<kx_ObjectPooling>();
    ASSERT_NE(shipped, nullptr);
    EXPECT_TRUE(tw.log().Lines().empty());
    for (const char* name : {"bullet", "decal", "decalm", "decalw", "decalc", "decals", "decalwt",
                             "blood", "muzzleFlash"}) {
        ASSERT_EQ(shipped->pools.count(name), 1u) << name;
        EXPECT_GT(shipped->pools.at(name).PoolList.size(), 0u) << name;
        SceneObject* o = shipped->Instantiate(name, {}, {});
        ASSERT_NE(o, nullptr) << name;
        EXPECT_NE(o->GetComponent<kx_PoolObjectDeactivator>(), nullptr) << name;
    }
    // The enemies carry templates, not pool names: the pool finds its copies by template.
    for (const char* name : {"enemy/EnemyBullet", "enemy/MuzzleFlash"}) {
        SceneObject* t = world().Templates().Get(name);
        ASSERT_NE(t, nullptr) << name;
        SceneObject* o = shipped->InstantiateCopyOf(*t, {1, 2, 3}, {});
        ASSERT_NE(o, nullptr) << name;
        EXPECT_NE(o, t);
        EXPECT_TRUE(o->ActiveSelf());
        EXPECT_EQ(o->GetTransform().Position(), (Vector3{1, 2, 3}));
    }
    EXPECT_NE(shipped->InstantiateCopyOf(*world().Templates().Get("enemy/EnemyBullet"), {}, {})
                  ->GetComponent<Bullet>(),
              nullptr);
    // An object the pool holds no copies of yields null and, as the next check shows, no log line
    // either.
    EXPECT_EQ(shipped->InstantiateCopyOf(world().CreateObject("Unpooled"), {}, {}), nullptr);
    EXPECT_TRUE(tw.log().Lines().empty());
}

TEST_F(BulletTest, AutoHitBoxWiresItselfBelowItsHealth) {
    SceneObject& enemy = world().CreateObject("Soldier");
    auto* health = enemy.AddComponent<RecordingHealth>();
    SceneObject& head = world().CreateObject("Head", &enemy.GetTransform());
    head.SetActive(false);
    // The box looks for its collider and health when it is enabled, so the collider is added while
    // the head is still switched off.
    head.AddComponent<fps::SphereCollider>();
    auto* box = head.AddComponent<AutoHitBox>();
    head.SetActive(true);
    EXPECT_EQ(head.Tag(), "Enemy");
    EXPECT_EQ(box->GetHealthManager(), health);
    EXPECT_EQ(box->hitBoxInfo.collider.Get(), head.GetComponent<fps::Collider>());
}

}  // namespace
