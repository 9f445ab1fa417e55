#pragma once

#include <string>
#include <unordered_map>

namespace fps {

// A texture on the GPU with its size in pixels.
struct GlTexture {
    unsigned id = 0;
    int width = 0;
    int height = 0;
    bool placeholder = false;
};

// Textures by path under the content's resources folder, loaded with
// stb_image on first use. A file that is missing or does not decode is
// reported once, naming the file, and shows a magenta checker so the gap is
// visible in the game.
class GlTextureCache {
public:
    explicit GlTextureCache(std::string resourcesRoot);
    ~GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;

    const GlTexture& Get(const std::string& path);
    // A one-pixel white texture for untextured drawing.
    const GlTexture& White();

private:
    GlTexture Upload(const unsigned char* rgba, int width, int height, bool repeat);

    std::string root_;
    std::unordered_map<std::string, GlTexture> textures_;
    GlTexture white_;
    GlTexture checker_;
};

}  // namespace fps
