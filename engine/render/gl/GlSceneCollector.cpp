/*
 * Turns the world's components into a flat list of SceneItem values and one box around them.
 * Collect empties the list and resets the box, then the collider pass and the decal pass each look
 * up their components and hand a matrix, a shape and a look to Add. Add fills in colour, texture
 * and shadow flag, works out a bounding sphere and widens the box by it. List and box therefore
 * describe the same frame, and both hold until the next Collect.
 */
#include "engine/render/gl/GlSceneCollector.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/TriangleMesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/GlTextureCache.h"

namespace fps {

namespace {

// Squared scale along one local axis. Leaving the root out lets Add compare or sum three columns
// and take a single square root at the end.
float ColumnLength2(const Matrix4x4& m, int col) {
    return m.At(0, col) * m.At(0, col) + m.At(1, col) * m.At(1, col) + m.At(2, col) * m.At(2, col);
}

void CopyColor(const Color& c, float out[4]) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

}  // namespace

GlSceneCollector::GlSceneCollector(GlTextureCache& textures, GlMeshCache& meshes)
    : textures_(textures), meshes_(meshes) {}

void GlSceneCollector::Collect(World& world) {
    items_.clear();
    const float inf = 1e30f;
    // The box starts inside out so that the first item replaces both corners. With no items it
    // stays that way, and LightViewProj then sees a radius over its limit and centres on the
    // camera instead.
    sceneMin_ = {inf, inf, inf};
    sceneMax_ = {-inf, -inf, -inf};
    CollectColliders(world);
    CollectDecals(world);
}

void GlSceneCollector::CollectColliders(World& world) {
    colliders_.clear();
    world.FindObjectsOfType(colliders_);
    ShapeDesc shape;
    for (Collider* c : colliders_) {
        if (!c->IsActiveAndEnabled()) continue;
        const MeshRenderer* look = c->GetComponent<MeshRenderer>();
        // A trigger shows when its look asks for it, so one without a look stays hidden, while a
        // solid collider without a look is still drawn in the default colour.
        if (c->IsTrigger() && (!look || !look->DrawsTriggers())) continue;
        // A switched-off look hides its collider. A decal look is left to CollectDecals, or the
        // object would be drawn twice.
        if (look && (!look->IsActiveAndEnabled() || look->IsDecal())) continue;
        if (!c->DescribeShape(shape)) continue;
        // The cube is one unit wide, hence the doubling: half extents of (1, 2, 0.5) become a
        // scale of (2, 4, 1).
        if (shape.kind == ColliderShape::Box) {
            Add(c->GetTransform().LocalToWorld() *
                    Matrix4x4::TRS(shape.center, Quaternion::Identity(), shape.halfExtents * 2.0f),
                nullptr, look, false);
        } else if (shape.kind == ColliderShape::Mesh || shape.kind == ColliderShape::ConvexMesh) {
            const GlMeshCache::Mesh* mesh = meshes_.MeshFor(shape.mesh);
            if (!mesh) continue;
            Add(c->GetTransform().LocalToWorld() *
                    Matrix4x4::TRS(shape.center, Quaternion::Identity(), Vector3::One()),
                mesh, look, false);
        }
    }
}

void GlSceneCollector::CollectDecals(World& world) {
    renderers_.clear();
    world.FindObjectsOfType(renderers_);
    // Built on the first call and kept, so later frames hand the mesh cache the same mesh.
    if (!decalQuad_) {
        auto quad = std::make_shared<TriangleMesh>();
        // Fronts towards -Z, away from the surface the forward axis points into.
        quad->AddTriangle({-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0});
        quad->AddTriangle({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0});
        decalQuad_ = std::move(quad);
    }
    for (const MeshRenderer* look : renderers_) {
        if (!look->IsDecal() || !look->IsActiveAndEnabled()) continue;
        if (const GlMeshCache::Mesh* quad = meshes_.MeshFor(decalQuad_))
            Add(look->GetTransform().LocalToWorld(), quad, look, true);
    }
}

void GlSceneCollector::Add(const Matrix4x4& toWorld, const GlMeshCache::Mesh* mesh,
                           const MeshRenderer* look, bool decal) {
    SceneItem item;
    item.mesh = mesh;
    item.decal = decal;
    std::copy(std::begin(toWorld.m), std::end(toWorld.m), item.instance.model);
    CopyColor(look ? look->GetColor() : MeshRenderer::kDefaultColor, item.instance.color);
    const Color em = look ? look->Emission() : Color{0, 0, 0, 1};
    CopyColor({em.r, em.g, em.b, 1}, item.instance.emission);
    // The shader multiplies texture by colour, so white leaves an untextured item in its plain
    // colour.
    item.texture =
        look && !look->Texture().empty() ? textures_.Get(look->Texture()).id : textures_.White().id;
    item.castShadows = !decal && (!look || look->CastShadows());
    // Bounding sphere: the unit cube's, or the mesh's own, under the object's scale.
    const float maxScale = std::sqrt(std::max(
        {ColumnLength2(toWorld, 0), ColumnLength2(toWorld, 1), ColumnLength2(toWorld, 2)}));
    item.centre = toWorld.MultiplyPoint(item.mesh ? item.mesh->centre : Vector3());
    // A mesh radius grows by the largest axis scale, which still encloses it when the scale is
    // uneven. The cube takes half its diagonal: column lengths 2, 3 and 6 give sqrt(4 + 9 + 36) *
    // 0.5 = 3.5.
    const float r = item.mesh ? item.mesh->radius * maxScale
                              : std::sqrt(ColumnLength2(toWorld, 0) + ColumnLength2(toWorld, 1) +
                                          ColumnLength2(toWorld, 2)) *
                                    0.5f;
    item.radius = r;
    sceneMin_ = {std::min(sceneMin_.x, item.centre.x - r), std::min(sceneMin_.y, item.centre.y - r),
                 std::min(sceneMin_.z, item.centre.z - r)};
    sceneMax_ = {std::max(sceneMax_.x, item.centre.x + r), std::max(sceneMax_.y, item.centre.y + r),
                 std::max(sceneMax_.z, item.centre.z + r)};
    items_.push_back(item);
}

}  // namespace fps
