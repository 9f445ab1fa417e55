#pragma once

#include <vector>

#include "app/AutopilotRoster.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/nav/NavMesh.h"

class AutopilotHands;
class EnemyHealth;
class TargetPointer;
class kx_FirstPersonController;
class kx_Gun;
namespace fps {
class Collider;
class Transform;
}  // namespace fps

// A scripted player for headless runs: it reads the mission HUD pointer's
// current target and walks there over the navigation mesh the way a person
// would, only through the input layer: it moves the mouse to turn toward the
// next corner of its path and holds the forward key while it faces it. With
// the touch controls it does the same with two fingers: one pushing the
// joystick forward, one dragging across the free screen to turn. The
// player's controller does the moving. A target that only bullets destroy is
// shot instead of walked into: once it is in sight and range the autopilot
// stops, aims with the mouse (or the look finger) and holds the fire button.
class Autopilot : public fps::Component {
    FPS_TYPE(Autopilot, fps::Component)

public:
    // Degrees per second.
    float turnSpeed = 240;
    // It only walks while facing within this angle of where it is going.
    float walkAngle = 50;
    float repathInterval = 0.5f;
    // Targets further off than this (or than the weapon's range) are walked to first.
    float engageRange = 20;
    // At a target that waits for the enemies to fall (and with some still
    // up), goes looking for the nearest one, as a person would, instead of
    // waiting there for them.
    bool huntWhenIdle = false;

    // Metres walked so far.
    float Walked() const { return walked_; }

    // One frame of fighting `target`: when `point` (on the target, `radius`
    // metres round) is within range and nothing else is in the way, turns the
    // view toward it, fires while the aim is on it and reloads an empty
    // magazine, and answers true. Otherwise lets go of the trigger and
    // answers false, and the caller goes on walking.
    bool Engage(const fps::Transform& target, fps::Vector3 point, float radius);
    // Holds or lets go of the trigger: the fire button, or a finger on the
    // on-screen one.
    void HoldFire(bool hold);
    void CeaseFire() { HoldFire(false); }

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    bool Repath(fps::Vector3 from, fps::Vector3 to);
    void HoldForward(bool hold);
    // Turns the view by `yaw` degrees to the right and `pitch` degrees up.
    void Turn(float yaw, float pitch, float sensitivity, float dt);
    void TapReload();
    kx_Gun* Gun();
    fps::Transform* Eyes();
    // One frame of walking from `position` toward `target` over the
    // navigation mesh; true once there.
    bool WalkTo(fps::Transform& target, fps::Vector3 position, float dt);
    EnemyHealth* NearestLivingEnemy(fps::Vector3 from);

    fps::Ref<AutopilotHands> hands_;
    fps::Ref<TargetPointer> pointer_;
    fps::Ref<kx_FirstPersonController> controller_;
    fps::Ref<fps::Transform> target_;
    fps::Vector3 pathGoal_;
    fps::NavPath path_;
    std::size_t corner_ = 0;
    double lastRepath_ = -1e9;
    bool forwardHeld_ = false;
    bool fireHeld_ = false;
    // The reload finger is down and lifts next frame (touch controls).
    bool reloadDown_ = false;
    double lastReloadPress_ = -1e9;
    fps::Ref<kx_Gun> gun_;
    // The target it stood at with nothing left to do there.
    fps::Ref<fps::Transform> idleAt_;
    AutopilotRoster<EnemyHealth> enemies_;
    std::vector<fps::Collider*> colliders_;
    fps::Vector3 lastPosition_;
    float walked_ = 0;
};
