#pragma once

#include "engine/core/Component.h"

struct BulletData;
struct VantaPlayer;

// What a round hands its blast: the shot's data and the shooter.
class kx_ExplosionBase : public fps::Component {
    FPS_TYPE(kx_ExplosionBase, fps::Component)
public:
    virtual void InitExplosion(const BulletData& bulletData, const VantaPlayer* fromPlayer) = 0;
    virtual void SetRadius(float radius) = 0;
};
