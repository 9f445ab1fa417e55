#pragma once

#include "engine/core/Component.h"
#include "engine/core/EventList.h"

namespace fps {
class Collider;
}

// The game's ammunition pick-up: refills the carried weapon of one id and
// may switch to it. A weapon that refuses (reserve full) leaves it in place.
class Ammunition : public fps::Component {
    FPS_TYPE(Ammunition, fps::Component)
public:
    int _gunType = 0;
    int _bulletCount = 0;
    bool _isNeedSwitch = false;
    fps::EventList OnPickUp;

protected:
    void OnTriggerEnter(fps::Collider& other) override;
};
