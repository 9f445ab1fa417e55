/*
 * Wraps one Detour tile with path, ray and nearest-point queries, and stores it in a baked file.
 * Load checks the file and hands the tile to FromTileData, which sets up both the mesh and its
 * query or returns null. Raycast and CalculatePath first project their start onto a polygon and
 * then work on polygon refs. Both write into scratch buffers shared by the whole object, so
 * results are copied out before returning and two such queries must not overlap.
 */
#include "engine/nav/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourStatus.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>

namespace fps {

// polys_ is handed to Detour as its dtPolyRef buffer, so a Detour built with 64-bit refs must stop
// the build here.
static_assert(sizeof(dtPolyRef) == sizeof(unsigned int), "polygon refs are kept as unsigned int");

namespace {

constexpr int kMaxPathPolys = 2048;
constexpr int kMaxCorners = 512;
// Limits the search nodes of one query; a path search that runs out ends with the best partial
// path found.
constexpr int kQueryNodes = 4096;
constexpr char kMagic[8] = {'F', 'P', 'S', 'N', 'A', 'V', '0', '1'};

// Detour takes a point as three floats in a row, so x, y and z must stay adjacent in Vector3.
const float* F(const Vector3& v) {
    return &v.x;
}
float* Out(Vector3& v) {
    return &v.x;
}

dtQueryFilter MakeFilter(const NavQueryFilter& f) {
    dtQueryFilter filter;
    filter.setIncludeFlags(f.includeFlags);
    filter.setExcludeFlags(f.excludeFlags);
    return filter;
}

}  // namespace

float NavPath::Length() const {
    float total = 0;
    // Starts at 1, so an empty path or a single corner gives 0. Corners (0,0,0), (3,0,0), (3,0,4)
    // give 3 + 4 = 7.
    for (std::size_t i = 1; i < corners.size(); ++i)
        total += Vector3::Distance(corners[i - 1], corners[i]);
    return total;
}

NavMesh::~NavMesh() {
    // The query points into the mesh, so it goes first. Either pointer may be null after a failed
    // FromTileData; Detour's free functions accept that.
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

std::unique_ptr<NavMesh> NavMesh::FromTileData(std::vector<unsigned char> data,
                                               const NavMeshSettings& settings,
                                               std::string& error) {
    if (data.empty()) {
        error = "the navigation mesh data is empty";
        return nullptr;
    }
    std::unique_ptr<NavMesh> m(new NavMesh());
    m->settings_ = settings;
    m->data_ = std::move(data);
    // Detour keeps and frees its own copy of the tile.
    auto* tile = static_cast<unsigned char*>(dtAlloc(m->data_.size(), DT_ALLOC_PERM));
    std::memcpy(tile, m->data_.data(), m->data_.size());
    m->mesh_ = dtAllocNavMesh();
    dtStatus status = m->mesh_->init(tile, static_cast<int>(m->data_.size()), DT_TILE_FREE_DATA);
    if (dtStatusFailed(status)) {
        // The mesh owns the tile only once init succeeds, so a refused tile is freed here.
        dtFree(tile);
        error = dtStatusDetail(status, DT_WRONG_MAGIC) || dtStatusDetail(status, DT_WRONG_VERSION)
                    ? "the navigation mesh data is not a Detour tile of this version"
                    : "Detour could not take the navigation mesh data";
        return nullptr;
    }
    m->query_ = dtAllocNavMeshQuery();
    if (dtStatusFailed(m->query_->init(m->mesh_, kQueryNodes))) {
        error = "Detour could not make a query for the navigation mesh";
        return nullptr;
    }
    // Sized once, as the capacities the queries give Detour. A corner takes three floats, so 512
    // corners need 1536.
    m->polys_.resize(kMaxPathPolys);
    m->straight_.resize(kMaxCorners * 3);
    return m;
}

std::unique_ptr<NavMesh> NavMesh::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return nullptr;
    }
    char magic[8];
    NavMeshSettings settings;
    std::uint64_t size = 0;
    in.read(magic, sizeof magic);
    // Settings are stored as raw memory, so a change to the fields of NavMeshSettings changes the
    // file layout and needs a new kMagic.
    in.read(reinterpret_cast<char*>(&settings), sizeof settings);
    in.read(reinterpret_cast<char*>(&size), sizeof size);
    if (!in || std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
        error = path + ": not a baked navigation mesh";
        return nullptr;
    }
    // Checked before the buffer is allocated, so a damaged size cannot ask for more than 1 GiB.
    if (size == 0 || size > (1u << 30)) {
        error = path + ": damaged (tile size " + std::to_string(size) + ")";
        return nullptr;
    }
    std::vector<unsigned char> data(size);
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size));
    if (!in) {
        error = path + ": damaged (ends early)";
        return nullptr;
    }
    std::string reason;
    auto mesh = FromTileData(std::move(data), settings, reason);
    if (!mesh) error = path + ": " + reason;
    return mesh;
}

bool NavMesh::Save(const std::string& path, std::string& error) const {
    // Written beside the target and renamed, so a crash leaves the old file.
    std::string temp = path + ".tmp";
    {
        // The inner scope closes the file before it is renamed.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        std::uint64_t size = data_.size();
        out.write(kMagic, sizeof kMagic);
        out.write(reinterpret_cast<const char*>(&settings_), sizeof settings_);
        out.write(reinterpret_cast<const char*>(&size), sizeof size);
        out.write(reinterpret_cast<const char*>(data_.data()), static_cast<std::streamsize>(size));
        out.flush();
        if (!out) {
            error = temp + ": cannot be written";
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = path + ": cannot be replaced";
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

int NavMesh::PolygonCount() const {
    int count = 0;
    const dtNavMesh& m = *mesh_;
    for (int i = 0; i < m.getMaxTiles(); ++i)
        if (const dtMeshTile* t = m.getTile(i); t && t->header) count += t->header->polyCount;
    return count;
}

Bounds NavMesh::GetBounds() const {
    // The polygons themselves, not the tile's box (which is the input's).
    Bounds b;
    const dtNavMesh& m = *mesh_;
    for (int i = 0; i < m.getMaxTiles(); ++i)
        if (const dtMeshTile* t = m.getTile(i); t && t->header)
            for (int v = 0; v < t->header->vertCount; ++v)
                b.Encapsulate({t->verts[v * 3], t->verts[v * 3 + 1], t->verts[v * 3 + 2]});
    return b;
}

Vector3 NavMesh::SearchExtents() const {
    // Half extents: the defaults, radius 0.5 and height 2, give 2 m across and 4 m up. An agent of
    // radius 1 searches 4 m across.
    float across = std::max(2.0f, settings_.agentRadius * 4);
    return {across, std::max(4.0f, settings_.agentHeight * 2), across};
}

bool NavMesh::SamplePosition(Vector3 position, float maxDistance, NavMeshHit& hit,
                             const NavQueryFilter& f) const {
    // Written this way round so that NaN is refused too.
    if (!(maxDistance > 0)) return false;
    dtQueryFilter filter = MakeFilter(f);
    Vector3 extents{maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    Vector3 nearest;
    if (dtStatusFailed(
            query_->findNearestPoly(F(position), F(extents), &filter, &ref, Out(nearest))) ||
        !ref)
        return false;
    float d = Vector3::Distance(position, nearest);
    // The box reaches further at its corners than maxDistance: with 2, a point 1.5 m off in both x
    // and z is inside the box but about 2.12 m away.
    if (d > maxDistance) return false;
    hit.position = nearest;
    hit.normal = Vector3::Up();
    hit.distance = d;
    return true;
}

bool NavMesh::Raycast(Vector3 from, Vector3 to, NavMeshHit& hit, const NavQueryFilter& f) const {
    dtQueryFilter filter = MakeFilter(f);
    Vector3 extents = SearchExtents();
    dtPolyRef startRef = 0;
    Vector3 start;
    if (dtStatusFailed(
            query_->findNearestPoly(F(from), F(extents), &filter, &startRef, Out(start))) ||
        !startRef) {
        // With no mesh near the start the ray counts as blocked at once, with a zero normal and
        // distance.
        hit = {from, {}, 0};
        return true;
    }
    float t = 0;
    Vector3 normal;
    int count = 0;
    query_->raycast(startRef, F(start), F(to), &filter, &t, Out(normal), polys_.data(), &count,
                    static_cast<int>(polys_.size()));
    // Detour sets t to FLT_MAX when the ray reaches its end, and otherwise to the fraction
    // travelled: t = 0.25 on an 8 m ray stops after 2 m.
    bool blocked = t <= 1;
    // The ray is flat; the stop point takes the height of the polygon it is on.
    Vector3 end = blocked ? Vector3::Lerp(start, to, t) : to;
    if (count > 0) {
        float h = end.y;
        if (dtStatusSucceed(query_->getPolyHeight(polys_[count - 1], F(end), &h))) end.y = h;
    }
    hit.position = end;
    hit.normal = blocked ? normal : Vector3{};
    hit.distance = Vector3::Distance(start, end);
    return blocked;
}

NavPathStatus NavMesh::CalculatePath(Vector3 from, Vector3 to, NavPath& path,
                                     const NavQueryFilter& f) const {
    path.corners.clear();
    path.status = NavPathStatus::Invalid;
    dtQueryFilter filter = MakeFilter(f);
    Vector3 extents = SearchExtents();
    dtPolyRef startRef = 0, endRef = 0;
    Vector3 start, end;
    query_->findNearestPoly(F(from), F(extents), &filter, &startRef, Out(start));
    query_->findNearestPoly(F(to), F(extents), &filter, &endRef, Out(end));
    if (!startRef || !endRef) return path.status;
    int count = 0;
    dtStatus status = query_->findPath(startRef, endRef, F(start), F(end), &filter, polys_.data(),
                                       &count, static_cast<int>(polys_.size()));
    if (dtStatusFailed(status) || count == 0) return path.status;
    // A route cut off by the polygon buffer also fails to end at endRef and so counts as partial.
    bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || polys_[count - 1] != endRef;
    // A partial path ends at the point of its last polygon nearest the goal.
    if (partial) {
        // A copy, because end is both the goal and the output.
        Vector3 goal = end;
        query_->closestPointOnPoly(polys_[count - 1], F(goal), Out(end), nullptr);
    }
    int corners = 0;
    query_->findStraightPath(F(start), F(end), polys_.data(), count, straight_.data(), nullptr,
                             nullptr, &corners, kMaxCorners);
    for (int i = 0; i < corners; ++i)
        path.corners.push_back({straight_[i * 3], straight_[i * 3 + 1], straight_[i * 3 + 2]});
    path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    return path.status;
}

}  // namespace fps
