/*
 * Converts between a shot's parameters and the damage record handed to whatever it hits, and rolls
 * the random spread of a shot.
 */
#include "fpskit/weapon/BulletData.h"

#include <cmath>

#include "engine/core/Random.h"
#include "fpskit/weapon/DamageData.h"

BulletData::BulletData(const DamageData& damage)
    : Damage(static_cast<float>(damage.Damage)),
      Position(damage.Direction),
      WeaponID(damage.GunID),
      ActorViewID(damage.ActorViewID),
      VantaActor(damage.VantaActor) {}

BulletData& BulletData::SetInaccuracity(float spreadBase, float maxSpread) {
    // Two separate draws, so the sideways and vertical spread are independent.
    float r1 = fps::Random::Range(-maxSpread, maxSpread);
    float r2 = fps::Random::Range(-maxSpread, maxSpread);
    Inaccuracity = {r1 * spreadBase, r2 * spreadBase, 1};
    return *this;
}

void DamageData::FromBullet(const BulletData& bullet, DamageData& out) {
    // Clamped so that no content value can overflow the integer.
    out.Damage = static_cast<int>(std::trunc(std::fmax(std::fmin(bullet.Damage, 1e9f), -1e9f)));
    out.Direction = bullet.Position;
    out.VantaActor = bullet.VantaActor;
    out.ActorViewID = bullet.ActorViewID;
    out.GunID = bullet.WeaponID;
    // Without a known shooter, From keeps whatever the record held before.
    if (bullet.VantaActor) out.From = bullet.VantaActor->Name;
    out.Cause = DamageCause::Player;
    out.isHeadShot = false;
    // Head shot and hit point are reset, so set them after this call.
    out.HasHitPoint = false;
}
