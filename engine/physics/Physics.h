/*
 * Gives game code physics queries and settings as free functions, so a caller needs neither a
 * PhysicsWorld nor its header. The defaults decide what a short call sees: casts and CheckSphere
 * skip layer 2, while the overlap queries that list colliders look at every layer. Trigger volumes
 * follow the world's own setting unless the caller says otherwise.
 */
#pragma once

#include <vector>

#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsTypes.h"

namespace fps {

class Collider;

// The queries of the current world's physics, for game code. Each call goes
// to `World::Current().System<PhysicsWorld>()`; see PhysicsWorld for what
// each one does.
namespace Physics {

// `direction` need not be of unit length and does not scale the reach: (0, 0, 5) with a
// `maxDistance` of 10 still ends 10 away. On false, `hit` keeps its old contents.
bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
             float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultQueryLayers,
             QueryTriggers triggers = QueryTriggers::Default);
bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfiniteDistance,
             LayerMask mask = kDefaultQueryLayers, QueryTriggers triggers = QueryTriggers::Default);
// Replaces the contents of `hits`, nearest first, with one entry per collider.
int RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& hits,
               float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultQueryLayers,
               QueryTriggers triggers = QueryTriggers::Default);
bool Linecast(Vector3 from, Vector3 to, RaycastHit& hit, LayerMask mask = kDefaultQueryLayers,
              QueryTriggers triggers = QueryTriggers::Default);
bool Linecast(Vector3 from, Vector3 to, LayerMask mask = kDefaultQueryLayers,
              QueryTriggers triggers = QueryTriggers::Default);
bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultQueryLayers,
                QueryTriggers triggers = QueryTriggers::Default);
bool BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, RaycastHit& hit,
             Quaternion orientation = Quaternion::Identity(), float maxDistance = kInfiniteDistance,
             LayerMask mask = kDefaultQueryLayers, QueryTriggers triggers = QueryTriggers::Default);
int OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& out,
                  LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Default);
// With default masks this can answer false where OverlapSphere lists a collider, namely one on
// layer 2.
bool CheckSphere(Vector3 center, float radius, LayerMask mask = kDefaultQueryLayers,
                 QueryTriggers triggers = QueryTriggers::Default);
// Null entries in `candidates` are skipped. `out` must be a different vector, since it is cleared
// before the candidates are read.
int OverlapSphereAmong(Vector3 center, float radius, const std::vector<Collider*>& candidates,
                       std::vector<Collider*>& out, LayerMask mask = kAllLayers,
                       QueryTriggers triggers = QueryTriggers::Default);

Vector3 Gravity();
void SetGravity(Vector3 g);
void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
void IgnoreLayerCollision(int a, int b, bool ignore = true);
void SyncTransforms();

}  // namespace Physics

}  // namespace fps
