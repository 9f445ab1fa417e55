#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "fpskit/core/kx_Enums.h"

namespace fps {
class SceneObject;
class Animator;
class Camera;
class CharacterMover;
class Collider;
class ParentConstraint;
class Transform;
}  // namespace fps

class kx_FirstPersonControllerBase;
class kx_PlayerHealthManagerBase;
class kx_PlayerSettings;
class kx_GunManager;
class kx_PlayerAnimationsBase;
class kx_PlayerRagdollBase;
class kx_RecoilBase;
class kx_CameraShakerBase;
class kx_CameraRayBase;
class kx_WeaponBobBase;
class kx_WeaponSwayBase;
class kx_HitBoxManager;
class kx_CameraMotionBase;
class kx_PlayerIKBase;

// The common face of the player's reference holder.
class kx_PlayerReferencesCommon : public fps::Component {
    FPS_TYPE(kx_PlayerReferencesCommon, fps::Component)

public:
    virtual const std::vector<fps::Collider*>& AllColliders() = 0;
    virtual fps::Animator* PlayerAnimator() = 0;
    virtual void SetPlayerAnimator(fps::Ref<fps::Animator> animator) = 0;
    virtual fps::Transform* BotAimTarget() = 0;
    virtual void SetBotAimTarget(fps::Transform* target) = 0;
    virtual Team PlayerTeam() = 0;
    virtual void IgnoreColliders(const std::vector<fps::Collider*>& list, bool ignore) = 0;
};

// Sits on the player's root and holds every part of the player; the other
// parts and the missions reach the player through it.
class kx_PlayerReferences : public kx_PlayerReferencesCommon {
    FPS_TYPE(kx_PlayerReferences, kx_PlayerReferencesCommon)

public:
    fps::Ref<kx_FirstPersonControllerBase> firstPersonController;
    // Stays empty: the player's health is the game's own health component.
    fps::Ref<kx_PlayerHealthManagerBase> playerHealthManager;
    fps::Ref<kx_PlayerSettings> playerSettings;
    fps::Ref<kx_GunManager> gunManager;
    fps::Ref<kx_PlayerAnimationsBase> playerAnimations;
    fps::Ref<kx_PlayerRagdollBase> playerRagdoll;
    fps::Ref<kx_RecoilBase> recoil;
    fps::Ref<kx_CameraShakerBase> cameraShaker;
    fps::Ref<kx_CameraRayBase> cameraRay;
    fps::Ref<kx_WeaponBobBase> weaponBob;
    fps::Ref<kx_WeaponSwayBase> weaponSway;
    fps::Ref<kx_HitBoxManager> hitBoxManager;
    fps::Ref<kx_CameraMotionBase> cameraMotion;
    fps::Ref<fps::CharacterMover> characterController;
    fps::Ref<fps::Camera> playerCamera;
    fps::Ref<fps::Camera> weaponCamera;
    fps::Ref<fps::ParentConstraint> leftArmTarget;

    const std::vector<fps::Collider*>& AllColliders() override;
    fps::Animator* PlayerAnimator() override;
    void SetPlayerAnimator(fps::Ref<fps::Animator> animator) override;
    // Where enemies aim; the player's own transform unless set.
    fps::Transform* BotAimTarget() override;
    void SetBotAimTarget(fps::Transform* target) override;
    Team PlayerTeam() override;
    void IgnoreColliders(const std::vector<fps::Collider*>& list, bool ignore) override;

    fps::Transform* Transform();
    fps::Vector3 Position();
    fps::Vector3 LocalPosition();
    fps::Quaternion Rotation();
    fps::Quaternion LocalRotation();
    fps::SceneObject* LocalPlayerObjects();
    fps::SceneObject* RemotePlayerObjects();
    fps::Transform* PlayerCameraTransform();
    // The first IK part under the body animations; none without them.
    kx_PlayerIKBase* playerIK();
    // The camera's own field of view until a value is set; setting applies it at once.
    float DefaultCameraFOV();
    void SetDefaultCameraFOV(float fov);

    // The references of the local player, as the kit's match manager holds them.
    static kx_PlayerReferences* LocalPlayer();
    static void SetLocalPlayer(kx_PlayerReferences* player);

private:
    fps::Ref<fps::Animator> m_playerAnimator;
    fps::Ref<fps::Transform> m_botAimTarget;
    fps::Ref<fps::Transform> _transform;
    fps::Ref<fps::Transform> m_playerCameraTransform;
    fps::Ref<kx_PlayerIKBase> m_playerIK;
    float m_defaultCameraFOV = -1;
    std::vector<fps::Collider*> m_allColliders;
    // Liveness of the cached colliders, so a destroyed one triggers a new search.
    std::vector<fps::Ref<fps::Collider>> m_colliderRefs;
    static inline fps::Ref<kx_PlayerReferences> s_localPlayer;
};
