#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/nav/NavMesh.h"

class TargetPointer;
class kx_FirstPersonController;
namespace fps {
class Transform;
}  // namespace fps

// A scripted player for headless runs: it reads the mission HUD pointer's
// current target and walks there over the navigation mesh the way a person
// would, only through the input layer: it moves the mouse to turn toward the
// next corner of its path and holds the forward key while it faces it. With
// the touch controls it does the same with two fingers: one pushing the
// joystick forward, one dragging across the free screen to turn. The
// player's controller does the moving.
class Autopilot : public fps::Component {
    FPS_TYPE(Autopilot, fps::Component)

public:
    // Degrees per second.
    float turnSpeed = 240;
    // It only walks while facing within this angle of where it is going.
    float walkAngle = 50;
    float repathInterval = 0.5f;

    // Turns the body by `degrees` this frame, the way it turns when walking
    // (the gunner uses it on the touch controls).
    void TurnBy(float degrees);

    // Metres walked so far.
    float Walked() const { return walked_; }

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    bool Repath(fps::Vector3 from, fps::Vector3 to);
    void HoldForward(bool hold);
    void Turn(float degrees, float sensitivity, float dt);

    fps::Ref<TargetPointer> pointer_;
    fps::Ref<kx_FirstPersonController> controller_;
    fps::Ref<fps::Transform> target_;
    fps::Vector3 pathGoal_;
    fps::NavPath path_;
    std::size_t corner_ = 0;
    double lastRepath_ = -1e9;
    bool forwardHeld_ = false;
    // The look finger's place while it is down (touch controls).
    bool lookDown_ = false;
    fps::Vector2 lookAt_;
    fps::Vector3 lastPosition_;
    float walked_ = 0;
};
