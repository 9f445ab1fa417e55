#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/nav/NavMesh.h"

class TargetPointer;
class kx_PlayerReferences;
namespace fps {
class CharacterMover;
class Transform;
}  // namespace fps

// A scripted player for headless runs: it reads the mission HUD pointer's
// current target and walks there over the navigation mesh through the
// player's character mover, turning toward the next corner of its path and
// moving at walking speed, the way a person would; it never teleports.
class Autopilot : public fps::Component {
    FPS_TYPE(Autopilot, fps::Component)

public:
    float walkSpeed = 3.5f;
    // Degrees per second.
    float turnSpeed = 240;
    // It only walks while facing within this angle of where it is going.
    float walkAngle = 50;
    float repathInterval = 0.5f;
    float gravity = -9.81f;

    // Metres walked so far.
    float Walked() const { return walked_; }

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    bool Repath(fps::Vector3 from, fps::Vector3 to);

    fps::Ref<TargetPointer> pointer_;
    fps::Ref<kx_PlayerReferences> player_;
    fps::Ref<fps::CharacterMover> mover_;
    fps::Ref<fps::Transform> target_;
    fps::Vector3 pathGoal_;
    fps::NavPath path_;
    std::size_t corner_ = 0;
    double lastRepath_ = -1e9;
    float verticalSpeed_ = 0;
    float walked_ = 0;
};
