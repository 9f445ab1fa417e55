/*
 * Works out the stride and byte offsets of packed float attributes and enables them in order for
 * the bound vertex array.
 */
#include "engine/render/gl/GlVertexLayout.h"

#include <epoxy/gl.h>

#include <cstddef>

namespace fps {

void SetInterleavedFloatAttributes(std::initializer_list<int> sizes) {
    // Each attribute needs the full stride, so it is summed first: {2, 2, 4} gives 32 bytes, with
    // offsets 0, 8 and 16.
    GLsizei stride = 0;
    for (int s : sizes)
        stride += static_cast<GLsizei>(s * sizeof(float));
    std::size_t offset = 0;
    GLuint location = 0;
    for (int s : sizes) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, s, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offset));
        offset += static_cast<std::size_t>(s) * sizeof(float);
        ++location;
    }
}

}  // namespace fps
