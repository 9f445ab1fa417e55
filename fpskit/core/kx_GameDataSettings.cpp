/*
 * Binds the members of the settings records to text names through the reflection builder, with one
 * Reflect function per record. Each Field call pairs a string with a member pointer, so the two
 * can drift apart: renaming a member leaves the registered name as it was, while editing the
 * string changes the name the builder knows. The functions share no state and do not depend on
 * each other.
 */
#include "fpskit/core/kx_GameDataSettings.h"

void kx_MouseLookSettings::Reflect(fps::TypeBuilder<kx_MouseLookSettings>& b) {
    b.Field("useSmoothing", &kx_MouseLookSettings::useSmoothing);
    b.Field("framesOfSmoothing", &kx_MouseLookSettings::framesOfSmoothing);
    b.Field("lerpMovement", &kx_MouseLookSettings::lerpMovement);
    b.Field("smoothTime", &kx_MouseLookSettings::smoothTime);
    // An enum field: the header declares its range as Relative (0) to Fixed (1) with
    // FPS_ENUM_RANGE, so an enumerator added after Fixed needs that range widened too.
    b.Field("aimSensitivityAdjust", &kx_MouseLookSettings::aimSensitivityAdjust);
    b.Field("customCursor", &kx_MouseLookSettings::customCursor);
}

void kx_TagsAndLayersSettings::Reflect(fps::TypeBuilder<kx_TagsAndLayersSettings>& b) {
    b.Field("LocalPlayerHitableLayers", &kx_TagsAndLayersSettings::LocalPlayerHitableLayers);
    // A LayerMask like the other three, despite the singular name, so readers must treat it as a
    // mask and not as a layer index.
    b.Field("RemotePlayerRootLayer", &kx_TagsAndLayersSettings::RemotePlayerRootLayer);
    b.Field("LocalPlayerRootLayer", &kx_TagsAndLayersSettings::LocalPlayerRootLayer);
    b.Field("EnvironmentOnly", &kx_TagsAndLayersSettings::EnvironmentOnly);
}

void kx_WeaponSlotRuler::Reflect(fps::TypeBuilder<kx_WeaponSlotRuler>& b) {
    b.Field("primarySlots", &kx_WeaponSlotRuler::primarySlots);
    b.Field("secondarySlots", &kx_WeaponSlotRuler::secondarySlots);
    b.Field("perksSlots", &kx_WeaponSlotRuler::perksSlots);
    // The spelling "letalSlots" is part of the registered name, so it has to stay in step with the
    // data that uses it.
    b.Field("letalSlots", &kx_WeaponSlotRuler::letalSlots);
}

void kx_ScoreReward::Reflect(fps::TypeBuilder<kx_ScoreReward>& b) {
    b.Field("PerKill", &kx_ScoreReward::PerKill);
    b.Field("PerHeadShot", &kx_ScoreReward::PerHeadShot);
    b.Field("PerKillAssist", &kx_ScoreReward::PerKillAssist);
}

void kx_VirtualCoin::Reflect(fps::TypeBuilder<kx_VirtualCoin>& b) {
    b.Field("CoinName", &kx_VirtualCoin::CoinName);
    b.Field("Acronym", &kx_VirtualCoin::Acronym);
    b.Field("InitialCoins", &kx_VirtualCoin::InitialCoins);
    b.Field("CoinColor", &kx_VirtualCoin::CoinColor);
}

void kx_SceneInfo::Reflect(fps::TypeBuilder<kx_SceneInfo>& b) {
    b.Field("ShowName", &kx_SceneInfo::ShowName);
    b.Field("RealSceneName", &kx_SceneInfo::RealSceneName);
    b.Field("Preview", &kx_SceneInfo::Preview);
}

void kx_GameModeInfo::Reflect(fps::TypeBuilder<kx_GameModeInfo>& b) {
    b.Field("ModeName", &kx_GameModeInfo::ModeName);
    b.Field("isEnabled", &kx_GameModeInfo::isEnabled);
    b.Field("RequiredPlayers", &kx_GameModeInfo::RequiredPlayers);
}
