/*
 * Blends the weapon between its rest pose and a sprint pose, after the frame's other updates.
 * OnCreate records the rest pose and looks up the gun on the parent object, then takes the player
 * controller from that gun. OnLateTick chooses a target pose and speed from their state and eases
 * towards it; without a controller it does nothing.
 */
#include "fpskit/animation/kx_WeaponMovements.h"

#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "fpskit/player/kx_PlayerParts.h"
#include "fpskit/weapon/kx_WeaponAnimationLinks.h"

void kx_WeaponMovements::Reflect(fps::TypeBuilder<kx_WeaponMovements>& b) {
    using M = kx_WeaponMovements;
    b.Field("moveTo", &M::moveTo)
        .Field("rotateTo", &M::rotateTo)
        .Field("moveToReload", &M::moveToReload)
        .Field("rotateToReload", &M::rotateToReload)
        .Field("InSpeed", &M::InSpeed)
        .Field("OutSpeed", &M::OutSpeed)
        .Field("rotationSpeedMultiplier", &M::rotationSpeedMultiplier);
}

kx_WeaponAnimationGun* kx_WeaponMovements::GunFace() {
    return Gun.Get();
}

void kx_WeaponMovements::OnCreate() {
    kx_Behaviour::OnCreate();
    myTransform.Reset(&GetTransform());
    DefaultRot = GetTransform().LocalRotation();
    DefaultPos = GetTransform().LocalPosition();
    // Only the direct parent is searched, not the objects above it.
    if (fps::SceneObject* parent = Owner().Parent()) Gun.Find(*parent, false);
    if (kx_WeaponAnimationGun* g = GunFace()) controller.Reset(g->AnimationController());
}

void kx_WeaponMovements::OnLateTick() {
    kx_FirstPersonControllerBase* c = controller.Get();
    if (!c) return;
    const float dt = fps::Time::Delta();
    fps::Transform& t = GetTransform();
    vel = c->VelocityMagnitude();
    kx_WeaponAnimationGun* g = GunFace();
    // Firing or aiming overrides the sprint pose; with no gun found, the weapon counts as not
    // busy.
    bool busy = g && (g->AnimationIsFiring() || g->AnimationIsAiming());
    fps::Vector3 pos = DefaultPos;
    fps::Quaternion rot = DefaultRot;
    float speed = OutSpeed;
    if (vel > 1 && c->isGrounded() && c->State == PlayerState::Running && !busy) {
        bool reloading = g && g->AnimationIsReloading();
        pos = reloading ? moveToReload : moveTo;
        rot = fps::Quaternion::Euler(reloading ? rotateToReload : rotateTo);
        speed = InSpeed;
    }
    t.SetLocalRotation(
        fps::Quaternion::Slerp(t.LocalRotation(), rot, dt * speed * rotationSpeedMultiplier));
    // The clamp caps the step at the full distance: at speed 15, a 0.1 second frame gives 1.5,
    // which becomes 1.
    t.SetLocalPosition(fps::Vector3::Lerp(t.LocalPosition(), pos, fps::mathf::Clamp01(dt * speed)));
}
