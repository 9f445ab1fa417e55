#include "fpskit/core/kx_GameDataSettings.h"

void kx_MouseLookSettings::Reflect(fps::TypeBuilder<kx_MouseLookSettings>& b) {
    b.Field("useSmoothing", &kx_MouseLookSettings::useSmoothing);
    b.Field("framesOfSmoothing", &kx_MouseLookSettings::framesOfSmoothing);
    b.Field("lerpMovement", &kx_MouseLookSettings::lerpMovement);
    b.Field("smoothTime", &kx_MouseLookSettings::smoothTime);
    b.Field("aimSensitivityAdjust", &kx_MouseLookSettings::aimSensitivityAdjust);
    b.Field("customCursor", &kx_MouseLookSettings::customCursor);
}

void kx_TagsAndLayersSettings::Reflect(fps::TypeBuilder<kx_TagsAndLayersSettings>& b) {
    b.Field("LocalPlayerHitableLayers", &kx_TagsAndLayersSettings::LocalPlayerHitableLayers);
    b.Field("RemotePlayerRootLayer", &kx_TagsAndLayersSettings::RemotePlayerRootLayer);
    b.Field("LocalPlayerRootLayer", &kx_TagsAndLayersSettings::LocalPlayerRootLayer);
    b.Field("EnvironmentOnly", &kx_TagsAndLayersSettings::EnvironmentOnly);
}

void kx_WeaponSlotRuler::Reflect(fps::TypeBuilder<kx_WeaponSlotRuler>& b) {
    b.Field("primarySlots", &kx_WeaponSlotRuler::primarySlots);
    b.Field("secondarySlots", &kx_WeaponSlotRuler::secondarySlots);
    b.Field("perksSlots", &kx_WeaponSlotRuler::perksSlots);
    b.Field("letalSlots", &kx_WeaponSlotRuler::letalSlots);
}
