#pragma once

#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "fpskit/match/VantaPlayer.h"

struct DamageData;

// The parameters of one shot. Each weapon owns one and overwrites it for
// every shot; a bullet keeps referring to it for its whole flight.
struct BulletData {
    BulletData() = default;
    explicit BulletData(const DamageData& damage);

    std::string WeaponName;
    float Damage = 0;
    // Where the shooter stood when firing.
    fps::Vector3 Position;
    float ImpactForce = 0;
    // Spread, in the bullet's local space, added to the launch velocity (m/s).
    fps::Vector3 Inaccuracity;
    float Speed = 0;
    // Metres counted by the bullet; 0 or less: no limit.
    float Range = 0;
    float DropFactor = 0;
    int WeaponID = 0;
    // No damage and no push (never set in this game).
    bool isNetwork = false;
    bool IsLocalPlayer = false;
    int ActorViewID = 0;
    // The shooter; empty when unknown.
    std::optional<VantaPlayer> VantaActor;

    // Inaccuracity = (r1 x spreadBase, r2 x spreadBase, 1), r1 and r2 uniform
    // in [-maxSpread, maxSpread].
    BulletData& SetInaccuracity(float spreadBase, float maxSpread);
};
