#pragma once

// Tags that code sets on scene objects and that the kit looks for on what it
// hits or touches. Content carries the same strings.

// The local player's root object; it sets the tag on itself.
inline constexpr const char* kPlayerTag = "Player";
// An enemy's hit boxes, as a game hit box wires itself.
inline constexpr const char* kEnemyTag = "Enemy";
// A collider of a ragdoll body part that takes a shot's damage.
inline constexpr const char* kBodyPartTag = "BodyPart";
