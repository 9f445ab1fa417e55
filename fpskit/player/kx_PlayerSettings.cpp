/*
 * Sets the player object up as the local one, keeps the camera's field of view in step with the
 * runtime setting and runs the spawn flash. Both the flash and the weapon code meet in
 * currentWeaponMaterials: DoSpawnWeaponRenderEffect records surfaces with their untinted colours,
 * SpawnFlash tints whatever is listed on each frame, and SetDeafultWeaponRender puts the recorded
 * colours back.
 */
#include "fpskit/player/kx_PlayerSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/ModelInstance.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/core/kx_SettingNames.h"
#include "fpskit/core/kx_Tags.h"
#include "fpskit/core/kx_Vanta.h"
#include "fpskit/player/kx_FPArmsMaterial.h"
#include "fpskit/player/kx_PlayerReferences.h"

void kx_PlayerSettings::Reflect(fps::TypeBuilder<kx_PlayerSettings>& b) {
    b.Field("PlayerTeam", &kx_PlayerSettings::PlayerTeam)
        .Field("RemoteOnlyScripts", &kx_PlayerSettings::RemoteOnlyScripts)
        .Field("LocalOnlyScripts", &kx_PlayerSettings::LocalOnlyScripts)
        .Field("LocalObjects", &kx_PlayerSettings::LocalObjects)
        .Field("RemoteObjects", &kx_PlayerSettings::RemoteObjects)
        .Field("FlagPosition", &kx_PlayerSettings::FlagPosition)
        .Field("carrierPoint", &kx_PlayerSettings::carrierPoint)
        .Field("AimPositionReference", &kx_PlayerSettings::AimPositionReference)
        .Field("directionMesh", &kx_PlayerSettings::directionMesh)
        .Field("armsMaterial", &kx_PlayerSettings::armsMaterial);
}

void kx_PlayerSettings::OnCreate() {
    OnLocalPlayer();
}

// The references must be fetched before ApplyFov, which does nothing without them. The team's arms
// material is picked here once, so a later change of PlayerTeam shows only after another call.
void kx_PlayerSettings::OnLocalPlayer() {
    Owner().SetName("Player");
    for (const auto& c : RemoteOnlyScripts)
        if (fps::Component* comp = c.Get()) comp->SetEnabled(false);
    if (fps::SceneObject* remote = RemoteObjects.Get()) remote->SetActive(false);
    Owner().SetTag(kPlayerTag);
    if (kx_FPArmsMaterial* arms = armsMaterial.Get()) arms->SelectMaterial(PlayerTeam);
    _playerReferences.Reset(GetComponent<kx_PlayerReferences>());
    kx_RuntimeSettingsProfile* settings = kx_Vanta::Settings();
    if (!settings) return;
    const bool hasFov = std::any_of(
        settings->settingValues.begin(), settings->settingValues.end(),
        [](const kx_RuntimeSettingsProfile::SettingValue& v) { return v.Name == kFovSetting; });
    // Without a stored "FOV" value the camera keeps its own and no subscription is made.
    if (!hasFov) return;
    ApplyFov();
    // The token doubles as a flag: a repeated call does not subscribe twice.
    if (settingsToken_ == 0)
        settingsToken_ =
            kx_EventHandler::onGameSettingsChange.Subscribe([this] { OnGameSettingsChanged(); });
}

void kx_PlayerSettings::OnStart() {
    // Routines start once the component runs, not during its creation.
    const kx_GameData* data = kx_GameData::Instance();
    if (data && data->doSpawnHandMeshEffect) StartRoutine(SpawnFlash());
}

// The handler captures this, so it has to leave the event's list before the component goes. The
// colours are restored in case a pulse was under way.
void kx_PlayerSettings::OnDisabled() {
    SetDeafultWeaponRender();
    if (settingsToken_ != 0) kx_EventHandler::onGameSettingsChange.Unsubscribe(settingsToken_);
    settingsToken_ = 0;
}

void kx_PlayerSettings::OnGameSettingsChanged() {
    ApplyFov();
}

void kx_PlayerSettings::ApplyFov() {
    kx_RuntimeSettingsProfile* settings = kx_Vanta::Settings();
    kx_PlayerReferences* refs = _playerReferences.Get();
    if (!settings || !refs) return;
    if (std::optional<float> fov = settings->GetFloat(kFovSetting)) refs->SetDefaultCameraFOV(*fov);
}

void kx_PlayerSettings::DoSpawnWeaponRenderEffect(
    const std::vector<fps::MeshRenderer*>& renderers) {
    const kx_GameData* data = kx_GameData::Instance();
    if (!data || !data->doSpawnHandMeshEffect) return;
    // Restoring comes before clearing and reading: a weapon caught in mid-pulse would otherwise
    // keep its tint, or have the tint recorded as its own colour.
    SetDeafultWeaponRender();
    currentWeaponMaterials.clear();
    for (fps::MeshRenderer* r : renderers)
        if (r) currentWeaponMaterials.push_back({fps::Ref<fps::MeshRenderer>(r), r->GetColor()});
}

void kx_PlayerSettings::SetDeafultWeaponRender() {
    for (const MaterialColor& m : currentWeaponMaterials)
        if (fps::MeshRenderer* r = m.material.Get()) r->SetColor(m.color);
}

fps::Routine kx_PlayerSettings::SpawnFlash() {
    float d = 0;
    const kx_GameData* data = kx_GameData::Instance();
    const float st = data ? static_cast<float>(data->SpawnProtectedTime) : 0.0f;
    const fps::Color blue{0, 0, 1, 1};
    // d reaches 1 after st seconds: with st = 4 and frames of 0.02 s it grows by 0.005, so 200
    // frames. A zero time skips the loop and with it the division.
    while (d < 1 && st > 0) {
        d += fps::Time::Delta() / st;
        // A triangle wave of period 0.5 s: 4 x pingpong(time, 0.25).
        const double t = std::fmod(fps::Time::Now(), 0.5);
        const float pingpong = static_cast<float>(t < 0.25 ? t : 0.5 - t);
        // At t = 0.1 the pulse is 0.4, at 0.25 it peaks at 1, and at 0.4 it is back to 0.4.
        const float pulse = std::clamp(4 * pingpong, 0.0f, 1.0f);
        // Blends from the recorded colour, not the present one, so tints never add up. The list is
        // read anew each frame, which lets a weapon drawn during the flash join in.
        for (const MaterialColor& m : currentWeaponMaterials)
            if (fps::MeshRenderer* r = m.material.Get())
                r->SetColor(fps::Color::Lerp(m.color, blue, pulse));
        co_await fps::WaitFrame{};
    }
    SetDeafultWeaponRender();
}
