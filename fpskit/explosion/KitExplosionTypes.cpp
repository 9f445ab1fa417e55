/*
 * Makes the blast, projectile and fire types known to the reflection system in one call, with the
 * abstract blast base registered ahead of the blast that derives from it.
 */
#include "fpskit/explosion/KitExplosionTypes.h"

#include "engine/core/Reflection.h"
#include "fpskit/explosion/kx_DamageArea.h"
#include "fpskit/explosion/kx_ExplosionDamage.h"
#include "fpskit/explosion/kx_GrenadeLauncherProjectile.h"
#include "fpskit/explosion/kx_Projectile.h"

void RegisterKitExplosionTypes() {
    fps::Register<kx_ExplosionBase>();
    fps::Register<kx_ExplosionDamage>();
    fps::Register<kx_Projectile>();
    fps::Register<kx_DamageArea>();
    fps::Register<kx_GrenadeLauncherProjectile>();
}
