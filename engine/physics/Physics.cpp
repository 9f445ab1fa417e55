/*
 * Forwards each free function to the physics system of the world that is current at the moment of
 * the call. Nothing is cached between calls, so after the current world changes, the next query or
 * setting goes to the new one. Arguments and results pass through unchanged, and the clearing of
 * lists, the filtering and the sorting happen in PhysicsWorld.
 */
#include "engine/physics/Physics.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace fps::Physics {

namespace {
// The single place where a world is chosen. Keeping the returned reference in a static would tie
// later calls to a world that may no longer be current.
PhysicsWorld& Current() {
    return World::Current().System<PhysicsWorld>();
}
}  // namespace

bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
             QueryTriggers triggers) {
    return Current().Raycast(origin, direction, hit, maxDistance, mask, triggers);
}

bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
             QueryTriggers triggers) {
    // Filled by the full query and then dropped: this overload does the same work as the one that
    // reports a hit, and saves the caller a variable but no time.
    RaycastHit hit;
    return Current().Raycast(origin, direction, hit, maxDistance, mask, triggers);
}

int RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& hits, float maxDistance,
               LayerMask mask, QueryTriggers triggers) {
    return Current().RaycastAll(origin, direction, hits, maxDistance, mask, triggers);
}

bool Linecast(Vector3 from, Vector3 to, RaycastHit& hit, LayerMask mask, QueryTriggers triggers) {
    return Current().Linecast(from, to, hit, mask, triggers);
}

bool Linecast(Vector3 from, Vector3 to, LayerMask mask, QueryTriggers triggers) {
    // A throwaway, as in the Raycast that returns only yes or no.
    RaycastHit hit;
    return Current().Linecast(from, to, hit, mask, triggers);
}

bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                LayerMask mask, QueryTriggers triggers) {
    return Current().SphereCast(origin, radius, direction, hit, maxDistance, mask, triggers);
}

bool BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, RaycastHit& hit,
             Quaternion orientation, float maxDistance, LayerMask mask, QueryTriggers triggers) {
    // The orientation goes before the distance here as well, unlike in SphereCast, which takes
    // none.
    return Current().BoxCast(center, halfExtents, direction, hit, orientation, maxDistance, mask,
                             triggers);
}

int OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& out, LayerMask mask,
                  QueryTriggers triggers) {
    return Current().OverlapSphere(center, radius, out, mask, triggers);
}

bool CheckSphere(Vector3 center, float radius, LayerMask mask, QueryTriggers triggers) {
    return Current().CheckSphere(center, radius, mask, triggers);
}

int OverlapSphereAmong(Vector3 center, float radius, const std::vector<Collider*>& candidates,
                       std::vector<Collider*>& out, LayerMask mask, QueryTriggers triggers) {
    return Current().OverlapSphereAmong(center, radius, candidates, out, mask, triggers);
}

Vector3 Gravity() {
    return Current().Gravity();
}
void SetGravity(Vector3 g) {
    Current().SetGravity(g);
}
void IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    Current().IgnoreCollision(a, b, ignore);
}
void IgnoreLayerCollision(int a, int b, bool ignore) {
    Current().IgnoreLayerCollision(a, b, ignore);
}
void SyncTransforms() {
    Current().SyncTransforms();
}

}  // namespace fps::Physics
