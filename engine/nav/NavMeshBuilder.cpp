/*
 * Turns triangles into a single-tile navigation mesh with Recast and Detour. BuildNavMesh runs a
 * fixed chain in which the stages build on earlier results: voxel height field, compact field,
 * regions, contours, polygons, detail mesh, then the Detour tile that NavMesh::FromTileData takes.
 * A Recast stage that fails ends the build with null, and the error string names the stage and
 * adds Recast's own messages. CollectStaticGeometry gathers triangles from a world's colliders,
 * which can then serve as the input.
 */
#include "engine/nav/NavMeshBuilder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/TriangleMesh.h"

namespace fps {

namespace {

// Keeps Recast's error messages for the caller; the rest is noise.
class BuildContext : public rcContext {
public:
    // True turns logging on; without it doLog would never be called.
    BuildContext() : rcContext(true) {}
    std::string errors;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category != RC_LOG_ERROR) return;
        if (!errors.empty()) errors += "; ";
        errors.append(msg, static_cast<std::size_t>(len));
    }
};

// Recast's intermediate results, freed together.
struct Stages {
    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* compact = rcAllocCompactHeightfield();
    rcContourSet* contours = rcAllocContourSet();
    rcPolyMesh* polys = rcAllocPolyMesh();
    rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();
    ~Stages() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
};

std::string Failed(const char* stage, const BuildContext& ctx) {
    return std::string("navigation mesh build failed at ") + stage +
           (ctx.errors.empty() ? "" : ": " + ctx.errors);
}

}  // namespace

std::unique_ptr<NavMesh> BuildNavMesh(const TriangleMesh& geometry, const NavMeshSettings& s,
                                      std::string& error, NavMeshBuildReport* report) {
    auto started = std::chrono::steady_clock::now();
    const int nverts = static_cast<int>(geometry.vertices.size());
    const int ntris = static_cast<int>(geometry.TriangleCount());
    if (ntris == 0) {
        error = "navigation mesh build: no geometry (no static colliders on the chosen layers?)";
        return nullptr;
    }
    // The negated comparisons catch NaN as well. The cell sizes are divisors below, so 0 must not
    // pass.
    if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) || s.agentRadius < 0) {
        error = "navigation mesh build: cell sizes and agent height must be above 0";
        return nullptr;
    }
    // Needs at least one vertex, which is why the triangle count is checked first.
    const float* verts = &geometry.vertices[0].x;
    static_assert(sizeof(std::uint32_t) == sizeof(int));
    const int* tris = reinterpret_cast<const int*>(geometry.indices.data());

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Metres become voxels, rounded against the agent: height and radius up, climb down. Radius
    // 0.5 over cells of 0.2 is 2.5, so 3 cells or 0.6 m; climb 0.45 over 0.1 gives 4 voxels or 0.4
    // m.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = s.maxEdgeError;
    // Areas in cells: a side of 8 gives 64, a side of 20 gives 400.
    cfg.minRegionArea = s.minRegionSize * s.minRegionSize;
    cfg.mergeRegionArea = s.mergeRegionSize * s.mergeRegionSize;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    // The setting is in cells, so 6 with cells of 0.2 m is 1.2 m; below 0.9 it becomes 0, which
    // turns detail sampling off.
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
    rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
    // The grid lies flat: cfg.height is its cell count along z, not up.
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    BuildContext ctx;
    Stages st;
    if (!rcCreateHeightfield(&ctx, *st.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                             cfg.ch)) {
        error = Failed("the height field", ctx);
        return nullptr;
    }
    // Triangles start as unwalkable and only those flat enough are marked. Steep ones are still
    // rasterised, so they remain as obstacles.
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris, ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nverts, tris, areas.data(), ntris, *st.solid,
                              cfg.walkableClimb)) {
        error = Failed("rasterising", ctx);
        return nullptr;
    }
    // Walkable spans: low obstacles can be stepped over, ledges and spans
    // under low ceilings cannot be stood on.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *st.solid);
    // Runs after the filter above, which can make spans walkable that this and the next filter
    // must still reject.
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *st.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *st.solid);

    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *st.solid,
                                   *st.compact)) {
        error = Failed("the compact height field", ctx);
        return nullptr;
    }
    // Agents keep their radius from walls.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *st.compact)) {
        error = Failed("eroding by the agent radius", ctx);
        return nullptr;
    }
    // Watershed regions: the best polygons for a single-tile mesh built
    // once at load (monotone is faster but makes long thin polygons).
    if (!rcBuildDistanceField(&ctx, *st.compact) ||
        !rcBuildRegions(&ctx, *st.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = Failed("regions", ctx);
        return nullptr;
    }
    if (!rcBuildContours(&ctx, *st.compact, cfg.maxSimplificationError, cfg.maxEdgeLen,
                         *st.contours)) {
        error = Failed("contours", ctx);
        return nullptr;
    }
    if (!rcBuildPolyMesh(&ctx, *st.contours, cfg.maxVertsPerPoly, *st.polys)) {
        error = Failed("polygons", ctx);
        return nullptr;
    }
    if (!rcBuildPolyMeshDetail(&ctx, *st.polys, *st.compact, cfg.detailSampleDist,
                               cfg.detailSampleMaxError, *st.detail)) {
        error = Failed("the detail mesh", ctx);
        return nullptr;
    }
    // Reported here with the agent's size, since the stages above can succeed without producing a
    // polygon.
    if (st.polys->npolys == 0) {
        error = "navigation mesh build: nothing is walkable for an agent of radius " +
                std::to_string(s.agentRadius) + " and height " + std::to_string(s.agentHeight);
        return nullptr;
    }
    // A polygon left at flag 0 passes no query, because Detour requires a flag shared with
    // includeFlags: 0xFFFF & 0 is 0, 0xFFFF & 1 is 1.
    std::vector<unsigned short> flags(static_cast<std::size_t>(st.polys->npolys), 0);
    for (int i = 0; i < st.polys->npolys; ++i)
        if (st.polys->areas[i] != RC_NULL_AREA) {
            // One kind of walkable area for now: area 0, flag walk.
            st.polys->areas[i] = 0;
            flags[static_cast<std::size_t>(i)] = kNavWalk;
        }

    // Zeroed, so there are no off-mesh links and the tile sits at 0, 0.
    dtNavMeshCreateParams params{};
    params.verts = st.polys->verts;
    params.vertCount = st.polys->nverts;
    params.polys = st.polys->polys;
    params.polyAreas = st.polys->areas;
    params.polyFlags = flags.data();
    params.polyCount = st.polys->npolys;
    params.nvp = st.polys->nvp;
    params.detailMeshes = st.detail->meshes;
    params.detailVerts = st.detail->verts;
    params.detailVertsCount = st.detail->nverts;
    params.detailTris = st.detail->tris;
    params.detailTriCount = st.detail->ntris;
    // World units here, not the voxel counts in cfg. The vertices stay in voxels; bmin, cs and ch
    // place them.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    rcVcopy(params.bmin, st.polys->bmin);
    rcVcopy(params.bmax, st.polys->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        error =
            "navigation mesh build: Detour refused the polygons (too many vertices for one tile?)";
        return nullptr;
    }
    // Copied into a vector so Detour's buffer can be freed with dtFree, the match to its
    // allocator.
    std::vector<unsigned char> tile(data, data + size);
    dtFree(data);
    auto mesh = NavMesh::FromTileData(std::move(tile), s, error);
    // The report is written only on success; a failed build leaves it as it was.
    if (mesh && report) {
        report->inputTriangles = ntris;
        report->polygons = mesh->PolygonCount();
        report->seconds =
            std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count();
    }
    return mesh;
}

void CollectStaticGeometry(World& world, TriangleMesh& out, LayerMask layers) {
    std::vector<Collider*> colliders;
    world.FindObjectsOfType<Collider>(colliders);
    for (Collider* c : colliders) {
        // Left out are triggers, characters and, below, whatever has a rigid body, since it can
        // move after the mesh is built.
        if (!c->IsActiveAndEnabled() || c->IsTrigger() || dynamic_cast<CharacterMover*>(c))
            continue;
        if (c->AttachedRigidBody() || !layers.Contains(c->Owner().Layer())) continue;
        // Nothing here clears out, so a caller that reuses it must empty it first.
        c->AppendWorldTriangles(out);
    }
}

}  // namespace fps
