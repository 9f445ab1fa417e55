/*
 * Forwards each request to the game data or the match manager, looked up anew on every call, and
 * turns a missing one into null or an empty list.
 */
#include "fpskit/core/kx_Vanta.h"

#include "fpskit/core/kx_GameData.h"
#include "fpskit/match/kx_GameManager.h"
#include "fpskit/player/kx_PlayerReferences.h"

kx_RuntimeSettingsProfile* kx_Vanta::Settings() {
    kx_GameData* data = kx_GameData::Instance();
    return data ? &data->RuntimeSettings() : nullptr;
}

const std::vector<kx_GunInfo>& kx_Vanta::AllWeapons() {
    // Static, because the function returns a reference that must outlive the call.
    static const std::vector<kx_GunInfo> none;
    kx_GameData* data = kx_GameData::Instance();
    return data ? data->AllWeapons : none;
}

kx_PlayerReferences* kx_Vanta::LocalPlayerReferences() {
    kx_GameManager* manager = kx_GameManager::Instance();
    return manager ? manager->LocalPlayerReferences.Get() : nullptr;
}
