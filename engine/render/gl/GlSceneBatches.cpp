/*
 * Turns the collected scene items into instanced batches for the camera and for the shadow map.
 * Build sorts the items, culls them against both volumes and writes the survivors into one
 * instance list, colour first and shadow casters after, which it uploads once. A batch is a run of
 * that list, so its `first` is valid only until the next Build. Draw then issues one call per
 * batch.
 */
#include "engine/render/gl/GlSceneBatches.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/GlSceneCollector.h"

namespace fps {

namespace {

struct Plane {
    float a, b, c, d;
};

// The clip volume's planes from a view-projection matrix, facing inwards:
// left, right, bottom, top, far, near (so the first five skip the near plane).
void FrustumPlanes(const Matrix4x4& m, Plane out[6]) {
    auto row = [&](int r) { return Plane{m.At(r, 0), m.At(r, 1), m.At(r, 2), m.At(r, 3)}; };
    const Plane x = row(0), y = row(1), z = row(2), w = row(3);
    auto add = [](Plane p, Plane q, float k) {
        return Plane{p.a + q.a * k, p.b + q.b * k, p.c + q.c * k, p.d + q.d * k};
    };
    // A point is inside when -w <= x <= w, and likewise for y and z. The left plane is therefore w
    // + x >= 0 and the right one w - x >= 0.
    out[0] = add(w, x, 1);
    out[1] = add(w, x, -1);
    out[2] = add(w, y, 1);
    out[3] = add(w, y, -1);
    out[4] = add(w, z, -1);
    out[5] = add(w, z, 1);
    for (int i = 0; i < 6; ++i) {
        Plane& p = out[i];
        // With a normal of length 1 the plane equation yields a true distance, which InsideAll can
        // compare with a radius.
        const float len = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
        if (len > 0) p = {p.a / len, p.b / len, p.c / len, p.d / len};
    }
}

// Rejects a sphere only when it lies wholly behind one plane: a centre 1.5 outside with radius 2
// stays, with radius 1 it goes. A sphere near a corner may pass although it is out of view, which
// costs a draw but loses nothing.
bool InsideAll(const Plane* planes, int count, Vector3 c, float r) {
    for (int i = 0; i < count; ++i) {
        const Plane& p = planes[i];
        if (p.a * c.x + p.b * c.y + p.c * c.z + p.d < -r) return false;
    }
    return true;
}

}  // namespace

GlSceneBatches::GlSceneBatches(GlInstanceBuffer& instances, const GlMeshCache& meshes)
    : instances_(instances), meshes_(meshes) {}

void GlSceneBatches::Build(std::vector<SceneItem>& items, const Matrix4x4& viewProj,
                           const Matrix4x4& lightViewProj) {
    // Sorted by texture once; the passes pick from it in that order, so each
    // texture's visible boxes stay together.
    std::stable_sort(items.begin(), items.end(), [](const SceneItem& a, const SceneItem& b) {
        // std::less gives a total order even for unrelated pointers, which plain < does not
        // promise.
        if (a.mesh != b.mesh) return std::less<const GlMeshCache::Mesh*>()(a.mesh, b.mesh);
        return a.texture < b.texture;
    });
    Plane view[6], light[6];
    FrustumPlanes(viewProj, view);
    FrustumPlanes(lightViewProj, light);
    sorted_.clear();
    colour_.clear();
    for (const SceneItem& it : items) {
        if (!InsideAll(view, 6, it.centre, it.radius)) continue;
        // A batch ends where the texture or mesh changes.
        if (colour_.empty() || colour_.back().texture != it.texture ||
            colour_.back().mesh != it.mesh)
            colour_.push_back({sorted_.size(), 0, it.texture, it.mesh, it.decal});
        ++colour_.back().count;
        sorted_.push_back(it.instance);
    }
    // Casters anywhere between the light and the covered area: no near plane.
    shadow_.clear();
    for (const SceneItem& it : items)
        if (it.castShadows && InsideAll(light, 5, it.centre, it.radius)) {
            // Shadows need no texture, so only the mesh splits these batches. Boxes with textures
            // 3, 3 and 5 make two colour batches but one shadow batch.
            if (shadow_.empty() || shadow_.back().mesh != it.mesh)
                shadow_.push_back({sorted_.size(), 0, 0, it.mesh, false});
            ++shadow_.back().count;
            sorted_.push_back(it.instance);
        }
    instances_.Upload(sorted_);
}

void GlSceneBatches::Draw(const SceneBatch& b, RenderStats& stats) const {
    if (b.count == 0) return;
    glBindVertexArray(meshes_.VertexArray(b.mesh));
    // Changes the bound vertex array, so it has to follow the bind and precede the draw.
    instances_.PointAt(b.first);
    meshes_.DrawInstanced(b.mesh, b.count);
    ++stats.drawCalls;
}

}  // namespace fps
