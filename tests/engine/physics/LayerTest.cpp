/*
 * Checks how layer names, layer masks and ignored collisions behave. Names are looked up through
 * the static Layers calls, which answer from the content of the world created last, so the tests
 * with their own names first make a world and write its Layers.json. The collision tests drop
 * bodies for a fixed number of steps and judge by the height they end at whether a contact was
 * made.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/LoadContext.h"
#include "engine/core/Transform.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace fps::test {
namespace {

TEST_F(PhysicsTest, LayerNamesComeFromTheContent) {
    // The shipped resources/Layers.json.
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::NameToLayer("IgnoreQueries"), kIgnoreQueriesLayer);
    EXPECT_EQ(Layers::LayerToName(0), "Default");
    EXPECT_EQ(Layers::NameToLayer("NoSuchLayer"), -1);
    // Unnamed layers are written as empty strings in the content, so looking up an empty name must
    // not return one of them.
    EXPECT_EQ(Layers::NameToLayer(""), -1);
    EXPECT_EQ(Layers::LayerToName(40), "");
    int enemy = Layers::NameToLayer("Enemy");
    ASSERT_GE(enemy, 0);
    EXPECT_EQ(Layers::GetMask({"Default", "Enemy"}), LayerMask::Of(0) | LayerMask::Of(enemy));
    // An unknown name adds no bit and is logged, while the known names still count.
    EXPECT_EQ(Layers::GetMask({"Default", "Nope"}), LayerMask::Of(0));
    EXPECT_TRUE(tw->log().Contains("no layer is named 'Nope'"));
}

TEST(LayerContentTest, NamesInATemporaryContentFolder) {
    auto tw = TestWorld::WithTempContent();
    RegisterPhysicsTypes();
    // No file: only layer 0 has a name.
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::NameToLayer("Enemy"), -1);

    // The first world is still alive here, yet the lookups below answer from this newer one.
    auto other = TestWorld::WithTempContent();
    other->WriteContent(
        "resources/Layers.json",
        R"({"type": "LayerNames", "fields": {"names": ["Ground", "", "", "Enemy"]}})");
    EXPECT_EQ(Layers::NameToLayer("Enemy"), 3);
    // The file replaces the built-in name as well: layer 0 is now called Ground.
    EXPECT_EQ(Layers::NameToLayer("Default"), -1);
    // Masks in content: a number, or layer names.
    LayerMask mask;
    LoadContext ctx("test");
    EXPECT_TRUE(
        FieldCodec<LayerMask>::Read(nlohmann::json::parse(R"(["Ground", "Enemy"])"), mask, ctx));
    // Ground is layer 0 and Enemy layer 3, so the mask is 1 + 8 = 9.
    EXPECT_EQ(mask, LayerMask(0b1001));
    // As a signed number -1 has all 32 bits set, which makes it the short way to write every
    // layer.
    EXPECT_TRUE(FieldCodec<LayerMask>::Read(nlohmann::json(-1), mask, ctx));
    EXPECT_EQ(mask, kAllLayers);
    EXPECT_TRUE(FieldCodec<LayerMask>::Read(nlohmann::json(6), mask, ctx));
    EXPECT_EQ(mask, LayerMask(6));
    LoadContext bad("level.json");
    EXPECT_FALSE(
        FieldCodec<LayerMask>::Read(nlohmann::json::parse(R"(["Ground", "Sky"])"), mask, bad));
    EXPECT_NE(bad.Error().reason.find("'Sky'"), std::string::npos);
    // The path is relative to the value being read, and index 1 is the second name.
    EXPECT_EQ(bad.Error().where, "/1");
}

TEST_F(PhysicsTest, LayersThatIgnoreEachOtherPassThrough) {
    Floor();
    RigidBody& ghost = BoxBody("Ghost", {0, 2, 0}, {1, 1, 1});
    // The layer changes after the collider and body exist, so the collision filter has to follow
    // it.
    ghost.Owner().SetLayer(9);
    RigidBody& crate = BoxBody("Crate", {3, 2, 0}, {1, 1, 1});
    physics().IgnoreLayerCollision(0, 9);
    // The pair has no order: set as (0, 9), it is also found as (9, 0).
    EXPECT_TRUE(physics().IsLayerCollisionIgnored(9, 0));
    // 60 steps of 0.02 s are 1.2 s, enough for a free fall of about 7 m, so the ghost ends far
    // below the floor.
    tw->StepPhysics(60);
    EXPECT_LT(ghost.GetTransform().Position().y, -1.0f);
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.02f);
    // Queries still see both layers.
    EXPECT_TRUE(Physics::Raycast(ghost.GetTransform().Position() + Vector3{0, 5, 0}, {0, -1, 0}));
    physics().IgnoreLayerCollision(0, 9, false);
    EXPECT_FALSE(physics().IsLayerCollisionIgnored(0, 9));
    physics().IgnoreLayerCollision(0, 40);
    EXPECT_TRUE(tw->log().Contains("layers run from 0 to 31"));
}

TEST_F(PhysicsTest, IgnoringTwoCollidersLetsThemPassAndCanBeUndone) {
    BoxCollider& glass = Box("Glass", {0, -0.5f, 0}, {4, 1, 4});
    BoxCollider& floor = Box("Floor", {0, -5.5f, 0}, {4, 1, 4});
    RigidBody& crate = BoxBody("Crate", {0, 1, 0}, {1, 1, 1});
    physics().IgnoreCollision(*crate.GetComponent<BoxCollider>(), glass);
    EXPECT_TRUE(physics().IsCollisionIgnored(glass, *crate.GetComponent<BoxCollider>()));
    EXPECT_FALSE(physics().IsCollisionIgnored(floor, *crate.GetComponent<BoxCollider>()));
    tw->StepPhysics(100);
    // The lower floor's top is at -5, and half the crate's height above that is -4.5.
    EXPECT_NEAR(crate.GetTransform().Position().y, -4.5f, 0.05f);

    // Undone: a crate resting on the glass stays there.
    physics().IgnoreCollision(*crate.GetComponent<BoxCollider>(), glass, false);
    crate.GetTransform().SetPosition({0, 0.5f, 0});
    // The crate starts at rest, so the result depends on the contact alone and not on speed left
    // from the fall.
    crate.SetVelocity({});
    tw->StepPhysics(60);
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.05f);
    // Ignoring a pair already in contact ends the contact at once.
    physics().IgnoreCollision(*crate.GetComponent<BoxCollider>(), glass);
    // The crate has come to rest by now and must begin to fall again without being pushed.
    tw->StepPhysics(60);
    EXPECT_LT(crate.GetTransform().Position().y, -3.0f);
}

}  // namespace
}  // namespace fps::test
