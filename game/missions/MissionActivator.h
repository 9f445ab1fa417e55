#pragma once

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"

namespace fps {
class SceneObject;
}
class Mission;

// Asks the level's mission manager to start one mission, once: when the
// player walks into the trigger volume on this object, or when a level event
// calls ActiveMission().
class MissionActivator : public fps::Component {
    FPS_TYPE(MissionActivator, fps::Component)

public:
    // Handed to the manager: raised when the mission starts, and when it is
    // stopped after its win.
    fps::EventList OnStart;
    fps::EventList OnFinish;
    // The manager's subscription point.
    fps::CallbackList<MissionActivator&> Active;

    ::Mission* Mission() const;
    void SetMission(::Mission* mission);
    bool WasActive() const { return _wasActive; }

    // Fires without looking at whether it fired before; for callback lists
    // set in content (a spawner's all-dead list, a target's destruction).
    void ActiveMission();
    // A collider on `object` entered the volume: fires once, and only for
    // the player (an object or parent carrying the player's references).
    void OnEntered(fps::SceneObject& object);

protected:
    void OnTriggerEnter(fps::Collider& other) override;

private:
    fps::Ref<::Mission> _mission;
    bool _wasActive = false;
};
