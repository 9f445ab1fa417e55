#pragma once

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/gl/GlShader.h"

namespace fps {

class World;
class Transform;
class ModelMesh;
struct ModelData;
struct MeshPrimitive;
struct RenderStats;

// What the level's colour pass has set up, for the models drawn in it.
struct LitPassState {
    Matrix4x4 viewProj;
    Matrix4x4 lightViewProj;
    unsigned shadowTexture = 0;
    float shadowTexel = 0;
    Vector3 lightDirection;
    Color lightColor, ambient, fog;
    Vector2 fogRange;
    Vector3 eye;
    // The models under this transform (the main camera's) are the first-person view: drawn
    // with viewModelViewProj in front of the level, so a gun pushed into a wall stays whole.
    const Transform* viewRoot = nullptr;
    Matrix4x4 viewModelViewProj;
};

// Draws the glTF models' meshes (ModelMesh components) lit like the level,
// casting shadows and in its shadows: each triangle primitive is uploaded once, with its
// skin's joints and weights, and skinned on the GPU from the joint matrices
// of the frame. Skins with more joints than the shader holds draw unskinned; the
// parts of a skin whose joint object is gone are not drawn.
class GlModelDrawer {
public:
    static constexpr int kMaxJoints = 64;
    // The share of the depth range the first-person view is drawn into.
    static constexpr double kViewModelDepth = 0.02;
    // The first-person view's near plane: hands and guns come this close to the eye.
    static constexpr float kViewModelNear = 0.01f;

    GlModelDrawer() = default;
    ~GlModelDrawer();
    GlModelDrawer(const GlModelDrawer&) = delete;
    GlModelDrawer& operator=(const GlModelDrawer&) = delete;

    // `litFragment` is the level's fragment shader, shared so both light alike.
    bool Init(const char* litFragment);
    // Into the bound shadow map (depth only).
    void DrawShadows(World& world, const Matrix4x4& lightViewProj, RenderStats& stats);
    void Draw(World& world, const LitPassState& pass, RenderStats& stats);

private:
    struct GpuPrimitive {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
        std::shared_ptr<const ModelData> owner;
    };
    const GpuPrimitive* Upload(const std::shared_ptr<const ModelData>& model,
                               const MeshPrimitive& primitive);
    unsigned Texture(const std::shared_ptr<const ModelData>& model, int index);
    void SetSkin(const GlShader& shader, const ModelMesh& mesh);
    void DrawMesh(const ModelMesh& mesh, RenderStats& stats);

    GlShader shader_;
    GlShader shadowShader_;
    unsigned white_ = 0;
    std::unordered_map<const MeshPrimitive*, GpuPrimitive> primitives_;
    std::unordered_map<const void*, std::vector<unsigned>> textures_;
    std::vector<ModelMesh*> meshes_;
    std::vector<Matrix4x4> joints_;
};

}  // namespace fps
