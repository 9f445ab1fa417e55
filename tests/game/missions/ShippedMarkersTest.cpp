// The shipped mission HUD tells its states by picture, so a player who cannot
// tell its colours apart can still read them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "game/missions/ui/SubmissionViewItem.h"
#include "tests/game/missions/MissionTestSupport.h"
#include "tests/harness/TestWorld.h"

namespace missions_test {
namespace {

class ShippedMarkersTest : public ::testing::Test {
protected:
    // The world member is constructed before SetUp runs, so the types are registered after it but
    // ahead of the first template request in the test body.
    void SetUp() override { RegisterTypes(); }
    fps::test::TestWorld tw;  // the shipped content
};

TEST_F(ShippedMarkersTest, StageMarkersArePicturesThatDifferAndTheDoneOneShowsOnCompletion) {
    fps::SceneObject* original = tw.world().Templates().Get("StageRow");
    ASSERT_NE(original, nullptr);
    fps::SceneObject& row = tw.world().Instantiate(*original);
    auto* item = row.GetComponent<SubmissionViewItem>();
    ASSERT_NE(item, nullptr);
    fps::Image* open = item->NotCompliteMarker();
    fps::Image* done = item->CompliteMarker();
    ASSERT_NE(open, nullptr);
    ASSERT_NE(done, nullptr);
    // Both markers need a sprite whose texture exists as a regular file under the content's
    // resources folder; a sprite naming an absent file fails.
    for (const fps::Image* marker : {open, done}) {
        const fps::Sprite* sprite = marker->GetSprite();
        ASSERT_NE(sprite, nullptr) << marker->Owner().Name() << " is more than a coloured square";
        EXPECT_TRUE(
            std::filesystem::is_regular_file(tw.contentRoot() + "/resources/" + sprite->Texture()))
            << sprite->Texture();
    }
    // Compares texture paths, not pixels: two differently named copies of one picture would pass.
    EXPECT_NE(open->GetSprite()->Texture(), done->GetSprite()->Texture());

    // The first pair checks the state the template itself gives a new row, before any call; the
    // second shows that Complite swaps the markers, so exactly one is active each time.
    EXPECT_TRUE(open->Owner().ActiveSelf());
    EXPECT_FALSE(done->Owner().ActiveSelf());
    item->Complite();
    EXPECT_FALSE(open->Owner().ActiveSelf());
    EXPECT_TRUE(done->Owner().ActiveSelf());
}

}  // namespace
}  // namespace missions_test
