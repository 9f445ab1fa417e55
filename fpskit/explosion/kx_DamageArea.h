#pragma once

#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/physics/Layers.h"
#include "fpskit/core/kx_Behaviour.h"

namespace fps {
class Collider;
}
class kx_PlayerHealthManagerBase;

// The fire a Molotov leaves: for its lifetime it burns the kit player health
// components inside its sphere, each once per tick, then removes itself.
class kx_DamageArea : public kx_Behaviour {
    FPS_TYPE(kx_DamageArea, kx_Behaviour)
public:
    float radius = 3;
    float damagePerSecond = 10;
    float lifetime = 8;
    float tickInterval = 0.5f;
    fps::LayerMask detectLayers = fps::kAllLayers;
    std::string from;
    bool isNetwork = false;

    void SetInfo(const std::string& fromName, bool network);
    // Burns once now, as a tick does.
    void Burn();

protected:
    void OnStart() override;

private:
    fps::Routine BurnFor(float seconds);
    std::vector<fps::Collider*> m_found;
    std::vector<kx_PlayerHealthManagerBase*> m_burnt;
};
