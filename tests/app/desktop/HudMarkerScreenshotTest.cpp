/*
 * Checks the HUD by what ends up in its pictures. One test starts the game, strikes the player
 * from three directions and compares frames read back before and after each blow, expecting the
 * new red pixels to centre on the matching side. The other draws nothing itself: it takes pairs of
 * marker sprites, loads their texture files and compares their opacity on a common grid. The
 * fixture holds the capture and comparison steps that the tests call.
 */
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/desktop/DesktopGame.h"
#include "app/desktop/Screenshot.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "fpskit/hud/kx_DamageIndicator.h"
#include "game/combat/PlayerHeartManager.h"
#include "game/missions/ui/SubmissionViewItem.h"
#include "game/missions/ui/TargetPointer.h"
#include "tests/app/desktop/DesktopGameTest.h"

// The HUD's markers as a player sees them: the damage indicator on the side
// a blow came from, and markers that differ in shape, not only in colour.

namespace {

constexpr int kWidth = fps::test::DesktopGameTest::kWidth;
constexpr int kHeight = fps::test::DesktopGameTest::kHeight;

// A sprite's coverage: which texels are mostly opaque, on a fixed grid so
// that pictures of different sizes compare.
struct Mask {
    static constexpr int kGrid = 32;
    std::vector<bool> on;
    int Count() const {
        int n = 0;
        for (bool b : on)
            n += b;
        return n;
    }
};

// Asks the decoder for four channels whatever the file holds, so alpha is at offset 3 of each
// texel. Returns false, with the mask untouched, when the file can't be loaded.
bool LoadMask(const std::string& file, Mask& mask) {
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!pixels) return false;
    mask.on.assign(Mask::kGrid * Mask::kGrid, false);
    for (int gy = 0; gy < Mask::kGrid; ++gy)
        for (int gx = 0; gx < Mask::kGrid; ++gx) {
            // Samples the middle of each grid cell. For w = 64, gx = 0 reads column 1 and gx = 31
            // reads column 63, so the index stays below w.
            const int x = (gx * 2 + 1) * w / (Mask::kGrid * 2);
            const int y = (gy * 2 + 1) * h / (Mask::kGrid * 2);
            mask.on[gy * Mask::kGrid + gx] = pixels[(y * w + x) * 4 + 3] > 128;
        }
    stbi_image_free(pixels);
    return true;
}

// Shared coverage over joint coverage: 1 for the same shape.
float Overlap(const Mask& a, const Mask& b) {
    int both = 0, either = 0;
    // Both masks must have the same number of cells, as those filled by LoadMask do, because a's
    // size bounds the reads from b.
    for (std::size_t i = 0; i < a.on.size(); ++i) {
        both += a.on[i] && b.on[i];
        either += a.on[i] || b.on[i];
    }
    // Two blank masks count as the same shape, which also avoids dividing by zero.
    return either ? static_cast<float>(both) / static_cast<float>(either) : 1;
}

class HudMarkerScreenshotTest : public fps::test::DesktopGameTest {
protected:
    // Runs the frames, then reads the picture of the last one. Frame gets false only for that last
    // frame, and Present is called by hand once the pixels have been copied. An empty png name
    // skips writing the picture.
    void Capture(int frames, std::vector<std::uint8_t>& rgb, const std::string& png) {
        for (int i = 0; i < frames; ++i)
            ASSERT_TRUE(game_->Frame(1.0 / 60.0, i + 1 < frames));
        int w = 0, h = 0;
        ASSERT_TRUE(game_->Window().ReadPixels(rgb, w, h));
        game_->Present();
        ASSERT_EQ(w, kWidth);
        ASSERT_EQ(h, kHeight);
        if (!png.empty()) {
            EXPECT_TRUE(WritePng(ArtifactPath(png), rgb, w, h));
        }
    }
    // The sprite must not be null; ExpectDifferentShapes asserts that before it calls here.
    std::string TextureFile(const fps::Sprite* sprite) const {
        return game_->World().ContentRoot() + "/resources/" + sprite->Texture();
    }
    void ExpectDifferentShapes(const fps::Sprite* a, const fps::Sprite* b, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        Mask ma, mb;
        ASSERT_TRUE(LoadMask(TextureFile(a), ma)) << TextureFile(a);
        ASSERT_TRUE(LoadMask(TextureFile(b), mb)) << TextureFile(b);
        // More than 20 of the 1024 cells must be opaque. Without this a blank picture would share
        // nothing with a real shape and pass the overlap check below.
        EXPECT_GT(ma.Count(), 20) << a->Texture() << " is a visible shape";
        EXPECT_GT(mb.Count(), 20) << b->Texture() << " is a visible shape";
        // Told apart without their colours: well under half their coverage shared.
        EXPECT_LT(Overlap(ma, mb), 0.5f) << a->Texture() << " against " << b->Texture();
    }
};

TEST_F(HudMarkerScreenshotTest, ABlowShowsTheIndicatorOnTheSideItCameFrom) {
    StartGame();
    // A fatal assertion inside StartGame only leaves StartGame, so the test has to stop itself
    // here.
    ASSERT_FALSE(HasFatalFailure());
    fps::World& world = game_->World();
    fps::SceneObject* player = world.FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    auto* heart = player->GetComponent<PlayerHeartManager>();
    ASSERT_NE(heart, nullptr);
    auto* indicator = world.FindObjectOfType<kx_DamageIndicator>();
    ASSERT_NE(indicator, nullptr) << "the level HUD carries a damage indicator";
    std::vector<std::uint8_t> before, after;
    // Half a second of game time passes before the heart's link to the indicator is checked. These
    // pixels aren't used: each side captures its own baseline.
    Capture(30, before, "");
    ASSERT_EQ(heart->damageIndicator.Get(), indicator) << "found by the health";
    const auto* centreRect = indicator->GetComponent<fps::RectTransform>();
    ASSERT_NE(centreRect, nullptr);
    // Converts UI units to picture pixels. UI y grows upward while picture rows grow downward,
    // hence the flip: with kHeight 600 and a screen height of 1200, k is 0.5 and y = 600 lands on
    // row 299.
    const float k = static_cast<float>(kHeight) / fps::Screen::Height();
    const float cx = centreRect->Position().x * k;
    const float cy = kHeight - 1 - centreRect->Position().y * k;
    // The circle's radius on screen, from where the first arc stands once shown.
    float radius = 0;

    struct Side {
        const char* name;
        float dx, dy;  // where the arc's pixels lie from the centre, rows downward
    };
    const Side sides[] = {{"left", -1, 0}, {"right", 1, 0}, {"behind", 0, 1}};
    for (const Side& side : sides) {
        SCOPED_TRACE(side.name);
        // Until the last arc has faded (and no soldier's shot is showing one).
        for (int i = 0; i < 240 && indicator->ShownCount() > 0; ++i)
            ASSERT_TRUE(game_->Frame(1.0 / 60.0, true));
        // The wait above is capped at 240 frames, four seconds of game time, so an arc that never
        // fades fails here instead of hanging the test.
        ASSERT_EQ(indicator->ShownCount(), 0);
        // A fresh baseline right before the blow keeps the later difference down to what changed
        // in the next two frames.
        Capture(1, before, "");
        const fps::Transform& view = fps::Camera::Main()->GetTransform();
        // The blow travels from the shooter to the player.
        const fps::Vector3 blow = side.dy > 0   ? view.Forward()
                                  : side.dx < 0 ? view.Right()
                                                : view.Right() * -1.0f;
        // Put back after the capture, so the blows don't add up over the three sides.
        const float health = heart->health;
        heart->TakeDamageFrom(1, blow);
        heart->EndDamage();  // the red overlay would hide what is looked for
        Capture(2, after, std::string("damage-indicator-") + side.name + ".png");
        heart->health = health;
        for (std::size_t i = 0; i < indicator->arcs.size(); ++i)
            if (indicator->ArcAlpha(static_cast<int>(i)) > 0) {
                // The arc's offset from the centre is in UI units; its length times k is the
                // circle's radius in pixels.
                const fps::Vector3 d =
                    indicator->arcs[i]->GetComponent<fps::RectTransform>()->Position() -
                    centreRect->Position();
                radius = std::hypot(d.x, d.y) * k;
            }
        ASSERT_GT(radius, 20) << "an arc is shown, around the crosshair";

        // The indicator's red, new in this frame, near the circle around the centre.
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const float d = std::hypot(x - cx, y - cy);
                // Keeps a ring around the centre: for a radius of 100, distances from 50 to 150.
                // Red elsewhere on the HUD is ignored.
                if (d < radius * 0.5f || d > radius * 1.5f) continue;
                const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 3;
                const int r = after[i], g = after[i + 1], b = after[i + 2];
                const int changed = std::abs(r - before[i]) + std::abs(g - before[i + 1]) +
                                    std::abs(b - before[i + 2]);
                // Red alone isn't enough, since the scene may already hold some. A pixel going
                // from (120, 100, 90) to (200, 40, 40) changes by 80 + 60 + 50 = 190 and counts;
                // one that was already that red changes by 0 and doesn't.
                if (r > 150 && g < 90 && b < 90 && changed > 60) {
                    sx += x - cx;
                    sy += y - cy;
                    ++n;
                }
            }
        // Also guarantees that the averages below don't divide by zero.
        ASSERT_GT(n, 100) << "the arc's pixels";
        const float mx = static_cast<float>(sx / n), my = static_cast<float>(sy / n);
        // Dividing by the radius makes the mean offset comparable with the unit direction in the
        // table. For "left" and a radius of 100, mx must lie between -130 and -70 and my between
        // -30 and 30.
        EXPECT_NEAR(mx / radius, side.dx, 0.3f) << mx << "," << my;
        EXPECT_NEAR(my / radius, side.dy, 0.3f) << mx << "," << my;
    }
}

TEST_F(HudMarkerScreenshotTest, PointerAndStageMarkersDifferInShapeNotOnlyColour) {
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    fps::World& world = game_->World();
    const auto* pointer = world.FindObjectOfType<TargetPointer>(true);
    ASSERT_NE(pointer, nullptr);
    ExpectDifferentShapes(pointer->PointerIcon(), pointer->OutOfScreenIcon(),
                          "target on screen and held at the edge");
    // The markers are read straight from the row's template, so no mission list has to be opened.
    fps::SceneObject* row = world.Templates().Get("StageRow");
    ASSERT_NE(row, nullptr);
    const auto* stage = row->GetComponent<SubmissionViewItem>();
    ASSERT_NE(stage, nullptr);
    // Checked here because the markers are dereferenced for their sprites below;
    // ExpectDifferentShapes only checks the sprites.
    ASSERT_NE(stage->NotCompliteMarker(), nullptr);
    ASSERT_NE(stage->CompliteMarker(), nullptr);
    ExpectDifferentShapes(stage->NotCompliteMarker()->GetSprite(),
                          stage->CompliteMarker()->GetSprite(), "stage open and done");
}

}  // namespace
