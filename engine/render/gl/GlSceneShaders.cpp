/*
 * Holds the GLSL for two programs that share one instance layout. The lit vertex stage passes each
 * point's position in the light's clip space to the lit fragment stage, which compares it with the
 * depth that the shadow stages wrote.
 */
#include "engine/render/gl/GlSceneShaders.h"

namespace fps {

// Texture coordinates come from the scaled local position, so a box scaled to 4 by 2 on x and z
// repeats its texture four times by two on top. The normal leaves here without unit length, and
// the fragment stage normalises it.
const char* const GlSceneShaders::kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iEmission;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vEmission;
out vec4 vLight;
out vec2 vUv;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 w = m * vec4(aPos, 1.0);
    vWorld = w.xyz;
    // For rotation times scale the inverse transpose is M S^-2: no inverse per vertex.
    vec3 s = vec3(length(m[0].xyz), length(m[1].xyz), length(m[2].xyz));
    vNormal = mat3(m) * (aNormal / (s * s));
    // One texture repeat per metre on every face.
    vec3 lp = aPos * s;
    vUv = abs(aNormal.x) > 0.5 ? lp.zy : (abs(aNormal.y) > 0.5 ? lp.xz : lp.xy);
    vColor = iColor;
    vEmission = iEmission.rgb;
    vLight = uLightViewProj * w;
    gl_Position = uViewProj * w;
}
)";

const char* const GlSceneShaders::kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec3 vEmission;
in vec4 vLight;
in vec2 vUv;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadow;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform float uShadowTexel;
out vec4 oColor;
float Lit(float ndl) {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
    float bias = max(0.004 * (1.0 - ndl), 0.0008);
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(uShadow, vec3(p.xy + vec2(x, y) * uShadowTexel, p.z - bias));
    return sum / 9.0;
}
void main() {
    vec3 n = normalize(vNormal);
    float ndl = max(dot(n, -uLightDir), 0.0);
    vec4 base = texture(uTexture, vUv) * vColor;
    float lit = ndl > 0.0 ? Lit(ndl) : 0.0;
    vec3 c = base.rgb * (uAmbient + uLightColor * ndl * lit);
    float f = clamp((length(vWorld - uCameraPos) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    oColor = vec4(mix(c, uFogColor, f) + vEmission, base.a);
}
)";

// Must place vertices exactly as kLitVertex computes vLight, or the stored and compared depths
// would disagree.
const char* const GlSceneShaders::kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0);
}
)";

// The rasteriser writes depth by itself, so main has nothing to output.
const char* const GlSceneShaders::kDepthOnlyFragment = R"(#version 330 core
void main() {}
)";

}  // namespace fps
