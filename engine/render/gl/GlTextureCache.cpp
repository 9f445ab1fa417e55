/*
 * Decodes image files into mipmapped RGBA textures on first request and keeps them by path until
 * the cache is destroyed. Get looks in the map first; a failed load is stored there too, as a copy
 * of the shared checker, so the same path is neither read nor logged again. The white and checker
 * textures are made on demand through the same Upload. The GL context must be current for these
 * calls and for the destructor.
 */
#include "engine/render/gl/GlTextureCache.h"

#include <epoxy/gl.h>

#include <vector>

#include "engine/core/Log.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

namespace fps {

GlTextureCache::GlTextureCache(std::string resourcesRoot) : root_(std::move(resourcesRoot)) {}

GlTextureCache::~GlTextureCache() {
    // Placeholder entries share checker_'s id, which is deleted once below.
    for (auto& [path, t] : textures_)
        if (!t.placeholder) glDeleteTextures(1, &t.id);
    if (white_.id) glDeleteTextures(1, &white_.id);
    if (checker_.id) glDeleteTextures(1, &checker_.id);
}

GlTexture GlTextureCache::Upload(const unsigned char* rgba, int width, int height, bool repeat) {
    GlTexture t;
    t.width = width;
    t.height = height;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The minifying filter reads mipmaps; with level 0 alone the texture would be incomplete and
    // sample as black.
    glGenerateMipmap(GL_TEXTURE_2D);
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return t;
}

const GlTexture& GlTextureCache::White() {
    if (!white_.id) {
        const unsigned char px[4] = {255, 255, 255, 255};
        white_ = Upload(px, 1, 1, true);
    }
    return white_;
}

const GlTexture& GlTextureCache::Get(const std::string& path) {
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second;
    const std::string file = root_ + "/" + path;
    int w = 0, h = 0, channels = 0;
    // The 4 forces RGBA output whatever the file holds, as Upload expects.
    unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
    GlTexture t;
    if (pixels) {
        t = Upload(pixels, w, h, true);
        stbi_image_free(pixels);
    } else {
        Log::Warning("texture " + file + " could not be loaded (" + stbi_failure_reason() +
                     "); showing a placeholder");
        if (!checker_.id) {
            constexpr int kSize = 8;
            std::vector<unsigned char> px(kSize * kSize * 4);
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    unsigned char* p = &px[static_cast<std::size_t>((y * kSize + x) * 4)];
                    // Blocks of four texels: (0,0) sums to 0 and is magenta, (4,0) to 1 and is
                    // grey, (4,4) to 2 and is magenta again.
                    bool on = ((x / 4) + (y / 4)) % 2 == 0;
                    p[0] = on ? 255 : 40;
                    p[1] = on ? 0 : 40;
                    p[2] = on ? 255 : 40;
                    p[3] = 255;
                }
            checker_ = Upload(px.data(), kSize, kSize, true);
            // Set before the copy below, so that every map entry made from the checker carries the
            // flag.
            checker_.placeholder = true;
            // Upload leaves the checker bound, so this changes its filter only.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        t = checker_;
    }
    // References into an unordered_map survive later insertions, so callers may hold the result
    // across further calls.
    return textures_.emplace(path, t).first->second;
}

}  // namespace fps
