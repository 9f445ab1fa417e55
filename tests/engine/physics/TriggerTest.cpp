#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace fps::test {
namespace {

using Names = std::vector<std::string>;

// Destroys whatever enters its object's trigger.
class Destroyer : public Component {
    FPS_TYPE(Destroyer, Component)

protected:
    void OnTriggerEnter(Collider& other) override { GetWorld().Destroy(other.Owner()); }
};
void Destroyer::Reflect(TypeBuilder<Destroyer>&) {}

// A trigger volume at the origin and a kinematic body that is carried through it.
class TriggerTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        zone = &Box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true);
        zoneLog = zone->Owner().AddComponent<TriggerLog>();
        body = &BoxBody("Visitor", {-5, 0, 0}, {0.5f, 0.5f, 0.5f}, 1, true);
        visitorLog = body->Owner().AddComponent<TriggerLog>();
    }
    void Place(float x) { body->GetTransform().SetPosition({x, 0, 0}); }

    BoxCollider* zone = nullptr;
    TriggerLog* zoneLog = nullptr;
    RigidBody* body = nullptr;
    TriggerLog* visitorLog = nullptr;
};

TEST_F(TriggerTest, EnteringAndLeavingCallBothSidesOncePerEntry) {
    tw->StepPhysics(2);
    EXPECT_TRUE(zoneLog->entries.empty());
    Place(0.5f);
    // Not before a physics step has seen it.
    EXPECT_TRUE(zoneLog->entries.empty());
    tw->StepPhysics(1);
    EXPECT_EQ(zoneLog->Names(), (Names{"Visitor"}));
    EXPECT_EQ(visitorLog->Names(), (Names{"Zone"}));
    // Staying inside and moving around inside is the same entry.
    Place(-0.3f);
    tw->StepPhysics(3);
    EXPECT_EQ(zoneLog->entries.size(), 1u);
    EXPECT_TRUE(zoneLog->exits.empty());
    // Leaving and coming back is a new one.
    Place(5);
    tw->StepPhysics(1);
    EXPECT_EQ(zoneLog->entries.size(), 1u);
    EXPECT_EQ(zoneLog->exits, (Names{"Visitor"}));
    EXPECT_EQ(visitorLog->exits, (Names{"Zone"}));
    Place(0);
    tw->StepPhysics(1);
    EXPECT_EQ(zoneLog->Names(), (Names{"Visitor", "Visitor"}));
    EXPECT_EQ(visitorLog->Names(), (Names{"Zone", "Zone"}));
    EXPECT_EQ(zoneLog->exits.size(), 1u);
}

TEST_F(TriggerTest, ContactsAreHandedOutAfterTheStepThatFoundThem) {
    // A dynamic body falling into the zone from above: the handler sees the
    // pose the step produced, in the step it entered.
    body->SetEnabled(false);
    RigidBody& ball = BoxBody("Ball", {0, 1.6f, 0}, {0.2f, 0.2f, 0.2f});
    auto* ballLog = ball.Owner().AddComponent<TriggerLog>();
    std::uint64_t before = world().Clock().PhysicsStepCount();
    while (zoneLog->entries.empty() && world().Clock().PhysicsStepCount() < before + 50)
        tw->StepPhysics(1);
    ASSERT_EQ(ballLog->entries.size(), 1u);
    EXPECT_EQ(ballLog->entries[0].step, world().Clock().PhysicsStepCount());
    EXPECT_LT(ballLog->entries[0].selfPosition.y, 1.1f);  // already inside (top at 1)
    EXPECT_GT(ballLog->entries[0].selfPosition.y, 0.8f);
}

TEST_F(TriggerTest, DisabledOrIgnoredPairsDoNotEnter) {
    Place(0);
    physics().IgnoreCollision(*zone, *body->GetComponent<BoxCollider>());
    tw->StepPhysics(2);
    EXPECT_TRUE(zoneLog->entries.empty());
    physics().IgnoreCollision(*zone, *body->GetComponent<BoxCollider>(), false);
    tw->StepPhysics(1);
    EXPECT_EQ(zoneLog->entries.size(), 1u);
    // Switching the volume off and on again counts as a fresh entry.
    zone->SetEnabled(false);
    tw->StepPhysics(1);
    zone->SetEnabled(true);
    tw->StepPhysics(1);
    EXPECT_EQ(zoneLog->entries.size(), 2u);
    // Layers that do not collide do not meet in triggers either.
    body->Owner().SetLayer(4);
    physics().IgnoreLayerCollision(0, 4);
    Place(5);
    tw->StepPhysics(1);
    Place(0);
    tw->StepPhysics(1);
    EXPECT_EQ(zoneLog->entries.size(), 2u);
}

TEST_F(TriggerTest, StaticCollidersNeverEnterAndTwoTriggersMeetOnce) {
    body->SetEnabled(false);
    // A static box moved into the zone by code does not enter it.
    BoxCollider& wall = Box("Wall", {9, 0, 0}, {1, 1, 1});
    wall.GetTransform().SetPosition({0, 0, 0});
    tw->StepPhysics(2);
    EXPECT_TRUE(zoneLog->entries.empty());
    wall.GetTransform().SetPosition({9, 0, 0});
    // A trigger on a moving body meeting the static trigger: one entry each.
    SceneObject& probe = Object("Probe", {0, 0.5f, 0});
    probe.AddComponent<RigidBody>()->SetKinematic(true);
    probe.AddComponent<BoxCollider>()->SetTrigger(true);
    auto* probeLog = probe.AddComponent<TriggerLog>();
    tw->StepPhysics(2);
    EXPECT_EQ(zoneLog->Names(), (Names{"Probe"}));
    EXPECT_EQ(probeLog->Names(), (Names{"Zone"}));
}

TEST_F(TriggerTest, ACharacterMoverEntersTriggers) {
    body->SetEnabled(false);
    Floor(-1);
    CharacterMover& player = Mover({-4, -1, 0}, 1.8f, 0.4f);
    auto* playerLog = player.Owner().AddComponent<TriggerLog>();
    for (int i = 0; i < 30 && zoneLog->entries.empty(); ++i) {
        player.Move({0.2f, -0.01f, 0});
        tw->StepPhysics(1);
    }
    EXPECT_EQ(zoneLog->Names(), (Names{"Player"}));
    EXPECT_EQ(playerLog->Names(), (Names{"Zone"}));
    // Triggers do not stop the mover.
    for (int i = 0; i < 20; ++i)
        player.Move({0.2f, -0.01f, 0});
    EXPECT_GT(player.WorldCenter().x, 1.5f);
}

TEST_F(TriggerTest, AHandlerMayDestroyWhatEntered) {
    // Destroys the visitor from inside the contact: the other side still
    // hears of it once and nothing else runs on a dead object.
    zone->Owner().AddComponent<Destroyer>();
    std::vector<std::string> visitorHeard;
    visitorLog->sink = &visitorHeard;
    Place(0);
    tw->StepPhysics(1);
    EXPECT_EQ(zoneLog->entries.size(), 1u);
    EXPECT_TRUE(visitorHeard.empty());
    tw->StepPhysics(2);
    EXPECT_EQ(zoneLog->entries.size(), 1u);
}

}  // namespace
}  // namespace fps::test
