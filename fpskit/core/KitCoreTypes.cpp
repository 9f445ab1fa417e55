/*
 * Registers the kit's core behaviours, settings and game data types with the engine's reflection
 * system in a single call, so a new type of this group has to be added to the list here to be
 * registered along with the others.
 */
#include "fpskit/core/KitCoreTypes.h"

#include "engine/core/Reflection.h"
#include "fpskit/core/ShakerPresent.h"
#include "fpskit/core/kx_Behaviour.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/core/kx_PrefsLoader.h"
#include "fpskit/core/kx_UpdateManager.h"

void RegisterKitCoreTypes() {
    fps::Register<kx_Behaviour>();
    fps::Register<ShakerPresent>();
    fps::Register<kx_UpdateManager>();
    fps::Register<kx_GunUnlockability>();
    fps::Register<kx_GunInfo>();
    fps::Register<kx_RuntimeSettingsProfile::SettingValue>();
    fps::Register<kx_RuntimeSettingsProfile>();
    fps::Register<kx_MouseLookSettings>();
    fps::Register<kx_TagsAndLayersSettings>();
    fps::Register<kx_WeaponSlotRuler>();
    fps::Register<kx_ScoreReward>();
    fps::Register<kx_VirtualCoin>();
    fps::Register<kx_SceneInfo>();
    fps::Register<kx_GameModeInfo>();
    fps::Register<kx_GameData>();
    fps::Register<kx_PrefsLoader>();
}
