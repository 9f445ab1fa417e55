#pragma once

#include <memory>

#include "engine/core/World.h"

namespace fps {

class FontSet;
class GlyphAtlas;
class GlTextureCache;
class GlSceneDrawer;
class GlUiDrawer;
class GlEffectsDrawer;

// What one frame of drawing cost.
struct RenderStats {
    int drawCalls = 0;
    // Boxes drawn by the camera and into the shadow map.
    int instances = 0;
    int shadowInstances = 0;
    int models = 0;
    // Decal marks drawn by the camera.
    int decals = 0;
    int particles = 0;
    int trails = 0;
    int glyphs = 0;
    // Characters drawn as boxes because no font has them.
    int missingGlyphs = 0;
    // Time spent in Render() on this thread, GL calls included, swap excluded.
    double cpuSeconds = 0;
    // Of that, finding, culling and sorting what to draw and filling the
    // instance buffer: the renderer's own work, before the GL draw calls.
    double prepareSeconds = 0;
};

// The OpenGL 3.3 drawing of a world: the level seen by the main camera,
// its particles and trails, then the screen-space UI. It draws into whatever GL context is current
// when Render() runs; the desktop front end makes its window's context
// current, calls Init() once and tells it the drawable size.
class GlRenderer : public WorldSystem {
public:
    static constexpr SystemOrder kOrder = SystemOrder::Render;

    explicit GlRenderer(World& world);
    ~GlRenderer() override;

    // Builds shaders and buffers; false (with the reason in the log) when the
    // context cannot run them. Until it succeeds Render() draws nothing.
    bool Init();
    void SetViewport(int width, int height);
    void Render() override;

    const RenderStats& LastFrame() const { return last_; }
    GlSceneDrawer& Scene() { return *scene_; }
    FontSet& Fonts() { return *fonts_; }

private:
    World& world_;
    std::unique_ptr<GlTextureCache> textures_;
    std::unique_ptr<FontSet> fonts_;
    std::unique_ptr<GlyphAtlas> glyphs_;
    std::unique_ptr<GlSceneDrawer> scene_;
    std::unique_ptr<GlEffectsDrawer> effects_;
    std::unique_ptr<GlUiDrawer> ui_;
    int width_ = 1, height_ = 1;
    bool ready_ = false;
    RenderStats last_;
};

}  // namespace fps
