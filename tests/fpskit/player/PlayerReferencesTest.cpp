/*
 * Checks how a player's reference hub finds, keeps and renews what it hands out: the default field
 * of view, the IK part, the bot aim target, the team and the colliders. The fixture builds a root
 * with the hub and a child camera, and each test adds or destroys objects around them, then asks
 * again. The rule behind the tests is that a kept result must not outlive its object, and that an
 * earlier empty answer must not block a later find. Two small stub components stand in for the
 * animation and IK parts.
 */
#include <gtest/gtest.h>

#include "engine/core/CoreTypes.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/player/kx_PlayerParts.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "fpskit/player/kx_PlayerSettings.h"
#include "tests/harness/TestWorld.h"

namespace {

// The overrides do nothing, because the tests only need a concrete component that can be added to
// an object and found again. It still has to be registered in SetUp like the other component
// types.
class BodyAnimations : public kx_PlayerAnimationsBase {
    FPS_TYPE(BodyAnimations, kx_PlayerAnimationsBase)

public:
    void PlayFireAnimation(GunType) override {}
    void UpdateAnimatorParameters() override {}
    void OnGetHit() override {}
    void BlockWeapons(int) override {}
};
void BodyAnimations::Reflect(fps::TypeBuilder<BodyAnimations>&) {}

// A concrete IK part with no behaviour. The tests compare its address only, so a null look target
// is enough.
class ArmsIK : public kx_PlayerIKBase {
    FPS_TYPE(ArmsIK, kx_PlayerIKBase)

public:
    fps::Transform* HeadLookTarget() const override { return nullptr; }
    void SetHeadLookTarget(fps::Transform*) override {}
    void Init() override {}
};
void ArmsIK::Reflect(fps::TypeBuilder<ArmsIK>&) {}

class PlayerReferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fps::RegisterCoreTypes();
        fps::RegisterRenderTypes();
        fps::RegisterPhysicsTypes();
        RegisterFpskitTypes();
        fps::Register<BodyAnimations>();
        fps::Register<ArmsIK>();
        root = &world().CreateObject("Player");
        refs = root->AddComponent<kx_PlayerReferences>();
        auto& head = world().CreateObject("Head", &root->GetTransform());
        camera = head.AddComponent<fps::Camera>();
        camera->SetFieldOfView(60);
        // The camera is already at 60 here, but the hub has not read it yet: the first call to
        // DefaultCameraFOV does that.
        refs->playerCamera = camera;
    }
    fps::World& world() { return tw.world(); }
    fps::test::TestWorld tw;
    fps::SceneObject* root = nullptr;
    kx_PlayerReferences* refs = nullptr;
    fps::Camera* camera = nullptr;
};

TEST_F(PlayerReferencesTest, DefaultFieldOfViewIsReadOnceThenKeptAndSettingApplies) {
    EXPECT_FLOAT_EQ(refs->DefaultCameraFOV(), 60);
    camera->SetFieldOfView(75);  // e.g. zoomed in by aiming
    EXPECT_FLOAT_EQ(refs->DefaultCameraFOV(), 60);
    // Setting the default writes through to the camera as well, replacing the zoomed 75, and
    // becomes the value kept from then on.
    refs->SetDefaultCameraFOV(90);
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 90);
    EXPECT_FLOAT_EQ(refs->DefaultCameraFOV(), 90);
    EXPECT_EQ(refs->PlayerCameraTransform(), &camera->GetTransform());
}

TEST_F(PlayerReferencesTest, CachedPartsFollowTheirObjects) {
    EXPECT_EQ(refs->playerIK(), nullptr);  // no body animations
    auto& body = world().CreateObject("Body", &root->GetTransform());
    refs->playerAnimations = body.AddComponent<BodyAnimations>();
    // Animations are present but there is no IK part below them yet. This miss must not be
    // remembered, since the part added next has to be found.
    EXPECT_EQ(refs->playerIK(), nullptr);
    auto& arms = world().CreateObject("Arms", &body.GetTransform());
    // The arms are switched off on purpose: the search has to look at inactive children too.
    arms.SetActive(false);
    ArmsIK* ik = arms.AddComponent<ArmsIK>();
    EXPECT_EQ(refs->playerIK(), ik);

    EXPECT_EQ(refs->BotAimTarget(), &root->GetTransform());
    refs->SetBotAimTarget(&body.GetTransform());
    EXPECT_EQ(refs->BotAimTarget(), &body.GetTransform());
    // Destroying the body takes its child Arms along, so one call removes both the aim target and
    // the IK part. The aim target then falls back to the player's own transform, and the IK part
    // to null.
    world().Destroy(body);
    EXPECT_EQ(refs->BotAimTarget(), &root->GetTransform());
    EXPECT_EQ(refs->playerIK(), nullptr);

    // Without a settings component the team is None, not an error.
    EXPECT_EQ(refs->PlayerTeam(), Team::None);
    auto* settings = root->AddComponent<kx_PlayerSettings>();
    settings->PlayerTeam = Team::Team2;
    refs->playerSettings = settings;
    EXPECT_EQ(refs->PlayerTeam(), Team::Team2);

    kx_PlayerReferences::SetLocalPlayer(refs);
    EXPECT_EQ(kx_PlayerReferences::LocalPlayer(), refs);
}

TEST_F(PlayerReferencesTest, CollidersAreSearchedAgainOnceOneIsGoneAndCanIgnoreOthers) {
    root->AddComponent<fps::CapsuleCollider>();
    auto& hand = world().CreateObject("Hand", &root->GetTransform());
    auto* handBox = hand.AddComponent<fps::BoxCollider>();
    // The search covers the root's capsule and the child's box. This call also fills the list that
    // the destroyed box must not remain in.
    EXPECT_EQ(refs->AllColliders().size(), 2u);
    world().Destroy(*handBox);
    EXPECT_EQ(refs->AllColliders().size(), 1u);

    auto& crate = world().CreateObject("Crate");
    auto* crateBox = crate.AddComponent<fps::BoxCollider>();
    auto& physics = world().System<fps::PhysicsWorld>();
    refs->IgnoreColliders({crateBox}, true);
    // Only the capsule is left, so index 0 is that one. Passing false afterwards has to undo the
    // ignored pair, not just stop adding new ones.
    EXPECT_TRUE(physics.IsCollisionIgnored(*crateBox, *refs->AllColliders()[0]));
    refs->IgnoreColliders({crateBox}, false);
    EXPECT_FALSE(physics.IsCollisionIgnored(*crateBox, *refs->AllColliders()[0]));
}

}  // namespace
