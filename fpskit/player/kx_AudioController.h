#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

// The scene's kit sound settings: how far footsteps and explosions carry.
class kx_AudioController : public fps::Component {
    FPS_TYPE(kx_AudioController, fps::Component)

public:
    // Metres.
    float maxFootstepDistance = 30;
    float maxExplosionDistance = 100;
    float maxWeaponDistance = 75;
    // The sound engine's distance roll-off: 0 logarithmic, 1 linear.
    int audioRolloffMode = 0;

    // The scene's controller, found on first use; null when there is none.
    static kx_AudioController* Instance();
};
