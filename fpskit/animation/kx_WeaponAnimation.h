#pragma once

#include <vector>

#include "engine/anim/ClipRef.h"
#include "engine/core/Routine.h"
#include "fpskit/core/kx_Enums.h"
#include "fpskit/weapon/kx_WeaponAnimationBase.h"
#include "fpskit/weapon/kx_WeaponAnimationLinks.h"

namespace fps {
class Animator;
class AudioClip;
class AudioSource;
class ClipPlayer;
class ParticleSystem;
}  // namespace fps
class kx_PlayerReferences;
class kx_WeaponAnimationGun;
class kx_WeaponAnimationManager;

// The first-person animations of one weapon, played by a clip player
// (`Animation`) or by an animation controller (`Controller`); reports how
// long each lasts so the weapon can time itself by them, and runs the
// one-round-at-a-time reload of shotguns and sniper rifles.
class kx_WeaponAnimation : public kx_WeaponAnimationBase {
    FPS_TYPE(kx_WeaponAnimation, kx_WeaponAnimationBase)

public:
    enum class AnimationType : std::int32_t { Animation = 0, Controller = 1 };

    AnimationType m_AnimationType = AnimationType::Animation;
    fps::ClipRef DrawName;
    fps::ClipRef TakeOut;
    fps::ClipRef SoloFireClip;
    std::vector<fps::ClipRef> FireAnimations;
    fps::ClipRef FireAimAnimation;
    fps::ClipRef ReloadName;
    fps::ClipRef IdleClip;
    float FireSpeed = 1;
    float DrawSpeed = 1;
    float HideSpeed = 1;
    fps::ClipRef StartReloadAnim;
    fps::ClipRef InsertAnim;
    fps::ClipRef AfterReloadAnim;
    float InsertSpeed = 1;
    fps::ClipRef QuickFireAnim;
    std::vector<fps::Ref<fps::ParticleSystem>> Particles;
    float ParticleRate = 5;
    bool HasParticles = false;
    bool AnimatedMovements = false;
    bool DrawAfterFire = false;
    fps::Ref<fps::AudioClip> Reload_1;
    fps::Ref<fps::AudioClip> Reload_2;
    fps::Ref<fps::AudioClip> Reload_3;
    fps::Ref<fps::AudioClip> m_Fire;
    bool cancelReload = false;
    fps::Ref<fps::AudioSource> m_source;
    GunType gunType = GunType::Machinegun;
    fps::Ref<fps::Animator> _controller;
    fps::Ref<fps::ClipPlayer> _Anim;

    kx_WeaponAnimationGun* ParentGun() const;
    kx_WeaponAnimationManager* GunManager() const;
    kx_PlayerReferences* playerReferences() const;

    float PlayFire(AnimationFlags flags) override;
    void PlayReload(float reloadDuration, std::span<const int> data, AnimationFlags flags,
                    std::function<void()> onFinish) override;
    float PlayTakeIn() override;
    float PlayTakeOut() override;
    void CancelAnimation(WeaponAnimationType animationType) override;
    float GetAnimationDuration(WeaponAnimationType animationType,
                               std::span<const float> data) override;

    // Operations for events placed in the clips.
    void ThrowProjectile();
    void FireAudio();
    void ReloadSound(int index);
    void PlayHeadAnimation(std::string motionName);
    void PlayThrow();
    void PlayHeadShake();
    void PlayParticle(int id);
    void StopParticle(int id);
    // The draw, by name for delayed calls.
    void DrawWeapon();

    // Called by the weapon bob each frame while `AnimatedMovements` is set.
    void UpdateAnimated(PlayerState playerState);

protected:
    void OnCreate() override;
    void OnEnabled() override;

private:
    fps::Routine PerShellReload(int shells);
    fps::Routine QuickThrow();
    float PlayAimFire();
    // Rewinds `clip`, sets its speed and plays it (stopping the others).
    void PlayClip(const fps::ClipRef& clip, float speed);
    void CrossFadeClip(const fps::ClipRef& clip, float fade);
    bool UsesPlayer() const { return m_AnimationType == AnimationType::Animation; }
    void Find();

    void EnsureSetup();

    mutable kx_GunLink gun_;
    fps::Ref<fps::Component> manager_;
    bool setup_ = false;
    fps::RoutineId reloadRoutine_ = 0;
};
