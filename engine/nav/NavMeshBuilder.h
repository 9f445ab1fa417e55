#pragma once

#include <memory>
#include <string>

#include "engine/nav/NavMesh.h"
#include "engine/physics/Layers.h"

namespace fps {

class World;
struct TriangleMesh;

struct NavMeshBuildReport {
    int inputTriangles = 0;
    int polygons = 0;
    float seconds = 0;
};

// Builds a navigation mesh with Recast from triangles in world space (Y up;
// faces pointing up are floors). Null, with the reason in `error`, when the
// input is empty or nothing in it is walkable.
std::unique_ptr<NavMesh> BuildNavMesh(const TriangleMesh& geometry, const NavMeshSettings& settings,
                                      std::string& error, NavMeshBuildReport* report = nullptr);

// The surfaces of the static colliders of the loaded scenes (no rigid body,
// not triggers, not character movers) on the given layers, in world space.
void CollectStaticGeometry(World& world, TriangleMesh& out, LayerMask layers = kAllLayers);

}  // namespace fps
