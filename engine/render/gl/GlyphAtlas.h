#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/gl/FontSet.h"

namespace fps {

// Where a glyph sits in the atlas (texture coordinates 0..1) and how to place it.
struct AtlasGlyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int width = 0, height = 0, left = 0, top = 0, advance = 0;
    bool missing = false;
};

// Glyphs rasterised on first use into one 8-bit coverage image, packed in
// shelves. When the image is full it starts over empty at the next frame
// (BeginFrame), so glyphs in use in a frame never move under it.
class GlyphAtlas {
public:
    static constexpr int kSize = 1024;

    explicit GlyphAtlas(FontSet& fonts);

    void BeginFrame();
    const AtlasGlyph& Get(char32_t codepoint, int pixelSize);
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    // Set when pixels changed since the last MarkUploaded().
    bool Dirty() const { return dirty_; }
    void MarkUploaded() { dirty_ = false; }
    FontSet& Fonts() { return fonts_; }

private:
    void Clear();
    static std::uint64_t Key(char32_t cp, int size) {
        return (static_cast<std::uint64_t>(size) << 32) | cp;
    }

    FontSet& fonts_;
    std::vector<std::uint8_t> pixels_;
    std::unordered_map<std::uint64_t, AtlasGlyph> glyphs_;
    GlyphBitmap scratch_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    bool full_ = false;
    bool dirty_ = true;
};

}  // namespace fps
