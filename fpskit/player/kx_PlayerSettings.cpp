#include "fpskit/player/kx_PlayerSettings.h"

#include "engine/core/SceneObject.h"

void kx_PlayerSettings::Reflect(fps::TypeBuilder<kx_PlayerSettings>& b) {
    b.Field("PlayerTeam", &kx_PlayerSettings::PlayerTeam)
        .Field("RemoteOnlyScripts", &kx_PlayerSettings::RemoteOnlyScripts)
        .Field("LocalOnlyScripts", &kx_PlayerSettings::LocalOnlyScripts)
        .Field("LocalObjects", &kx_PlayerSettings::LocalObjects)
        .Field("RemoteObjects", &kx_PlayerSettings::RemoteObjects)
        .Field("FlagPosition", &kx_PlayerSettings::FlagPosition)
        .Field("carrierPoint", &kx_PlayerSettings::carrierPoint)
        .Field("AimPositionReference", &kx_PlayerSettings::AimPositionReference);
}
