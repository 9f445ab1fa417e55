#include "engine/render/gl/GlColourPass.h"

#include <epoxy/gl.h>

#include "engine/render/gl/GlModelDrawer.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/GlSceneBatches.h"
#include "engine/render/gl/GlSceneShaders.h"

namespace fps {

bool GlColourPass::Init() {
    return shader_.Build("lit", GlSceneShaders::kLitVertex, GlSceneShaders::kLitFragment);
}

void GlColourPass::SetUniforms(const LitPassState& pass) const {
    glUniformMatrix4fv(shader_.Uniform("uViewProj"), 1, GL_FALSE, pass.viewProj.m);
    glUniformMatrix4fv(shader_.Uniform("uLightViewProj"), 1, GL_FALSE, pass.lightViewProj.m);
    const Vector3 l = pass.lightDirection;
    glUniform3f(shader_.Uniform("uLightDir"), l.x, l.y, l.z);
    const Color lc = pass.lightColor, am = pass.ambient;
    glUniform3f(shader_.Uniform("uLightColor"), lc.r, lc.g, lc.b);
    glUniform3f(shader_.Uniform("uAmbient"), am.r, am.g, am.b);
    glUniform3f(shader_.Uniform("uCameraPos"), pass.eye.x, pass.eye.y, pass.eye.z);
    glUniform3f(shader_.Uniform("uFogColor"), pass.fog.r, pass.fog.g, pass.fog.b);
    glUniform2f(shader_.Uniform("uFog"), pass.fogRange.x, pass.fogRange.y);
    glUniform1f(shader_.Uniform("uShadowTexel"), pass.shadowTexel);
    glUniform1i(shader_.Uniform("uTexture"), 0);
    glUniform1i(shader_.Uniform("uShadow"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, pass.shadowTexture);
    glActiveTexture(GL_TEXTURE0);
}

void GlColourPass::Draw(World& world, const LitPassState& pass, int viewportWidth,
                        int viewportHeight, const GlSceneBatches& batches, GlModelDrawer& models,
                        RenderStats& stats) const {
    glViewport(0, 0, viewportWidth, viewportHeight);
    shader_.Use();
    SetUniforms(pass);
    batches.BindInstances();
    for (const SceneBatch& b : batches.Colour()) {
        glBindTexture(GL_TEXTURE_2D, b.texture);
        // Marks lie in their surface's plane: pulled towards the camera in
        // depth, they win over it whichever is drawn first. The software
        // rasteriser's depths of two triangles in one plane differ by up to
        // about a hundred units; twice that keeps a mark within millimetres
        // of its wall at close range.
        if (b.decal) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1.0f, -256.0f);
            stats.decals += static_cast<int>(b.count);
        }
        batches.Draw(b, stats);
        if (b.decal) glDisable(GL_POLYGON_OFFSET_FILL);
    }
    glBindVertexArray(0);
    models.Draw(world, pass, stats);
}

}  // namespace fps
