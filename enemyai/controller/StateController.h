#pragma once

#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "enemyai/controller/EnemyVariables.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace fps {
class Animator;
class Collider;
class NavAgent;
class Transform;
}  // namespace fps
class ClassStats;
class CoverLookup;
class Decision;
class EnemyAnimation;
class GeneralStats;
class HealthManager;
class State;

// The all-+infinity vector: no target, no cover spot.
inline constexpr fps::Vector3 kNoTarget{std::numeric_limits<float>::infinity(),
                                        std::numeric_limits<float>::infinity(),
                                        std::numeric_limits<float>::infinity()};
inline bool IsNoTarget(fps::Vector3 v) {
    return v == kNoTarget;
}

// The working memory an action or decision keeps for one enemy. Shared assets
// cannot hold it: two enemies in one state would overwrite each other's clock.
struct AssetMemory {
    std::uint64_t asset = 0;
    fps::Vector3 first = kNoTarget;
    fps::Vector3 second = kNoTarget;
    double start = 0;
    float length = 0;
    bool flag = false;
};

// The per-enemy driver of the state machine: it owns all per-enemy memory
// and the services that actions, decisions, cover search and animation call.
class StateController : public fps::Component {
    FPS_TYPE(StateController, fps::Component)
public:
    fps::Ref<GeneralStats> generalStats;
    fps::Ref<ClassStats> classStats;
    fps::Ref<State> currentState;
    fps::Ref<State> remainState;
    fps::Ref<fps::Transform> aimTarget;
    std::vector<fps::Ref<fps::Transform>> patrolWayPoints;
    int bullets = 30;
    float viewRadius = 30;
    float viewAngle = 120;
    float perceptionRadius = 10;
    float nearRadius = 0;
    fps::Ref<fps::NavAgent> nav;
    int waypointIndex = 0;
    int maximumBurst = 7;
    float blindEngageTime = 30;
    bool targetInSight = false;
    bool focusSight = false;
    bool reloading = false;
    bool hadClearShot = false;
    bool haveClearShot = false;
    int coverHash = -1;
    fps::Ref<EnemyAnimation> enemyAnimation;
    EnemyVariables variables;
    fps::Ref<CoverLookup> coverLookup;
    fps::Vector3 personalTarget = kNoTarget;
    int magBullets = 0;
    bool aiActive = false;
    bool strafing = false;
    bool aiming = false;
    bool checkedOnLoop = false;
    bool blockedSight = false;

    fps::Vector3 CoverSpot() const;
    void SetCoverSpot(fps::Vector3 spot);
    // Drops the held spot and the identity of its cover, so that cover may be
    // chosen again later.
    void ClearCoverSpot();
    bool Strafing() const { return strafing; }
    void SetStrafing(bool value);
    bool Aiming() const { return aiming; }
    void SetAiming(bool value);
    fps::Routine UnstuckAim(float delay);
    void EndReloadWeapon();
    void AlertCallback(fps::Vector3 target);
    bool IsNearOtherSpot(fps::Vector3 spot, float margin) const;
    bool BlockedSight();
    void TransitionToState(State* nextState, Decision* decision);
    // One pass of the machine: the current state's actions, then its transitions.
    void Think();

    // The health on the root of the aim target, or null.
    HealthManager* TargetHealth() const;
    // No target (logged once) or a dead one.
    bool TargetIsDead();
    fps::Animator* Anim() const;
    fps::Vector3 MuzzlePosition() const;
    // Sends the agent to `destination`; asking again for the same point
    // keeps the planned path instead of planning anew each frame.
    void SetDestination(fps::Vector3 destination);
    // The memory of `asset` for this enemy; made on first use.
    AssetMemory& Memory(const fps::Object& asset);
    std::vector<fps::Collider*>& QueryScratch() { return scratch_; }
    // The colliders of the aim target's root and its children: all that the
    // sensing spheres can find on the target layers, so they are asked about
    // these alone instead of the whole arena. Found again when the target
    // changes or one of them is gone.
    const std::vector<fps::Collider*>& TargetColliders();
    // The memory a target handler of the running decision works on.
    AssetMemory* handlerMemory = nullptr;
    // Logs "Assign an aim target to ..." once for this enemy.
    void WarnNoAimTarget();
    void WarnNoHealthManager();

    // Identity of this controller in the class-wide cover-spot table.
    std::int32_t Identity() const;
    // The running world's table (each world keeps its own); empty without one.
    static const std::unordered_map<std::int32_t, fps::Vector3>& CoverSpotTable();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    std::vector<AssetMemory> memory_;
    fps::Vector3 asked_ = kNoTarget;
    // The health found on the target's root, for the target it was found on.
    mutable fps::Ref<HealthManager> targetHealth_;
    mutable fps::Ref<fps::Transform> healthOf_;
    std::vector<fps::Collider*> scratch_;
    fps::Ref<fps::Transform> collidersOf_;
    std::vector<fps::Ref<fps::Collider>> targetColliderRefs_;
    std::vector<fps::Collider*> targetColliders_;
    bool registered_ = false;
    bool warnedTarget_ = false;
    bool warnedHealth_ = false;
};
