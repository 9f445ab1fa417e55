/*
 * Binds content field names to the renderer's private look settings, the same values its setters
 * change from code; nothing is validated here.
 */
#include "engine/render/MeshRenderer.h"

namespace fps {

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& b) {
    b.Field("color", &MeshRenderer::color_)
        .Field("emission", &MeshRenderer::emission_)
        .Field("texture", &MeshRenderer::texture_)
        .Field("castShadows", &MeshRenderer::castShadows_)
        .Field("decal", &MeshRenderer::decal_)
        .Field("drawTriggers", &MeshRenderer::drawTriggers_);
}

}  // namespace fps
