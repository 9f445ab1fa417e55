#pragma once

#include <cstdint>
#include <limits>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace fps {

class Collider;
class RigidBody;
class Transform;

constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

// Whether a query reports trigger volumes. Default follows the world's
// setting (PhysicsWorld::SetQueriesHitTriggers, on unless changed).
enum class QueryTriggers { Default, Ignore, Include };

// One hit of a ray or shape cast. `transform` is the rigid body's when the
// collider belongs to one, else the collider's own.
struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Ref<Collider> collider;
    Ref<RigidBody> rigidBody;
    Ref<Transform> transform;
    // The triangle of a mesh collider that was hit, else -1.
    int triangleIndex = -1;
};

// How AddForce reads its vector: a force (N) or an acceleration (m/s²) over
// the next step, or an impulse (N·s) or a velocity change (m/s) at once.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Where a character mover's last Move touched something.
enum class CollisionFlags : std::uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
constexpr bool Any(CollisionFlags f) {
    return f != CollisionFlags::None;
}

}  // namespace fps
