/*
 * Fires an enemy's gun, starts its reload and turns a debug aim toward what is heard. The actions
 * keep only settings; timers, shot counts, bullets and the target point live in the
 * StateController they are handed. An attack frame runs from Act through CanShoot and Shoot to
 * CastShot, which draws the spread, and DoShot, which makes the flash, the bullet and the sound.
 */
#include "enemyai/actions/AttackActions.h"

#include <algorithm>

#include "enemyai/anim/EnemyAnimation.h"
#include "enemyai/controller/AiStats.h"
#include "enemyai/controller/StateController.h"
#include "enemyai/decisions/SensingDecisions.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "fpskit/misc/kx_ObjectPooling.h"
#include "game/bullets/Bullet.h"

void PlayAtMuzzle(StateController& c, const fps::AudioClip* clip, float volume) {
    if (clip)
        c.GetWorld().System<fps::AudioSystem>().PlayClipAtPoint(clip, c.MuzzlePosition(), volume);
}

void AttackAction::Reflect(fps::TypeBuilder<AttackAction>& b) {
    b.Field("startShootDelay", &AttackAction::startShootDelay)
        .Field("aimAngleGap", &AttackAction::aimAngleGap)
        .Validate([](AttackAction& a, fps::LoadContext& ctx) {
            if (a.startShootDelay < 0)
                return ctx.FailAt("startShootDelay", "startShootDelay must not be negative");
            if (a.aimAngleGap < 0)
                return ctx.FailAt("aimAngleGap", "aimAngleGap must not be negative");
            return true;
        });
}

// Starts a new round for this enemy: a burst length drawn between half and all of maximumBurst,
// with delay and shot count at zero.
void AttackAction::OnEnableAction(StateController& c) {
    c.variables.shotsInRound =
        static_cast<float>(fps::Random::Range(c.maximumBurst / 2, c.maximumBurst));
    c.variables.startShootTimer = 0;
    c.variables.currentShots = 0;
    if (fps::Animator* a = c.Anim()) {
        a->ResetTrigger("Shooting");
        a->SetBool("Crouch", false);
    }
    c.variables.waitInCoverTimer = 0;
    // Only asks for the aim; CanShoot holds fire until the controller reports that it is aiming.
    if (EnemyAnimation* ea = c.enemyAnimation.Get()) ea->ActivatePendingAim();
}

void AttackAction::Act(StateController& c) {
    c.focusSight = true;
    if (CanShoot(c)) Shoot(c);
    c.variables.blindEngageTimer += c.GetWorld().Clock().DeltaTime();
}

bool AttackAction::CanShoot(StateController& c) {
    if (!c.Aiming()) return false;
    EnemyAnimation* ea = c.enemyAnimation.Get();
    // Without an EnemyAnimation the gap counts as 180, so with the default aimAngleGap of 30 only
    // a very close target passes.
    float gap = ea ? ea->currentAimAngleGap : 180;
    // 0.25 is a squared distance: a target within 0.5 of the muzzle may be shot at whatever the
    // angle.
    bool close = !IsNoTarget(c.personalTarget) &&
                 (c.personalTarget - c.MuzzlePosition()).SqrMagnitude() <= 0.25f;
    if (!(gap < aimAngleGap || close)) return false;
    if (c.variables.startShootTimer >= startShootDelay) return true;
    // The delay grows only in frames that pass the aim tests, and losing the aim keeps what has
    // built up. With a delay of 0.2 and frames of 0.0625, four frames add up to 0.25 and the fifth
    // may shoot.
    c.variables.startShootTimer += c.GetWorld().Clock().DeltaTime();
    return false;
}

// A timer of exactly 0 means ready to fire; the equality test works because the timer is set to a
// literal 0. With a rate factor of 2 and frames of 0.02 the limit is 0.14: the shot frame and
// three more bring the timer to 0.16, the fifth frame resets it and the sixth fires again.
void AttackAction::Shoot(StateController& c) {
    const fps::GameClock& clock = c.GetWorld().Clock();
    float dt = clock.DeltaTime();
    float rate = c.classStats ? c.classStats->shotRateFactor : 0;
    if (clock.TimeScale() > 0 && c.variables.shotTimer == 0) {
        if (fps::Animator* a = c.Anim()) a->SetTrigger("Shooting");
        CastShot(c);
        c.variables.shotTimer += rate * dt;
    } else if (c.variables.shotTimer >= 0.1f + 2 * dt) {
        // The bullet is counted off when the cycle ends, not in the frame that fires it.
        c.bullets = std::max(c.bullets - 1, 0);
        c.variables.shotTimer = 0;
        c.variables.currentShots += 1;
    } else {
        c.variables.shotTimer += rate * dt;
    }
}

void AttackAction::CastShot(StateController& c) {
    float error = c.classStats ? c.classStats->shotErrorRate : 0;
    float r1 = fps::Random::Range(-error, error);
    float r2 = fps::Random::Range(-error, error);
    fps::Transform& t = c.GetTransform();
    // The spread follows the body's right and up axes. DoShot adds it to a direction of length 1,
    // so 0.1 along one axis turns a shot straight ahead by about 5.7 degrees.
    fps::Vector3 imprecision = t.Right() * r1 + t.Up() * r2;
    DoShot(c, c.personalTarget - c.MuzzlePosition(), imprecision);
}

void AttackAction::DoShot(StateController& c, fps::Vector3 direction, fps::Vector3 imprecision) {
    const ClassStats* stats = c.classStats.Get();
    if (!stats || IsNoTarget(c.personalTarget)) return;
    fps::World& world = c.GetWorld();
    EnemyAnimation* ea = c.enemyAnimation.Get();
    fps::Transform* muzzle = ea ? ea->gunMuzzle.Get() : nullptr;
    // The level's pool holds copies of the flash and bullet when it registered
    // their templates; a level without shows a copy of each instead.
    auto* pool = dynamic_cast<kx_ObjectPooling*>(kx_ObjectPoolingBase::Instance());
    if (fps::SceneObject* flash = stats->muzzleFlash.Get(); flash && muzzle) {
        fps::SceneObject* f =
            pool ? pool->InstantiateCopyOf(*flash, muzzle->Position(), muzzle->Rotation())
                 : nullptr;
        if (f) {
            // Its deactivator gives it back to the pool.
            f->GetTransform().SetParent(muzzle);
        } else {
            f = &world.Instantiate(*flash, muzzle);
            // Its own timer: a routine on the controller would die with the
            // enemy and leave the flash burning.
            world.Destroy(*f, 0.1f);
        }
        f->GetTransform().SetLocalPosition({});
        f->GetTransform().SetLocalEulerAngles({0, 0, -90});
    }
    fps::Vector3 from = c.MuzzlePosition();
    if (fps::SceneObject* bulletTemplate = stats->Bullet.Get()) {
        // A target at the muzzle gives no direction to normalize, which leaves only the spread to
        // turn the bullet.
        fps::Vector3 dir = direction.Magnitude() < 1e-5f ? fps::Vector3{} : direction.Normalized();
        fps::Quaternion aim = fps::Quaternion::LookRotation(dir + imprecision);
        fps::SceneObject* b = pool ? pool->InstantiateCopyOf(*bulletTemplate, from, aim) : nullptr;
        Bullet* bullet = nullptr;
        if (b) {
            bullet = b->GetComponent<Bullet>();
            if (bullet) bullet->TakeFromPool();
        } else {
            bullet = world.Instantiate(*bulletTemplate, from, aim).GetComponent<Bullet>();
        }
        if (bullet)
            bullet->SetBulletData(stats->bulletDamage, stats->BulletSpeed, nullptr, nullptr,
                                  nullptr);
    }
    PlayAtMuzzle(c, stats->shotSound.Get(), 2);
}

void ReloadAction::Reflect(fps::TypeBuilder<ReloadAction>&) {}

void ReloadAction::Act(StateController& c) {
    // The flag stays set until StateController::EndReloadWeapon clears it, so the trigger and the
    // sound start once per reload although bullets is still 0 meanwhile.
    if (c.reloading || c.bullets > 0) return;
    if (fps::Animator* a = c.Anim()) a->SetTrigger("Reload");
    c.reloading = true;
    PlayAtMuzzle(c, c.classStats ? c.classStats->reloadSound.Get() : nullptr, 2);
}

void DebugAimAction::Reflect(fps::TypeBuilder<DebugAimAction>& b) {
    b.Field("hearDecision", &DebugAimAction::hearDecision);
}

// Content may name a HearDecision; otherwise the action makes one and owns it through ownHearing_,
// and hearDecision refers to that one.
void DebugAimAction::OnLoaded() {
    if (hearDecision) return;
    ownHearing_ = std::make_unique<HearDecision>();
    hearDecision.Reset(ownHearing_.get());
}

void DebugAimAction::OnEnableAction(StateController& c) {
    if (EnemyAnimation* ea = c.enemyAnimation.Get()) ea->ActivatePendingAim();
    fps::Transform& t = c.GetTransform();
    c.personalTarget = t.Position() + t.Forward() * c.perceptionRadius;
}

void DebugAimAction::Act(StateController& c) {
    HearDecision* hear = hearDecision.Get();
    if (!hear || !hear->Decide(c) || !c.aimTarget) return;
    c.targetInSight = true;
    c.focusSight = true;
    c.personalTarget = c.aimTarget->Position();
}
