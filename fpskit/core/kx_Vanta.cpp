/*
 * Answers the facade's game data queries from kx_GameData, with a fallback when there is no
 * instance.
 */
#include "fpskit/core/kx_Vanta.h"

#include "fpskit/core/kx_GameData.h"

kx_RuntimeSettingsProfile* kx_Vanta::Settings() {
    kx_GameData* data = kx_GameData::Instance();
    return data ? &data->RuntimeSettings() : nullptr;
}

const std::vector<kx_GunInfo>& kx_Vanta::AllWeapons() {
    // Static, so the returned reference stays valid after the call.
    static const std::vector<kx_GunInfo> none;
    kx_GameData* data = kx_GameData::Instance();
    return data ? data->AllWeapons : none;
}
