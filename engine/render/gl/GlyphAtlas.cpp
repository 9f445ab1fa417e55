/*
 * Copies each new glyph's bitmap into a fixed image, left to right along the current shelf, and
 * remembers its place by character and pixel size. A glyph that finds no room sets full_, and the
 * next BeginFrame empties everything. References from Get hold until then.
 */
#include "engine/render/gl/GlyphAtlas.h"

namespace fps {

namespace {
// The gap keeps linear filtering from picking up a neighbour's coverage.
constexpr int kPad = 1;
}

GlyphAtlas::GlyphAtlas(FontSet& fonts) : fonts_(fonts) {
    Clear();
}

void GlyphAtlas::Clear() {
    pixels_.assign(static_cast<std::size_t>(kSize * kSize), 0);
    glyphs_.clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    full_ = false;
    // The emptied image must reach the GPU again.
    dirty_ = true;
}

void GlyphAtlas::BeginFrame() {
    if (full_) Clear();
}

const AtlasGlyph& GlyphAtlas::Get(char32_t codepoint, int pixelSize) {
    const std::uint64_t key = Key(codepoint, pixelSize);
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;

    fonts_.Rasterize(codepoint, pixelSize, scratch_);
    AtlasGlyph g;
    g.width = scratch_.width;
    g.height = scratch_.height;
    g.left = scratch_.left;
    g.top = scratch_.top;
    g.advance = scratch_.advance;
    g.missing = scratch_.missing;
    if (g.width > 0 && g.height > 0) {
        // At x = 1020 a glyph 10 wide needs 1031 of 1024, so a new shelf opens below the tallest
        // glyph of this one.
        if (shelfX_ + g.width + kPad > kSize) {
            shelfY_ += shelfHeight_ + kPad;
            shelfX_ = 0;
            shelfHeight_ = 0;
        }
        if (shelfY_ + g.height + kPad > kSize || g.width + kPad > kSize) {
            // Drawn without a bitmap this frame; the atlas restarts next frame.
            full_ = true;
            // The advance is kept, so the text around it does not shift.
            g.width = g.height = 0;
        } else {
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x)
                    pixels_[static_cast<std::size_t>((shelfY_ + y) * kSize + shelfX_ + x)] =
                        scratch_.pixels[static_cast<std::size_t>(y * g.width + x)];
            const float inv = 1.0f / kSize;
            g.u0 = static_cast<float>(shelfX_) * inv;
            g.v0 = static_cast<float>(shelfY_) * inv;
            g.u1 = static_cast<float>(shelfX_ + g.width) * inv;
            g.v1 = static_cast<float>(shelfY_ + g.height) * inv;
            shelfX_ += g.width + kPad;
            if (g.height > shelfHeight_) shelfHeight_ = g.height;
            dirty_ = true;
        }
    }
    return glyphs_.emplace(key, g).first->second;
}

}  // namespace fps
