/*
 * Gives the player's parts one meeting point and works out the values that are not stored in a
 * slot. Most getters here are lazy: the first call that can find its target caches it in a ref,
 * and an empty ref makes a later call look again. That is why the getters are not const and why
 * slots may be filled after creation. Team and object getters read kx_PlayerSettings afresh on
 * each call, so they follow its changes.
 */
#include "fpskit/player/kx_PlayerReferences.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "fpskit/player/kx_PlayerParts.h"
#include "fpskit/player/kx_PlayerSettings.h"

void kx_PlayerReferencesCommon::Reflect(fps::TypeBuilder<kx_PlayerReferencesCommon>&) {}

void kx_PlayerReferences::Reflect(fps::TypeBuilder<kx_PlayerReferences>& b) {
    // Slots whose part types arrive with later subsystems (weapons, hit boxes,
    // the arm constraint) join this list with them.
    b.Field("firstPersonController", &kx_PlayerReferences::firstPersonController)
        .Field("playerHealthManager", &kx_PlayerReferences::playerHealthManager)
        .Field("playerSettings", &kx_PlayerReferences::playerSettings)
        .Field("playerAnimations", &kx_PlayerReferences::playerAnimations)
        .Field("playerRagdoll", &kx_PlayerReferences::playerRagdoll)
        .Field("recoil", &kx_PlayerReferences::recoil)
        .Field("cameraShaker", &kx_PlayerReferences::cameraShaker)
        .Field("cameraRay", &kx_PlayerReferences::cameraRay)
        .Field("weaponBob", &kx_PlayerReferences::weaponBob)
        .Field("weaponSway", &kx_PlayerReferences::weaponSway)
        .Field("cameraMotion", &kx_PlayerReferences::cameraMotion)
        .Field("characterController", &kx_PlayerReferences::characterController)
        .Field("playerCamera", &kx_PlayerReferences::playerCamera)
        .Field("weaponCamera", &kx_PlayerReferences::weaponCamera);
}

fps::Transform* kx_PlayerReferences::Transform() {
    if (!_transform) _transform.Reset(&GetTransform());
    return _transform.Get();
}

fps::Vector3 kx_PlayerReferences::Position() {
    return Transform()->Position();
}
fps::Vector3 kx_PlayerReferences::LocalPosition() {
    return Transform()->LocalPosition();
}
fps::Quaternion kx_PlayerReferences::Rotation() {
    return Transform()->Rotation();
}
fps::Quaternion kx_PlayerReferences::LocalRotation() {
    return Transform()->LocalRotation();
}

fps::Animator* kx_PlayerReferences::PlayerAnimator() {
    // An animator set explicitly fills the cache first and so wins over the one from
    // playerAnimations.
    if (!m_playerAnimator && playerAnimations) m_playerAnimator = playerAnimations->Animator;
    return m_playerAnimator.Get();
}

void kx_PlayerReferences::SetPlayerAnimator(fps::Ref<fps::Animator> animator) {
    m_playerAnimator = animator;
}

fps::Transform* kx_PlayerReferences::BotAimTarget() {
    // The fallback is stored too, so after the first call the own transform counts as the target
    // until another is set.
    if (!m_botAimTarget) m_botAimTarget.Reset(Transform());
    return m_botAimTarget.Get();
}

void kx_PlayerReferences::SetBotAimTarget(fps::Transform* target) {
    m_botAimTarget.Reset(target);
}

Team kx_PlayerReferences::PlayerTeam() {
    // Without settings the player belongs to no team instead of failing.
    return playerSettings ? playerSettings->PlayerTeam : Team::None;
}

fps::SceneObject* kx_PlayerReferences::LocalPlayerObjects() {
    return playerSettings ? playerSettings->LocalObjects.Get() : nullptr;
}

fps::SceneObject* kx_PlayerReferences::RemotePlayerObjects() {
    return playerSettings ? playerSettings->RemoteObjects.Get() : nullptr;
}

fps::Transform* kx_PlayerReferences::PlayerCameraTransform() {
    // A missing camera caches nothing, so a call made after the slot is filled still succeeds.
    if (!m_playerCameraTransform && playerCamera)
        m_playerCameraTransform.Reset(&playerCamera->GetTransform());
    return m_playerCameraTransform.Get();
}

kx_PlayerIKBase* kx_PlayerReferences::playerIK() {
    // Checked before the cache, so an IK part found earlier is not handed out once the animations
    // are gone.
    if (!playerAnimations) return nullptr;
    if (!m_playerIK)
        m_playerIK.Reset(playerAnimations->Owner().GetComponentInChildren<kx_PlayerIKBase>(true));
    return m_playerIK.Get();
}

float kx_PlayerReferences::DefaultCameraFOV() {
    // -1 marks a value not yet read. It is also what the caller gets while there is no camera, so
    // do not use it as a real angle.
    if (m_defaultCameraFOV == -1 && playerCamera) m_defaultCameraFOV = playerCamera->FieldOfView();
    return m_defaultCameraFOV;
}

void kx_PlayerReferences::SetDefaultCameraFOV(float fov) {
    // Remembered even without a camera; only the write to the camera is skipped then.
    m_defaultCameraFOV = fov;
    if (playerCamera) playerCamera->SetFieldOfView(fov);
}

const std::vector<fps::Collider*>& kx_PlayerReferences::AllColliders() {
    // An empty cache counts as stale, so a player without colliders is searched again on each
    // call.
    bool stale = m_colliderRefs.empty();
    for (const auto& r : m_colliderRefs)
        if (!r) stale = true;
    if (stale) {
        m_allColliders.clear();
        Owner().GetComponentsInChildren(m_allColliders, true);
        // The refs are built from the same list in the same order, so each raw pointer has a ref
        // that tells whether it still lives. Refill both together, or dead pointers would be
        // returned.
        m_colliderRefs.assign(m_allColliders.begin(), m_allColliders.end());
    }
    return m_allColliders;
}

void kx_PlayerReferences::IgnoreColliders(const std::vector<fps::Collider*>& list, bool ignore) {
    // Covers each pair: 2 listed colliders against 5 of the player's make 10 calls. Null entries
    // are skipped.
    for (fps::Collider* a : list) {
        if (!a) continue;
        for (fps::Collider* b : AllColliders())
            if (b) fps::Physics::IgnoreCollision(*a, *b, ignore);
    }
}

kx_PlayerReferences* kx_PlayerReferences::LocalPlayer() {
    return s_localPlayer.Get();
}
void kx_PlayerReferences::SetLocalPlayer(kx_PlayerReferences* player) {
    s_localPlayer.Reset(player);
}
