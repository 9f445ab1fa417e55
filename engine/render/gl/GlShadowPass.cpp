/*
 * Draws a depth map from the light's side and works out the matrix for it. Init builds a
 * depth-only program, a depth texture and a framebuffer around it. LightViewProj is called first
 * each frame, and its matrix must serve culling, Draw and the lit shader alike, or shadows would
 * land away from their casters. Draw then renders the batches and the models into the map.
 */
#include "engine/render/gl/GlShadowPass.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/gl/GlModelDrawer.h"
#include "engine/render/gl/GlSceneBatches.h"
#include "engine/render/gl/GlSceneShaders.h"
#include "engine/render/gl/SceneLighting.h"

namespace fps {

namespace {

// The view looks along +Z, and near to far maps to -1 to 1. With planes at 5 and 35, z = 5 gives
// (10 - 40) / 30 = -1 and z = 35 gives (70 - 40) / 30 = 1.
Matrix4x4 Ortho(float halfWidth, float halfHeight, float nearPlane, float farPlane) {
    Matrix4x4 m;
    m.At(0, 0) = 1 / halfWidth;
    m.At(1, 1) = 1 / halfHeight;
    m.At(2, 2) = 2 / (farPlane - nearPlane);
    m.At(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    return m;
}

}  // namespace

GlShadowPass::~GlShadowPass() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (texture_) glDeleteTextures(1, &texture_);
}

bool GlShadowPass::Init(int size) {
    if (!shader_.Build("shadow", GlSceneShaders::kShadowVertex, GlSceneShaders::kDepthOnlyFragment))
        return false;
    size_ = size;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The lit shader reads this through a sampler2DShadow, which needs compare mode; a lookup then
    // returns how far the reference depth passes, not the depth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    // There is no colour attachment, and a draw buffer naming one would leave the framebuffer
    // incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

Matrix4x4 GlShadowPass::LightViewProj(const SceneLighting& lighting, Vector3 sceneMin,
                                      Vector3 sceneMax, const Camera& camera) {
    constexpr float kMaxRadius = 60;
    Vector3 centre = (sceneMin + sceneMax) * 0.5f;
    float radius = (sceneMax - sceneMin).Magnitude() * 0.5f;
    // A level too large for the map gets a sphere of radius 60 centred 30 units ahead of the
    // camera, reaching 30 behind it and 90 in front.
    if (radius > kMaxRadius) {
        centre = camera.GetTransform().Position() +
                 camera.GetTransform().Forward() * (kMaxRadius * 0.5f);
        radius = kMaxRadius;
    }
    // Keeps Ortho from dividing by zero when the bounds shrink to a point.
    radius = std::max(radius, 1.0f);
    const Vector3 dir = lighting.lightDirection;
    // Up cannot orient a view that looks almost straight up or down, so Forward stands in.
    const Quaternion rot = Quaternion::LookRotation(
        dir, std::fabs(dir.y) > 0.99f ? Vector3::Forward() : Vector3::Up());
    // Assumes a unit-length direction. For radius 10 the eye sits 20 back, the sphere spans depths
    // 10 to 30, and the planes at 5 and 35 leave a margin on both sides.
    const Vector3 eye = centre - dir * (radius * 2);
    const Quaternion inv = rot.Inverse();
    const Matrix4x4 view = Matrix4x4::TRS(inv * -eye, inv, Vector3::One());
    return Ortho(radius, radius, radius * 0.5f, radius * 3.5f) * view;
}

void GlShadowPass::Draw(World& world, const Matrix4x4& lightViewProj, const GlSceneBatches& batches,
                        GlModelDrawer& models, RenderStats& stats) const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, size_, size_);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the light, which together with the shader's bias keeps
    // surfaces from shadowing themselves.
    glPolygonOffset(1.5f, 3.0f);
    shader_.Use();
    glUniformMatrix4fv(shader_.Uniform("uLightViewProj"), 1, GL_FALSE, lightViewProj.m);
    for (const SceneBatch& b : batches.Shadow())
        batches.Draw(b, stats);
    models.DrawShadows(world, lightViewProj, stats);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace fps
