#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/gl/GlInstanceBuffer.h"
#include "engine/render/gl/GlMeshCache.h"

namespace fps {

struct RenderStats;
struct SceneItem;

// A run of instances in the instance buffer that one call draws: of the
// cube (mesh null) or of one mesh, under one texture.
struct SceneBatch {
    std::size_t first, count;
    unsigned texture;
    const GlMeshCache::Mesh* mesh;
    bool decal;
};

// Culls the frame's items against the camera's and the light's views and
// lays out the instance buffer for both passes: the camera's items batched
// by shape and texture, then the light's casters batched by shape.
class GlSceneBatches {
public:
    GlSceneBatches(GlInstanceBuffer& instances, const GlMeshCache& meshes);

    // Sorts `items` by shape and texture, then fills and uploads the buffer.
    void Build(std::vector<SceneItem>& items, const Matrix4x4& viewProj,
               const Matrix4x4& lightViewProj);
    const std::vector<SceneBatch>& Colour() const { return colour_; }
    const std::vector<SceneBatch>& Shadow() const { return shadow_; }
    // One instanced draw call; nothing for an empty batch.
    void Draw(const SceneBatch& batch, RenderStats& stats) const;
    void BindInstances() const { instances_.Bind(); }

private:
    GlInstanceBuffer& instances_;
    const GlMeshCache& meshes_;
    std::vector<SceneInstance> sorted_;
    std::vector<SceneBatch> colour_;
    std::vector<SceneBatch> shadow_;
};

}  // namespace fps
