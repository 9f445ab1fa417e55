#pragma once

#include "engine/core/Component.h"

namespace fps {
class Collider;
class SceneObject;
class Transform;
}  // namespace fps

// On the player: while it stands in a door's trigger ("DoorIn" or
// "DoorOut"), the F key or the on-screen button swings the door's leaves by
// 90 degrees, away from the side the player stands on.
class OpenDoor : public fps::Component {
    FPS_TYPE(OpenDoor, fps::Component)
public:
    fps::Ref<fps::SceneObject> buttonDoor;
    bool isDoorIn = false;
    bool isDoorOut = false;
    fps::Ref<fps::SceneObject> door;
    fps::Ref<fps::Transform> doorTransform;
    fps::Ref<fps::Transform> firstPartDoor;
    fps::Ref<fps::Transform> secondPartDoor;
    float openRotation = 0;

    void OpenTheDoor();
    // A leaf whose world yaw lies within this many degrees of 0 counts as
    // closed: turning by 90 twice rarely lands on 0 exactly.
    static constexpr float kClosedTolerance = 1;
    static bool IsClosed(float yaw);

protected:
    void OnFrame() override;
    void OnTriggerEnter(fps::Collider& other) override;
    void OnTriggerExit(fps::Collider& other) override;
};
