#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsProxies.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace fps::test {
namespace {

// Whether a ray straight down at (x, z) hits `expected` first, once every
// pending move is synced.
bool HitsFromAbove(float x, float z, const Collider& expected) {
    Physics::SyncTransforms();
    RaycastHit hit;
    return Physics::Raycast({x, 50, z}, {0, -1, 0}, hit) && hit.collider.Get() == &expected;
}

// A row of static crates that stay put, and a parent without a collider
// whose child carries a small box one metre to its right.
class SyncTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        for (int i = 0; i < 40; ++i)
            crates.push_back(&Box("Crate", {-100.0f + 5 * i, 0, -50}, {1, 1, 1}));
        parent = &Object("Parent", {0, 0, 0});
        SceneObject& c = world().CreateObject("Child", &parent->GetTransform());
        c.GetTransform().SetLocalPosition({1, 0, 0});
        child = c.AddComponent<BoxCollider>();
        child->SetSize({0.5f, 0.5f, 0.5f});
        physics().SyncTransforms();
    }
    // Pose syncs a sync makes now.
    std::uint64_t SyncsOfASync() {
        std::uint64_t before = physics().PoseSyncs();
        physics().SyncTransforms();
        return physics().PoseSyncs() - before;
    }

    std::vector<BoxCollider*> crates;
    SceneObject* parent = nullptr;
    BoxCollider* child = nullptr;
};

TEST_F(SyncTest, AChildColliderFollowsItsMovedParentsAndGrandparents) {
    ASSERT_TRUE(HitsFromAbove(1, 0, *child));
    parent->GetTransform().SetPosition({10, 0, 0});
    EXPECT_TRUE(HitsFromAbove(11, 0, *child));
    EXPECT_FALSE(HitsFromAbove(1, 0, *child));

    // Turned a quarter about Y, the child swings to the parent's -Z side.
    parent->GetTransform().SetRotation(Quaternion::Euler({0, 90, 0}));
    EXPECT_TRUE(HitsFromAbove(10, -1, *child));

    SceneObject& grand = Object("Grand", {0, 0, 0});
    parent->GetTransform().SetParent(&grand.GetTransform());
    grand.GetTransform().SetPosition({0, 0, 20});
    EXPECT_TRUE(HitsFromAbove(10, 19, *child));
    EXPECT_FALSE(HitsFromAbove(10, -1, *child));
}

TEST_F(SyncTest, ScalingReparentingAndReactivatingAParentMoveItsChild) {
    // Scaled by 4, the child sits at x = 4 and is two metres wide.
    parent->GetTransform().SetLocalScale({4, 4, 4});
    EXPECT_TRUE(HitsFromAbove(4.9f, 0, *child));
    parent->GetTransform().SetLocalScale({1, 1, 1});
    EXPECT_FALSE(HitsFromAbove(4.9f, 0, *child));

    SceneObject& other = Object("Other", {0, 0, 30});
    child->GetTransform().SetParent(&other.GetTransform(), false);
    EXPECT_TRUE(HitsFromAbove(1, 30, *child));
    EXPECT_FALSE(HitsFromAbove(1, 0, *child));

    // Moved while inactive, it comes back where its parent went.
    other.SetActive(false);
    EXPECT_FALSE(HitsFromAbove(1, 30, *child));
    other.GetTransform().SetPosition({0, 0, -30});
    other.SetActive(true);
    EXPECT_TRUE(HitsFromAbove(1, -30, *child));
}

TEST_F(SyncTest, OnlyWhatMovedIsSyncedAgain) {
    EXPECT_EQ(SyncsOfASync(), 0u);
    for (int i : {3, 17, 30})
        crates[static_cast<std::size_t>(i)]->GetTransform().Translate({0, 0, 1});
    // Moved twice before the sync: still one sync each.
    crates[3]->GetTransform().Translate({0, 0, 1});
    EXPECT_EQ(SyncsOfASync(), 3u);
    EXPECT_EQ(SyncsOfASync(), 0u);

    // A parent without a collider: only its child collider is synced.
    parent->GetTransform().Translate({0, 0, 1});
    EXPECT_EQ(SyncsOfASync(), 1u);
    // A layer change is one sync too, and the layer is seen.
    crates[5]->Owner().SetLayer(3);
    EXPECT_EQ(SyncsOfASync(), 1u);
    // Queries sync nothing of their own.
    crates[3]->GetTransform().Translate({0, 0, 1});
    std::uint64_t beforeQuery = physics().PoseSyncs();
    RaycastHit hit;
    Physics::Raycast({0, 50, 0}, {0, -1, 0}, hit);
    EXPECT_EQ(physics().PoseSyncs(), beforeQuery);
    EXPECT_EQ(SyncsOfASync(), 1u);
    Vector3 at = crates[5]->GetTransform().Position();
    EXPECT_FALSE(Physics::Raycast(at + Vector3{0, 10, 0}, {0, -1, 0}, hit, 20, LayerMask{1}));
    EXPECT_TRUE(Physics::Raycast(at + Vector3{0, 10, 0}, {0, -1, 0}, hit, 20, LayerMask{1u << 3}));
    // Steps sync nothing that did not move either.
    std::uint64_t before = physics().PoseSyncs();
    world().StepFrames(3);
    EXPECT_EQ(physics().PoseSyncs(), before);
}

TEST_F(SyncTest, ACollidersAddedUnderAMovedParentFollowItsNextMove) {
    // The parent has a collider of its own, and its move is still pending
    // when the new collider joins below it.
    BoxCollider& base = Box("Base", {0, 0, 10}, {0.5f, 0.5f, 0.5f});
    physics().SyncTransforms();
    base.GetTransform().SetPosition({0, 0, 15});
    SceneObject& late = world().CreateObject("Late", &base.GetTransform());
    late.GetTransform().SetLocalPosition({-1, 0, 0});
    auto* box = late.AddComponent<BoxCollider>();
    box->SetSize({0.5f, 0.5f, 0.5f});
    base.GetTransform().SetPosition({0, 0, 20});
    EXPECT_TRUE(HitsFromAbove(-1, 20, *box));
    EXPECT_TRUE(HitsFromAbove(0, 20, base));
}

TEST_F(SyncTest, ObjectsDestroyedWithAPendingMoveAreForgotten) {
    parent->GetTransform().SetPosition({0, 0, 10});
    crates[0]->GetTransform().Translate({0, 0, 1});
    world().Destroy(*parent);
    world().Destroy(crates[0]->Owner());
    world().Step();
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({1, 50, 10}, {0, -1, 0}, hit));
    crates[1]->GetTransform().Translate({0, 0, 1});
    EXPECT_EQ(SyncsOfASync(), 1u);
}

TEST_F(SyncTest, ParentsStopCountingWatchesOfWhatLeftOrWasDestroyed) {
    Transform& p = parent->GetTransform();
    EXPECT_EQ(p.WatchesBelow(), 1);
    child->Owner().SetActive(false);
    EXPECT_EQ(p.WatchesBelow(), 0);
    child->Owner().SetActive(true);
    EXPECT_EQ(p.WatchesBelow(), 1);

    // A subtree with a body and two colliders, destroyed under the parent.
    SceneObject& arm = world().CreateObject("Arm", &p);
    arm.AddComponent<BoxCollider>();
    arm.AddComponent<RigidBody>()->SetKinematic(true);
    SceneObject& hand = world().CreateObject("Hand", &arm.GetTransform());
    hand.AddComponent<SphereCollider>();
    EXPECT_EQ(p.WatchesBelow(), 4);
    world().Destroy(arm);
    world().Step();
    EXPECT_EQ(p.WatchesBelow(), 1);

    world().Destroy(child->Owner());
    world().Step();
    EXPECT_EQ(p.WatchesBelow(), 0);
}

TEST_F(SyncTest, AChildColliderMovedAgainstItsBodyReshapesTheBody) {
    SceneObject& b = Object("Body", {0, 5, 20});
    auto* rb = b.AddComponent<RigidBody>();
    rb->SetKinematic(true);
    SceneObject& part = world().CreateObject("Part", &b.GetTransform());
    auto* box = part.AddComponent<BoxCollider>();
    box->SetSize({0.5f, 0.5f, 0.5f});
    EXPECT_TRUE(HitsFromAbove(0, 20, *box));
    part.GetTransform().SetLocalPosition({3, 0, 0});
    EXPECT_TRUE(HitsFromAbove(3, 20, *box));
    EXPECT_FALSE(HitsFromAbove(0, 20, *box));
    b.GetTransform().SetPosition({0, 5, 25});
    EXPECT_TRUE(HitsFromAbove(3, 25, *box));
}

// Where the bodies of a small pile end up after a kinematic paddle, moved
// through a place beside the pile and back each frame, has shoved through
// it; with `query`, a ray is cast while the paddle stands at the detour.
struct PileOutcome {
    std::vector<Vector3> positions;
    std::vector<Quaternion> rotations;
    int pairs = 0;
};
PileOutcome ShovePile(bool query) {
    auto tw = std::make_unique<TestWorld>();
    World& w = tw->world();
    auto box = [&](const char* name, Vector3 at, Vector3 size) -> SceneObject& {
        SceneObject& o = w.CreateObject(name);
        o.GetTransform().SetPosition(at);
        o.AddComponent<BoxCollider>()->SetSize(size);
        return o;
    };
    box("Floor", {0, -0.5f, 0}, {100, 1, 100});
    std::vector<RigidBody*> pile;
    for (int stack = 0; stack < 3; ++stack)
        for (int level = 0; level < 3; ++level)
            pile.push_back(box("Crate", {1.2f * stack, 0.5f + level, 0.3f * level}, {1, 1, 1})
                               .AddComponent<RigidBody>());
    SceneObject& paddle = box("Paddle", {-3, 0.75f, 0}, {0.5f, 1.5f, 3});
    paddle.AddComponent<RigidBody>()->SetKinematic(true);
    for (int frame = 0; frame < 150; ++frame) {
        // The detour overlaps the far stack, then the paddle goes on its way.
        paddle.GetTransform().SetPosition({2.4f, 1.5f, 0.2f * (frame % 5)});
        if (query) Physics::Raycast({2.4f, 10, 0}, {0, -1, 0}, 20);
        paddle.GetTransform().SetPosition({-3 + 0.05f * frame, 0.75f, 0});
        w.Step();
    }
    PileOutcome out;
    for (RigidBody* rb : pile) {
        out.positions.push_back(rb->GetTransform().Position());
        out.rotations.push_back(rb->GetTransform().Rotation());
    }
    out.pairs = w.System<PhysicsWorld>().BulletWorld()->getPairCache()->getNumOverlappingPairs();
    return out;
}

// A query changes nothing the simulation does next: a run goes bit for bit
// the same way whether or not something looked at the world mid-frame.
TEST(SimulationTest, QueriesMadeMidFrameLeaveTheSimulationAsItWas) {
    RegisterPhysicsTypes();
    const PileOutcome plain = ShovePile(false), looked = ShovePile(true);
    ASSERT_EQ(plain.positions.size(), 9u);
    EXPECT_EQ(plain.pairs, looked.pairs);
    bool moved = false;
    for (std::size_t i = 0; i < plain.positions.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "crate " << i);
        moved |= plain.positions[i].x > 1.2f * static_cast<float>(i / 3) + 0.5f;
        EXPECT_EQ(plain.positions[i], looked.positions[i]);
        EXPECT_EQ(plain.rotations[i], looked.rotations[i]);
    }
    EXPECT_TRUE(moved) << "the paddle shoved nothing";
}

// Whether any pair the broadphase keeps for the simulation joins two
// objects of which neither is simulated.
bool HasPairWithoutADynamicObject(btDiscreteDynamicsWorld& bw) {
    btBroadphasePairArray& pairs = bw.getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        auto* a = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
        auto* b = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
        if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return true;
    }
    return false;
}

TEST_F(PhysicsTest, StaticCollidersAreNeverPairedButBodiesStillLandOnThem) {
    Floor();
    // Crates standing in each other and on the floor, some of them moved
    // each step (moved statics are the ones the broadphase looks at again).
    std::vector<BoxCollider*> crates;
    for (int i = 0; i < 6; ++i)
        crates.push_back(&Box("Crate", {0.5f * i, 0.5f, 0}, {1, 1, 1}));
    // A kinematic body standing in two crates.
    BoxBody("Kinematic", {2.5f, 1.2f, 0}, {1, 1, 1}, 1, true);
    RigidBody& falling = BoxBody("Falling", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
    auto& trigger = Box("Zone", {0, 0.5f, 0}, {4, 4, 4}, 0, true);
    auto* log = trigger.Owner().AddComponent<TriggerLog>();
    for (int step = 0; step < 90; ++step) {
        crates[2]->GetTransform().Translate({0, 0, step % 2 ? 0.01f : -0.01f});
        world().StepFrames(1);
        ASSERT_FALSE(HasPairWithoutADynamicObject(*physics().BulletWorld())) << "step " << step;
    }
    // The falling box rests on a crate (top at 1), held up by a static.
    EXPECT_GT(falling.GetTransform().Position().y, 0.9f);
    EXPECT_LT(falling.GetTransform().Position().y, 1.5f);
    // The trigger still sees the bodies, and queries still see the statics.
    std::vector<std::string> names = log->Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "Falling"), names.end());
    std::vector<Collider*> found;
    EXPECT_GE(Physics::OverlapSphere({0.5f, 0.5f, 0}, 0.2f, found), 2);
}

// The one rigid body of the world, as Bullet holds it.
btCollisionObject* BulletBody(PhysicsWorld& physics) {
    btCollisionObjectArray& all = physics.BulletWorld()->getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i)
        if (all[i]->getUserIndex() == detail::kBodyObject) return all[i];
    return nullptr;
}

TEST_F(PhysicsTest, ALoneOffsetColliderIsTheBodysOwnShapeAndTurnsAboutItsCentre) {
    // The box sits 2 m to the right of its object: its centre of mass is there.
    SceneObject& o = Object("Lever", {0, 10, 0});
    auto* box = o.AddComponent<BoxCollider>();
    box->SetSize({1, 1, 1});
    box->SetCenter({2, 0, 0});
    auto* rb = o.AddComponent<RigidBody>();
    rb->SetUseGravity(false);
    rb->SetAngularDrag(0);
    btCollisionObject* bt = BulletBody(physics());
    ASSERT_NE(bt, nullptr);
    EXPECT_FALSE(bt->getCollisionShape()->isCompound());
    Vector3 com = rb->WorldCenterOfMass();
    EXPECT_NEAR(com.x, 2, 1e-4f);
    EXPECT_NEAR(com.y, 10, 1e-4f);
    EXPECT_TRUE(HitsFromAbove(2, 0, *box));
    EXPECT_FALSE(HitsFromAbove(0, 0, *box));

    // Spun about its centre of mass, the box stays where it was while the
    // object's origin circles around it.
    rb->SetAngularVelocity({0, kPi, 0});
    world().StepSeconds(1);
    com = rb->WorldCenterOfMass();
    EXPECT_NEAR(com.x, 2, 1e-2f);
    EXPECT_NEAR(com.z, 0, 1e-2f);
    Vector3 origin = o.GetTransform().Position();
    EXPECT_NEAR(origin.x, 4, 0.05f);
    EXPECT_TRUE(HitsFromAbove(2, 0, *box));

    // A second collider makes it a compound, with the centre between them.
    auto* sphere = o.AddComponent<SphereCollider>();
    sphere->SetRadius(0.1f);
    rb->SetAngularVelocity({});
    physics().SyncTransforms();
    EXPECT_TRUE(bt->getCollisionShape()->isCompound());
    // And back to the lone shape when it goes.
    sphere->SetEnabled(false);
    EXPECT_FALSE(bt->getCollisionShape()->isCompound());
    EXPECT_TRUE(HitsFromAbove(2, 0, *box));
}

}  // namespace
}  // namespace fps::test
