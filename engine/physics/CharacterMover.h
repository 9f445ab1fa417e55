#pragma once

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"

namespace fps {

struct MoverHit;

// An upright capsule moved by code rather than by the simulation: the
// first-person player. Move() slides along what it meets, climbs steps up to
// `StepOffset()`, walks slopes up to `SlopeLimit()` and keeps `SkinWidth()`
// between itself and other shapes. It is a collider like any other for
// queries and trigger volumes; rigid bodies bump into it, it does not get
// pushed. The capsule ignores the object's rotation and scale.
class CharacterMover : public Collider {
    FPS_TYPE(CharacterMover, Collider)

public:
    // Moves by `displacement` (metres, world space) and returns where it
    // touched something. Gravity is the caller's: pass it in the displacement.
    CollisionFlags Move(Vector3 displacement);

    bool IsGrounded() const { return Any(flags_ & CollisionFlags::Below); }
    CollisionFlags Flags() const { return flags_; }
    // Distance actually moved by the last Move, over the frame time (or the
    // physics step when called in one).
    Vector3 Velocity() const { return velocity_; }

    float Height() const { return height_; }
    void SetHeight(float height);
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    float StepOffset() const { return stepOffset_; }
    void SetStepOffset(float offset);
    // Degrees from the horizontal.
    float SlopeLimit() const { return slopeLimit_; }
    void SetSlopeLimit(float degrees);
    float SkinWidth() const { return skinWidth_; }
    void SetSkinWidth(float width);
    // Moves shorter than this are skipped.
    float MinMoveDistance() const { return minMoveDistance_; }
    void SetMinMoveDistance(float distance);

    // World position of the capsule's centre.
    Vector3 WorldCenter() const;
    bool DescribeShape(ShapeDesc& out) const override;

private:
    struct Pass;
    void SlideMove(Pass& pass, Vector3 delta, bool horizontal);
    bool TryMove(Vector3 start, Vector3 horizontal, float up, float down, float step, Pass& out);
    bool OnWalkableEdge(const Pass& pass, const MoverHit& hit);
    void Depenetrate(Vector3& center);

    float height_ = 2;
    float radius_ = 0.5f;
    float stepOffset_ = 0.3f;
    float slopeLimit_ = 45;
    float skinWidth_ = 0.02f;
    float minMoveDistance_ = 0;
    CollisionFlags flags_ = CollisionFlags::None;
    Vector3 velocity_{};
};

}  // namespace fps
