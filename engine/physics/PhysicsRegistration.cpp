/*
 * Registers the physics component types with the engine and attaches checks for values that come
 * from loaded content. A check reads a component through its getters and stops at the first bad
 * value, handing the field's name and a reason to the load context. RegisterPhysicsTypes ties each
 * check to its type.
 */
#include "engine/physics/PhysicsRegistration.h"

#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Layers.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/RigidBody.h"

namespace fps {

namespace {

// Zero passes. Values are tested in list order and the first bad one is reported: radius -1 with
// height -2 names only the radius.
bool NotNegative(std::initializer_list<std::pair<const char*, float>> values, LoadContext& ctx) {
    for (const auto& [name, value] : values)
        if (value < 0) return ctx.FailAt(name, "cannot be negative");
    return true;
}

bool CheckCollider(Collider& c, LoadContext& ctx) {
    if (!NotNegative({{"friction", c.Friction()}}, ctx)) return false;
    // Both ends are allowed, so 0 and 1 themselves pass.
    if (c.Bounciness() < 0 || c.Bounciness() > 1)
        return ctx.FailAt("bounciness", "a bounciness lies from 0 to 1");
    return true;
}

// Looks at the size alone; friction and bounciness are left to CheckCollider. A size of 0 on an
// axis is accepted.
bool CheckBox(BoxCollider& b, LoadContext& ctx) {
    Vector3 s = b.Size();
    if (s.x < 0 || s.y < 0 || s.z < 0) return ctx.FailAt("size", "a box size cannot be negative");
    return true;
}

bool CheckSphere(SphereCollider& s, LoadContext& ctx) {
    return NotNegative({{"radius", s.Radius()}}, ctx);
}

bool CheckCapsule(CapsuleCollider& c, LoadContext& ctx) {
    if (!NotNegative({{"radius", c.Radius()}, {"height", c.Height()}}, ctx)) return false;
    if (c.Direction() < 0 || c.Direction() > 2)
        return ctx.FailAt("direction", "a capsule's direction is 0 (X), 1 (Y) or 2 (Z)");
    return true;
}

bool CheckBody(RigidBody& b, LoadContext& ctx) {
    // The negated comparison refuses NaN as well as 0 and below. Drag, unlike mass, may be 0.
    if (!(b.Mass() > 0)) return ctx.FailAt("mass", "a mass must be above 0");
    return NotNegative({{"drag", b.Drag()}, {"angularDrag", b.AngularDrag()}}, ctx);
}

bool CheckMover(CharacterMover& m, LoadContext& ctx) {
    if (!NotNegative({{"height", m.Height()},
                      {"radius", m.Radius()},
                      {"stepOffset", m.StepOffset()},
                      {"minMoveDistance", m.MinMoveDistance()}},
                     ctx))
        return false;
    // Stricter than the fields above, which may be 0: a skin width must be truly positive.
    if (m.SkinWidth() < 1e-4f) return ctx.FailAt("skinWidth", "a skin width is at least 0.0001");
    // Both 0 and 90 pass.
    if (m.SlopeLimit() < 0 || m.SlopeLimit() > 90)
        return ctx.FailAt("slopeLimit", "a slope limit lies from 0 to 90 degrees");
    return true;
}

}  // namespace

// Calling this again repeats the Register calls but not the AddValidation ones.
void RegisterPhysicsTypes() {
    Register<LayerNames>();
    Register<Collider>();
    Register<BoxCollider>();
    Register<SphereCollider>();
    Register<CapsuleCollider>();
    Register<MeshCollider>();
    Register<CharacterMover>();
    Register<RigidBody>();
    Register<Joint>();
    Register<HingeJoint>();
    Register<ConeTwistJoint>();
    // Content must not set what the setters refuse; added once however often
    // the types are registered.
    static const bool checksAdded = [] {
        // The initializer of a static local runs on the first call only. A new check belongs in
        // here; placed outside, it would be added again on each call.
        AddValidation<Collider>(CheckCollider);
        AddValidation<BoxCollider>(CheckBox);
        AddValidation<SphereCollider>(CheckSphere);
        AddValidation<CapsuleCollider>(CheckCapsule);
        AddValidation<RigidBody>(CheckBody);
        AddValidation<CharacterMover>(CheckMover);
        return true;
    }();
    (void)checksAdded;
}

}  // namespace fps
