#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/gl/GlShader.h"

namespace fps {

class World;
class Camera;
class ParticleSystem;
class Trail;
struct RenderStats;

// Draws the particle systems' living particles as soft round billboards
// facing the camera, and trails as ribbons turned toward it, fading with
// age. Blended over the level after it is drawn; they test against its
// depth but do not write it, so they never hide each other.
class GlEffectsDrawer {
public:
    GlEffectsDrawer() = default;
    ~GlEffectsDrawer();
    GlEffectsDrawer(const GlEffectsDrawer&) = delete;
    GlEffectsDrawer& operator=(const GlEffectsDrawer&) = delete;

    bool Init();
    void Draw(World& world, const Camera& camera, RenderStats& stats);

private:
    struct Vertex {
        float x, y, z, u, v, r, g, b, a;
    };
    void Push(Vector3 p, float u, float v, Color c);
    // Camera-facing squares, one per living particle.
    void PushParticles(Vector3 right, Vector3 up, RenderStats& stats);
    // Ribbons between each trail's points, turned toward the eye.
    void PushTrails(Vector3 eyePos, RenderStats& stats);
    void Flush(bool round, RenderStats& stats);

    GlShader shader_;
    unsigned vao_ = 0, vbo_ = 0;
    std::size_t capacity_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<ParticleSystem*> systems_;
    std::vector<Trail*> trails_;
};

}  // namespace fps
