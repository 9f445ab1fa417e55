#include "app/AutopilotGunner.h"

#include <cmath>

#include "app/AutopilotHands.h"

#include "enemyai/cover/CoverLookup.h"
#include "enemyai/health/EnemyHealth.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/core/kx_GameDataSettings.h"
#include "fpskit/player/kx_FirstPersonController.h"
#include "fpskit/weapon/kx_Gun.h"
#include "game/combat/HealthManager.h"

namespace {
// Where it aims on a soldier without a skeleton: the chest, above its feet.
constexpr float kChestHeight = 1.3f;
constexpr float kTouchGain = 0.3f;
// Metres within which an enemy behind low cover counts as seen.
constexpr float kOverCoverRange = 8;
// Frames of a burst cycle, and how many of them hold the trigger.
constexpr int kBurstCycle = 8;
constexpr int kBurstHeld = 6;
// Crouched eyes above the floor: how high a spot's cover must hide.
constexpr float kCrouchedEyes = 1.0f;
// Across the floor, close enough to a path corner or to the cover spot.
constexpr float kCornerReach = 0.3f;
constexpr float kSpotReach = 0.4f;
// The share of a step's direction past which a movement key is held (the
// keys mix into eight directions).
constexpr float kKeyShare = 0.38f;
// Metres per second it is expected to make toward cover at the least.
constexpr float kCoverPace = 1.0f;
// Where the enemy's sight line starts, clear of its own body.
constexpr float kOutOfBody = 0.6f;
// Seconds out of sight after which an enemy that shows again is met anew.
constexpr double kForgetTime = 0.5;
// Seconds after a hit during which enemies anywhere round are noticed.
constexpr double kLookRoundTime = 1.5;
// Pressing on an enemy: how near it goes, and how often the path is planned anew.
constexpr float kPressNear = 6;
constexpr double kPressRepath = 0.5;

fps::Vector3 Flat(fps::Vector3 v) {
    return {v.x, 0, v.z};
}

float PathLength(const fps::NavPath& path) {
    float length = 0;
    for (std::size_t i = 1; i < path.corners.size(); ++i)
        length += fps::Vector3::Distance(path.corners[i - 1], path.corners[i]);
    return length;
}

// Something other than `enemy` (and the player) stands on the line from `from` to `to`.
bool Screened(fps::Vector3 from, fps::Vector3 to, const fps::Transform& enemy) {
    const auto* layers = kx_GameData::TagsAndLayerSettings();
    const fps::LayerMask mask =
        layers ? layers->LocalPlayerHitableLayers : fps::kDefaultQueryLayers;
    const fps::Vector3 line = to - from;
    const float length = line.Magnitude();
    if (length <= kOutOfBody) return false;
    const fps::Vector3 start = from + line * (kOutOfBody / length);
    fps::RaycastHit hit;
    if (!fps::Physics::Linecast(start, to, hit, mask, fps::QueryTriggers::Ignore)) return false;
    const fps::Transform* t = hit.transform.Get();
    return t && t != &enemy && !t->IsChildOf(enemy);
}

// Nothing but the enemy itself on the line from `eye` to `at`.
bool ClearShot(fps::Vector3 eye, fps::Vector3 at, const fps::Transform& enemy) {
    const auto* layers = kx_GameData::TagsAndLayerSettings();
    const fps::LayerMask mask =
        layers ? layers->LocalPlayerHitableLayers : fps::kDefaultQueryLayers;
    fps::RaycastHit hit;
    if (!fps::Physics::Linecast(eye, at, hit, mask, fps::QueryTriggers::Ignore)) return true;
    const fps::Transform* t = hit.transform.Get();
    return t && (t == &enemy || t->IsChildOf(enemy));
}

fps::Vector3 Chest(EnemyHealth& e) {
    if (fps::Animator* a = e.anim.Get())
        if (fps::Transform* chest = a->GetBoneTransform(fps::HumanBone::Chest))
            return chest->Position();
    return e.GetTransform().Position() + fps::Vector3::Up() * kChestHeight;
}
}  // namespace

void AutopilotGunner::Reflect(fps::TypeBuilder<AutopilotGunner>& b) {
    b.Field("range", &AutopilotGunner::range)
        .Field("turnSpeed", &AutopilotGunner::turnSpeed)
        .Field("fireAngle", &AutopilotGunner::fireAngle)
        .Field("hurtHealth", &AutopilotGunner::hurtHealth)
        .Field("coverRange", &AutopilotGunner::coverRange)
        .Field("coverWait", &AutopilotGunner::coverWait)
        .Field("coverRest", &AutopilotGunner::coverRest);
}

void AutopilotGunner::UseHand(const AimHand& hand, std::uint64_t seed) {
    aim_ = AutopilotAim(hand, seed);
    handGiven_ = true;
}

void AutopilotGunner::OnStart() {
    if (!handGiven_) aim_ = AutopilotAim(AimHand::Bot(turnSpeed));
    hands_.Reset(&AutopilotHands::On(Owner()));
    controller_.Reset(GetComponent<kx_FirstPersonController>());
    health_.Reset(GetComponent<HealthManager>());
    // The head the look turns; the recoil pivot sits between it and the camera root.
    if (auto* c = controller_.Get()) eyes_ = c->headRoot;
}

EnemyHealth* AutopilotGunner::NearestVisible(fps::Vector3 eye, const fps::Vector3* ahead) {
    EnemyHealth* best = nullptr;
    float bestDistance = range;
    const float noticeCos = std::cos(aim_.Hand().noticeAngle * fps::kDeg2Rad);
    for (EnemyHealth* e : enemies_.Active(GetWorld())) {
        if (e->dead) continue;
        fps::Vector3 chest = Chest(*e);
        float d = fps::Vector3::Distance(eye, chest);
        if (d >= bestDistance) continue;
        if (ahead && d > 1e-4f && fps::Vector3::Dot(*ahead, (chest - eye) / d) < noticeCos)
            continue;
        // Sight over the navigation mesh, whose holes are the walls and cover.
        // Close by, low cover (a hole too) may hide the feet but not the chest.
        fps::NavMeshHit hit;
        if (fps::Navigation::Raycast(GetTransform().Position(), e->GetTransform().Position(),
                                     hit) &&
            (d > kOverCoverRange || !ClearShot(eye, chest, e->GetTransform())))
            continue;
        best = e;
        bestDistance = d;
    }
    return best;
}

void AutopilotGunner::Hold(fps::KeyCode key, bool& held, bool hold) {
    if (AutopilotHands* hands = hands_.Get()) hands->Hold(key, held, hold);
}

// On the touch controls the trigger and the reload are fingers on their
// buttons: the keys would go unheard, and a dry rifle would stay dry.
void AutopilotGunner::HoldTrigger(bool hold) {
    AutopilotHands* hands = hands_.Get();
    if (hold == firing_ || !hands) return;
    firing_ = hold;
    hands->Trigger(AutopilotHands::kGunnerFireFinger, hold);
}

void AutopilotGunner::Sights(bool aim) {
    if (AutopilotHands* hands = hands_.Get()) hands->Sights(sightsHeld_, aim);
}

void AutopilotGunner::HoldReload(bool hold) {
    AutopilotHands* hands = hands_.Get();
    if (hold == reloadHeld_ || !hands) return;
    reloadHeld_ = hold;
    hands->Reload(AutopilotHands::kReloadFinger, hold);
}

void AutopilotGunner::SetEngaged(bool engaged) {
    engaged_ = engaged;
    if (AutopilotHands* hands = hands_.Get()) hands->SetFighting(engaged);
}

bool AutopilotGunner::ChooseCover(const std::vector<std::vector<fps::Vector3>>& spots,
                                  fps::Vector3 from, fps::Vector3 enemyEye,
                                  const fps::Transform& enemy, float eyeHeight, float range,
                                  fps::NavPath& path, fps::Vector3& chosen) {
    float best = range;
    bool found = false;
    fps::NavPath trial;
    for (const std::vector<fps::Vector3>& group : spots) {
        for (const fps::Vector3& spot : group) {
            if (Flat(spot - from).Magnitude() > best) continue;
            if (!Screened(enemyEye, spot + fps::Vector3::Up() * eyeHeight, enemy)) continue;
            trial.corners.clear();
            if (fps::Navigation::CalculatePath(from, spot, trial) != fps::NavPathStatus::Complete)
                continue;
            const float length = PathLength(trial);
            if (length > best) continue;
            best = length;
            chosen = spot;
            path = trial;
            found = true;
        }
    }
    return found;
}

bool AutopilotGunner::SeekCover(EnemyHealth& enemy, fps::Vector3 eye) {
    if (!coverLookup_) coverLookup_.Reset(GetWorld().FindObjectOfType<CoverLookup>());
    const CoverLookup* lookup = coverLookup_.Get();
    if (!lookup) return false;
    const fps::Vector3 from = GetTransform().Position();
    // The enemy looks from about as high as the player's eyes stand.
    const fps::Vector3 enemyEye =
        enemy.GetTransform().Position() + fps::Vector3::Up() * (eye.y - from.y);
    if (!ChooseCover(lookup->allCoverSpots, from, enemyEye, enemy.GetTransform(), kCrouchedEyes,
                     coverRange, coverPath_, coverSpot_))
        return false;
    cover_ = CoverStep::Moving;
    coverCorner_ = 1;
    coverUntil_ = GetWorld().Clock().Time() + 1 + PathLength(coverPath_) / kCoverPace;
    return true;
}

void AutopilotGunner::WalkToward(fps::Vector3 to) {
    const fps::Transform& body = GetTransform();
    fps::Vector3 d = Flat(to - body.Position());
    const float length = d.Magnitude();
    if (length > 1e-4f) d = d / length;
    const float ahead = fps::Vector3::Dot(d, Flat(body.Forward()).Normalized());
    const float aside = fps::Vector3::Dot(d, Flat(body.Right()).Normalized());
    Hold(fps::KeyCode::W, forwardHeld_, ahead > kKeyShare);
    Hold(fps::KeyCode::S, backHeld_, ahead < -kKeyShare);
    Hold(fps::KeyCode::D, rightHeld_, aside > kKeyShare);
    Hold(fps::KeyCode::A, leftHeld_, aside < -kKeyShare);
}

void AutopilotGunner::ReleaseWalk() {
    Hold(fps::KeyCode::W, forwardHeld_, false);
    Hold(fps::KeyCode::S, backHeld_, false);
    Hold(fps::KeyCode::D, rightHeld_, false);
    Hold(fps::KeyCode::A, leftHeld_, false);
}

bool AutopilotGunner::StepCover() {
    const double now = GetWorld().Clock().Time();
    const fps::Vector3 position = GetTransform().Position();
    if (cover_ == CoverStep::Moving) {
        while (coverCorner_ < coverPath_.corners.size() &&
               Flat(coverPath_.corners[coverCorner_] - position).Magnitude() < kCornerReach)
            ++coverCorner_;
        // Arrived, or held up for longer than the walk should take: down where it is.
        if (Flat(coverSpot_ - position).Magnitude() > kSpotReach && now < coverUntil_) {
            WalkToward(coverCorner_ < coverPath_.corners.size() ? coverPath_.corners[coverCorner_]
                                                                : coverSpot_);
            return true;
        }
        ReleaseWalk();
        cover_ = CoverStep::Hiding;
        coverUntil_ = now + coverWait;
        HoldTrigger(false);
        // Held down for as long as it hides where the key only crouches while
        // held, tapped where it toggles.
        const kx_FirstPersonController* controller = controller_.Get();
        if (controller && controller->KeepToCrouch) {
            Hold(fps::KeyCode::C, crouchHeld_, true);
        } else if (!crouched_ && !crouchHeld_) {
            Hold(fps::KeyCode::C, crouchHeld_, true);
            crouched_ = true;
        }
        const kx_Gun* gun = Owner().GetComponentInChildren<kx_Gun>();
        if (gun && gun->bulletsLeft() < gun->BulletsPerMagazine() && !gun->isReloading &&
            !reloadHeld_)
            HoldReload(true);
        return true;
    }
    HoldTrigger(false);
    HealthManager* own = health_.Get();
    const kx_Gun* gun = Owner().GetComponentInChildren<kx_Gun>();
    const bool reloading = gun && gun->isReloading;
    const bool healed = own && own->GetHealth() > hurtHealth;
    if (reloading || (now < coverUntil_ && !healed)) return true;
    cover_ = CoverStep::None;
    coverRestUntil_ = now + coverRest;
    if (const kx_FirstPersonController* controller = controller_.Get();
        controller && controller->KeepToCrouch)
        Hold(fps::KeyCode::C, crouchHeld_, false);
    return false;
}

void AutopilotGunner::AimAndFire(EnemyHealth& enemy, const fps::Transform& eyes, float sensitivity,
                                 float dt) {
    const fps::Vector3 chest = Chest(enemy);
    const fps::Vector3 to = chest - eyes.Position();
    const float flat = std::sqrt(to.x * to.x + to.z * to.z);
    const float wantYaw = std::atan2(to.x, to.z) * fps::kRad2Deg;
    const float wantPitch = -std::atan2(to.y, flat) * fps::kRad2Deg;
    const fps::Vector3 f = eyes.Forward();
    const float yaw = std::atan2(f.x, f.z) * fps::kRad2Deg;
    const float pitch = -std::asin(fps::mathf::Clamp(f.y, -1, 1)) * fps::kRad2Deg;
    const float dYaw = fps::mathf::DeltaAngle(yaw, wantYaw);
    const float dPitch = wantPitch - pitch;
    // A finger's drag reaches the view a frame late: there it closes part of
    // the gap each frame instead of all of it, or it would swing past.
    const float gain = AutopilotHands::Touch() ? kTouchGain : 1.0f;
    const AutopilotAim::Step step = aim_.Track(dYaw, dPitch, fireAngle, gain, dt);
    // The pitch here counts down, the view's turn up.
    if (AutopilotHands* hands = hands_.Get()) hands->Turn(step.yaw, -step.pitch, sensitivity, dt);
    // Short bursts: each pull of the trigger starts the rifle's fire anew.
    burstFrames_ = step.onTarget ? burstFrames_ + 1 : 0;
    HoldTrigger(step.onTarget && burstFrames_ % kBurstCycle < kBurstHeld);
}

void AutopilotGunner::OnFrame() {
    kx_FirstPersonController* controller = controller_.Get();
    fps::Transform* eyes = eyes_.Get();
    const float dt = GetWorld().Clock().DeltaTime();
    HealthManager* own = health_.Get();
    if (!controller || !eyes || dt <= 0 || (own && own->dead)) {
        SetEngaged(false);
        cover_ = CoverStep::None;
        ReleaseWalk();
        Hold(fps::KeyCode::C, crouchHeld_, false);
        HoldTrigger(false);
        Sights(false);
        return;
    }
    const fps::Vector3 eye = eyes->Position();
    // A person watches the view ahead, keeps an enemy once seen, and looks
    // round when hit.
    const double now = GetWorld().Clock().Time();
    const int health = own ? own->GetHealth() : 0;
    if (lastHealth_ >= 0 && health < lastHealth_) hurtAt_ = now;
    lastHealth_ = health;
    const fps::Vector3 ahead = eyes->Forward();
    const bool watchAhead = aim_.Hand().noticeAngle < 180 && now - lastSighting_ > kForgetTime &&
                            now - hurtAt_ > kLookRoundTime;
    EnemyHealth* enemy = NearestVisible(eye, watchAhead ? &ahead : nullptr);
    if (enemy) {
        // A person reacts to an enemy that shows up, or to the next one once
        // theirs is down, not to one that flickers behind the scenery.
        const EnemyHealth* last = aimed_.Get();
        if (now - lastSighting_ > kForgetTime || (enemy != last && (!last || last->dead))) {
            aim_.NewEnemy();
            fightSince_ = now;
        }
        aimed_.Reset(enemy);
        lastSighting_ = now;
    }
    const bool wasEngaged = engaged_;
    HoldReload(false);
    if (cover_ != CoverStep::Hiding) Hold(fps::KeyCode::C, crouchHeld_, false);
    const bool covering = cover_ != CoverStep::None && StepCover();
    SetEngaged(enemy != nullptr || covering);
    if (cover_ == CoverStep::Hiding) return;
    if (enemy && aim_.Hand().pressAfter > 0) PressOn(*enemy, now);
    // A dry magazine while the trigger stays held: reload by hand (the
    // rifle's own reload waits for a fresh pull of the trigger).
    if (const kx_Gun* gun = Owner().GetComponentInChildren<kx_Gun>()) {
        if (enemy && gun->bulletsLeft() <= 0 && !gun->isReloading && !reloadHeld_) {
            HoldTrigger(false);
            HoldReload(true);
            return;
        }
    }
    if (!enemy) {
        HoldTrigger(false);
        Sights(false);
        StopPressing();
        if (covering) return;
        // A fight just ended: top the magazine up, and stand up to walk on.
        if (wasEngaged) HoldReload(true);
        if (crouched_ && !crouchHeld_) {
            Hold(fps::KeyCode::C, crouchHeld_, true);
            crouched_ = false;
        }
        return;
    }
    Sights(true);
    AimAndFire(*enemy, *eyes, controller->mouseLook.CurrentSensitivity, dt);
    // Hurt: off to cover out of the enemy's sight, fighting on the way; with
    // none in reach (or on the touch controls, which have no keys to strafe
    // with), down behind whatever stands in front (the key toggles).
    const bool hurt = own && own->GetHealth() <= hurtHealth;
    if (hurt && cover_ == CoverStep::None && !AutopilotHands::Touch() &&
        GetWorld().Clock().Time() >= coverRestUntil_ && SeekCover(*enemy, eye))
        return;
    if (hurt && cover_ == CoverStep::None && !crouched_ && !crouchHeld_) {
        Hold(fps::KeyCode::C, crouchHeld_, true);
        crouched_ = true;
    }
}

void AutopilotGunner::PressOn(const EnemyHealth& enemy, double now) {
    const fps::Vector3 position = GetTransform().Position();
    const fps::Vector3 target = enemy.GetTransform().Position();
    // The touch controls have no keys to walk with while the view is on the enemy.
    if (cover_ != CoverStep::None || AutopilotHands::Touch() ||
        now - fightSince_ < aim_.Hand().pressAfter ||
        Flat(target - position).Magnitude() <= kPressNear) {
        StopPressing();
        return;
    }
    if (!pressing_ || now - pressRepath_ >= kPressRepath) {
        pressPath_.corners.clear();
        fps::Navigation::CalculatePath(position, target, pressPath_);
        pressCorner_ = 1;
        pressRepath_ = now;
    }
    while (pressCorner_ < pressPath_.corners.size() &&
           Flat(pressPath_.corners[pressCorner_] - position).Magnitude() < kCornerReach)
        ++pressCorner_;
    WalkToward(pressCorner_ < pressPath_.corners.size() ? pressPath_.corners[pressCorner_]
                                                        : target);
    pressing_ = true;
}

void AutopilotGunner::StopPressing() {
    if (!pressing_) return;
    pressing_ = false;
    ReleaseWalk();
}
