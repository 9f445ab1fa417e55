/*
 * Registers the bullet, target and route types, and HitBox ahead of AutoHitBox, which derives from
 * it.
 */
#include "game/bullets/BulletTypes.h"

#include "engine/core/Reflection.h"
#include "game/bullets/Bullet.h"
#include "game/bullets/BulletTarget.h"
#include "game/bullets/HitBox.h"

void RegisterBulletTypes() {
    fps::Register<HitBox>();
    fps::Register<AutoHitBox>();
    fps::Register<BulletTarget>();
    fps::Register<Point>();
    fps::Register<Bullet>();
}
