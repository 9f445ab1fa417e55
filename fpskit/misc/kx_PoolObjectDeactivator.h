#pragma once

#include "engine/core/Component.h"

// On a pooled template: gives its object back to the pool `lifeTime` seconds
// after each activation. An object recycled or deactivated earlier drops its
// pending give-back, so a new activation starts a full lifetime.
class kx_PoolObjectDeactivator : public fps::Component {
    FPS_TYPE(kx_PoolObjectDeactivator, fps::Component)

public:
    // Off: the object is destroyed instead of going back to the pool.
    bool Pooled = true;
    float lifeTime = 5;

    // Re-parents the object under the pool and deactivates it (or destroys it).
    void Disable();

protected:
    void OnEnabled() override;
    void OnDisabled() override;
};
