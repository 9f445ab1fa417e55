/*
 * Defines the kit's shared enumerations with explicit numbers, then declares to the engine which
 * values each one has. Because content stores the numbers, renumbering a member would change the
 * meaning of existing data.
 */
#pragma once

#include <cstdint>

#include "engine/core/EnumValues.h"

// Enumerations shared by the kit, stored as 32-bit integers in content.

enum class Team : std::int32_t { None = 0, Team1 = 1, Team2 = 2, All = 3 };

enum class PlayerState : std::int32_t {
    Idle = 0,
    Walking = 1,
    Running = 2,
    Crouching = 3,
    Jumping = 4,
    Climbing = 5,
    Sliding = 6,
    Dropping = 7,
    Gliding = 8,
    InVehicle = 9,
    Stealth = 10,
};

// The values jump from 4 to 9, so 5 to 8 are not valid states.
enum class PlayerFPState : std::int32_t {
    Idle = 0,
    Firing = 1,
    Reloading = 2,
    Aiming = 3,
    Running = 4,
    FireAiming = 9,
};

enum class GunType : std::int32_t {
    Shotgun = 0,
    Machinegun = 1,
    Sniper = 2,
    Pistol = 3,
    Burst = 4,
    Grenade = 5,
    Knife = 6,
    Launcher = 7,
};

// There is no member with value 2, so the causes cannot be treated as an unbroken run.
enum class DamageCause : std::int32_t {
    Player = 0,
    Bot = 1,
    Explosion = 3,
    FallDamage = 4,
    Self = 5,
    Map = 6,
    Fire = 7,
    Vehicle = 8,
};

enum class AmmunitionType : std::int32_t { Clips = 0, Bullets = 1 };

enum class PlayerRunToAimBehave : std::int32_t {
    BlockAim = 0,
    StopRunning = 1,
    AimWhileRunning = 2
};

enum class MatchState : std::int32_t { Starting = 0, Playing = 1, Waiting = 2, Finishing = 3 };

// The range form names just the first and last member and suits enumerations without gaps; a
// member added past the end must become the new last one. Those with gaps list every value.
FPS_ENUM_RANGE(Team, None, All)
FPS_ENUM_RANGE(PlayerState, Idle, Stealth)
FPS_ENUM_VALUES(PlayerFPState, Idle, Firing, Reloading, Aiming, Running, FireAiming)
FPS_ENUM_RANGE(GunType, Shotgun, Launcher)
FPS_ENUM_VALUES(DamageCause, Player, Bot, Explosion, FallDamage, Self, Map, Fire, Vehicle)
FPS_ENUM_RANGE(AmmunitionType, Clips, Bullets)
FPS_ENUM_RANGE(PlayerRunToAimBehave, BlockAim, AimWhileRunning)
FPS_ENUM_RANGE(MatchState, Starting, Finishing)
