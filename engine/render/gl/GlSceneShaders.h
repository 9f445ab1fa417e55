#pragma once

namespace fps {

// The level's GLSL. Boxes and mesh colliders are instanced: the vertex
// stages read position and normal at locations 0 and 1, and each instance's
// model matrix columns, colour and emission at 2 to 7.
struct GlSceneShaders {
    // Lit, textured, shadowed and fogged. The fragment stage is shared with
    // the models, so both light alike.
    static const char* const kLitVertex;
    static const char* const kLitFragment;
    // Depth only, from the light.
    static const char* const kShadowVertex;
    static const char* const kDepthOnlyFragment;
};

}  // namespace fps
