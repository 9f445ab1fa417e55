#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fps {

// One rasterised glyph: an 8-bit coverage bitmap, its offset from the pen
// position (left, and top above the baseline) and the advance, in pixels.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    int advance = 0;
    std::vector<std::uint8_t> pixels;
    // No font of the set has the character; the bitmap is a hollow box.
    bool missing = false;
};

// The fonts the UI draws with, tried in order for each character: DejaVu
// Sans for Latin, Cyrillic and Greek, then a CJK font for Japanese, Chinese
// and Korean. A font file that is missing is reported once, naming the
// file; characters no font has draw as a hollow box.
class FontSet {
public:
    // The fonts of Debian's packages (fonts-dejavu-core, then
    // fonts-wqy-microhei or fonts-droid-fallback), in the order they are tried.
    static std::vector<std::string> DefaultFontFiles();

    explicit FontSet(const std::vector<std::string>& files = DefaultFontFiles());
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    int FaceCount() const;
    const std::string& FaceFile(int face) const;
    // The first face that has a glyph for `codepoint`, or -1.
    int FaceFor(char32_t codepoint) const;
    void Rasterize(char32_t codepoint, int pixelSize, GlyphBitmap& out);
    // Baseline-to-baseline distance and the ascent at a pixel size.
    int LineHeight(int pixelSize) const { return pixelSize * 6 / 5; }
    int Ascent(int pixelSize) const { return pixelSize * 9 / 10; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Reads the next code point of UTF-8 text at `pos` and moves past it. A
// malformed sequence reads as U+FFFD and skips one byte. False at the end.
bool NextCodepoint(std::string_view text, std::size_t& pos, char32_t& out);

}  // namespace fps
