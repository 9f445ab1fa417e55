/*
 * Decides, on each call to Fire(), whether a phone player's weapon shoots, by casting a ray from
 * the player's camera and timing how long it rests on an enemy. Event subscriptions supply the
 * camera and the current weapon, whose type sets the ray's reach. Progress is kept in waitTime and
 * mirrored on the bar; Reset() clears both once the aim has left the enemy.
 */
#include "fpskit/mobile/kx_AutoWeaponFire.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/SceneInstance.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/core/kx_Tags.h"
#include "fpskit/player/kx_PlayerReferences.h"

void kx_AutoWeaponFire::Reflect(fps::TypeBuilder<kx_AutoWeaponFire>& b) {
    b.Field("WaitToFireTime", &kx_AutoWeaponFire::WaitToFireTime);
    b.Field("ViewRange", &kx_AutoWeaponFire::ViewRange);
    b.Field("SniperRangeMultiplier", &kx_AutoWeaponFire::SniperRangeMultiplier);
    b.Field("BarUI", &kx_AutoWeaponFire::BarUI);
    b.Field("BarImage", &kx_AutoWeaponFire::BarImage);
    b.Field("PlayerCamera", &kx_AutoWeaponFire::PlayerCamera);
}

kx_AutoWeaponFire* kx_AutoWeaponFire::Instance() {
    return fps::SceneInstance<kx_AutoWeaponFire, {.includeInactive = true}>::Get();
}

void kx_AutoWeaponFire::ShowBar(bool show) {
    if (BarUI) BarUI->SetActive(show);
}

void kx_AutoWeaponFire::OnCreate() {
    kx_Behaviour::OnCreate();
    kx_GameData* data = kx_GameData::Instance();
    if (!data || !data->AutoWeaponFire) SetEnabled(false);
    ShowBar(false);
}

void kx_AutoWeaponFire::OnEnabled() {
    kx_Behaviour::OnEnabled();
    spawnToken_ = kx_EventHandler::onLocalPlayerSpawn.Subscribe([this] {
        if (kx_PlayerReferences* p = kx_PlayerReferences::LocalPlayer())
            PlayerCamera = p->playerCamera;
    });
    deathToken_ = kx_EventHandler::onLocalPlayerDeath.Subscribe([this] {
        Reset();
        // Reset() returns early just after a shot, so the bar is hidden here in any case.
        ShowBar(false);
    });
    weaponToken_ = kx_EventHandler::onChangeWeapon.Subscribe([this](int gunID) {
        kx_GameData* data = kx_GameData::Instance();
        // Points into the catalogue's own data; while it is null, Fire() falls back to the plain
        // ViewRange.
        ActualGun = data ? &data->GetWeapon(gunID) : nullptr;
    });
    // The player may have spawned before this component was enabled, and that spawn event is then
    // already past.
    if (!PlayerCamera)
        if (kx_PlayerReferences* p = kx_PlayerReferences::LocalPlayer())
            PlayerCamera = p->playerCamera;
}

void kx_AutoWeaponFire::OnDisabled() {
    kx_EventHandler::onLocalPlayerSpawn.Unsubscribe(spawnToken_);
    kx_EventHandler::onLocalPlayerDeath.Unsubscribe(deathToken_);
    kx_EventHandler::onChangeWeapon.Unsubscribe(weaponToken_);
    spawnToken_ = deathToken_ = weaponToken_ = 0;
    kx_Behaviour::OnDisabled();
}

void kx_AutoWeaponFire::Reset() {
    // A short slip off the target keeps the wait filled: after a shot at 10.0 s, a miss at 10.1 s
    // changes nothing, while one at 10.3 s clears the progress.
    if (!HitSome || fps::Time::Now() - LastOverTime <= 0.22) return;
    HitSome = false;
    ShowBar(false);
    if (BarImage) BarImage->SetFillAmount(0);
    waitTime = 0;
}

bool kx_AutoWeaponFire::Fire() {
    fps::Camera* cam = PlayerCamera.Get();
    if (!cam) return false;
    float range = ViewRange;
    if (ActualGun) {
        if (ActualGun->Type == GunType::Knife) range = 3;
        if (ActualGun->Type == GunType::Grenade) return false;
        // With the defaults a sniper rifle reaches 50 * 3 = 150.
        if (ActualGun->Type == GunType::Sniper) range = ViewRange * SniperRangeMultiplier;
    }
    const fps::Transform& t = cam->GetTransform();
    if (!fps::Physics::Raycast(t.Position(), t.Forward(), Ray, range)) {
        Reset();
        return false;
    }
    fps::Collider* hit = Ray.collider.Get();
    // A body part neither fills nor clears the wait, so progress stays as it was.
    if (hit && hit->Owner().CompareTag(kBodyPartTag)) return false;
    if (!hit || !hit->Owner().CompareTag(kEnemyTag)) {
        Reset();
        return false;
    }
    HitSome = true;
    // waitTime stays full after firing, so later calls return true at once while the ray still
    // meets the enemy.
    if (waitTime >= WaitToFireTime) {
        ShowBar(false);
        LastOverTime = static_cast<float>(fps::Time::Now());
        return true;
    }
    // At the default 1 s and frames of 0.02 s this takes about 50 calls. The clamp ends on
    // WaitToFireTime itself, so the test above passes on the next call.
    waitTime = std::clamp(waitTime + fps::Time::Delta(), 0.0f, WaitToFireTime);
    ShowBar(true);
    if (BarImage) BarImage->SetFillAmount(WaitToFireTime > 0 ? waitTime / WaitToFireTime : 1);
    return false;
}
