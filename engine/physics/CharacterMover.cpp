#include "engine/physics/CharacterMover.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace fps {

// The state of one attempt at a move.
struct CharacterMover::Pass {
    PhysicsWorld* world = nullptr;
    Vector3 pos;
    CollisionFlags flags = CollisionFlags::None;
    float cosLimit = 0;
    // Bottom of the capsule before the move: nothing higher than a step
    // above it can be stood on.
    float startBottom = 0;
};

namespace {
// How far the capsule at `from` may go along `delta` while keeping `skin`
// from what it meets. Sweeps the skin further than the move, so that a move
// ending just short of a wall still keeps its distance.
float Clearance(PhysicsWorld& world, const CharacterMover& m, Vector3 from, Vector3 delta,
                float skin, MoverHit& hit, bool& blocked) {
    float len = delta.Magnitude();
    blocked = false;
    if (len < 1e-7f) return 0;
    Vector3 dir = delta / len;
    blocked = world.SweepMover(m, from, dir * (len + skin), hit);
    return blocked ? std::clamp(hit.distance - skin, 0.0f, len) : len;
}
}  // namespace

void CharacterMover::Reflect(TypeBuilder<CharacterMover>& b) {
    b.Field("height", &CharacterMover::height_)
        .Field("radius", &CharacterMover::radius_)
        .Field("stepOffset", &CharacterMover::stepOffset_)
        .Field("slopeLimit", &CharacterMover::slopeLimit_)
        .Field("skinWidth", &CharacterMover::skinWidth_)
        .Field("minMoveDistance", &CharacterMover::minMoveDistance_);
}

Vector3 CharacterMover::WorldCenter() const {
    return GetTransform().Position() + center_;
}

bool CharacterMover::DescribeShape(ShapeDesc& out) const {
    out = {};
    out.kind = ColliderShape::Capsule;
    out.center = center_;
    out.radius = std::max(radius_, 1e-3f);
    out.height = std::max(height_, 2 * out.radius);
    out.axis = 1;
    return true;
}

void CharacterMover::SetHeight(float height) {
    height_ = std::max(0.0f, height);
    ShapeChanged();
}

void CharacterMover::SetRadius(float radius) {
    radius_ = std::max(0.0f, radius);
    ShapeChanged();
}

void CharacterMover::SetStepOffset(float offset) {
    stepOffset_ = std::max(0.0f, offset);
}
void CharacterMover::SetSlopeLimit(float degrees) {
    slopeLimit_ = std::clamp(degrees, 0.0f, 90.0f);
}
void CharacterMover::SetSkinWidth(float width) {
    skinWidth_ = std::max(1e-4f, width);
}
void CharacterMover::SetMinMoveDistance(float distance) {
    minMoveDistance_ = std::max(0.0f, distance);
}

void CharacterMover::Depenetrate(Vector3& center) {
    PhysicsWorld* world = PhysicsSystem();
    for (int i = 0; i < 4; ++i) {
        MoverContact contacts[8];
        int n = world->MoverContacts(*this, center, contacts, 8);
        if (n == 0) return;
        // Deepest first; the others are usually solved by the same push.
        center += contacts[0].normal * (contacts[0].depth + 1e-4f);
    }
}

void CharacterMover::SlideMove(Pass& pass, Vector3 delta, bool horizontal) {
    Vector3 remaining = delta;
    Vector3 lastNormal;
    bool haveLast = false;
    for (int i = 0; i < 4; ++i) {
        float len = remaining.Magnitude();
        if (len < 1e-6f) return;
        MoverHit hit;
        bool blocked = false;
        float moved = Clearance(*pass.world, *this, pass.pos, remaining, skinWidth_, hit, blocked);
        Vector3 dir = remaining / len;
        pass.pos += dir * moved;
        if (!blocked) return;
        Vector3 n = hit.normal;
        bool walkable = n.y >= pass.cosLimit;
        if (n.y <= -pass.cosLimit)
            pass.flags = pass.flags | CollisionFlags::Above;
        else if (!walkable)
            pass.flags = pass.flags | CollisionFlags::Sides;
        else if (!horizontal)
            pass.flags = pass.flags | CollisionFlags::Below;
        // Too steep to walk: it stops the walker like a wall instead of
        // lifting it.
        if (horizontal && !walkable && n.y > 0) {
            n.y = 0;
            if (n.SqrMagnitude() < 1e-8f) return;
            n = n.Normalized();
        }
        Vector3 left = remaining - dir * moved;
        left -= n * Vector3::Dot(left, n);
        if (haveLast && Vector3::Dot(left, lastNormal) < 0) {
            // In a crease between two surfaces: only along their line.
            Vector3 crease = Vector3::Cross(lastNormal, n);
            float cl = crease.Magnitude();
            left = cl > 1e-4f ? crease * (Vector3::Dot(left, crease) / (cl * cl)) : Vector3{};
        }
        // Never slide back against the wanted motion.
        if (Vector3::Dot(left, delta) <= 0) return;
        lastNormal = n;
        haveLast = true;
        remaining = left;
    }
}

bool CharacterMover::OnWalkableEdge(const Pass& pass, const MoverHit& hit) {
    // The capsule's round bottom meets the edge of a step or ledge at a
    // slant; what counts is the surface just beyond the edge.
    if (hit.normal.y <= 0 || hit.point.y > pass.startBottom + stepOffset_ + skinWidth_)
        return false;
    Vector3 out{hit.point.x - pass.pos.x, 0, hit.point.z - pass.pos.z};
    if (out.SqrMagnitude() < 1e-8f) return false;
    Vector3 from = hit.point + out.Normalized() * 0.01f + Vector3{0, 0.05f, 0};
    MoverHit ground;
    return pass.world->RaycastMover(*this, from, {0, -0.1f, 0}, ground) &&
           ground.normal.y >= pass.cosLimit;
}

bool CharacterMover::TryMove(Vector3 start, Vector3 horizontal, float up, float down, float step,
                             Pass& pass) {
    pass.pos = start;
    pass.flags = CollisionFlags::None;
    // Up: the wanted rise plus, when walking, the step height.
    float lifted = 0;
    if (float lift = up + step; lift > 0) {
        MoverHit hit;
        bool blocked = false;
        lifted = Clearance(*pass.world, *this, pass.pos, {0, lift, 0}, skinWidth_, hit, blocked);
        if (blocked && up > 0 && hit.distance < up + skinWidth_)
            pass.flags = pass.flags | CollisionFlags::Above;
        pass.pos.y += lifted;
    }
    float stepLifted = std::max(0.0f, lifted - up);
    // Across.
    SlideMove(pass, horizontal, true);
    // Down: the wanted fall plus what the step lifted.
    float drop = down + stepLifted;
    if (drop <= 0) return true;
    MoverHit hit;
    bool blocked = false;
    float moved = Clearance(*pass.world, *this, pass.pos, {0, -drop, 0}, skinWidth_, hit, blocked);
    pass.pos.y -= moved;
    if (!blocked) return true;
    if (hit.normal.y >= pass.cosLimit || OnWalkableEdge(pass, hit)) {
        pass.flags = pass.flags | CollisionFlags::Below;
        return true;
    }
    // Landed on something too steep: a step that got there does not count;
    // otherwise slide down it with what is left of the fall.
    if (step > 0 && stepLifted > 0) return false;
    pass.flags = pass.flags | CollisionFlags::Sides;
    SlideMove(pass, {0, -(drop - moved), 0}, false);
    return true;
}

CollisionFlags CharacterMover::Move(Vector3 displacement) {
    PhysicsWorld* world = PhysicsSystem();
    if (!world) {
        Log::Warning("Move on '" + Name() +
                     "': the character mover is not in the world (disabled or inactive)");
        return CollisionFlags::None;
    }
    float dt = GetWorld().Clock().DeltaTime();
    if (displacement.SqrMagnitude() <= minMoveDistance_ * minMoveDistance_ &&
        minMoveDistance_ > 0) {
        velocity_ = {};
        return flags_;
    }
    world->SyncTransforms();
    const Vector3 start = WorldCenter();
    Vector3 center = start;
    Depenetrate(center);

    Pass pass;
    pass.world = world;
    pass.cosLimit = std::cos(slopeLimit_ * kDeg2Rad) - 1e-4f;
    pass.startBottom = center.y - std::max(height_, 2 * radius_) * 0.5f;
    Vector3 horizontal{displacement.x, 0, displacement.z};
    float up = std::max(0.0f, displacement.y), down = std::max(0.0f, -displacement.y);
    bool canStep = IsGrounded() && stepOffset_ > 0 && displacement.y <= 0 &&
                   horizontal.SqrMagnitude() > 1e-12f;
    if (!TryMove(center, horizontal, up, down, canStep ? stepOffset_ : 0, pass))
        TryMove(center, horizontal, up, down, 0, pass);

    GetTransform().SetPosition(pass.pos - center_);
    world->PlaceMover(*this, pass.pos);
    velocity_ = dt > 0 ? (pass.pos - start) / dt : Vector3{};
    flags_ = pass.flags;
    return flags_;
}

}  // namespace fps
