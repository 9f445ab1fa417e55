#pragma once

#include "engine/core/Component.h"
#include "engine/core/EventList.h"

namespace fps {
class SceneObject;
}

// A trigger volume of a level: when the player enters the trigger collider
// on this object, the configured calls run (open a door, destroy a marked
// target, start a cut). Other colliders are ignored.
class LevelTrigger : public fps::Component {
    FPS_TYPE(LevelTrigger, fps::Component)

public:
    fps::EventList onPlayerEnter;
    // Fire on the first entry only.
    bool once = true;

    int TimesFired() const { return fired_; }
    // What the physics contact calls; public for levels driven by script.
    void Enter(fps::SceneObject& entering);

protected:
    void OnTriggerEnter(fps::Collider& other) override;

private:
    int fired_ = 0;
};
