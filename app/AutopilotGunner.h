#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/AutopilotAim.h"
#include "app/AutopilotRoster.h"

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"
#include "engine/nav/NavMesh.h"

class AutopilotHands;
class CoverLookup;
class EnemyHealth;
class HealthManager;
class kx_FirstPersonController;
namespace fps {
class Transform;
}  // namespace fps

// The fighting half of the headless autopilot, through the input layer only:
// it turns the view to the nearest enemy it can see, fires while the sights
// are on it, aiming down the sights (the rifle reloads itself when the
// magazine runs dry, and the reload key is pressed between fights). When
// hurt with an enemy in sight it walks (strafing, the view kept on the enemy)
// to the nearest reachable cover spot the enemy cannot see, crouches there and
// reloads, waits, then fights on. The walking half stands still while this
// one fights or hides.
class AutopilotGunner : public fps::Component {
    FPS_TYPE(AutopilotGunner, fps::Component)

public:
    float range = 35;
    // Degrees per second, for both axes.
    float turnSpeed = 360;
    // Fires while the sights are within this many degrees of the enemy.
    float fireAngle = 2.5f;
    // Health at which it backs away while fighting.
    int hurtHealth = 45;
    // Cover spots further off than this (along the floor path) are not sought.
    float coverRange = 12;
    // Seconds it stays down behind cover, unless the enemies lose sight first.
    float coverWait = 2.5f;
    // Seconds after leaving cover before it seeks cover again.
    float coverRest = 6;

    // Aims with `hand` (its error drawn from `seed`) instead of the bot's
    // own; given before the first frame.
    void UseHand(const AimHand& hand, std::uint64_t seed);

    bool Engaged() const { return engaged_; }
    // Walking to cover or down behind it.
    bool InCover() const { return cover_ != CoverStep::None; }
    bool Hiding() const { return cover_ == CoverStep::Hiding; }

    // Of the `spots`, the nearest one along the floor from `from` (within
    // `range` metres) where the line from `enemyEye` to eyes `eyeHeight`
    // above the spot is blocked by something other than `enemy`; false when
    // none is.
    static bool ChooseCover(const std::vector<std::vector<fps::Vector3>>& spots, fps::Vector3 from,
                            fps::Vector3 enemyEye, const fps::Transform& enemy, float eyeHeight,
                            float range, fps::NavPath& path, fps::Vector3& chosen);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    enum class CoverStep { None, Moving, Hiding };

    // The nearest enemy in sight; with `ahead` (a unit vector) only those
    // within the hand's notice angle of it.
    EnemyHealth* NearestVisible(fps::Vector3 eye, const fps::Vector3* ahead);
    // Starts for cover from `enemy`, true when a spot was found.
    bool SeekCover(EnemyHealth& enemy, fps::Vector3 eye);
    // One frame of walking to cover or waiting behind it; false once done.
    bool StepCover();
    // Holds the movement keys that carry it toward `to`, whatever way it faces.
    void WalkToward(fps::Vector3 to);
    void ReleaseWalk();
    void Hold(fps::KeyCode key, bool& held, bool hold);
    void HoldTrigger(bool hold);
    void HoldReload(bool hold);
    // Down the sights or not: the aim key, or the on-screen aim button.
    void Sights(bool aim);
    // Turns the sights toward `enemy`'s chest and fires short bursts while
    // they are on it.
    void AimAndFire(EnemyHealth& enemy, const fps::Transform& eyes, float sensitivity, float dt);
    // A fight that drags on: walks at `enemy` over the floor while fighting,
    // up to a few metres off; lets go of the keys once it stops.
    void PressOn(const EnemyHealth& enemy, double now);
    void StopPressing();
    // Tells the walking half too.
    void SetEngaged(bool engaged);

    fps::Ref<AutopilotHands> hands_;
    fps::Ref<kx_FirstPersonController> controller_;
    fps::Ref<fps::Transform> eyes_;
    fps::Ref<HealthManager> health_;
    AutopilotRoster<EnemyHealth> enemies_;
    AutopilotAim aim_;
    bool handGiven_ = false;
    // The enemy last in sight and when, to tell when another one comes.
    fps::Ref<EnemyHealth> aimed_;
    double lastSighting_ = -1e9;
    // The health last frame and when it last dropped: a hit makes it look round.
    int lastHealth_ = -1;
    double hurtAt_ = -1e9;
    double fightSince_ = 0;
    bool pressing_ = false;
    fps::NavPath pressPath_;
    std::size_t pressCorner_ = 0;
    double pressRepath_ = -1e9;
    bool engaged_ = false;
    bool firing_ = false;
    bool sightsHeld_ = false;
    bool crouchHeld_ = false;
    bool crouched_ = false;
    int burstFrames_ = 0;
    bool reloadHeld_ = false;
    fps::Ref<CoverLookup> coverLookup_;
    CoverStep cover_ = CoverStep::None;
    fps::NavPath coverPath_;
    std::size_t coverCorner_ = 0;
    fps::Vector3 coverSpot_;
    double coverUntil_ = 0;
    double coverRestUntil_ = -1e9;
    bool forwardHeld_ = false;
    bool backHeld_ = false;
    bool leftHeld_ = false;
    bool rightHeld_ = false;
};
