#pragma once

#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SystemLink.h"
#include "engine/nav/NavMesh.h"

namespace fps {

class NavSystem;

// Walks its object over the world's navigation mesh towards a destination,
// steering around other agents (Detour's crowd). It moves and turns the
// object itself unless told not to; then the owner moves the object and may
// drive the agent's velocity (root motion) instead. Agents stay on the mesh.
class NavAgent : public Component {
    FPS_TYPE(NavAgent, Component)

public:
    ~NavAgent() override;

    // m/s, m/s², degrees per second, metres.
    float Speed() const { return speed_; }
    void SetSpeed(float speed);
    float Acceleration() const { return acceleration_; }
    void SetAcceleration(float a);
    float AngularSpeed() const { return angularSpeed_; }
    void SetAngularSpeed(float degreesPerSecond) { angularSpeed_ = degreesPerSecond; }
    float StoppingDistance() const { return stoppingDistance_; }
    void SetStoppingDistance(float d);
    float Radius() const { return radius_; }
    void SetRadius(float r);
    float Height() const { return height_; }
    void SetHeight(float h);
    bool UpdatePosition() const { return updatePosition_; }
    void SetUpdatePosition(bool update) { updatePosition_ = update; }
    // Turning keeps the object upright: it turns about the vertical only.
    bool UpdateRotation() const { return updateRotation_; }
    void SetUpdateRotation(bool update) { updateRotation_ = update; }

    // Plans a path to the mesh point nearest `target`. False when there is
    // no mesh near the target; without any mesh yet the request waits.
    bool SetDestination(Vector3 target);
    // The destination on the mesh (or as asked, while it waits).
    Vector3 Destination() const { return destination_; }
    void ResetPath();
    // A stopped agent brakes and stands but keeps its path.
    bool IsStopped() const { return stopped_; }
    void SetStopped(bool stopped);

    bool PathPending() const;
    bool HasPath() const;
    NavPathStatus PathStatus() const;
    // Metres left along the path; infinite while the path is pending, 0
    // without a path.
    float RemainingDistance() const;
    // The next corner of the path it is heading for.
    Vector3 SteeringTarget() const { return steeringTarget_; }

    // The velocity the agent wants, avoidance included.
    Vector3 DesiredVelocity() const { return desiredVelocity_; }
    Vector3 Velocity() const { return velocity_; }
    // The agent moves with this velocity at its next update instead of its
    // own steering (root motion); set it each frame to keep driving it.
    void SetVelocity(Vector3 v);

    // Where the agent is on the mesh; the object follows it when
    // UpdatePosition is on. Setting it moves the agent along the surface.
    Vector3 NextPosition() const { return nextPosition_; }
    void SetNextPosition(Vector3 p);
    // Puts the agent at the mesh point nearest `p` and drops its path.
    bool Warp(Vector3 p);
    bool IsOnNavMesh() const { return crowdIndex_ >= 0; }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class NavSystem;
    void Changed();

    float speed_ = 3.5f;
    float acceleration_ = 8;
    float angularSpeed_ = 120;
    float stoppingDistance_ = 0;
    float radius_ = 0.5f;
    float height_ = 2;
    bool updatePosition_ = true;
    bool updateRotation_ = true;

    SystemLink<NavSystem> system_;
    int crowdIndex_ = -1;
    bool paramsDirty_ = true;
    bool stopped_ = false;
    bool wantsDestination_ = false;  // asked before it was on a mesh
    bool requested_ = false;         // a path was asked of the crowd
    bool arrived_ = false;
    bool driven_ = false;
    bool warnedOffMesh_ = false;
    Vector3 destination_{};
    Vector3 drivenVelocity_{};
    Vector3 desiredVelocity_{};
    Vector3 velocity_{};
    Vector3 nextPosition_{};
    Vector3 steeringTarget_{};
    Vector3 written_{};  // the position last written to the transform
    float remaining_ = 0;
};

}  // namespace fps
