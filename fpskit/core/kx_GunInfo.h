#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "fpskit/core/kx_Enums.h"

namespace fps {
class SceneObject;
}

// How a catalogue item is unlocked; shop data, not read by the game's code.
struct kx_GunUnlockability {
    FPS_RECORD(kx_GunUnlockability)
    // 0 = always unlocked.
    int UnlockMethod = 0;
    int Price = 0;
    int UnlockAtLevel = 0;
};

// One entry of the game data's weapon catalogue; weapon IDs index the catalogue.
struct kx_GunInfo {
    FPS_RECORD(kx_GunInfo)
    std::string Name;
    GunType Type = GunType::Machinegun;
    int Damage = 0;
    // Seconds between two shots.
    float FireRate = 0.1f;
    float ReloadTime = 2.5f;
    // Metres.
    int Range = 0;
    // 0 to 100, for the loadout display.
    int Accuracy = 0;
    // Metres per second taken off the player's speeds while the weapon is in hand.
    float Weight = 0;
    kx_GunUnlockability Unlockability;
    // Object template of the weapon's pick-up; may be missing.
    fps::Ref<fps::SceneObject> PickUpTemplate;
    // Name of the icon image.
    std::string GunIcon;
};
