#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/gl/GlColourPass.h"
#include "engine/render/gl/GlInstanceBuffer.h"
#include "engine/render/gl/GlMeshCache.h"
#include "engine/render/gl/GlModelDrawer.h"
#include "engine/render/gl/GlSceneBatches.h"
#include "engine/render/gl/GlSceneCollector.h"
#include "engine/render/gl/GlShadowPass.h"
#include "engine/render/gl/SceneLighting.h"

namespace fps {

class World;
class Camera;
class GlTextureCache;
struct RenderStats;

// Draws the solid colliders of the loaded scenes as lit meshes, seen by the
// main camera: boxes as instanced unit cubes, mesh colliders as their
// triangles (uploaded once per mesh, instanced too), and the glTF models. Boxes outside the
// camera's view are left out of the colour pass, and those outside the light's of the shadow pass;
// the colour pass costs one draw call per texture, the shadow pass one. The models under the
// main camera (the first-person arms and gun) are drawn over the level.
class GlSceneDrawer {
public:
    GlSceneDrawer(GlTextureCache& textures);
    GlSceneDrawer(const GlSceneDrawer&) = delete;
    GlSceneDrawer& operator=(const GlSceneDrawer&) = delete;

    bool Init();
    SceneLighting& Lighting() { return lighting_; }
    // Clears to the sky and draws; viewport in window pixels.
    void Draw(World& world, const Camera* camera, int viewportWidth, int viewportHeight,
              RenderStats& stats);

private:
    LitPassState LitPass(const Camera& camera, const Matrix4x4& viewProj,
                         const Matrix4x4& lightViewProj);

    SceneLighting lighting_;
    GlInstanceBuffer instances_;
    GlMeshCache meshes_;
    GlSceneCollector collector_;
    GlSceneBatches batches_;
    GlShadowPass shadow_;
    GlColourPass colour_;
    GlModelDrawer models_;
    std::vector<Camera*> viewCameras_;
};

}  // namespace fps
