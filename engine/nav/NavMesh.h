#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Bounds.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace fps {

// How a navigation mesh is built. Lengths in metres, angles in degrees.
struct NavMeshSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    // The highest step an agent walks up.
    float agentClimb = 0.4f;
    float agentMaxSlope = 45;
    // Voxel size across and up. Smaller is finer and slower to build.
    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    // Islands smaller than this many cells on a side are dropped; regions
    // smaller than the merge size are merged into neighbours.
    int minRegionSize = 8;
    int mergeRegionSize = 20;
    float maxEdgeLength = 12;
    // How far a simplified border may stray from the voxels, in cells.
    float maxEdgeError = 1.3f;
    // Detail mesh sampling, in cells across and up.
    float detailSampleDistance = 6;
    float detailSampleMaxError = 1;
};

// Polygon flags. Everything walkable carries kNavWalk.
constexpr std::uint16_t kNavWalk = 0x01;

// Which polygons a query may use, by their flags.
struct NavQueryFilter {
    std::uint16_t includeFlags = 0xFFFF;
    std::uint16_t excludeFlags = 0;
};

struct NavMeshHit {
    Vector3 position;
    Vector3 normal;
    float distance = 0;
};

enum class NavPathStatus { Invalid, Partial, Complete };

// A path as the corners where it turns, start and end included.
struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<Vector3> corners;
    float Length() const;
};

// A navigation mesh (Detour) and the queries on it. Queries reuse internal
// buffers and are for the main thread only; output vectors belong to the
// caller and keep their capacity.
class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // A mesh from the tile data Detour builds (or a baked file holds). Null,
    // with the reason in `error`, when Detour does not accept it.
    static std::unique_ptr<NavMesh> FromTileData(std::vector<unsigned char> data,
                                                 const NavMeshSettings& settings,
                                                 std::string& error);
    // Baked files: written by Save, read by Load.
    static std::unique_ptr<NavMesh> Load(const std::string& path, std::string& error);
    bool Save(const std::string& path, std::string& error) const;

    const NavMeshSettings& Settings() const { return settings_; }
    int PolygonCount() const;
    // The box around the mesh's polygons.
    Bounds GetBounds() const;

    // The nearest point of the mesh within `maxDistance` of `position`, over
    // every polygon the filter allows.
    bool SamplePosition(Vector3 position, float maxDistance, NavMeshHit& hit,
                        const NavQueryFilter& filter = {}) const;
    // Walks the mesh surface from `from` (projected onto it) towards `to`.
    // True when an edge of the mesh stops the ray first; `hit` is where it
    // stopped (or `to`, on the mesh, when nothing did), with the edge normal.
    bool Raycast(Vector3 from, Vector3 to, NavMeshHit& hit,
                 const NavQueryFilter& filter = {}) const;
    // The path from `from` to `to` (each projected onto the mesh, within a
    // few metres). Partial when `to` cannot be reached: the path then ends at
    // the reachable point nearest to it.
    NavPathStatus CalculatePath(Vector3 from, Vector3 to, NavPath& path,
                                const NavQueryFilter& filter = {}) const;
    // Half extents of the box searched around a point to put it on the mesh.
    Vector3 SearchExtents() const;

    dtNavMesh* DetourMesh() const { return mesh_; }
    dtNavMeshQuery* DetourQuery() const { return query_; }

private:
    NavMesh() = default;
    NavMeshSettings settings_;
    std::vector<unsigned char> data_;  // the tile as built, for saving
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    mutable std::vector<unsigned int> polys_;
    mutable std::vector<float> straight_;
};

}  // namespace fps
