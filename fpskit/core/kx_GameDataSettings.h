#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/physics/Layers.h"
#include "fpskit/core/kx_Enums.h"

// Settings records held by the game data asset.

// Shared settings of the mouse look.
struct kx_MouseLookSettings {
    FPS_RECORD(kx_MouseLookSettings)
    enum class AimSensitivityAdjust : std::int32_t { Relative = 0, Fixed = 1 };

    bool useSmoothing = false;
    float framesOfSmoothing = 5;
    bool lerpMovement = false;
    float smoothTime = 5;
    AimSensitivityAdjust aimSensitivityAdjust = AimSensitivityAdjust::Relative;
    // Name of the cursor image; empty for the platform's cursor.
    std::string customCursor;
};
FPS_ENUM_RANGE(kx_MouseLookSettings::AimSensitivityAdjust, Relative, Fixed)

// Layer masks that the kit's ray queries and player set-up use.
struct kx_TagsAndLayersSettings {
    FPS_RECORD(kx_TagsAndLayersSettings)
    // What the local player's shots can hit.
    fps::LayerMask LocalPlayerHitableLayers;
    fps::LayerMask RemotePlayerRootLayer;
    fps::LayerMask LocalPlayerRootLayer;
    fps::LayerMask EnvironmentOnly;
};

// Which weapon types may go into which loadout slot.
struct kx_WeaponSlotRuler {
    FPS_RECORD(kx_WeaponSlotRuler)
    std::vector<GunType> primarySlots;
    std::vector<GunType> secondarySlots;
    std::vector<GunType> perksSlots;
    std::vector<GunType> letalSlots;
};

// The records below are data of the asset that no code of this game reads;
// they are kept so the asset made in the editor loads whole.

// Score given for each kind of feat.
struct kx_ScoreReward {
    FPS_RECORD(kx_ScoreReward)
    int PerKill = 100;
    int PerHeadShot = 50;
    int PerKillAssist = 50;
};

// One currency of the game.
struct kx_VirtualCoin {
    FPS_RECORD(kx_VirtualCoin)
    std::string CoinName;
    std::string Acronym;
    int InitialCoins = 0;
    fps::Color CoinColor{1, 1, 1, 1};
};

// One level of the kit's level list.
struct kx_SceneInfo {
    FPS_RECORD(kx_SceneInfo)
    std::string ShowName;
    std::string RealSceneName;
    std::string Preview;
};

// One game mode.
struct kx_GameModeInfo {
    FPS_RECORD(kx_GameModeInfo)
    std::string ModeName;
    bool isEnabled = true;
    int RequiredPlayers = 1;
};
