#pragma once

#include "engine/nav/NavMesh.h"

namespace fps {

// Queries on the current world's navigation mesh, for game code. Without a
// mesh they find nothing (and say so in the log, once).
namespace Navigation {

NavMesh* Mesh();
bool SamplePosition(Vector3 position, float maxDistance, NavMeshHit& hit,
                    const NavQueryFilter& filter = {});
bool Raycast(Vector3 from, Vector3 to, NavMeshHit& hit, const NavQueryFilter& filter = {});
NavPathStatus CalculatePath(Vector3 from, Vector3 to, NavPath& path,
                            const NavQueryFilter& filter = {});

}  // namespace Navigation

}  // namespace fps
