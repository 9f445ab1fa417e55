/*
 * Casts one ray from the round's last position to a point just past its current one and picks the
 * nearest hit that is not the round itself.
 */
#include "fpskit/explosion/kx_ProjectileContact.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"

bool FindProjectileContact(const fps::SceneObject& round, fps::Vector3 lastPosition,
                           fps::Vector3 position, fps::Vector3 velocity, float ahead,
                           std::vector<fps::RaycastHit>& scratch, fps::RaycastHit& contact) {
    fps::Vector3 end = position;
    float speed = velocity.Magnitude();
    // A nearly still round has no usable direction, so its ray ends at the current position. At
    // speed 50 with ahead 0.5, velocity is scaled by 0.01.
    if (speed > 1e-4f) end = position + velocity * (ahead / speed);
    fps::Vector3 d = end - lastPosition;
    float len = d.Magnitude();
    if (len <= 1e-5f) return false;
    fps::Physics::RaycastAll(lastPosition, d / len, scratch, len, fps::kAllLayers,
                             fps::QueryTriggers::Ignore);
    const fps::Transform& self = round.GetTransform();
    bool found = false;
    for (const fps::RaycastHit& h : scratch) {
        const fps::Transform* t = h.transform.Get();
        if (!t || t == &self || t->IsChildOf(self)) continue;
        // Keeps the nearest hit whatever order the ray returned them in.
        if (!found || h.distance < contact.distance) {
            contact = h;
            found = true;
        }
    }
    return found;
}
