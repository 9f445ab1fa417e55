#pragma once

// The Bullet side of colliders, rigid bodies and joints: records owned by the
// physics world and shared by the few sources of this folder that talk to
// Bullet. Bullet types are only declared here.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btRigidBody;
class btTypedConstraint;

namespace fps {
class Collider;
class Joint;
class RigidBody;
class Transform;
struct TriangleMesh;
}  // namespace fps

namespace fps::detail {

struct BodyProxy;

// What a collider is in Bullet:
//   Static     its own static object, moved when its transform moves;
//   BodyChild  a child shape of its rigid body's compound;
//   Follower   its own kinematic object that follows a rigid body (trigger
//              volumes and concave meshes on bodies);
//   Mover      the kinematic capsule of a character mover.
enum class ProxyRole : std::uint8_t { Static, BodyChild, Follower, Mover };

// Bullet objects carry one of these in their user index.
enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2 };

struct ColliderProxy {
    Collider* collider = nullptr;
    std::uint64_t id = 0;
    std::size_t index = 0;  // in the physics world's list
    ProxyRole role = ProxyRole::Static;
    bool trigger = false;
    int layer = 0;
    btCollisionObject* object = nullptr;  // all roles but BodyChild
    btCollisionShape* shape = nullptr;    // owned
    std::shared_ptr<const TriangleMesh> mesh;
    BodyProxy* body = nullptr;  // BodyChild and Follower
    Ref<Transform> watched;     // the collider's own, while in the world
    std::uint32_t watchedSlot = 0;
    float volume = 0;
    // Pose of the collider's object when last pushed to Bullet (world space).
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
    // BodyChild: pose of the shape in the body object's frame.
    Vector3 localPosition;
    Quaternion localRotation;
};

struct BodyProxy {
    RigidBody* rigidBody = nullptr;
    btRigidBody* body = nullptr;
    btCompoundShape* compound = nullptr;
    btCollisionShape* placeholder = nullptr;
    // The compound, a lone child's own shape (body frame on the shape), or the placeholder.
    btCollisionShape* shape = nullptr;
    std::vector<ColliderProxy*> children;  // in compound order
    std::vector<ColliderProxy*> followers;
    Ref<Transform> watched;
    std::uint32_t watchedSlot = 0;
    std::uint32_t syncPass = 0;  // the sync that last compared it
    // The body frame (centre of mass, principal axes) in the object's frame.
    Vector3 comPosition;
    Quaternion comRotation;
    // Object pose when last synced or written back.
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
    int depth = 0;  // in the transform tree; parents are written back first
    bool inWorld = false;
    bool hasTarget = false;
    Vector3 targetPosition;
    Quaternion targetRotation;
    std::uint32_t version = 0;  // bumps when the body frame changes
};

struct JointProxy {
    Joint* joint = nullptr;
    btTypedConstraint* constraint = nullptr;
    BodyProxy* a = nullptr;
    BodyProxy* b = nullptr;
    std::uint32_t versionA = 0;
    std::uint32_t versionB = 0;
    bool dirty = true;
    bool warned = false;
};

}  // namespace fps::detail
