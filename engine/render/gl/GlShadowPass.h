#pragma once

#include "engine/core/Math.h"
#include "engine/render/gl/GlShader.h"

namespace fps {

class World;
class Camera;
class GlModelDrawer;
class GlSceneBatches;
struct RenderStats;
struct SceneLighting;

// The level's depth seen from the light, for the colour pass to shade with.
// The light's view covers the whole level when it is small, else the space
// ahead of the camera.
class GlShadowPass {
public:
    GlShadowPass() = default;
    ~GlShadowPass();
    GlShadowPass(const GlShadowPass&) = delete;
    GlShadowPass& operator=(const GlShadowPass&) = delete;

    // The program and a square depth map `size` texels wide.
    bool Init(int size);
    // The light's view-projection for a level inside [sceneMin, sceneMax].
    static Matrix4x4 LightViewProj(const SceneLighting& lighting, Vector3 sceneMin,
                                   Vector3 sceneMax, const Camera& camera);
    // Renders the casting batches and the models into the depth map.
    void Draw(World& world, const Matrix4x4& lightViewProj, const GlSceneBatches& batches,
              GlModelDrawer& models, RenderStats& stats) const;
    unsigned Texture() const { return texture_; }
    float Texel() const { return 1.0f / static_cast<float>(size_); }

private:
    GlShader shader_;
    unsigned fbo_ = 0, texture_ = 0;
    int size_ = 1;
};

}  // namespace fps
