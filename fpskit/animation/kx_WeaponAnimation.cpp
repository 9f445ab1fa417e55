/*
 * Plays a weapon's draw, hide, fire and reload animations and reports how long they take.
 * UsesPlayer() chooses between two back ends: the clip player plays the clips held in the fields,
 * while the animator is driven by fixed state names and speed parameters, with the clip fields
 * still supplying the lengths. EnsureSetup finds the gun, the manager and the players, so
 * PlayTakeIn, PlayTakeOut, PlayFire and PlayReload call it before anything else. A split reload
 * runs as a routine that adds rounds to the gun one at a time and then tells it that the reload is
 * finished.
 */
#include "fpskit/animation/kx_WeaponAnimation.h"

#include "engine/anim/Animator.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/render/ParticleSystem.h"
#include "fpskit/player/kx_PlayerParts.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "fpskit/weapon/kx_WeaponAnimationLinks.h"

// These strings are the names content uses, so renaming one cuts off content that holds the old
// name. PlayFire also refers to DrawWeapon by its string.
void kx_WeaponAnimation::Reflect(fps::TypeBuilder<kx_WeaponAnimation>& b) {
    using W = kx_WeaponAnimation;
    b.Field("m_AnimationType", &W::m_AnimationType)
        .Field("DrawName", &W::DrawName)
        .Field("TakeOut", &W::TakeOut)
        .Field("SoloFireClip", &W::SoloFireClip)
        .Field("FireAnimations", &W::FireAnimations)
        .Field("FireAimAnimation", &W::FireAimAnimation)
        .Field("ReloadName", &W::ReloadName)
        .Field("IdleClip", &W::IdleClip)
        .Field("FireSpeed", &W::FireSpeed)
        .Field("DrawSpeed", &W::DrawSpeed)
        .Field("HideSpeed", &W::HideSpeed)
        .Field("StartReloadAnim", &W::StartReloadAnim)
        .Field("InsertAnim", &W::InsertAnim)
        .Field("AfterReloadAnim", &W::AfterReloadAnim)
        .Field("InsertSpeed", &W::InsertSpeed)
        .Field("QuickFireAnim", &W::QuickFireAnim)
        .Field("Particles", &W::Particles)
        .Field("ParticleRate", &W::ParticleRate)
        .Field("HasParticles", &W::HasParticles)
        .Field("AnimatedMovements", &W::AnimatedMovements)
        .Field("DrawAfterFire", &W::DrawAfterFire)
        .Field("Reload_1", &W::Reload_1)
        .Field("Reload_2", &W::Reload_2)
        .Field("Reload_3", &W::Reload_3)
        .Field("m_Fire", &W::m_Fire)
        .Field("gunType", &W::gunType)
        .Operation("ThrowProjectile", &W::ThrowProjectile)
        .Operation("FireAudio", &W::FireAudio)
        .Operation("ReloadSound", &W::ReloadSound)
        .Operation("PlayHeadAnimation", &W::PlayHeadAnimation)
        .Operation("PlayThrow", &W::PlayThrow)
        .Operation("PlayHeadShake", &W::PlayHeadShake)
        .Operation("PlayParticle", &W::PlayParticle)
        .Operation("StopParticle", &W::StopParticle)
        .Operation("DrawWeapon", &W::DrawWeapon);
}

namespace {
// Playing time of a clip at a given speed: 1.2 seconds at speed 1.5 takes 0.8. A speed of 0 yields
// 0 instead of a division by zero.
float LengthOver(const fps::ClipRef& clip, float speed) {
    return speed != 0 ? clip.Length() / speed : 0.0f;
}
}  // namespace

kx_WeaponAnimationGun* kx_WeaponAnimation::ParentGun() const {
    return gun_.Get();
}

kx_WeaponAnimationManager* kx_WeaponAnimation::GunManager() const {
    return dynamic_cast<kx_WeaponAnimationManager*>(manager_.Get());
}

// Asks the manager first and searches the parents only when there is none. The result may be null,
// which the callers check.
kx_PlayerReferences* kx_WeaponAnimation::playerReferences() const {
    if (kx_WeaponAnimationManager* m = GunManager()) return m->AnimationPlayerReferences();
    return Owner().GetComponentInParent<kx_PlayerReferences>(true);
}

void kx_WeaponAnimation::Find() {
    // The weapon: on this object or a parent; the manager: among the parents.
    if (!gun_.Get()) gun_.Find(Owner(), true);
    // The break leaves only the component loop; the outer loop ends because manager_ is then set.
    // The nearest parent with a live manager therefore wins.
    for (fps::SceneObject* o = Owner().Parent(); o && !manager_; o = o->Parent())
        for (const auto& c : o->Components())
            if (c->IsLive() && dynamic_cast<kx_WeaponAnimationManager*>(c.get())) {
                manager_.Reset(c.get());
                break;
            }
}

void kx_WeaponAnimation::OnCreate() {
    kx_WeaponAnimationBase::OnCreate();
    EnsureSetup();
}

// The weapon may ask for a draw before this component's own creation ran
// (a parent is created first), so every entry point sets up on demand.
void kx_WeaponAnimation::EnsureSetup() {
    if (setup_) return;
    // Set before the work begins, so setup runs only once, even if Find comes up empty.
    setup_ = true;
    Find();
    // When there is a gun, its type replaces the one set in content.
    if (kx_WeaponAnimationGun* g = ParentGun()) gunType = g->AnimationGunType();
    if (!m_source) {
        m_source.Reset(GetComponent<fps::AudioSource>());
        if (!m_source) {
            auto* s = Owner().AddComponent<fps::AudioSource>();
            s->playOnEnable = false;
            m_source.Reset(s);
        }
    }
    if (!_controller) _controller.Reset(GetComponent<fps::Animator>());
    if (!_Anim) _Anim.Reset(GetComponent<fps::ClipPlayer>());
    // The clip player plays the clips named here, whichever list they came from.
    if (fps::ClipPlayer* p = _Anim.Get()) {
        // A clip whose name the player already knows is skipped, so one used in several fields is
        // added once and existing states are kept.
        auto add = [p](const fps::ClipRef& c) {
            if (c && !p->GetState(c.Name())) p->AddClip(c);
        };
        for (const fps::ClipRef* c :
             {&DrawName, &TakeOut, &SoloFireClip, &FireAimAnimation, &ReloadName, &IdleClip,
              &StartReloadAnim, &InsertAnim, &AfterReloadAnim, &QuickFireAnim})
            add(*c);
        for (const fps::ClipRef& c : FireAnimations)
            add(c);
    }
}

void kx_WeaponAnimation::OnEnabled() {
    kx_WeaponAnimationBase::OnEnabled();
    // The clip player needs no link to the weapon bob. With the animator, the bob is told on each
    // enable whether this weapon wants UpdateAnimated called with the player's state.
    if (UsesPlayer()) {
        if (fps::ClipPlayer* p = _Anim.Get()) p->wrapMode = fps::WrapMode::Once;
        return;
    }
    kx_PlayerReferences* refs = playerReferences();
    kx_WeaponBobBase* bob = refs ? refs->weaponBob.Get() : nullptr;
    if (!bob) return;
    if (AnimatedMovements) {
        // The callback is handed to another component, so it holds a Ref and checks it on each
        // call instead of relying on this weapon still being there.
        fps::Ref<kx_WeaponAnimation> self(this);
        bob->AnimatedThis(
            [self](PlayerState s) {
                if (kx_WeaponAnimation* w = self.Get()) w->UpdateAnimated(s);
            },
            true);
    } else {
        bob->AnimatedThis(nullptr, false);
    }
}

void kx_WeaponAnimation::PlayClip(const fps::ClipRef& clip, float speed) {
    fps::ClipPlayer* p = _Anim.Get();
    if (!p || !clip) return;
    // Rewinding first makes a clip that is still playing start over, as repeated shots need.
    p->Rewind(clip.Name());
    p->SetSpeed(clip.Name(), speed);
    p->Play(clip.Name());
}

void kx_WeaponAnimation::CrossFadeClip(const fps::ClipRef& clip, float fade) {
    fps::ClipPlayer* p = _Anim.Get();
    if (!p || !clip) return;
    p->CrossFade(clip.Name(), fade);
}

// Returns the draw time in seconds, which QuickThrow waits for. Without a DrawName clip nothing is
// played, not even the animator's Draw state, and the time is 0.
float kx_WeaponAnimation::PlayTakeIn() {
    EnsureSetup();
    if (!DrawName) return 0;
    if (UsesPlayer()) {
        PlayClip(DrawName, DrawSpeed);
    } else if (fps::Animator* a = _controller.Get()) {
        a->SetFloat("DrawSpeed", DrawSpeed);
        a->Play("Draw", 0, 0);
        // Brings back layer 1, which a grenade throw in PlayFire fades out by setting its weight
        // to 0.
        a->SetLayerWeight(1, 1);
    }
    return LengthOver(DrawName, DrawSpeed);
}

// PlayTakeIn without a return value, registered as an operation and named by PlayFire for its
// delayed redraw.
void kx_WeaponAnimation::DrawWeapon() {
    PlayTakeIn();
}

// Returns the hide time in seconds. Unlike the draw, the animator plays Hide even when no TakeOut
// clip is set; the time is then 0.
float kx_WeaponAnimation::PlayTakeOut() {
    EnsureSetup();
    if (UsesPlayer()) {
        if (!TakeOut) return 0;
        PlayClip(TakeOut, HideSpeed);
        if (fps::ClipPlayer* p = _Anim.Get()) p->SetWrapMode(TakeOut.Name(), fps::WrapMode::Once);
    } else if (fps::Animator* a = _controller.Get()) {
        a->SetFloat("HideSpeed", HideSpeed);
        a->CrossFadeInFixedTime("Hide", 0.25f, 0);
    }
    return TakeOut ? LengthOver(TakeOut, HideSpeed) : 0.0f;
}

// Besides aimed shots, this plays the grenade throw on the clip player and the second half of
// QuickThrow. The length is taken from FireAimAnimation with either back end.
float kx_WeaponAnimation::PlayAimFire() {
    if (UsesPlayer()) {
        if (!FireAimAnimation) return 0;
        PlayClip(FireAimAnimation, FireSpeed);
    } else if (fps::Animator* a = _controller.Get()) {
        a->SetFloat("FireSpeed", FireSpeed);
        a->Play("AimFire", 0, 0);
    }
    return LengthOver(FireAimAnimation, FireSpeed);
}

// Chooses by weapon type first and by flags second, and returns the length of the chosen animation
// in seconds. Grenades and knives are dealt with before the Aiming flag is looked at, so that flag
// only matters for the other types.
float kx_WeaponAnimation::PlayFire(AnimationFlags flags) {
    EnsureSetup();
    fps::Animator* a = _controller.Get();
    if (gunType == GunType::Grenade) {
        if (flags & QuickFire) {
            StartRoutine(QuickThrow());
            // The routine draws before it throws, so the time covers both: a draw of 0.5 and a
            // throw of 0.8 seconds give 1.3.
            return LengthOver(FireAimAnimation, FireSpeed) + LengthOver(DrawName, DrawSpeed);
        }
        if (UsesPlayer()) return PlayAimFire();
        if (a) {
            a->SetFloat("FireSpeed", FireSpeed);
            a->Play("Fire", 0, 0);
            a->SetLayerWeight(1, 0);
        }
        float length = LengthOver(SoloFireClip, FireSpeed);
        if (DrawAfterFire) {
            kx_WeaponAnimationGun* g = ParentGun();
            // The redraw waits for the throw, the gun's reload time and a short margin: 0.8 + 1 +
            // 0.1 = 1.9 seconds.
            CallLater("DrawWeapon", length + (g ? g->AnimationReloadTime() : 0.0f) + 0.1f);
        }
        return length;
    }
    if (gunType == GunType::Knife) {
        if (UsesPlayer()) {
            if (!FireAimAnimation) return 0;
            // A quick attack without a clip of its own falls back to the normal knife clip.
            const fps::ClipRef& clip =
                (flags & QuickFire) && QuickFireAnim ? QuickFireAnim : FireAimAnimation;
            PlayClip(clip, FireSpeed);
            return LengthOver(clip, FireSpeed);
        }
        if (a) {
            a->SetFloat("FireSpeed", FireSpeed);
            a->Play((flags & QuickFire) ? "QuickFire" : "Fire", 0, 0);
        }
        return LengthOver(SoloFireClip, FireSpeed);
    }
    if (!(flags & Aiming)) {
        if (UsesPlayer()) {
            if (FireAnimations.empty()) return 0;
            int i = fps::Random::Range(0, static_cast<int>(FireAnimations.size()));
            // An empty slot in the list falls back to the first clip.
            if (!FireAnimations[i]) i = 0;
            const fps::ClipRef& clip = FireAnimations[i];
            PlayClip(clip, FireSpeed);
            return LengthOver(clip, FireSpeed);
        }
        if (a) {
            a->SetFloat("FireSpeed", FireSpeed);
            a->Play("Fire", 0, 0);
        }
        return LengthOver(SoloFireClip, FireSpeed);
    }
    return PlayAimFire();
}

// Throws only after the draw has played out. PlayFire has already returned the combined time by
// then, so this order and that sum have to match.
fps::Routine kx_WeaponAnimation::QuickThrow() {
    float wait = PlayTakeIn();
    co_await fps::WaitSeconds{wait};
    PlayAimFire();
}

// A split reload goes to PerShellReload, with data[0] as the number of shells. Any other reload
// plays the ReloadName clip once, stretched or squeezed to fill reloadDuration; a missing clip or
// a duration of zero or less plays nothing.
void kx_WeaponAnimation::PlayReload(float reloadDuration, std::span<const int> data,
                                    AnimationFlags flags, std::function<void()> onFinish) {
    EnsureSetup();
    (void)onFinish;
    if (flags & SplitReload) {
        if (data.empty()) return;
        // An earlier reload must end first, or two routines would both add bullets to the gun.
        StopRoutine(reloadRoutine_);
        reloadRoutine_ = StartRoutine(PerShellReload(data[0]));
        return;
    }
    if (!ReloadName || reloadDuration <= 0) return;
    // A 3-second clip in a 2-second reload plays at speed 1.5.
    float speed = ReloadName.Length() / reloadDuration;
    if (UsesPlayer()) {
        fps::ClipPlayer* p = _Anim.Get();
        if (!p) return;
        p->Stop(ReloadName.Name());
        p->SetWrapMode(ReloadName.Name(), fps::WrapMode::Once);
        p->SetSpeed(ReloadName.Name(), speed);
        p->Play(ReloadName.Name());
    } else if (fps::Animator* a = _controller.Get()) {
        a->SetFloat("ReloadSpeed", speed);
        a->Play("Reload", 0, 0);
    }
}

// Plays the opening, one insert for each shell and the closing, waiting out each part before the
// next. The gun and the manager are looked up again at each use because either may be gone after a
// wait.
fps::Routine kx_WeaponAnimation::PerShellReload(int shells) {
    const bool player = UsesPlayer();
    auto headState = [this](int s) {
        if (kx_WeaponAnimationManager* m = GunManager()) m->SetHeadAnimation(s);
    };
    auto reloadAudio = [this](int part) {
        kx_WeaponAnimationGun* g = ParentGun();
        // Stays quiet when SoundReloadByAnim() is true, which leaves the sounds to ReloadSound.
        if (g && !g->SoundReloadByAnim()) g->PlayReloadAudio(part);
    };
    if (player) {
        CrossFadeClip(StartReloadAnim, 0.2f);
    } else if (fps::Animator* a = _controller.Get()) {
        a->speed = 1;
        a->Play("StartReload", 0, 0);
    }
    reloadAudio(0);
    co_await fps::WaitSeconds{StartReloadAnim.Length()};
    bool cancelled = false;
    for (int k = 0; k < shells;) {
        if (player) {
            if (fps::ClipPlayer* p = _Anim.Get(); p && InsertAnim) {
                p->SetWrapMode(InsertAnim.Name(), fps::WrapMode::Loop);
                // InsertSpeed is the number of seconds for each shell, not a rate. A 1-second clip
                // with 0.5 plays at speed 2 and so fits the wait below; the animator branch uses
                // the same figure.
                p->SetSpeed(InsertAnim.Name(), LengthOver(InsertAnim, InsertSpeed));
                CrossFadeClip(InsertAnim, 0.3f);
            }
        } else if (fps::Animator* a = _controller.Get()) {
            a->speed = LengthOver(InsertAnim, InsertSpeed);
            a->Play("Insert", 0, 0);
        }
        headState(3);
        reloadAudio(1);
        co_await fps::WaitSeconds{InsertSpeed};
        if (kx_WeaponAnimationGun* g = ParentGun()) g->AddBullet(1);
        // Read after the bullet is added, so a cancelled reload still keeps the shell being
        // inserted and skips only the rest.
        if (cancelReload) {
            cancelled = true;
            break;
        }
        ++k;
    }
    if (!cancelled) {
        if (player) {
            CrossFadeClip(AfterReloadAnim, 0.2f);
        } else if (fps::Animator* a = _controller.Get()) {
            a->speed = 1;
            a->Play("EndReload", 0, 0);
        }
        headState(0);
        reloadAudio(2);
    } else {
        // The cancelled ending plays no closing sound, and the animator fades into AfterReload
        // instead of starting EndReload.
        if (player) {
            CrossFadeClip(AfterReloadAnim, 0.2f);
        } else if (fps::Animator* a = _controller.Get()) {
            a->speed = 1;
            a->CrossFadeInFixedTime("AfterReload", 0.32f, 0);
        }
        headState(0);
    }
    co_await fps::WaitSeconds{AfterReloadAnim.Length()};
    // Both endings arrive here, so the gun leaves its reload after a cancel as well, once the
    // closing wait is over.
    if (kx_WeaponAnimationGun* g = ParentGun()) g->FinishReload();
    // Cleared last, so that this cancel does not cut the next reload short.
    cancelReload = false;
}

// Only a reload can be cancelled; other types are ignored. The flag is read by PerShellReload
// after each shell, so the reload stops at the next shell and not at once.
void kx_WeaponAnimation::CancelAnimation(WeaponAnimationType animationType) {
    if (animationType == WeaponAnimationType::Reload) cancelReload = true;
}

float kx_WeaponAnimation::GetAnimationDuration(WeaponAnimationType animationType,
                                               std::span<const float> data) {
    EnsureSetup();
    switch (animationType) {
        case WeaponAnimationType::TakeIn:
            return LengthOver(DrawName, DrawSpeed);
        case WeaponAnimationType::TakeOut:
            return LengthOver(TakeOut, HideSpeed);
        case WeaponAnimationType::Reload: {
            kx_WeaponAnimationGun* g = ParentGun();
            if (g && g->ReloadsPerBullet()) {
                float d = StartReloadAnim.Length() + AfterReloadAnim.Length();
                if (!data.empty()) d += LengthOver(InsertAnim, InsertSpeed) * data[0];
                return d;
            }
            float reloadTime = g ? g->AnimationReloadTime() : 0.0f;
            return reloadTime > 0 ? ReloadName.Length() / reloadTime : 0.0f;
        }
        case WeaponAnimationType::Fire:
        case WeaponAnimationType::AimFire:
            return LengthOver(FireAimAnimation, FireSpeed);
    }
    return 0;
}

void kx_WeaponAnimation::ThrowProjectile() {
    if (kx_WeaponAnimationGun* g = ParentGun()) g->ThrowGrenade(false, false);
}

void kx_WeaponAnimation::FireAudio() {
    fps::AudioSource* s = m_source.Get();
    if (!s || !m_Fire) return;
    // The varying pitch keeps repeated shots from sounding the same.
    s->pitch = fps::Random::Range(1.0f, 1.5f);
    s->PlayOneShot(m_Fire.Get());
}

// The index follows the parts used in PerShellReload: 0 for the opening, 1 for an insert, 2 for
// the closing. Part 1 also sets the head animation, as that routine does for each shell; other
// values do nothing.
void kx_WeaponAnimation::ReloadSound(int index) {
    fps::AudioSource* s = m_source.Get();
    if (!s) return;
    switch (index) {
        case 0:
            if (Reload_1) s->PlayOneShot(Reload_1.Get());
            break;
        case 1:
            if (Reload_2) s->PlayOneShot(Reload_2.Get());
            if (kx_WeaponAnimationManager* m = GunManager()) m->SetHeadAnimation(3);
            break;
        case 2:
            if (Reload_3) s->PlayOneShot(Reload_3.Get());
            break;
        default:
            break;
    }
}

void kx_WeaponAnimation::PlayHeadAnimation(std::string motionName) {
    kx_WeaponAnimationManager* m = GunManager();
    fps::Animator* head = m ? m->HeadAnimator() : nullptr;
    if (!head) return;
    // An animator that is not active and enabled gets no fade; the motion is set directly at its
    // start.
    if (head->IsActiveAndEnabled())
        head->CrossFadeInFixedTime(motionName, 0.2f, 0);
    else
        head->Play(motionName, 0, 0);
}

void kx_WeaponAnimation::PlayThrow() {
    kx_WeaponAnimationManager* m = GunManager();
    if (fps::Animator* head = m ? m->HeadAnimator() : nullptr) head->Play("Throw", -1, 0);
}

void kx_WeaponAnimation::PlayHeadShake() {
    kx_WeaponAnimationManager* m = GunManager();
    if (fps::Animator* head = m ? m->HeadAnimator() : nullptr) head->Play("shake-small", -1, 0);
}

// Particles are switched through the emission rate alone, with StopParticle setting it back to 0.
// An id outside the list is ignored in both.
void kx_WeaponAnimation::PlayParticle(int id) {
    if (id < 0 || id >= static_cast<int>(Particles.size())) return;
    if (fps::ParticleSystem* p = Particles[id].Get()) p->emissionRate = ParticleRate;
}

void kx_WeaponAnimation::StopParticle(int id) {
    if (id < 0 || id >= static_cast<int>(Particles.size())) return;
    if (fps::ParticleSystem* p = Particles[id].Get()) p->emissionRate = 0;
}

// Called through the callback that OnEnabled gives to the weapon bob. It feeds the animator the
// player's speed and state, and does nothing without an animator or a controller to read from.
void kx_WeaponAnimation::UpdateAnimated(PlayerState playerState) {
    fps::Animator* a = _controller.Get();
    kx_PlayerReferences* refs = playerReferences();
    kx_FirstPersonControllerBase* motor = refs ? refs->firstPersonController.Get() : nullptr;
    if (!a || !motor) return;
    float run = motor->GetSpeedOnState(PlayerState::Running, true);
    // Speed as a share of the full run: 3 at a run speed of 6 gives 0.5. A run speed of 0 gives 0
    // instead of a division by zero.
    float ratio = run > 0 ? motor->VelocityMagnitude() / run : 0.0f;
    a->SetFloat("Speed", ratio);
    a->SetInteger("PlayerState", static_cast<int>(playerState));
    kx_WeaponAnimationGun* g = ParentGun();
    bool reloading = g && g->AnimationFPState() == PlayerFPState::Reloading;
    // The measured speed decides here, not playerState. A reload is left alone because the fade to
    // Run would cut it off, and grenades and knives do not use this fade.
    if (ratio > 0.55f && !reloading && gunType != GunType::Grenade && gunType != GunType::Knife)
        a->CrossFade("Run", 0.2f, -1, fps::Animator::kKeepTime);
}
