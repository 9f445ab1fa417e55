#pragma once

#include "engine/core/Math.h"

// What the local player's shot did to an enemy, carried by onLocalPlayerHitEnemy.
struct kx_HitData {
    fps::Vector3 HitPoint;
    int Damage = 0;
    int GunID = 0;
};
