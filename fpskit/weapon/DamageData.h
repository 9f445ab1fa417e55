#pragma once

#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "fpskit/core/kx_Enums.h"
#include "fpskit/match/VantaPlayer.h"

struct BulletData;

// One hit handed to something that can be damaged.
struct DamageData {
    int Damage = 10;
    // The shooter's name.
    std::string From;
    DamageCause Cause = DamageCause::Player;
    // The shooter's position when firing.
    fps::Vector3 Direction;
    bool isHeadShot = false;
    int GunID = 0;
    std::optional<VantaPlayer> VantaActor;
    int ActorViewID = 0;
    // Where the blow landed, when the source knows it (bullets and blades
    // do); hit boxes place the blow there and push from the shooter toward it.
    fps::Vector3 HitPoint;
    bool HasHitPoint = false;

    // The record a bullet hands to what it hit: damage truncated toward zero,
    // the shooter's position, actor, view id, weapon id and name.
    static void FromBullet(const BulletData& bullet, DamageData& out);
};

// Anything a kit bullet or blade can hurt: hit boxes of enemies and players.
class IVantaDamageable {
public:
    virtual void ReceiveDamage(DamageData& damageData) = 0;

protected:
    ~IVantaDamageable() = default;
};

// Anything that counts the kit bullets that hit it (bullet targets).
class IBulletTarget {
public:
    virtual void OnHit() = 0;

protected:
    ~IBulletTarget() = default;
};
