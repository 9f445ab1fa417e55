/*
 * Forwards navigation queries to the mesh of the current world's NavSystem. The queries fetch it
 * through Require, which logs when there is none, and each then returns its own "nothing found"
 * result.
 */
#include "engine/nav/Navigation.h"

#include "engine/core/World.h"
#include "engine/nav/NavSystem.h"

namespace fps::Navigation {

namespace {
NavMesh* Require(const char* query) {
    return World::Current().System<NavSystem>().MeshFor(query);
}
}  // namespace

// Skips Require, so code can test for a mesh without causing the warning.
NavMesh* Mesh() {
    return World::Current().System<NavSystem>().Mesh();
}

bool SamplePosition(Vector3 position, float maxDistance, NavMeshHit& hit,
                    const NavQueryFilter& filter) {
    NavMesh* m = Require("SamplePosition");
    return m && m->SamplePosition(position, maxDistance, hit, filter);
}

bool Raycast(Vector3 from, Vector3 to, NavMeshHit& hit, const NavQueryFilter& filter) {
    NavMesh* m = Require("Raycast");
    if (!m) {
        // Without a mesh the ray counts as blocked right at its start.
        hit = {from, {}, 0};
        return true;
    }
    return m->Raycast(from, to, hit, filter);
}

NavPathStatus CalculatePath(Vector3 from, Vector3 to, NavPath& path, const NavQueryFilter& filter) {
    NavMesh* m = Require("CalculatePath");
    if (!m) {
        // Drops corners left from an earlier query, since callers may reuse `path`.
        path.corners.clear();
        path.status = NavPathStatus::Invalid;
        return path.status;
    }
    return m->CalculatePath(from, to, path, filter);
}

}  // namespace fps::Navigation
