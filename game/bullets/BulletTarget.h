#pragma once

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "fpskit/weapon/DamageData.h"

// A destructible prop (a bottle, a target) that counts the kit bullets that
// hit it; the hit that takes it from 1 to 0 destroys it.
class BulletTarget : public fps::Component, public IBulletTarget {
    FPS_TYPE(BulletTarget, fps::Component)
public:
    int _health = 1;
    fps::EventList OnDestroying;
    void OnHit() override;
};

// One patrol route of the enemy spawner.
struct Point {
    FPS_RECORD(Point)
    std::vector<fps::Ref<fps::Transform>> list;
};
