#pragma once

// The level's AI meeting point: the one scene object carrying
// kGameControllerTag, and the messages the kit and the enemy kit send it by
// name. None of them requires a receiver.

inline constexpr const char* kGameControllerTag = "GameController";
// From the player's weapon on every shot; the argument is the muzzle position.
inline constexpr const char* kRootAlertNearbyMessage = "RootAlertNearby";
// From an enemy's health on a head shot; no argument, and nothing answers it yet.
inline constexpr const char* kHeadShotCallbackMessage = "HeadShotCallback";
