#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"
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

// Layer masks (one bit per layer) that the kit's ray queries use.
struct kx_TagsAndLayersSettings {
    FPS_RECORD(kx_TagsAndLayersSettings)
    int LocalPlayerHitableLayers = 0;
    int RemotePlayerRootLayer = 0;
    int LocalPlayerRootLayer = 0;
    int EnvironmentOnly = 0;
};

// Which weapon types may go into which loadout slot.
struct kx_WeaponSlotRuler {
    FPS_RECORD(kx_WeaponSlotRuler)
    std::vector<GunType> primarySlots;
    std::vector<GunType> secondarySlots;
    std::vector<GunType> perksSlots;
    std::vector<GunType> letalSlots;
};
