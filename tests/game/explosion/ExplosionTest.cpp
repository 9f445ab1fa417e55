// Explosive props and the kit explosion: chains, one blow per body per
// blast, sight, and who is never struck.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/CoreTypes.h"
#include "engine/core/LoadContext.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_UpdateManager.h"
#include "fpskit/explosion/kx_DamageArea.h"
#include "fpskit/explosion/kx_ExplosionDamage.h"
#include "fpskit/explosion/kx_Projectile.h"
#include "fpskit/player/kx_PlayerParts.h"
#include "fpskit/weapon/DamageData.h"
#include "game/GameTypes.h"
#include "game/bullets/HitBox.h"
#include "game/combat/HealthManager.h"
#include "game/explosion/ExplodeHandler.h"
#include "game/explosion/Explosion.h"
#include "tests/harness/TestWorld.h"

namespace {

using fps::SceneObject;
using fps::Vector3;

// A body's health that keeps every blow, by entry point.
class BlastDummyHealth : public HealthManager {
    FPS_TYPE(BlastDummyHealth, HealthManager)
public:
    // Tests set this directly before a blast to choose whether the body survives it.
    float health = 100;
    // Blows through the overload that reports death, which the explosive props use. These reduce
    // health.
    std::vector<float> blasts;
    // Blows through the overload with a position, which the kit explosion uses. They are only
    // recorded, so health stays as it was.
    std::vector<float> located;
    int GetHealth() override { return static_cast<int>(health); }
    int GetMaxHealth() override { return 100; }
    // isDead is worked out after the damage is taken off: at 50 health a blow of 30 leaves 20 and
    // reports false, and the next leaves -10 and reports true.
    void TakeDamage(float damage, bool& isDead) override {
        blasts.push_back(damage);
        health -= damage;
        isDead = health <= 0;
    }
    void TakeDamage(Vector3, Vector3, float damage, fps::Collider*, fps::SceneObject*) override {
        located.push_back(damage);
    }
    using HealthManager::TakeDamage;
};
void BlastDummyHealth::Reflect(fps::TypeBuilder<BlastDummyHealth>&) {}

// Gives each test a world with the game and kit types registered, and builders for barrels, bodies
// and kit blasts. The builders assemble objects while inactive and switch them on last, so
// components come alive with their fields and parts already in place.
class ExplosionTest : public ::testing::Test {
protected:
    void SetUp() override {
        fps::RegisterCoreTypes();
        fps::RegisterPhysicsTypes();
        RegisterFpskitTypes();
        RegisterGameTypes();
        fps::Register<BlastDummyHealth>();
        // Sixty steps make one second, so a loop limit of 120 steps in these tests means 2 s.
        world().SetFrameTime(1.0f / 60);
        world().CreateObject("Kit").AddComponent<kx_UpdateManager>();
    }
    fps::World& world() { return tw.world(); }

    Explosion* MakeBarrel(Vector3 at, float damage = 20, float radius = 3) {
        SceneObject& o = world().CreateObject("Barrel");
        o.GetTransform().SetPosition(at);
        o.SetActive(false);
        o.AddComponent<fps::BoxCollider>()->SetSize({0.8f, 1.2f, 0.8f});
        o.AddComponent<fps::MeshRenderer>();
        // A plain child stands for the barrel's effect. Tests read its active state to see whether
        // the barrel showed its blast.
        SceneObject& fx = world().CreateObject("Blast", &o.GetTransform());
        auto* e = o.AddComponent<Explosion>();
        e->_damage = damage;
        e->_radius = radius;
        e->_force = 5;
        e->_explosionAudioVisual.Reset(&fx);
        o.SetActive(true);
        return e;
    }
    // A body of `parts` hit boxes, each with an explosion handler, under
    // `parent` (a spawner) when given.
    BlastDummyHealth* MakeDummy(Vector3 at, int parts, SceneObject* parent = nullptr,
                                const std::string& name = "Dummy") {
        SceneObject& root = world().CreateObject(name, parent ? &parent->GetTransform() : nullptr);
        root.GetTransform().SetPosition(at);
        root.SetActive(false);
        auto* health = root.AddComponent<BlastDummyHealth>();
        for (int i = 0; i < parts; ++i) {
            SceneObject& part =
                world().CreateObject("Part" + std::to_string(i), &root.GetTransform());
            // The spacing of 0.35 is more than the box height of 0.3, so neighbouring boxes do not
            // overlap: part 0 spans y 0.15 to 0.45 and part 1 spans 0.5 to 0.8.
            part.GetTransform().SetLocalPosition({0, 0.3f + 0.35f * static_cast<float>(i), 0});
            part.AddComponent<fps::BoxCollider>()->SetSize({0.4f, 0.3f, 0.4f});
            // Kinematic parts stay where they are put. A test that wants to see a body thrown
            // turns this off first.
            part.AddComponent<fps::RigidBody>()->SetKinematic(true);
            part.AddComponent<AutoHitBox>();
            part.AddComponent<ExplodeHandler>()->_isEnemy = true;
        }
        root.SetActive(true);
        return health;
    }
    // Makes a kit explosion that is ready to strike. InitExplosion runs before the object is
    // switched on, so its first step finds the damage and the source set; a blast that is not
    // initialised only logs a warning. The blow itself comes with the caller's next Step, not
    // within this call.
    kx_ExplosionDamage* Blast(Vector3 at, float radius, float damage = 40) {
        SceneObject& o = world().CreateObject("KitExplosion");
        o.GetTransform().SetPosition(at);
        o.SetActive(false);
        auto* e = o.AddComponent<kx_ExplosionDamage>();
        e->explosionRadius = radius;
        BulletData data;
        data.Damage = damage;
        data.WeaponID = 6;
        VantaPlayer player;
        player.Name = "Player";
        e->InitExplosion(data, &player);
        o.SetActive(true);
        return e;
    }
    fps::test::TestWorld tw;
};

TEST_F(ExplosionTest, AChainOfThreeBarrelsDamagesABodyOncePerBarrel) {
    // Each barrel reaches both others, and all three reach the body's
    // eleven... here four hit boxes.
    Explosion* a = MakeBarrel({0, 0.6f, 0});
    Explosion* b = MakeBarrel({1.5f, 0.6f, 0});
    Explosion* c = MakeBarrel({0.75f, 0.6f, 1.2f});
    // The body is about 1.4 from the first two barrels and 2.4 from the third, inside the radius
    // of 3 for all of them.
    BlastDummyHealth* body = MakeDummy({0.75f, 0, -1.2f}, 4);
    tw.StepPhysics(1);
    // Only this barrel is set off by hand. The checks follow with no step between, so the whole
    // chain has to run within this one call.
    a->Explode();
    EXPECT_TRUE(a->HasGoneOff() && b->HasGoneOff() && c->HasGoneOff());
    // One entry for each barrel. Counting by hit box would give twelve entries, and the total of
    // 60 leaves the body alive so that death plays no part.
    EXPECT_EQ(body->blasts, (std::vector<float>{20, 20, 20}));
    for (Explosion* e : {a, b, c}) {
        EXPECT_FALSE(e->Enabled());
        EXPECT_TRUE(e->_explosionAudioVisual->ActiveSelf());
        EXPECT_FALSE(e->_collider->Enabled());
    }
    a->Explode();
    EXPECT_EQ(body->blasts.size(), 3u) << "a prop goes off once";
}

TEST_F(ExplosionTest, ABodyKilledByABlastIsThrownAndASurvivorIsNot) {
    // A blow of 30 against the 50 health set below leaves 20, so the body survives this barrel and
    // dies from the next one of the same strength.
    Explosion* weak = MakeBarrel({0, 0.6f, 0}, 30, 3);
    BlastDummyHealth* body = MakeDummy({1.5f, 0, 0}, 2);
    for (auto* h : {body})
        h->health = 50;
    std::vector<fps::RigidBody*> parts;
    body->Owner().GetComponentsInChildren(parts);
    // MakeDummy leaves the parts kinematic, and a kinematic body would ignore the throw, making
    // the survivor check pass for the wrong reason.
    for (auto* p : parts)
        p->SetKinematic(false);
    tw.StepPhysics(1);
    weak->Explode();
    ASSERT_EQ(body->blasts.size(), 1u);
    tw.StepPhysics(1);
    for (auto* p : parts)
        EXPECT_LT(p->Velocity().Magnitude(), 0.5f) << "a survivor stays";
    // A new barrel is needed because the first has gone off and cannot do so again.
    Explosion* strong = MakeBarrel({0, 0.6f, 0.5f}, 30, 3);
    tw.StepPhysics(1);
    strong->Explode();
    ASSERT_EQ(body->blasts.size(), 2u);
    tw.StepPhysics(1);
    for (auto* p : parts)
        EXPECT_GT(p->Velocity().Magnitude(), 0.5f) << "the dead are thrown";
}

TEST_F(ExplosionTest, ABodyKilledByABlastIsThrownThroughEveryPartOfItsRagdoll) {
    // Parts far enough apart that none pushes another: each flies only if
    // its own handler throws it.
    SceneObject& root = world().CreateObject("Ragdoll");
    root.GetTransform().SetPosition({2, 0, 0});
    root.SetActive(false);
    auto* health = root.AddComponent<BlastDummyHealth>();
    // Less than the barrel's 30, so the single blow kills and the throw follows from it.
    health->health = 20;
    std::vector<fps::RigidBody*> parts;
    for (int i = 0; i < 4; ++i) {
        SceneObject& part = world().CreateObject("Bone" + std::to_string(i), &root.GetTransform());
        // Bones sit at z -1.5, -0.5, 0.5 and 1.5, so boxes of 0.3 have gaps of 0.7 between them.
        // The outer ones are 2.5 from the barrel, inside its radius of 4.
        part.GetTransform().SetLocalPosition({0, 0.5f, -1.5f + static_cast<float>(i)});
        part.AddComponent<fps::BoxCollider>()->SetSize({0.3f, 0.3f, 0.3f});
        auto* body = part.AddComponent<fps::RigidBody>();
        // Without gravity a part gains speed only from the blast, so the check on velocity cannot
        // be met by falling.
        body->SetUseGravity(false);
        parts.push_back(body);
        part.AddComponent<ExplodeHandler>()->_isEnemy = true;
    }
    root.SetActive(true);
    Explosion* barrel = MakeBarrel({0, 0.5f, 0}, 30, 4);
    tw.StepPhysics(1);
    barrel->Explode();
    EXPECT_EQ(health->blasts, std::vector<float>{30}) << "one blow for the whole body";
    tw.StepPhysics(1);
    for (std::size_t i = 0; i < parts.size(); ++i)
        EXPECT_GT(parts[i]->Velocity().Magnitude(), 0.5f) << "part " << i << " is thrown";
}

TEST_F(ExplosionTest, TheKitExplosionStrikesEachBodyOnceWithItsDamage) {
    // Both bodies hang under this one object and have the same name. A blast that told bodies
    // apart by their topmost object or by name would take them for one and strike only once.
    SceneObject& spawner = world().CreateObject("Spawner");
    BlastDummyHealth* first = MakeDummy({2, 0, 0}, 5, &spawner, "Soldier");
    BlastDummyHealth* second = MakeDummy({-2, 0, 0}, 5, &spawner, "Soldier");
    tw.StepPhysics(1);
    Blast({0, 0.5f, 0}, 5, 40);
    world().Step();
    EXPECT_EQ(first->located, std::vector<float>{40}) << "one blow, not one per hit box";
    EXPECT_EQ(second->located, std::vector<float>{40}) << "bodies that share a root name";
}

TEST_F(ExplosionTest, AWallBlocksTheKitExplosion) {
    BlastDummyHealth* body = MakeDummy({4, 0, 0}, 3);
    SceneObject& wall = world().CreateObject("Wall");
    wall.GetTransform().SetPosition({2, 1, 0});
    // Stands between the blast and the body: it spans x 1.85 to 2.15 and reaches 2 to either side
    // in z, while the body at x 4 is within the radius of 5.
    wall.AddComponent<fps::BoxCollider>()->SetSize({0.3f, 4, 4});
    tw.StepPhysics(1);
    Blast({0, 0.5f, 0}, 5);
    world().Step();
    EXPECT_TRUE(body->located.empty());
    // The same body is struck once the wall is off, which shows that the wall and not the distance
    // protected it. The final count of one also shows that the first blast did not strike late.
    wall.SetActive(false);
    tw.StepPhysics(1);
    Blast({0, 0.5f, 0}, 5);
    world().Step();
    EXPECT_EQ(body->located.size(), 1u) << "in the open";
}

TEST_F(ExplosionTest, TheKitExplosionNeverStrikesThePlayer) {
    BlastDummyHealth* body = MakeDummy({2, 0, 0}, 3, nullptr, "Player");
    std::vector<AutoHitBox*> boxes;
    body->Owner().GetComponentsInChildren(boxes);
    // The tag goes on the objects that carry the hit boxes and colliders, since those are what a
    // blast finds, and not on the root.
    for (auto* b : boxes)
        b->Owner().SetTag("Player");
    tw.StepPhysics(1);
    Blast({0, 0.5f, 0}, 5);
    world().Step();
    EXPECT_TRUE(body->located.empty());
}

TEST_F(ExplosionTest, AnUninitialisedKitExplosionWarnsAndStrikesNothing) {
    BlastDummyHealth* body = MakeDummy({2, 0, 0}, 2);
    tw.StepPhysics(1);
    SceneObject& o = world().CreateObject("Loose");
    // Added to an active object with no call to InitExplosion, unlike in Blast, so it starts
    // without damage data.
    o.AddComponent<kx_ExplosionDamage>()->explosionRadius = 5;
    world().Step();
    EXPECT_TRUE(tw.log().Contains("Explosion has not been initialized."));
    EXPECT_TRUE(body->located.empty());
    // Long enough to show that the object stays: without being initialised it neither strikes nor
    // starts its own removal.
    world().StepSeconds(2);
    EXPECT_TRUE(o.IsLive()) << "nor removes itself";
}

TEST_F(ExplosionTest, LegacyPropsReachOnlyRigidBodies) {
    SceneObject& o = world().CreateObject("OldBarrel");
    o.SetActive(false);
    o.AddComponent<fps::BoxCollider>()->SetSize({0.8f, 1.2f, 0.8f});
    auto* legacy = o.AddComponent<ExplosionLegacy>();
    legacy->_damage = 30;
    legacy->_radius = 4;
    o.SetActive(true);
    // A health without a rigid body is out of its reach.
    SceneObject& still = world().CreateObject("Still");
    // The two bodies stand at equal distances on either side of the barrel, both within its radius
    // of 4, so the rigid body is the difference that decides.
    still.GetTransform().SetPosition({1.5f, 0.5f, 0});
    still.AddComponent<fps::BoxCollider>();
    auto* stillHealth = still.AddComponent<BlastDummyHealth>();
    SceneObject& moving = world().CreateObject("Moving");
    moving.GetTransform().SetPosition({-1.5f, 0.5f, 0});
    moving.AddComponent<fps::BoxCollider>();
    moving.AddComponent<fps::RigidBody>()->SetKinematic(true);
    auto* movingHealth = moving.AddComponent<BlastDummyHealth>();
    tw.StepPhysics(1);
    legacy->Explode();
    // The second call must do nothing; otherwise the moving body would show two blows of 30.
    legacy->Explode();
    EXPECT_TRUE(stillHealth->blasts.empty());
    EXPECT_EQ(movingHealth->blasts, std::vector<float>{30});
}

// A round fired along +z at `speed` from the origin.
kx_Projectile* Launch(fps::World& world, kx_Projectile::ExplosionMethod method, int fuse,
                      SceneObject& blast) {
    // Builds a round and sends it off. The method, the fuse and the blast template are set while
    // the object is inactive; InitProjectile comes after it is switched on and supplies the speed,
    // damage and owner.
    SceneObject& o = world.CreateObject("Round");
    o.GetTransform().SetPosition({0, 1, 0});
    o.SetActive(false);
    o.AddComponent<fps::SphereCollider>()->SetRadius(0.05f);
    // With gravity off the round flies level at y 1, so where it meets something depends only on
    // the distance along z.
    o.AddComponent<fps::RigidBody>()->SetUseGravity(false);
    auto* p = o.AddComponent<kx_Projectile>();
    p->explosionMethod = method;
    p->TimeToExploit = fuse;
    p->explosion.Reset(&blast);
    o.SetActive(true);
    BulletData data;
    data.Speed = 9;
    data.Damage = 50;
    // Given a value but no name here; a test that checks who threw the round sets the name itself.
    data.VantaActor.emplace();
    p->InitProjectile(data);
    return p;
}

TEST_F(ExplosionTest, AFusedGrenadeGoesOffWhenItsFuseEnds) {
    // A template is not a live object of the world, so the search for a kx_ExplosionDamage finds
    // nothing until the round creates its copy.
    SceneObject& blast = world().Templates().Create("Blast");
    blast.AddComponent<kx_ExplosionDamage>()->explosionRadius = 1;
    fps::Ref<kx_Projectile> round(Launch(world(), kx_Projectile::ExplosionMethod::Timer, 3, blast));
    // The fuse is 3 s. The round must still exist at 2.9 s and be gone at 3.1 s, with its blast in
    // its place.
    world().StepSeconds(2.9);
    EXPECT_TRUE(round) << "not yet";
    EXPECT_EQ(world().FindObjectOfType<kx_ExplosionDamage>(), nullptr);
    world().StepSeconds(0.2);
    EXPECT_FALSE(round) << "now";
    auto* e = world().FindObjectOfType<kx_ExplosionDamage>();
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->explosionDamage, 50) << "the round's damage";
}

TEST_F(ExplosionTest, AnImpactGrenadeFliesThroughOtherRoundsAndBurstsOnAWall) {
    // Lies across the flight path at z 3, before the wall. The "Projectile" tag is what marks it
    // as another round to be passed through.
    SceneObject& other = world().CreateObject("OtherRound");
    other.SetTag("Projectile");
    other.GetTransform().SetPosition({0, 1, 3});
    other.AddComponent<fps::BoxCollider>()->SetSize({1, 1, 0.2f});
    other.AddComponent<fps::RigidBody>()->SetKinematic(true);
    SceneObject& wall = world().CreateObject("Wall");
    wall.GetTransform().SetPosition({0, 1, 6});
    wall.AddComponent<fps::BoxCollider>()->SetSize({4, 4, 0.4f});
    tw.StepPhysics(1);
    SceneObject& blast = world().Templates().Create("Blast");
    blast.AddComponent<kx_ExplosionDamage>()->explosionRadius = 1;
    // At speed 9 the wall is reached in about 0.65 s, well before the 10 s fuse, so only a contact
    // can cause the burst.
    fps::Ref<kx_Projectile> round(
        Launch(world(), kx_Projectile::ExplosionMethod::OnCollision, 10, blast));
    // Bodies pass through each other; the round's own contact test still meets it.
    fps::Physics::IgnoreCollision(*round->GetComponent<fps::SphereCollider>(),
                                  *other.GetComponent<fps::BoxCollider>());
    kx_ExplosionDamage* e = nullptr;
    for (int i = 0; i < 120 && !e; ++i) {
        world().Step();
        e = world().FindObjectOfType<kx_ExplosionDamage>();
    }
    ASSERT_NE(e, nullptr);
    // The wall's centre is at z 6 and its half thickness is 0.2, so its near face is at 5.8. A
    // burst on the other round would be near 2.9.
    EXPECT_NEAR(e->GetTransform().Position().z, 5.8f, 0.05f) << "at the wall, not the round";
    EXPECT_FALSE(round);
}

// A kit player body that records every DamageData it is given. Health stays at 100 and the
// remaining overrides do nothing, so a tick has no effect on how the next one is received.
class BurnDummyHealth : public kx_PlayerHealthManagerBase {
    FPS_TYPE(BurnDummyHealth, kx_PlayerHealthManagerBase)
public:
    std::vector<DamageData> burns;
    void DoDamage(const DamageData& damage) override { burns.push_back(damage); }
    void DoFallDamage(int) override {}
    bool Suicide() override { return false; }
    int GetHealth() override { return 100; }
    int GetMaxHealth() override { return 100; }
    void SetHealth(int, bool) override {}
    void DoRepetingDamage(const RepetingDamageInfo&) override {}
    void CancelRepetingDamage() override {}
    void DestroyEntity() override {}
};
void BurnDummyHealth::Reflect(fps::TypeBuilder<BurnDummyHealth>&) {}

// The Molotov's fire burns kit player bodies in its sphere once per tick,
// each once however many colliders it has, for its lifetime and no longer;
// the game's own enemies are not kit players and are left alone.
TEST_F(ExplosionTest, AMolotovFireBurnsKitPlayersInsideItForItsLifetime) {
    fps::Register<BurnDummyHealth>();
    SceneObject& fireTemplate = world().Templates().Create("Fire");
    auto* area = fireTemplate.AddComponent<kx_DamageArea>();
    area->radius = 2;
    area->lifetime = 2;
    // With a lifetime of 2 s this allows ticks at 0, 0.5, 1 and 1.5 s, worth 12 * 0.5 = 6 damage
    // apiece.
    area->tickInterval = 0.5f;
    area->damagePerSecond = 12;
    fps::Ref<kx_Projectile> round(
        Launch(world(), kx_Projectile::ExplosionMethod::Timer, 1, fireTemplate));
    // Set after Launch but before the first step, so the type and the thrower's name are in place
    // when the 1 s fuse ends.
    round->m_Type = kx_Projectile::ProjectileType::Molotov;
    round->bulletData->VantaActor->Name = "Thrower";
    kx_DamageArea* fire = nullptr;
    // The fuse takes about 60 steps; 90 leaves half a second to spare and still ends the loop if
    // no fire appears.
    for (int i = 0; i < 90 && !fire; ++i) {
        world().Step();
        fire = world().FindObjectOfType<kx_DamageArea>();
    }
    ASSERT_NE(fire, nullptr) << "the round went off";
    EXPECT_EQ(fire->from, "Thrower");
    EXPECT_FALSE(fire->isNetwork);
    // Copied because the fire is destroyed before the test ends, and the bodies below are placed
    // around it.
    const Vector3 at = fire->GetTransform().Position();

    // Builds a body with one health and several colliders beneath it. The bodies appear after the
    // fire is found but before the next step, so the fire's first tick still meets them.
    auto makeBody = [&](Vector3 where, int parts) {
        SceneObject& root = world().CreateObject("Body");
        root.GetTransform().SetPosition(where);
        root.SetActive(false);
        auto* h = root.AddComponent<BurnDummyHealth>();
        for (int i = 0; i < parts; ++i) {
            SceneObject& part = world().CreateObject("Part", &root.GetTransform());
            part.GetTransform().SetLocalPosition({0, 0.4f * static_cast<float>(i), 0});
            part.AddComponent<fps::BoxCollider>()->SetSize({0.4f, 0.3f, 0.4f});
        }
        root.SetActive(true);
        return h;
    };
    // Three colliders 1 away from the fire, inside its radius of 2. The expected count of 4 burns
    // would be 12 if colliders were burnt one by one.
    BurnDummyHealth* inside = makeBody(at + Vector3{1, 0, 0}, 3);
    // At a distance of 4 even the near side of its box, at 3.8, is outside the sphere.
    BurnDummyHealth* outside = makeBody(at + Vector3{4, 0, 0}, 1);
    // As near to the fire as the burning body, so it is spared for its kind of health and not for
    // its distance.
    BlastDummyHealth* enemy = MakeDummy(at + Vector3{-1, 0, 0}, 2);

    // Ends after the tick at 1.5 s and before the fire's 2 s are over.
    world().StepSeconds(1.6);
    ASSERT_EQ(inside->burns.size(), 4u) << "the ticks at its start and at 0.5, 1 and 1.5 s";
    for (const DamageData& d : inside->burns) {
        EXPECT_EQ(d.Damage, 6) << "12 per second over half a second";
        EXPECT_EQ(d.From, "Thrower");
        EXPECT_EQ(d.Cause, DamageCause::Fire);
    }
    EXPECT_TRUE(outside->burns.empty());
    EXPECT_TRUE(enemy->blasts.empty());
    world().StepSeconds(0.6);
    EXPECT_EQ(world().FindObjectOfType<kx_DamageArea>(), nullptr) << "burnt out";
    // A further second with the fire gone: the count must stay at 4, so there is no tick at the
    // end of the lifetime and no burn that lingers.
    world().StepSeconds(1);
    EXPECT_EQ(inside->burns.size(), 4u);
}

TEST_F(ExplosionTest, NegativeRadiiAreLoadErrors) {
    // A separate world whose content folder the test may write to. The types registered by SetUp
    // serve this world too.
    auto temp = fps::test::TestWorld::WithTempContent();
    struct Case {
        const char* type;
        const char* field;
    } cases[] = {{"Explosion", "_radius"},
                 {"ExplosionLegacy", "_radius"},
                 {"kx_ExplosionDamage", "explosionRadius"}};
    for (const Case& c : cases) {
        // For the first case the name is "badExplosion", and the file holds one component of type
        // "Explosion" with the field "_radius" set to -1.
        std::string name = std::string("bad") + c.type;
        temp->WriteContent("templates/" + name + ".json",
                           std::string(R"({"name": "X", "components": [{"type": ")") + c.type +
                               R"(", "fields": {")" + c.field + R"(": -1}}]})");
        fps::LoadError e;
        EXPECT_EQ(temp->world().Templates().TryGet(name, e), nullptr) << c.type;
        // A null result alone could come from some other failure. The message must name both the
        // file and the field, which ties the error to the negative radius.
        EXPECT_NE(e.Message().find(name + ".json"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find(c.field), std::string::npos) << e.Message();
    }
}

}  // namespace
