#pragma once

#include "engine/core/Math.h"

namespace fps {

// How the level is lit: one directional light with shadows, ambient light
// and distance fog that fades into the sky colour.
struct SceneLighting {
    Vector3 lightDirection = Vector3(-0.35f, -1.0f, 0.45f).Normalized();  // the way light travels
    Color lightColor{0.85f, 0.82f, 0.75f, 1};
    Color ambient{0.36f, 0.38f, 0.44f, 1};
    Color sky{0.52f, 0.70f, 0.90f, 1};
    float fogStart = 40;
    float fogEnd = 220;
    int shadowMapSize = 2048;  // texels a side, taken when the drawer starts
};

}  // namespace fps
