/*
 * Runs one frame of the level, from the clear to the last draw call. Draw collects the world's
 * items, derives the light's matrix from their bounds and builds batches culled for both views.
 * The shadow pass then fills its depth map, and the colour pass shades with it, using the light,
 * fog and camera values that LitPass packs together. Each step uses results of the ones before it,
 * so the order is fixed.
 */
#include "engine/render/gl/GlSceneDrawer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/GlSceneShaders.h"

namespace fps {

// Members are constructed in the order the header declares them, so instances_ and meshes_ exist
// before the members that take references to them.
GlSceneDrawer::GlSceneDrawer(GlTextureCache& textures)
    : meshes_(instances_), collector_(textures, meshes_), batches_(instances_, meshes_) {}

bool GlSceneDrawer::Init() {
    if (!colour_.Init()) return false;
    if (!models_.Init(GlSceneShaders::kLitFragment)) return false;
    instances_.Init();
    meshes_.Init();
    // The map size is read here once; changing it through Lighting() later does not resize the
    // map.
    return shadow_.Init(lighting_.shadowMapSize);
}

LitPassState GlSceneDrawer::LitPass(const Camera& camera, const Matrix4x4& viewProj,
                                    const Matrix4x4& lightViewProj) {
    LitPassState pass;
    pass.viewProj = viewProj;
    pass.lightViewProj = lightViewProj;
    pass.shadowTexture = shadow_.Texture();
    pass.shadowTexel = shadow_.Texel();
    pass.lightDirection = lighting_.lightDirection;
    pass.lightColor = lighting_.lightColor;
    pass.ambient = lighting_.ambient;
    pass.fog = lighting_.sky;
    // The fragment shader divides by end minus start, so the end is held at least 0.01 beyond: 10
    // and 10 become 10 and 10.01.
    pass.fogRange = {lighting_.fogStart, std::max(lighting_.fogEnd, lighting_.fogStart + 0.01f)};
    pass.eye = camera.GetTransform().Position();
    // A camera of the view's own (a weapon camera under the main one) gives its field of
    // view; without one the main camera's serves.
    const Camera* view = &camera;
    viewCameras_.clear();
    camera.Owner().GetComponentsInChildren(viewCameras_);
    // The first active camera other than the main one wins.
    for (const Camera* c : viewCameras_)
        if (c != &camera && c->IsActiveAndEnabled()) {
            view = c;
            break;
        }
    pass.viewRoot = &camera.GetTransform();
    pass.viewModelViewProj =
        view->ProjectionMatrix(GlModelDrawer::kViewModelNear,
                               std::max(view->FarClipPlane(), GlModelDrawer::kViewModelNear * 2)) *
        view->WorldToCameraMatrix();
    return pass;
}

void GlSceneDrawer::Draw(World& world, const Camera* camera, int viewportWidth, int viewportHeight,
                         RenderStats& stats) {
    const Color sky = lighting_.sky;
    glClearColor(sky.r, sky.g, sky.b, 1);
    // glClear obeys the depth mask, so with writes off the old depth would survive.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The clear has already happened, so a frame without a camera still shows the sky.
    if (!camera || !colour_.Valid()) return;

    const auto start = std::chrono::steady_clock::now();
    meshes_.BeginFrame();
    collector_.Collect(world);
    // Needs the bounds from Collect, and must come before Build, which culls the shadow casters
    // with this matrix.
    const Matrix4x4 lightViewProj = GlShadowPass::LightViewProj(lighting_, collector_.BoundsMin(),
                                                                collector_.BoundsMax(), *camera);
    const Matrix4x4 viewProj = camera->ProjectionMatrix() * camera->WorldToCameraMatrix();
    batches_.Build(collector_.Items(), viewProj, lightViewProj);
    meshes_.ReleaseUnused();
    stats.prepareSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const SceneBatch& b : batches_.Colour())
        stats.instances += static_cast<int>(b.count);
    for (const SceneBatch& b : batches_.Shadow())
        stats.shadowInstances += static_cast<int>(b.count);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    glBindVertexArray(meshes_.VertexArray(nullptr));
    // Goes before the colour pass, which samples the depth map drawn here.
    shadow_.Draw(world, lightViewProj, batches_, models_, stats);
    colour_.Draw(world, LitPass(*camera, viewProj, lightViewProj), viewportWidth, viewportHeight,
                 batches_, models_, stats);
    glDisable(GL_CULL_FACE);
}

}  // namespace fps
