#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/core/Math.h"

namespace fps {

class GlInstanceBuffer;
struct TriangleMesh;

// The level's shapes on the GPU, each in a vertex array that also reads the
// shared instance buffer: the unit cube that boxes are drawn with, and mesh
// colliders' triangles, uploaded once per mesh and let go when no collider
// has drawn them for a while.
class GlMeshCache {
public:
    // A mesh's triangles, flat-shaded, with its local bounding sphere.
    struct Mesh {
        unsigned vao = 0, vbo = 0;
        int vertexCount = 0;
        Vector3 centre;
        float radius = 0;
        std::shared_ptr<const TriangleMesh> source;
        std::uint64_t lastUsed = 0;
    };

    explicit GlMeshCache(const GlInstanceBuffer& instances);
    ~GlMeshCache();
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;

    // Uploads the cube; the instance buffer must exist.
    void Init();
    void BeginFrame() { ++frame_; }
    // The mesh on the GPU, marked used this frame; null for an empty mesh.
    const Mesh* MeshFor(const std::shared_ptr<const TriangleMesh>& mesh);
    // Frees the meshes no frame has asked for lately.
    void ReleaseUnused();
    // The vertex array of `mesh`, or of the cube when it is null.
    unsigned VertexArray(const Mesh* mesh) const { return mesh ? mesh->vao : cubeVao_; }
    // Draws `count` instances of the bound vertex array's shape.
    void DrawInstanced(const Mesh* mesh, std::size_t count) const;

private:
    const GlInstanceBuffer& instances_;
    unsigned cubeVao_ = 0, cubeVbo_ = 0, cubeIbo_ = 0;
    std::unordered_map<const TriangleMesh*, Mesh> meshes_;
    std::uint64_t frame_ = 0;
};

}  // namespace fps
