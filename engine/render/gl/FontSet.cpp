/*
 * Turns UTF-8 text into code points, and code points into 8-bit glyph bitmaps through FreeType.
 * The constructor opens the font files in order, and that order decides which face wins when
 * several have a character. Rasterize asks FaceFor for the face, changes its pixel size only when
 * needed and copies the rendered glyph out, falling back to a box. NextCodepoint needs no font and
 * keeps its place in the caller's position variable.
 */
#include "engine/render/gl/FontSet.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>

#include "engine/core/Log.h"

namespace fps {

// The three vectors run in parallel, one entry per loaded face. A file that fails to load gets no
// entry, so a face index can differ from the file's place in the constructor's list.
struct FontSet::Impl {
    FT_Library library = nullptr;
    std::vector<FT_Face> faces;
    std::vector<std::string> files;
    std::vector<int> faceSizes;
};

std::vector<std::string> FontSet::DefaultFontFiles() {
    std::vector<std::string> files = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    // Either CJK package serves; take the first one installed.
    const char* cjk[] = {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                         "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"};
    std::error_code ec;
    for (const char* f : cjk)
        if (std::filesystem::exists(f, ec)) {
            files.emplace_back(f);
            return files;
        }
    // With neither installed the first is still listed, so the constructor's warning can name it.
    files.emplace_back(cjk[0]);
    return files;
}

FontSet::FontSet(const std::vector<std::string>& files) : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->library) != 0) {
        Log::Error("FreeType does not start; text draws as boxes");
        // The face list stays empty, so FaceFor answers -1 for every character and the destructor
        // skips the library.
        impl_->library = nullptr;
        return;
    }
    for (const std::string& f : files) {
        FT_Face face = nullptr;
        if (FT_New_Face(impl_->library, f.c_str(), 0, &face) != 0) {
            Log::Warning("font " + f + " could not be loaded; its characters draw as boxes");
            continue;
        }
        impl_->faces.push_back(face);
        impl_->files.push_back(f);
        impl_->faceSizes.push_back(0);
    }
}

FontSet::~FontSet() {
    // Faces go first: FT_Done_FreeType also frees the faces it still owns, and releasing one after
    // that would touch freed memory.
    for (FT_Face f : impl_->faces)
        FT_Done_Face(f);
    if (impl_->library) FT_Done_FreeType(impl_->library);
}

int FontSet::FaceCount() const {
    return static_cast<int>(impl_->faces.size());
}

const std::string& FontSet::FaceFile(int face) const {
    return impl_->files[static_cast<std::size_t>(face)];
}

int FontSet::FaceFor(char32_t codepoint) const {
    // FreeType reserves glyph index 0 for characters the face does not have.
    for (std::size_t i = 0; i < impl_->faces.size(); ++i)
        if (FT_Get_Char_Index(impl_->faces[i], codepoint) != 0) return static_cast<int>(i);
    return -1;
}

void FontSet::Rasterize(char32_t codepoint, int pixelSize, GlyphBitmap& out) {
    out.pixels.clear();
    out.width = out.height = out.left = out.top = 0;
    out.advance = pixelSize / 2;
    int faceIndex = FaceFor(codepoint);
    out.missing = faceIndex < 0;
    if (faceIndex >= 0) {
        FT_Face face = impl_->faces[static_cast<std::size_t>(faceIndex)];
        auto& size = impl_->faceSizes[static_cast<std::size_t>(faceIndex)];
        if (size != pixelSize) {
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
            size = pixelSize;
        }
        if (FT_Load_Char(face, codepoint, FT_LOAD_RENDER) == 0) {
            const FT_Bitmap& bm = face->glyph->bitmap;
            out.width = static_cast<int>(bm.width);
            out.height = static_cast<int>(bm.rows);
            out.left = face->glyph->bitmap_left;
            out.top = face->glyph->bitmap_top;
            // The advance comes in 1/64 pixel, so 640 becomes 10.
            out.advance = static_cast<int>(face->glyph->advance.x >> 6);
            out.pixels.resize(static_cast<std::size_t>(out.width * out.height));
            // Source rows step by pitch, which can be wider than the glyph; the copy is packed
            // with no padding.
            for (int y = 0; y < out.height; ++y)
                for (int x = 0; x < out.width; ++x)
                    out.pixels[static_cast<std::size_t>(y * out.width + x)] =
                        bm.buffer[y * bm.pitch + x];
            return;
        }
        out.missing = true;
    }
    // A hollow box, so a gap in the fonts shows on screen.
    if (codepoint == U' ' || codepoint == U'\t') return;
    out.width = pixelSize / 2;
    // At pixel size 20 the ascent is 18, so the box is 10 wide and 13 high and the pen moves 12.
    out.height = Ascent(pixelSize) * 3 / 4;
    out.left = 1;
    out.top = out.height;
    out.advance = out.width + 2;
    out.pixels.assign(static_cast<std::size_t>(out.width * out.height), 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            if (x == 0 || y == 0 || x == out.width - 1 || y == out.height - 1)
                out.pixels[static_cast<std::size_t>(y * out.width + x)] = 255;
}

bool NextCodepoint(std::string_view text, std::size_t& pos, char32_t& out) {
    if (pos >= text.size()) return false;
    const auto b0 = static_cast<unsigned char>(text[pos]);
    // The lead byte's high bits tell how many bytes follow: 0xE2 >> 4 is 14, so two do. A byte
    // that cannot start a sequence gives -1.
    int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 6 ? 1 : (b0 >> 4) == 14 ? 2 : (b0 >> 3) == 30 ? 3 : -1;
    if (extra < 0 || pos + static_cast<std::size_t>(extra) >= text.size()) {
        ++pos;
        out = 0xFFFD;
        return true;
    }
    // The mask keeps the lead byte's payload. For E2 82 AC it is 0x0F, leaving 2, and the loop
    // then builds 0x82 and 0x20AC.
    char32_t cp = extra == 0 ? b0 : b0 & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(i)]);
        // Skipping just the lead byte lets the next call start at the following byte, so a valid
        // character after a broken sequence is kept.
        if ((b & 0xC0) != 0x80) {
            ++pos;
            out = 0xFFFD;
            return true;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    pos += static_cast<std::size_t>(extra) + 1;
    out = cp;
    return true;
}

}  // namespace fps
