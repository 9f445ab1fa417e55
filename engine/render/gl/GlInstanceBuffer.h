#pragma once

#include <cstddef>
#include <vector>

namespace fps {

// One drawn copy of the cube or of a mesh, as the scene programs read it:
// the model matrix (column-major), the colour and the emission.
struct SceneInstance {
    float model[16];
    float color[4];
    float emission[4];
};

// The per-instance stream that every scene batch draws from. Vertex arrays
// that attach it read one SceneInstance per instance at locations 2 to 7.
class GlInstanceBuffer {
public:
    GlInstanceBuffer() = default;
    ~GlInstanceBuffer();
    GlInstanceBuffer(const GlInstanceBuffer&) = delete;
    GlInstanceBuffer& operator=(const GlInstanceBuffer&) = delete;

    void Init();
    // Makes the bound vertex array read its instance attributes from here.
    void AttachToVertexArray() const;
    // Replaces the contents; the buffer grows to twice what is needed when short.
    void Upload(const std::vector<SceneInstance>& instances);
    // Points the bound vertex array's instance attributes at instance `first`.
    void PointAt(std::size_t first) const;
    void Bind() const;

private:
    unsigned vbo_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace fps
