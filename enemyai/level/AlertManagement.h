#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Layers.h"

namespace fps {
class Collider;
}

// Turns the player's gunfire into alerts: the latest shot position is
// broadcast once a second to the enemies near it, and in extra waves to the
// enemies near those.
class AlertManagement : public fps::Component {
    FPS_TYPE(AlertManagement, fps::Component)
public:
    float alertRadius = 0;
    int extraWaves = 0;
    fps::LayerMask alertMask{1u << 12};
    fps::Vector3 current;
    bool alert = false;

    void RootAlertNearby(fps::Vector3 origin);
    void PingAlert();
    void AlertNearby(fps::Vector3 origin, fps::Vector3 target, int wave);

protected:
    void OnStart() override;

private:
    // One result list per wave depth, kept between pings.
    std::vector<std::vector<fps::Collider*>> found_;
};
