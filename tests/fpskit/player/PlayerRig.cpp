/*
 * Builds a playable first-person player on a floor, lets it settle, and leaves it ready for tests
 * that drive it by scripted keys. The constructor registers the types, creates the update manager
 * and floor, assembles the player while it is inactive, then activates it and steps the world
 * until it has landed. Landings arrive through a static event, which the constructor subscribes to
 * and the destructor leaves.
 */
#include "tests/fpskit/player/PlayerRig.h"

#include "engine/core/CoreTypes.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_UpdateManager.h"
#include "fpskit/player/kx_PlayerReferences.h"

namespace fps::test {

// Registers the method under its name, so fall damage can be delivered to this component by name,
// without the sender knowing its type.
void FallDamageProbe::Reflect(TypeBuilder<FallDamageProbe>& b) {
    b.Operation("DoFallDamage", &FallDamageProbe::DoFallDamage);
}

PlayerRig::PlayerRig(float floorY, Vector3 start) {
    RegisterCoreTypes();
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterUiTypes();
    RegisterFpskitTypes();
    world().CreateObject("Updates").AddComponent<kx_UpdateManager>();
    // The box is 1 high and centred half a metre below floorY, which puts its top exactly at
    // floorY.
    Box("Floor", {0, floorY - 0.5f, 0}, {60, 1, 60});

    player = &world().CreateObject("Player");
    player->SetLayer(8);
    player->SetTag("Player");
    // Kept inactive until the controller, its roots and the references are all set, so that
    // nothing starts up half wired.
    player->SetActive(false);
    // Starting 5 cm above the floor makes the player drop and land once. The y of start is not
    // used; floorY decides the height.
    player->GetTransform().SetPosition({start.x, floorY + 0.05f, start.z});
    mover = player->AddComponent<CharacterMover>();
    mover->SetHeight(2);
    mover->SetRadius(0.4f);
    mover->SetCenter({0, 1, 0});
    mover->SetStepOffset(0.35f);
    auto* refs = player->AddComponent<kx_PlayerReferences>();
    damage = player->AddComponent<FallDamageProbe>();
    cameraRoot = &world().CreateObject("CameraRoot", &player->GetTransform()).GetTransform();
    cameraRoot->SetLocalPosition({0, 1.6f, 0});
    head = &world().CreateObject("Head", cameraRoot).GetTransform();
    fpc = player->AddComponent<kx_FirstPersonController>();
    fpc->headRoot.Reset(head);
    fpc->CameraRoot.Reset(cameraRoot);
    fpc->jumpSpeed = 5;
    fpc->m_StickToGroundForce = 5;
    fpc->m_GravityMultiplier = 2;
    fpc->feetPositionOffset = {0, -0.3f, 0};
    refs->firstPersonController.Reset(fpc);
    refs->characterController.Reset(mover);
    player->SetActive(true);
    landToken_ =
        kx_EventHandler::onPlayerLand.Subscribe([this](float d) { landings.push_back(d); });
    // Settle on the floor: the first landing.
    Until([this] { return mover->IsGrounded() && fpc->haslanding; }, 2);
    // The settling drop was recorded too, so it is removed and tests see only the landings they
    // cause.
    landings.clear();
}

// The event is static and the callback holds this, so a rig that stayed subscribed would be called
// after its destruction.
PlayerRig::~PlayerRig() {
    kx_EventHandler::onPlayerLand.Unsubscribe(landToken_);
}

BoxCollider& PlayerRig::Box(const char* name, Vector3 center, Vector3 size, bool trigger,
                            Transform* parent) {
    SceneObject& o = world().CreateObject(name, parent);
    // The position is set in world space after parenting, so center means the same with or without
    // a parent.
    o.GetTransform().SetPosition(center);
    auto* b = o.AddComponent<BoxCollider>();
    b->SetSize(size);
    b->SetTrigger(trigger);
    return *b;
}

// The vertical part is dropped, so a player falling straight down has speed 0.
float PlayerRig::Speed() const {
    const Vector3 v = mover->Velocity();
    return Vector3{v.x, 0, v.z}.Magnitude();
}

}  // namespace fps::test
