#pragma once

#include "engine/render/gl/GlShader.h"

namespace fps {

class World;
class GlModelDrawer;
class GlSceneBatches;
struct LitPassState;
struct RenderStats;

// The lit pass into the window: the level's batches in the lit program, with
// the shadow map and fog, decal marks pulled towards the camera so they win
// over the surface they lie on, then the models lit alike.
class GlColourPass {
public:
    bool Init();
    bool Valid() const { return shader_.Valid(); }
    void Draw(World& world, const LitPassState& pass, int viewportWidth, int viewportHeight,
              const GlSceneBatches& batches, GlModelDrawer& models, RenderStats& stats) const;

private:
    void SetUniforms(const LitPassState& pass) const;

    GlShader shader_;
};

}  // namespace fps
