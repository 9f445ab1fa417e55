#include "app/AutopilotGunner.h"

#include "app/Autopilot.h"

#include <cmath>

#include "enemyai/health/EnemyHealth.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/ui/PointerEventTrigger.h"
#include "engine/ui/RectTransform.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/core/kx_GameDataSettings.h"
#include "fpskit/input/kx_GameInput.h"
#include "fpskit/player/kx_FirstPersonController.h"
#include "fpskit/weapon/kx_Gun.h"
#include "game/combat/HealthManager.h"

namespace {
// Where it aims on a soldier without a skeleton: the chest, above its feet.
constexpr float kChestHeight = 1.3f;
constexpr float kTouchGain = 0.3f;
// Metres within which an enemy behind low cover counts as seen.
constexpr float kOverCoverRange = 8;
// The finger on the touch controls' fire button (the walking half uses 1 and 2).
constexpr int kFireFinger = 5;
// Frames of a burst cycle, and how many of them hold the trigger.
constexpr int kBurstCycle = 8;
constexpr int kBurstHeld = 6;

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
        .Field("hurtHealth", &AutopilotGunner::hurtHealth);
}

void AutopilotGunner::OnStart() {
    controller_.Reset(GetComponent<kx_FirstPersonController>());
    health_.Reset(GetComponent<HealthManager>());
    // The head the look turns; the recoil pivot sits between it and the camera root.
    if (auto* c = controller_.Get()) eyes_ = c->headRoot;
    found_.reserve(32);
}

EnemyHealth* AutopilotGunner::NearestVisible(fps::Vector3 eye) {
    found_.clear();
    GetWorld().FindObjectsOfType(found_);
    EnemyHealth* best = nullptr;
    float bestDistance = range;
    for (EnemyHealth* e : found_) {
        if (e->dead) continue;
        fps::Vector3 chest = Chest(*e);
        float d = fps::Vector3::Distance(eye, chest);
        if (d >= bestDistance) continue;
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
    if (hold == held) return;
    held = hold;
    fps::ScriptedInput& input = GetWorld().System<fps::Input>().Scripted();
    // On the touch controls the trigger is a finger on the fire button.
    if (key == fps::KeyCode::Mouse0 && kx_GameInput::isMobile()) {
        if (hold)
            input.FingerDown(kFireFinger, FireButton());
        else
            input.LiftFinger(kFireFinger);
        return;
    }
    if (hold)
        input.PressKey(key);
    else
        input.ReleaseKey(key);
}

fps::Vector2 AutopilotGunner::FireButton() {
    if (!fireButton_) {
        std::vector<fps::PointerEventTrigger*> triggers;
        GetWorld().FindObjectsOfType(triggers);
        for (fps::PointerEventTrigger* t : triggers)
            if (t->Owner().Name() == "Fire")
                fireButton_.Reset(t->GetComponent<fps::RectTransform>());
    }
    const fps::RectTransform* rect = fireButton_.Get();
    if (!rect) return {};
    const fps::UiRect r = rect->WorldRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

void AutopilotGunner::Look(float yaw, float pitch, float sensitivity, float dt) {
    if (sensitivity <= 0) return;
    fps::ScriptedInput& input = GetWorld().System<fps::Input>().Scripted();
    if (!kx_GameInput::isMobile()) {
        input.MoveMouse({yaw / (sensitivity * fps::Input::kMouseSensitivity),
                         -pitch / (sensitivity * fps::Input::kMouseSensitivity)});
        return;
    }
    // The walking half's look finger turns the view.
    (void)dt;
    if (Autopilot* walker = GetComponent<Autopilot>()) walker->TurnBy(yaw, -pitch);
}

void AutopilotGunner::OnFrame() {
    kx_FirstPersonController* controller = controller_.Get();
    fps::Transform* eyes = eyes_.Get();
    const float dt = GetWorld().Clock().DeltaTime();
    HealthManager* own = health_.Get();
    if (!controller || !eyes || dt <= 0 || (own && own->dead)) {
        engaged_ = false;
        Hold(fps::KeyCode::Mouse0, firing_, false);
        Hold(fps::MouseButton(1), sightsHeld_, false);
        return;
    }
    const fps::Vector3 eye = eyes->Position();
    EnemyHealth* enemy = NearestVisible(eye);
    const bool wasEngaged = engaged_;
    engaged_ = enemy != nullptr;
    Hold(fps::KeyCode::R, reloadHeld_, false);
    Hold(fps::KeyCode::C, crouchHeld_, false);
    // A dry magazine while the trigger stays held: reload by hand (the
    // rifle's own reload waits for a fresh pull of the trigger).
    if (const kx_Gun* gun = Owner().GetComponentInChildren<kx_Gun>()) {
        if (enemy && gun->bulletsLeft() <= 0 && !gun->isReloading && !reloadHeld_) {
            Hold(fps::KeyCode::Mouse0, firing_, false);
            Hold(fps::KeyCode::R, reloadHeld_, true);
            return;
        }
    }
    if (!enemy) {
        Hold(fps::KeyCode::Mouse0, firing_, false);
        Hold(fps::MouseButton(1), sightsHeld_, false);
        // A fight just ended: top the magazine up, and stand up to walk on.
        if (wasEngaged) Hold(fps::KeyCode::R, reloadHeld_, true);
        if (crouched_ && !crouchHeld_) {
            Hold(fps::KeyCode::C, crouchHeld_, true);
            crouched_ = false;
        }
        return;
    }
    Hold(fps::MouseButton(1), sightsHeld_, true);
    const fps::Vector3 chest = Chest(*enemy);
    const fps::Vector3 to = chest - eye;
    const float flat = std::sqrt(to.x * to.x + to.z * to.z);
    const float wantYaw = std::atan2(to.x, to.z) * fps::kRad2Deg;
    const float wantPitch = -std::atan2(to.y, flat) * fps::kRad2Deg;
    const fps::Vector3 f = eyes->Forward();
    const float yaw = std::atan2(f.x, f.z) * fps::kRad2Deg;
    const float pitch = -std::asin(fps::mathf::Clamp(f.y, -1, 1)) * fps::kRad2Deg;
    const float dYaw = fps::mathf::DeltaAngle(yaw, wantYaw);
    const float dPitch = wantPitch - pitch;
    const float step = turnSpeed * dt;
    // A finger's drag reaches the view a frame late: there it closes part of
    // the gap each frame instead of all of it, or it would swing past.
    const float gain = kx_GameInput::isMobile() ? kTouchGain : 1.0f;
    const float turnYaw = fps::mathf::Clamp(dYaw * gain, -step, step);
    const float turnPitch = fps::mathf::Clamp(dPitch * gain, -step, step);
    Look(turnYaw, turnPitch, controller->mouseLook.CurrentSensitivity, dt);
    const bool onTarget = std::fabs(dYaw) <= fireAngle && std::fabs(dPitch) <= fireAngle;
    // Short bursts: each pull of the trigger starts the rifle's fire anew.
    burstFrames_ = onTarget ? burstFrames_ + 1 : 0;
    Hold(fps::KeyCode::Mouse0, firing_, onTarget && burstFrames_ % kBurstCycle < kBurstHeld);
    // Hurt: down behind whatever stands between it and the enemy (the key toggles).
    const bool hurt = own && own->GetHealth() <= hurtHealth;
    if (hurt && !crouched_ && !crouchHeld_) {
        Hold(fps::KeyCode::C, crouchHeld_, true);
        crouched_ = true;
    }
}
