#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/gl/GlInstanceBuffer.h"
#include "engine/render/gl/GlMeshCache.h"

namespace fps {

class World;
class Collider;
class MeshRenderer;
class GlTextureCache;
struct TriangleMesh;

// One thing the level draws this frame, with its world bounding sphere.
struct SceneItem {
    SceneInstance instance;
    const GlMeshCache::Mesh* mesh;  // null: the unit cube
    unsigned texture;
    bool castShadows;
    bool decal;
    Vector3 centre;
    float radius;
};

// Gathers what the level draws: the solid colliders (boxes as the unit cube,
// mesh colliders as their triangles) in their surface looks, and the decals
// as unit squares; and the box around all of them.
class GlSceneCollector {
public:
    GlSceneCollector(GlTextureCache& textures, GlMeshCache& meshes);

    void Collect(World& world);
    // In the order collected; the batching sorts them.
    std::vector<SceneItem>& Items() { return items_; }
    Vector3 BoundsMin() const { return sceneMin_; }
    Vector3 BoundsMax() const { return sceneMax_; }

private:
    void CollectColliders(World& world);
    void CollectDecals(World& world);
    // The unit cube (mesh null) or a mesh under `toWorld`.
    void Add(const Matrix4x4& toWorld, const GlMeshCache::Mesh* mesh, const MeshRenderer* look,
             bool decal);

    GlTextureCache& textures_;
    GlMeshCache& meshes_;
    std::vector<Collider*> colliders_;
    std::vector<MeshRenderer*> renderers_;
    // The unit square that decals are drawn with.
    std::shared_ptr<const TriangleMesh> decalQuad_;
    std::vector<SceneItem> items_;
    Vector3 sceneMin_, sceneMax_;
};

}  // namespace fps
