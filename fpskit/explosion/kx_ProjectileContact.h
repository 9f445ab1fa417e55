#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace fps {
class SceneObject;
}

// The first thing a flying round is about to touch or has passed through:
// a ray along the last step and the coming one (`ahead` metres past the
// current position, along `velocity`), skipping the round's own colliders
// and trigger volumes. `scratch` is the caller's reused buffer.
bool FindProjectileContact(const fps::SceneObject& round, fps::Vector3 lastPosition,
                           fps::Vector3 position, fps::Vector3 velocity, float ahead,
                           std::vector<fps::RaycastHit>& scratch, fps::RaycastHit& contact);
