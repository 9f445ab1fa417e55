/*
 * Draws particles as camera-facing squares and trails as ribbons turned towards the eye, blended
 * over the scene. Draw gathers the components, sets the GL state and fills one shared vertex list
 * twice: particles are pushed and flushed, then trails. Flush uploads the list, draws it and
 * empties it for the next batch. Init must have succeeded before Draw does anything, and both need
 * a current GL context.
 */
#include "engine/render/gl/GlEffectsDrawer.h"

#include <epoxy/gl.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/GlVertexLayout.h"

namespace fps {

namespace {

// Vertices arrive in world space, so no model matrix is needed.
const char* kEffectsVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// For round sprites the distance is 0 at the square's centre and 1 at the middle of an edge. Alpha
// is full up to 0.5, half at 0.75 and gone from 1, so the corners are discarded.
const char* kEffectsFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform bool uRound;
out vec4 oColor;
void main() {
    float a = vColor.a;
    if (uRound) a *= 1.0 - smoothstep(0.5, 1.0, length(vUv * 2.0 - 1.0));
    if (a <= 0.0) discard;
    oColor = vec4(vColor.rgb, a);
}
)";

}  // namespace

GlEffectsDrawer::~GlEffectsDrawer() {
    // The GL context that owns these objects must still be current here.
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
}

bool GlEffectsDrawer::Init() {
    if (!shader_.Build("effects", kEffectsVertex, kEffectsFragment)) return false;
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The attributes are read as 3 + 2 + 4 tightly packed floats, in the order of the shader's
    // locations 0 to 2; padding or a reordered Vertex would shift them.
    static_assert(sizeof(Vertex) == sizeof(float) * 9);
    SetInterleavedFloatAttributes({3, 2, 4});
    glBindVertexArray(0);
    return true;
}

void GlEffectsDrawer::Push(Vector3 p, float u, float v, Color c) {
    vertices_.push_back({p.x, p.y, p.z, u, v, c.r, c.g, c.b, c.a});
}

void GlEffectsDrawer::Flush(bool round, RenderStats& stats) {
    if (vertices_.empty()) return;
    // Sets a uniform of the program in use, so Draw must have called Use() first.
    glUniform1i(shader_.Uniform("uRound"), round ? 1 : 0);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t bytes = vertices_.size() * sizeof(Vertex);
    if (bytes > capacity_) {
        // Doubling leaves room for growth: a particle takes 6 vertices of 36 bytes, so a buffer
        // grown for 10 particles (2160 bytes) gets 4320 and holds 20 before it is reallocated.
        capacity_ = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    ++stats.drawCalls;
    vertices_.clear();
}

void GlEffectsDrawer::PushParticles(Vector3 right, Vector3 up, RenderStats& stats) {
    for (const ParticleSystem* ps : systems_) {
        if (!ps->IsActiveAndEnabled()) continue;
        for (int i = 0; i < ps->ParticleCount(); ++i) {
            const Particle& p = ps->ParticleAt(i);
            const Color c = ps->ColorAt(p);
            // Half the size each way along the camera's axes, so a particle of size 0.2 reaches
            // 0.1 from its centre to each edge.
            const Vector3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
            const Vector3 a = p.position - r - u, b = p.position + r - u, cc = p.position + r + u,
                          d = p.position - r + u;
            // Two triangles, a-b-cc and a-cc-d, share the diagonal from a to cc.
            Push(a, 0, 0, c);
            Push(b, 1, 0, c);
            Push(cc, 1, 1, c);
            Push(a, 0, 0, c);
            Push(cc, 1, 1, c);
            Push(d, 0, 1, c);
            ++stats.particles;
        }
    }
}

void GlEffectsDrawer::PushTrails(Vector3 eyePos, RenderStats& stats) {
    for (const Trail* t : trails_) {
        if (!t->IsActiveAndEnabled() || t->PointCount() < 2) continue;
        for (int i = 0; i + 1 < t->PointCount(); ++i) {
            const Trail::Point& p0 = t->PointAt(i);
            const Trail::Point& p1 = t->PointAt(i + 1);
            const Vector3 along = p1.position - p0.position;
            // Across the ribbon, square to it and to the line of sight.
            Vector3 side = Vector3::Cross(along, eyePos - p0.position);
            // A segment pointing straight at the eye, or of no length, has no across direction;
            // normalizing its near-zero cross product would give a meaningless side.
            if (side.SqrMagnitude() < 1e-12f) continue;
            side = side.Normalized();
            auto fade = [&](const Trail::Point& p) {
                // Alpha falls linearly with age: with a time of 0.2, a point aged 0.05 has 0.75. A
                // time of 0 would divide by zero, so such a trail is drawn opaque.
                const float k = t->time > 0 ? mathf::Clamp01(1 - p.age / t->time) : 1;
                return Color{1, 1, 1, k};
            };
            // Both ends share the segment's side vector but take their own widths, which tapers
            // the ribbon.
            const Vector3 s0 = side * (t->WidthAt(p0) * 0.5f), s1 = side * (t->WidthAt(p1) * 0.5f);
            const Color c0 = fade(p0), c1 = fade(p1);
            Push(p0.position - s0, 0, 0, c0);
            Push(p0.position + s0, 1, 0, c0);
            Push(p1.position + s1, 1, 1, c1);
            Push(p0.position - s0, 0, 0, c0);
            Push(p1.position + s1, 1, 1, c1);
            Push(p1.position - s1, 0, 1, c1);
        }
        ++stats.trails;
    }
}

void GlEffectsDrawer::Draw(World& world, const Camera& camera, RenderStats& stats) {
    if (!shader_.Valid()) return;
    // Refilled on each draw, so no component pointer is kept from an earlier frame.
    systems_.clear();
    trails_.clear();
    world.FindObjectsOfType(systems_);
    world.FindObjectsOfType(trails_);
    if (systems_.empty() && trails_.empty()) return;

    const Transform& eye = camera.GetTransform();
    const Matrix4x4 viewProj = camera.ProjectionMatrix() * camera.WorldToCameraMatrix();
    glEnable(GL_DEPTH_TEST);
    // Effects are tested against depth but don't write it: solid surfaces hide them, while they
    // never cut holes in one another.
    glDepthMask(GL_FALSE);
    // A ribbon's winding depends on how it runs relative to the eye, so both faces must draw.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that source alpha isn't applied to itself: 0.5 over an opaque
    // target stays 1, where the colour factors would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    shader_.Use();
    glUniformMatrix4fv(shader_.Uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
    glBindVertexArray(vao_);

    vertices_.clear();
    PushParticles(eye.Right(), eye.Up(), stats);
    // Particles must be flushed before trails are pushed, because uRound holds for a whole draw
    // call.
    Flush(true, stats);
    PushTrails(eye.Position(), stats);
    Flush(false, stats);

    glBindVertexArray(0);
    // Clearing the depth buffer also obeys this mask, so leaving it off would keep stale depth in
    // the next frame.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace fps
