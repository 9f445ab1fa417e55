/*
 * Declares the pure virtual calls that drive the player's controller, animation, recoil, camera,
 * weapon motion, ragdoll and IK parts, with a few public fields as shared state. Callers hold a
 * part as one of these bases and the derived class supplies the behaviour. The bases have no logic
 * of their own, so a field here takes effect only where an implementation or a caller reads it.
 * Engine and kit classes appear by pointer, reference or fps::Ref, so forward declarations are
 * enough; code that looks inside them needs their own headers.
 */
#pragma once

// The abstract faces of the player's parts. Each part is reached through
// kx_PlayerReferences and one of these bases, so an implementation can be
// swapped without touching its users.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "fpskit/core/kx_Behaviour.h"
#include "fpskit/core/kx_Enums.h"

namespace fps {
class Animator;
class Collider;
class Transform;
}  // namespace fps

struct DamageData;
struct RepetingDamageInfo;
struct RecoilData;
class ShakerPresent;
struct CameraRayTriggerInfo;
struct RagdollHitInfo;
class MouseLook;
class kx_Footstep;

class kx_FirstPersonControllerBase : public kx_Behaviour {
    FPS_TYPE(kx_FirstPersonControllerBase, kx_Behaviour)

public:
    // A plain field: writing it notifies nobody, so users compare it with the value they saw last.
    PlayerState State = PlayerState::Idle;

    // Vector and magnitude have separate setters, and nothing here ties them together; an
    // implementation decides how one follows the other.
    virtual fps::Vector3 Velocity() const = 0;
    virtual void SetVelocity(fps::Vector3 v) = 0;
    virtual float VelocityMagnitude() const = 0;
    virtual void SetVelocityMagnitude(float m) = 0;
    virtual bool isControlable() const = 0;
    virtual void SetControlable(bool controlable) = 0;
    virtual bool isGrounded() const = 0;
    virtual void DoJump() = 0;
    virtual void DoSlide() = 0;
    virtual void DoDrop() = 0;
    virtual void DoGliding() = 0;
    virtual void PlatformJump(float force) = 0;
    virtual void UpdateMouseLook() = 0;
    virtual void PlayFootStepSound() = 0;
    virtual MouseLook* GetMouseLook() = 0;
    virtual kx_Footstep* GetFootStep() = 0;
    // The state is an argument, so the speed of a state the player is not in can be asked for as
    // well.
    virtual float GetSpeedOnState(PlayerState state, bool includeModifiers) = 0;
    virtual float GetCurrentSpeed() = 0;
    virtual PlayerRunToAimBehave GetRunToAimBehave() = 0;
    virtual float GetHeadBobMagnitudes(bool vertical) = 0;
    virtual float GetSprintFov() = 0;
};

// The reference holder leaves its slot for this part empty, so code that comes through
// kx_PlayerReferences must test for null before calling.
class kx_PlayerHealthManagerBase : public kx_Behaviour {
    FPS_TYPE(kx_PlayerHealthManagerBase, kx_Behaviour)

public:
    // Only stored here: an implementation of DoDamage has to test it itself.
    bool DamageEnabled = true;

    virtual void DoDamage(const DamageData& damage) = 0;
    virtual void DoFallDamage(int amount) = 0;
    virtual bool Suicide() = 0;
    virtual int GetHealth() = 0;
    virtual int GetMaxHealth() = 0;
    virtual void SetHealth(int amount, bool replace) = 0;
    virtual void DoRepetingDamage(const RepetingDamageInfo& info) = 0;
    virtual void CancelRepetingDamage() = 0;
    virtual void DestroyEntity() = 0;
};

class kx_PlayerAnimationsBase : public kx_Behaviour {
    FPS_TYPE(kx_PlayerAnimationsBase, kx_Behaviour)

public:
    // The member hides the type name inside the class, so derived classes write fps::Animator when
    // they mean the type.
    fps::Ref<fps::Animator> Animator;
    PlayerState BodyState = PlayerState::Idle;
    PlayerFPState FPState = PlayerFPState::Idle;
    bool IsGrounded = true;
    fps::Vector3 Velocity;
    fps::Vector3 LocalVelocity;

    virtual void PlayFireAnimation(GunType gunType) = 0;
    virtual void UpdateAnimatorParameters() = 0;
    virtual void OnGetHit() = 0;
    virtual void BlockWeapons(int blockType) = 0;
};

class kx_PlayerRagdollBase : public fps::Component {
    FPS_TYPE(kx_PlayerRagdollBase, fps::Component)

public:
    virtual void Ragdolled(const RagdollHitInfo& info) = 0;
    virtual void SetLocalRagdoll(const RagdollHitInfo& info) = 0;
    virtual void SetActiveRagdollPhysics(bool active) = 0;
    // The raw pointers carry no liveness. An implementation that keeps them after the call needs
    // fps::Ref copies to notice a destroyed collider.
    virtual void IgnoreColliders(const std::vector<fps::Collider*>& list, bool ignore) = 0;
    virtual void IgnorePlayerCollider() = 0;
};

class kx_RecoilBase : public kx_Behaviour {
    FPS_TYPE(kx_RecoilBase, kx_Behaviour)

public:
    virtual void SetRecoil(const RecoilData& recoil) = 0;
};

class kx_CameraShakerBase : public fps::Component {
    FPS_TYPE(kx_CameraShakerBase, fps::Component)

public:
    // RemoveShake finds a shake by this key alone, so the caller must use the same string for both
    // calls.
    virtual void SetShake(ShakerPresent* preset, const std::string& key) = 0;
    virtual void RemoveShake(const std::string& key) = 0;
    virtual void Stop() = 0;
    virtual void SetCurrentAsOriginPosition() = 0;
};

class kx_CameraRayBase : public kx_Behaviour {
    FPS_TYPE(kx_CameraRayBase, kx_Behaviour)

public:
    float ExtraRayDistance = 0;

    virtual bool IsCurrentlyDetecting() const = 0;
    virtual void SetCurrentlyDetecting(bool detecting) = 0;
    virtual std::uint8_t AddTrigger(const CameraRayTriggerInfo& info) = 0;
    virtual void RemoveTrigger(const CameraRayTriggerInfo& info) = 0;
    // Ids are eight bits wide, so at most 256 distinct values exist.
    virtual std::uint8_t SetActiver(bool add, std::uint8_t id) = 0;
};

class kx_WeaponBobBase : public kx_Behaviour {
    FPS_TYPE(kx_WeaponBobBase, kx_Behaviour)

public:
    float Intensitity = 1;

    virtual void Stop() = 0;
    // The callback is taken by value and can be stored, so whatever it captures must live as long
    // as the part may call it.
    virtual void AnimatedThis(std::function<void(PlayerState)> callback, bool useAnimation) = 0;
};

class kx_WeaponSwayBase : public kx_Behaviour {
    FPS_TYPE(kx_WeaponSwayBase, kx_Behaviour)

public:
    virtual void SetMotionMultiplier(float multiplier) = 0;
    virtual void ResetSettings() = 0;
};

class kx_CameraMotionBase : public kx_Behaviour {
    FPS_TYPE(kx_CameraMotionBase, kx_Behaviour)

public:
    virtual void AddCameraRotation(fps::Vector3 rotation) = 0;
    virtual void SetActiveBreathing(bool active, float amplitude) = 0;
};

class kx_PlayerIKBase : public kx_Behaviour {
    FPS_TYPE(kx_PlayerIKBase, kx_Behaviour)

public:
    bool ControlArmsWithIK = true;
    bool CustomArmsIKHandler = false;

    // A raw pointer that passes no ownership; the getter may be asked before any target was set,
    // so test the result.
    virtual fps::Transform* HeadLookTarget() const = 0;
    virtual void SetHeadLookTarget(fps::Transform* target) = 0;
    virtual void Init() = 0;
};
