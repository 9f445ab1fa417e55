/*
 * Runs one enemy's state machine and holds what its actions share. Each frame Think runs the
 * current state's actions and then its transitions; the other methods answer questions about the
 * target, the line of sight, cover spots and paths. OnCreate must come first: it registers the
 * enemy in the world's cover-spot table and finds or makes the components the rest relies on.
 * Target colliders, target health and the sight result are cached, each with its own rule for
 * asking again.
 */
#include "enemyai/controller/StateController.h"
#include "enemyai/controller/AiQueries.h"

#include <string>

#include "enemyai/anim/EnemyAnimation.h"
#include "enemyai/controller/AiStats.h"
#include "enemyai/controller/StateControllerMessages.h"
#include "enemyai/cover/CoverLookup.h"
#include "enemyai/machine/State.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "fpskit/core/kx_GameControllerContract.h"
#include "game/combat/HealthManager.h"

namespace {
// The cover-spot table belongs to the world: a new world starts without the
// entries of an earlier one.
struct CoverSpots {
    std::unordered_map<std::int32_t, fps::Vector3> table;
};
std::unordered_map<std::int32_t, fps::Vector3>& Spots(fps::World& world) {
    return world.Service<CoverSpots>().table;
}
// The test is for v >= 0 rather than v < 0, so a NaN is reported like a negative value.
bool NotNegative(float v, const char* field, fps::LoadContext& ctx) {
    return v >= 0 || ctx.FailAt(field, std::string(field) + " must not be negative");
}
}  // namespace

void EnemyVariables::Reflect(fps::TypeBuilder<EnemyVariables>& b) {
    b.Field("feelAlert", &EnemyVariables::feelAlert)
        .Field("hearAlert", &EnemyVariables::hearAlert)
        .Field("waitRounds", &EnemyVariables::waitRounds);
}

void StateController::Reflect(fps::TypeBuilder<StateController>& b) {
    b.Field("generalStats", &StateController::generalStats)
        .Field("classStats", &StateController::classStats)
        .Field("currentState", &StateController::currentState)
        .Field("remainState", &StateController::remainState)
        .Field("aimTarget", &StateController::aimTarget)
        .Field("patrolWayPoints", &StateController::patrolWayPoints, fps::FieldFlags::NullEntries)
        .Field("bullets", &StateController::bullets)
        .Field("viewRadius", &StateController::viewRadius)
        .Field("viewAngle", &StateController::viewAngle)
        .Field("perceptionRadius", &StateController::perceptionRadius)
        .Field("maximumBurst", &StateController::maximumBurst)
        .Field("blindEngageTime", &StateController::blindEngageTime)
        .Operation("EndReloadWeapon", &StateController::EndReloadWeapon)
        .Operation(kAlertCallbackMessage, &StateController::AlertCallback)
        .Validate([](StateController& c, fps::LoadContext& ctx) {
            if (!c.currentState)
                return ctx.FailAt("currentState", "an enemy needs its first state");
            if (!c.generalStats)
                return ctx.FailAt("generalStats", "an enemy needs its general stats");
            if (!c.classStats) return ctx.FailAt("classStats", "an enemy needs its class stats");
            if (c.bullets < 0) return ctx.FailAt("bullets", "bullets must not be negative");
            if (c.maximumBurst < 0)
                return ctx.FailAt("maximumBurst", "maximumBurst must not be negative");
            return NotNegative(c.viewRadius, "viewRadius", ctx) &&
                   NotNegative(c.viewAngle, "viewAngle", ctx) &&
                   NotNegative(c.perceptionRadius, "perceptionRadius", ctx) &&
                   NotNegative(c.blindEngageTime, "blindEngageTime", ctx);
        });
}

std::int32_t StateController::Identity() const {
    return static_cast<std::int32_t>(InstanceId());
}

const std::unordered_map<std::int32_t, fps::Vector3>& StateController::CoverSpotTable() {
    // Static, so the reference handed out stays valid when there is no current world.
    static const std::unordered_map<std::int32_t, fps::Vector3> none;
    fps::World* world = fps::World::CurrentOrNull();
    return world ? Spots(*world) : none;
}

fps::Vector3 StateController::CoverSpot() const {
    const auto& spots = Spots(GetWorld());
    auto it = spots.find(Identity());
    return it == spots.end() ? kNoTarget : it->second;
}

void StateController::SetCoverSpot(fps::Vector3 spot) {
    // Without the check, operator[] would add an entry again after OnDestroyed had erased it, and
    // IsNearOtherSpot would keep others away from the spot of an enemy that is gone.
    if (registered_) Spots(GetWorld())[Identity()] = spot;
}

void StateController::ClearCoverSpot() {
    SetCoverSpot(kNoTarget);
    coverHash = -1;
}

void StateController::SetStrafing(bool value) {
    if (fps::Animator* a = Anim()) a->SetBool("Strafe", value);
    strafing = value;
}

void StateController::SetAiming(bool value) {
    if (value == aiming) return;
    if (fps::Animator* a = Anim()) a->SetBool("Aim", value);
    aiming = value;
}

fps::Routine StateController::UnstuckAim(float delay) {
    SetAiming(false);
    co_await fps::WaitSeconds{delay};
    SetAiming(true);
}

void StateController::EndReloadWeapon() {
    reloading = false;
    bullets = magBullets;
}

void StateController::AlertCallback(fps::Vector3 target) {
    HealthManager* h = TargetHealth();
    if (!h || h->dead) return;
    variables.hearAlert = true;
    personalTarget = target;
}

bool StateController::IsNearOtherSpot(fps::Vector3 spot, float margin) const {
    const std::int32_t self = Identity();
    for (const auto& [id, other] : Spots(GetWorld())) {
        // An enemy has an entry from its creation on, which holds kNoTarget until a spot is set,
        // so such entries must not count as places.
        if (id == self || IsNoTarget(other)) continue;
        if (fps::Vector3::Distance(other, spot) <= margin) return true;
    }
    return false;
}

bool StateController::BlockedSight() {
    // Later questions in the same frame get the first answer, so at most one ray is cast until
    // Think clears the flag.
    if (checkedOnLoop) return blockedSight;
    checkedOnLoop = true;
    fps::Vector3 target{};
    if (fps::Transform* t = aimTarget.Get())
        target = t->Position();
    else
        WarnNoAimTarget();
    fps::Vector3 origin = GetTransform().Position() +
                          fps::Vector3::Up() * (generalStats ? generalStats->aboveCoverHeight : 0);
    fps::LayerMask mask =
        generalStats ? (generalStats->coverMask | generalStats->obstacleMask) : fps::LayerMask();
    fps::Vector3 d = target - origin;
    float length = d.Magnitude();
    fps::RaycastHit hit;
    // The length test avoids a division by zero and counts a target at the ray's start as
    // unblocked. The ray stops at the target, so cover behind it does not block. With the enemy at
    // height 0 and aboveCoverHeight 1.5, it starts at height 1.5.
    blockedSight = length > 0 && AiQueries::Raycast(origin, d / length, hit, length, mask);
    return blockedSight;
}

void StateController::TransitionToState(State* nextState, Decision*) {
    // Both null and remainState mean staying in the current state. Only the reference changes
    // here; this call does not enable the new state's actions.
    if (nextState && nextState != remainState.Get()) currentState.Reset(nextState);
}

const std::vector<fps::Collider*>& StateController::TargetColliders() {
    fps::Transform* t = aimTarget.Get();
    bool stale = collidersOf_.Get() != t;
    // The raw pointers in targetColliders_ are handed out again only if each paired reference
    // still finds its collider; a single one gone forces a whole new search.
    for (const auto& c : targetColliderRefs_)
        stale = stale || !c;
    if (!stale) return targetColliders_;
    collidersOf_.Reset(t);
    targetColliders_.clear();
    targetColliderRefs_.clear();
    // Inactive ones too: they answer nothing while out of the world, and
    // need no new search when they come back.
    if (t) t->Root().Owner().GetComponentsInChildren<fps::Collider>(targetColliders_, true);
    for (fps::Collider* c : targetColliders_)
        targetColliderRefs_.emplace_back(c);
    return targetColliders_;
}

// Caches the result for the current target. When the root has no HealthManager nothing is
// remembered, so each call searches again.
HealthManager* StateController::TargetHealth() const {
    fps::Transform* t = aimTarget.Get();
    if (!t) return nullptr;
    // Asked several times a frame; the search goes through every component of the root.
    if (healthOf_.Get() != t || !targetHealth_) {
        healthOf_.Reset(t);
        targetHealth_.Reset(t->Root().Owner().GetComponent<HealthManager>());
    }
    return targetHealth_.Get();
}

// A missing target counts as dead, while a target without a HealthManager counts as alive.
bool StateController::TargetIsDead() {
    if (!aimTarget) {
        WarnNoAimTarget();
        return true;
    }
    HealthManager* h = TargetHealth();
    return h && h->dead;
}

void StateController::WarnNoAimTarget() {
    if (warnedTarget_) return;
    warnedTarget_ = true;
    fps::Log::Error("Assign an aim target to " + Owner().Name());
}

void StateController::WarnNoHealthManager() {
    if (warnedHealth_) return;
    warnedHealth_ = true;
    fps::Log::Error("Assign a health manager to" + Owner().Name());
}

fps::Animator* StateController::Anim() const {
    // With an EnemyAnimation its anim decides, even when that is null; the enemy's own Animator is
    // looked up only without one.
    if (EnemyAnimation* ea = enemyAnimation.Get()) return ea->anim.Get();
    return GetComponent<fps::Animator>();
}

fps::Vector3 StateController::MuzzlePosition() const {
    if (EnemyAnimation* ea = enemyAnimation.Get())
        if (fps::Transform* m = ea->gunMuzzle.Get()) return m->Position();
    return GetTransform().Position();
}

void StateController::SetDestination(fps::Vector3 destination) {
    fps::NavAgent* n = nav.Get();
    if (!n) return;
    // The same goal is not requested again while its path exists or is being worked out. Once
    // neither holds, asking for it starts a new search.
    if (destination == asked_ && (n->HasPath() || n->PathPending())) return;
    asked_ = destination;
    AiQueries::SetDestination(*n, destination);
}

// Finds the asset's entry or adds a fresh one. The reference points into memory_ and stays valid
// only while that does not have to grow; OnCreate reserves 16 entries, so adding a 17th may move
// them all.
AssetMemory& StateController::Memory(const fps::Object& asset) {
    const std::uint64_t id = asset.InstanceId();
    for (AssetMemory& m : memory_)
        if (m.asset == id) return m;
    memory_.push_back(AssetMemory{});
    memory_.back().asset = id;
    return memory_.back();
}

void StateController::OnCreate() {
    Spots(GetWorld())[Identity()] = kNoTarget;
    registered_ = true;
    memory_.reserve(16);
    scratch_.reserve(32);
    nav.Reset(GetComponent<fps::NavAgent>());
    aiActive = true;
    fps::World& world = GetWorld();
    EnemyAnimation* animation = GetComponent<EnemyAnimation>();
    if (!animation) animation = Owner().AddComponent<EnemyAnimation>();
    enemyAnimation.Reset(animation);
    // The bullet count the enemy starts with doubles as its full magazine, which EndReloadWeapon
    // restores, so it must be copied before a shot lowers it.
    magBullets = bullets;
    variables.shotsInRound = static_cast<float>(maximumBurst);
    nearRadius = perceptionRadius * 0.5f;
    fps::SceneObject* gc = world.FindWithTag(kGameControllerTag);
    if (!gc) {
        gc = &world.CreateObject("GameController");
        gc->SetTag(kGameControllerTag);
    }
    CoverLookup* lookup = gc->GetComponent<CoverLookup>();
    if (!lookup) {
        lookup = gc->AddComponent<CoverLookup>();
        // Runs only for the enemy that adds the lookup, so that enemy's coverMask is the one used;
        // later enemies share the lookup as they find it.
        if (lookup) lookup->Setup(generalStats ? generalStats->coverMask : fps::LayerMask());
    }
    coverLookup.Reset(lookup);
}

void StateController::OnStart() {
    // The first state comes from content and not through a transition, so its actions are enabled
    // here.
    if (State* s = currentState.Get()) s->OnEnableActions(*this);
}

void StateController::OnFrame() {
    Think();
}

void StateController::Think() {
    // Cleared before the aiActive test, so an enemy whose thinking is switched off does not keep
    // an old sight answer.
    checkedOnLoop = false;
    if (!aiActive) return;
    State* s = currentState.Get();
    if (!s) return;
    s->DoActions(*this);
    // Comes after the actions so that transitions judge what these changed in the same frame, such
    // as bullets reaching 0.
    s->CheckTransitions(*this);
}

void StateController::OnDestroyed() {
    if (registered_) Spots(GetWorld()).erase(Identity());
    registered_ = false;
}
