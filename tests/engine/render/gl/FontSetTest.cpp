/*
 * Checks the path from UTF-8 text to glyphs in the atlas: decoding, choosing a font face for a
 * character, rasterising it, and packing the bitmap. The locale test runs the shipped tables
 * through the decoder and the default fonts, and so ties content and fonts together. The atlas
 * tests need real fonts and are skipped without them, whereas the locale test fails if a font file
 * is absent. A GlyphAtlas draws its glyphs from the FontSet it is built on, so the FontSet is
 * declared first and outlives it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/gl/FontSet.h"
#include "engine/render/gl/GlyphAtlas.h"

namespace fps::test {
namespace {

// Calls NextCodepoint until it returns false; pos carries the read position from one call to the
// next.
std::u32string Decode(std::string_view s) {
    std::u32string out;
    std::size_t pos = 0;
    char32_t cp = 0;
    while (NextCodepoint(s, pos, cp))
        out.push_back(cp);
    return out;
}

TEST(NextCodepointTest, DecodesUtf8AndReplacesBrokenSequences) {
    struct Case {
        const char* text;
        std::u32string expected;
    };
    // A broken sequence costs one replacement character and decoding resumes at the next usable
    // byte: E6 41 42 gives U+FFFD, then A and B. The FF case is split into two literals because a
    // hex escape would otherwise take the following "a" as another digit.
    const Case cases[] = {
        {"Ab", U"Ab"},
        {"\xD0\x96", U"\u0416"},              // Cyrillic Zhe, two bytes
        {"\xE6\x8C\x87", U"\u6307"},          // CJK, three bytes
        {"\xF0\x9F\x98\x80", U"\U0001F600"},  // four bytes
        {"\xD0", U"\uFFFD"},                  // cut short at the end
        {"\xE6\x41\x42", U"\uFFFDAB"},        // continuation byte missing
        {"\xFF"
         "a",
         U"\uFFFDa"},         // never a lead byte
        {"\x80", U"\uFFFD"},  // stray continuation byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.text), c.expected) << c.text;
}

// The fallback is relative, so without the variable the test depends on the working directory.
std::string ContentDir() {
    const char* dir = std::getenv("FPS_CONTENT_DIR");
    return dir ? dir : "content";
}

// Walks objects and arrays to any depth. Iterating a JSON object yields its values, so keys are
// not collected.
void CollectStrings(const nlohmann::json& j, std::vector<std::string>& out) {
    if (j.is_string()) out.push_back(j.get<std::string>());
    if (j.is_object() || j.is_array())
        for (const auto& v : j)
            CollectStrings(v, out);
}

// Every character of every shipped locale table has a glyph in the fonts
// the game draws with, so no player sees a box instead of a letter.
TEST(FontSetTest, EveryCharacterOfEveryLocaleTableHasAGlyph) {
    FontSet fonts;
    for (const std::string& f : FontSet::DefaultFontFiles())
        ASSERT_TRUE(std::filesystem::exists(f))
            << f << " is missing; scripts/install-deps.sh installs the game's fonts";
    // Existing files are not enough: a face that failed to load would leave the count short.
    ASSERT_EQ(fonts.FaceCount(), static_cast<int>(FontSet::DefaultFontFiles().size()));

    const std::filesystem::path dir = std::filesystem::path(ContentDir()) / "resources" / "Locales";
    int tables = 0;
    std::set<std::string> faceUse;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        ++tables;
        std::ifstream in(entry.path());
        const nlohmann::json table = nlohmann::json::parse(in);
        std::vector<std::string> texts;
        CollectStrings(table, texts);
        // Keyed by character, and emplace keeps the first text, so a character missing from many
        // strings is reported once per table with one example.
        std::map<char32_t, std::string> missing;
        for (const std::string& t : texts)
            for (char32_t cp : Decode(t)) {
                // Control characters such as line breaks are not drawn and need no glyph.
                if (cp < 0x20) continue;
                const int face = fonts.FaceFor(cp);
                if (face < 0)
                    missing.emplace(cp, t);
                else
                    faceUse.insert(fonts.FaceFile(face));
            }
        for (const auto& [cp, text] : missing)
            ADD_FAILURE() << entry.path().filename() << ": U+" << std::hex
                          << static_cast<unsigned>(cp) << " in \"" << text << "\" has no glyph";
    }
    // An exact count, so adding or removing a locale table means changing it here. It also stops
    // an empty folder from passing.
    EXPECT_EQ(tables, 13);
    // Both fonts are in use: Latin and Cyrillic from one, CJK from the other.
    EXPECT_EQ(faceUse.size(), 2u);
}

TEST(FontSetTest, AMissingFontIsNamedOnceAndItsCharactersDrawAsBoxes) {
    // Must exist before the FontSet, whose constructor logs the message.
    LogCapture log;
    FontSet fonts({"/nonexistent/NoSuchFont.ttf"});
    EXPECT_EQ(fonts.FaceCount(), 0);
    EXPECT_EQ(log.Count("font /nonexistent/NoSuchFont.ttf could not be loaded; its characters "
                        "draw as boxes"),
              1);
    GlyphBitmap g;
    fonts.Rasterize(U'A', 20, g);
    EXPECT_TRUE(g.missing);
    // With more than 2 pixels each way the box has an inside, so the centre pixel read below is
    // not part of the border.
    ASSERT_GT(g.width, 2);
    ASSERT_GT(g.height, 2);
    // A hollow box: lit border, dark inside.
    EXPECT_EQ(g.pixels[0], 255);
    // Pixels lie row by row: the middle row times the width, plus the middle column.
    EXPECT_EQ(g.pixels[static_cast<std::size_t>(g.height / 2 * g.width + g.width / 2)], 0);
    EXPECT_GT(g.advance, 0);
}

TEST(GlyphAtlasTest, GlyphsGetTheirOwnPlaceAndAreRasterisedOnce) {
    FontSet fonts;
    if (fonts.FaceCount() == 0) GTEST_SKIP() << "no fonts installed";
    GlyphAtlas atlas(fonts);
    const AtlasGlyph a = atlas.Get(U'A', 24);
    const AtlasGlyph b = atlas.Get(U'\u0416', 24);
    const AtlasGlyph bigA = atlas.Get(U'A', 48);
    EXPECT_FALSE(a.missing);
    EXPECT_FALSE(b.missing);
    EXPECT_GT(bigA.height, a.height);
    // Disjoint rectangles in the atlas.
    auto overlap = [](const AtlasGlyph& p, const AtlasGlyph& q) {
        // Rectangles that merely share an edge do not count as overlapping, so glyphs may be
        // packed side by side.
        return p.u0 < q.u1 && q.u0 < p.u1 && p.v0 < q.v1 && q.v0 < p.v1;
    };
    EXPECT_FALSE(overlap(a, b));
    EXPECT_FALSE(overlap(a, bigA));
    EXPECT_FALSE(overlap(b, bigA));
    // The atlas holds the glyph's coverage where its coordinates say.
    int lit = 0;
    // Texture coordinates run from 0 to 1; multiplying by the atlas size gives the glyph's first
    // pixel.
    const int x0 = static_cast<int>(a.u0 * GlyphAtlas::kSize),
              y0 = static_cast<int>(a.v0 * GlyphAtlas::kSize);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            lit += atlas.Pixels()[static_cast<std::size_t>((y0 + y) * GlyphAtlas::kSize + x0 + x)] >
                   128;
    EXPECT_GT(lit, 10);
    // Clearing the dirty state first makes the repeated Get telling: rasterising again would
    // change the pixels and set it once more.
    atlas.MarkUploaded();
    atlas.Get(U'A', 24);
    EXPECT_FALSE(atlas.Dirty());
}

TEST(GlyphAtlasTest, AFullAtlasStartsOverAtTheNextFrame) {
    FontSet fonts;
    if (fonts.FaceCount() == 0) GTEST_SKIP() << "no fonts installed";
    GlyphAtlas atlas(fonts);
    // Large CJK glyphs fill the atlas well before the run ends.
    char32_t cp = 0x4E00;
    bool overflowed = false;
    // A width of 0 is how Get reports that there is no room. The loop still advances cp after the
    // failing call, so the Get after BeginFrame asks for the character following the one that did
    // not fit.
    for (int i = 0; i < 2000 && !overflowed; ++i, ++cp)
        overflowed = atlas.Get(cp, 96).width == 0;
    ASSERT_TRUE(overflowed);
    atlas.BeginFrame();
    const AtlasGlyph g = atlas.Get(cp, 96);
    EXPECT_GT(g.width, 0);
    // The origin is the first place handed out, which shows that packing began again rather than
    // finding a leftover gap.
    EXPECT_EQ(g.u0, 0);
    EXPECT_EQ(g.v0, 0);
}

}  // namespace
}  // namespace fps::test
