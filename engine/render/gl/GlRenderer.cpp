/*
 * Owns the drawers and their shared resources and runs them in a fixed order each frame: scene,
 * then effects over it, then UI on top. Init must succeed before Render does anything.
 */
#include "engine/render/gl/GlRenderer.h"

#include <chrono>

#include "engine/render/Camera.h"
#include "engine/render/gl/FontSet.h"
#include "engine/render/gl/GlEffectsDrawer.h"
#include "engine/render/gl/GlSceneDrawer.h"
#include "engine/render/gl/GlTextureCache.h"
#include "engine/render/gl/GlUiDrawer.h"
#include "engine/render/gl/GlyphAtlas.h"

namespace fps {

// The drawers take references to the caches, so the header must declare textures_, fonts_ and
// glyphs_ before their users; members initialize in declaration order.
GlRenderer::GlRenderer(World& world)
    : world_(world),
      textures_(std::make_unique<GlTextureCache>(world.ContentRoot() + "/resources")),
      fonts_(std::make_unique<FontSet>()),
      glyphs_(std::make_unique<GlyphAtlas>(*fonts_)),
      scene_(std::make_unique<GlSceneDrawer>(*textures_)),
      effects_(std::make_unique<GlEffectsDrawer>()),
      ui_(std::make_unique<GlUiDrawer>(*textures_, *glyphs_)) {}

// The drawers free their GL objects first, the textures they share last.
GlRenderer::~GlRenderer() {
    ui_.reset();
    effects_.reset();
    scene_.reset();
    textures_.reset();
}

bool GlRenderer::Init() {
    // Stops at the first drawer that fails, leaving the later ones uninitialized.
    ready_ = scene_->Init() && effects_->Init() && ui_->Init();
    return ready_;
}

void GlRenderer::SetViewport(int width, int height) {
    width_ = width > 0 ? width : 1;
    height_ = height > 0 ? height : 1;
}

void GlRenderer::Render() {
    if (!ready_) return;
    const auto start = std::chrono::steady_clock::now();
    RenderStats stats;
    const Camera* camera = Camera::Main();
    scene_->Draw(world_, camera, width_, height_, stats);
    // Effects need a camera to face, while the scene and UI drawers are called even with a null
    // one.
    if (camera) effects_->Draw(world_, *camera, stats);
    ui_->Draw(world_, camera, width_, height_, stats);
    // Measures time spent in these calls, not the time the GPU takes to finish.
    stats.cpuSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    last_ = stats;
}

}  // namespace fps
