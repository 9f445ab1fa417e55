#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/gl/GlModelDrawer.h"
#include "engine/render/gl/GlShader.h"

namespace fps {

class World;
class Camera;
class Collider;
class MeshRenderer;
class GlTextureCache;
struct RenderStats;
struct TriangleMesh;

// How the level is lit: one directional light with shadows, ambient light
// and distance fog that fades into the sky colour.
struct SceneLighting {
    Vector3 lightDirection = Vector3(-0.35f, -1.0f, 0.45f).Normalized();  // the way light travels
    Color lightColor{0.85f, 0.82f, 0.75f, 1};
    Color ambient{0.36f, 0.38f, 0.44f, 1};
    Color sky{0.52f, 0.70f, 0.90f, 1};
    float fogStart = 40;
    float fogEnd = 220;
    int shadowMapSize = 2048;
};

// Draws the solid colliders of the loaded scenes as lit meshes, seen by the
// main camera: boxes as instanced unit cubes, mesh colliders as their
// triangles (uploaded once per mesh, instanced too), and the glTF models. Boxes outside the
// camera's view are left out of the colour pass, and those outside the light's of the shadow pass;
// the colour pass costs one draw call per texture, the shadow pass one.
class GlSceneDrawer {
public:
    GlSceneDrawer(GlTextureCache& textures);
    ~GlSceneDrawer();
    GlSceneDrawer(const GlSceneDrawer&) = delete;
    GlSceneDrawer& operator=(const GlSceneDrawer&) = delete;

    bool Init();
    SceneLighting& Lighting() { return lighting_; }
    // Clears to the sky and draws; viewport in window pixels.
    void Draw(World& world, const Camera* camera, int viewportWidth, int viewportHeight,
              RenderStats& stats);

private:
    struct Instance {
        float model[16];
        float color[4];
        float emission[4];
    };
    // A mesh collider's triangles on the GPU, flat-shaded, with its local bounding sphere.
    struct GpuMesh {
        unsigned vao = 0, vbo = 0;
        int vertexCount = 0;
        Vector3 centre;
        float radius = 0;
        std::shared_ptr<const TriangleMesh> source;
        std::uint64_t lastUsed = 0;
    };
    struct Item {
        Instance instance;
        const GpuMesh* mesh;
        unsigned texture;
        bool castShadows;
        bool decal;
        Vector3 centre;
        float radius;
    };

    // Runs of `sorted_` that share a texture: first index, count, texture.
    struct Batch {
        std::size_t first, count;
        unsigned texture;
        const GpuMesh* mesh;  // null: the cube
        bool decal;
    };

    void Collect(World& world);
    // One thing to draw: the unit cube (mesh null) or a mesh under `world2`.
    void AddItem(const Matrix4x4& world2, const GpuMesh* mesh, const MeshRenderer* look,
                 bool decal);
    // Culls against both views and fills the instance buffer: the camera's
    // boxes by texture, then the light's.
    void Upload(const Matrix4x4& viewProj, const Matrix4x4& lightViewProj);
    Matrix4x4 LightMatrix(const Camera& camera) const;
    const GpuMesh* MeshFor(const std::shared_ptr<const TriangleMesh>& mesh);
    void ReleaseUnusedMeshes();
    void DrawBatch(const Batch& b, RenderStats& stats);

    GlTextureCache& textures_;
    SceneLighting lighting_;
    GlShader litShader_;
    GlShader shadowShader_;
    GlModelDrawer models_;
    unsigned cubeVao_ = 0, cubeVbo_ = 0, cubeIbo_ = 0, instanceVbo_ = 0;
    unsigned shadowFbo_ = 0, shadowTexture_ = 0;
    std::size_t instanceCapacity_ = 0;
    std::vector<Collider*> colliders_;
    std::vector<MeshRenderer*> renderers_;
    // The unit square that decals are drawn with.
    std::shared_ptr<const TriangleMesh> decalQuad_;
    std::vector<Item> items_;
    std::vector<Instance> sorted_;
    std::vector<Batch> batches_;
    std::vector<Batch> shadowBatches_;
    std::unordered_map<const TriangleMesh*, GpuMesh> meshes_;
    std::uint64_t frame_ = 0;
    Vector3 sceneMin_, sceneMax_;
};

}  // namespace fps
