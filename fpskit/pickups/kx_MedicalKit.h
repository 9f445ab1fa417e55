#pragma once

#include "fpskit/pickups/kx_NetworkItem.h"

namespace fps {
class Collider;
}

// Heals the player who touches it, unless the player is at full health.
class kx_MedicalKit : public kx_NetworkItem {
    FPS_TYPE(kx_MedicalKit, kx_NetworkItem)
public:
    bool autoRespawn = false;
    int health = 25;

protected:
    void OnTriggerEnter(fps::Collider& other) override;
};
