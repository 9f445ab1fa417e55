/*
 * Holds one GL array buffer of SceneInstance records and describes its layout to vertex arrays.
 * Init creates the buffer name and must run before the other calls. AttachToVertexArray is done
 * once per vertex array, Upload refills the buffer, and PointAt then moves the bound vertex
 * array's attributes to the first record of a batch.
 */
#include "engine/render/gl/GlInstanceBuffer.h"

#include <epoxy/gl.h>

namespace fps {

namespace {

// The model matrix's four columns, the colour and the emission.
constexpr int kAttributeCount = 6;
constexpr GLuint kFirstLocation = 2;
static_assert(sizeof(SceneInstance) == sizeof(float) * 4 * kAttributeCount);

// A byte offset passed as a pointer, as glVertexAttribPointer expects. A record is 96 bytes, so
// first 2 and column 3 give 2 * 96 + 3 * 16 = 240.
void* ColumnOffset(std::size_t first, int column) {
    return reinterpret_cast<void*>(first * sizeof(SceneInstance) +
                                   sizeof(float) * 4 * static_cast<std::size_t>(column));
}

}  // namespace

GlInstanceBuffer::~GlInstanceBuffer() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
}

void GlInstanceBuffer::Init() {
    glGenBuffers(1, &vbo_);
}

void GlInstanceBuffer::Bind() const {
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
}

void GlInstanceBuffer::AttachToVertexArray() const {
    Bind();
    for (int i = 0; i < kAttributeCount; ++i) {
        const GLuint loc = kFirstLocation + static_cast<GLuint>(i);
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, sizeof(SceneInstance),
                              ColumnOffset(0, i));
        // A divisor of 1 advances the attribute once per instance instead of once per vertex.
        glVertexAttribDivisor(loc, 1);
    }
}

void GlInstanceBuffer::Upload(const std::vector<SceneInstance>& instances) {
    Bind();
    const std::size_t bytes = instances.size() * sizeof(SceneInstance);
    if (instances.size() > capacity_) {
        // Capacity counts instances, not bytes.
        capacity_ = instances.size() * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(SceneInstance)),
                     nullptr, GL_STREAM_DRAW);
    }
    if (bytes)
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
}

// OpenGL 3.3 has no base-instance draw, so a batch starts at `first` by shifting the attribute
// offsets.
void GlInstanceBuffer::PointAt(std::size_t first) const {
    Bind();
    for (int i = 0; i < kAttributeCount; ++i)
        glVertexAttribPointer(kFirstLocation + static_cast<GLuint>(i), 4, GL_FLOAT, GL_FALSE,
                              sizeof(SceneInstance), ColumnOffset(first, i));
}

}  // namespace fps
