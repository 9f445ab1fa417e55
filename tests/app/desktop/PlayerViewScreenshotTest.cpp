/*
 * Runs the desktop game for a set number of frames, reads the last one back as RGB and checks
 * colours at chosen places. World points are projected through the main camera to a pixel, while
 * canvas rectangles are scanned whole. Both read the frame kept by the latest Capture, so moving
 * the camera or changing the world calls for a new Capture before looking again. Some tests clear
 * the scene and build a small one against the sky, where a sky-coloured pixel means that nothing
 * was drawn there; others play the game's own scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/desktop/DesktopGame.h"
#include "app/desktop/Screenshot.h"
#include "enemyai/health/EnemyHealth.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ModelInstance.h"
#include "engine/anim/ModelLibrary.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/GlSceneDrawer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "fpskit/hud/kx_EquippedWeaponUI.h"
#include "fpskit/player/kx_FirstPersonController.h"
#include "tests/app/desktop/DesktopGameTest.h"

// What a player sees of the things near them: pick-ups, dead soldiers, a wall
// in their face, the touch buttons.

namespace {

constexpr int kWidth = fps::test::DesktopGameTest::kWidth;
constexpr int kHeight = fps::test::DesktopGameTest::kHeight;

// Channels run from 0 to 255. They are kept as int so that differences between two colours can go
// negative without wrapping.
struct Rgb {
    int r = 0, g = 0, b = 0;
    int Luma() const { return (r * 3 + g * 6 + b) / 10; }
};

// The first object of that name anywhere under `root`.
fps::Transform* FindBelow(fps::Transform& root, std::string_view name) {
    // Depth first, with a child tested before its own subtree. The root's own name is not tested,
    // and the result is null when nothing matches.
    for (fps::Transform* c : root.Children()) {
        if (c->Owner().Name() == name) return c;
        if (fps::Transform* t = FindBelow(*c, name)) return t;
    }
    return nullptr;
}

class PlayerViewScreenshotTest : public fps::test::DesktopGameTest {
protected:
    // Draws the given number of frames and keeps the last. That one is run with false and
    // presented after the read-back, because the back buffer is not dependable once swapped. At
    // least one frame is needed for a fresh picture.
    void Capture(int frames, const std::string& png) {
        for (int i = 0; i < frames; ++i)
            ASSERT_TRUE(game_->Frame(1.0 / 60.0, i + 1 < frames));
        int w = 0, h = 0;
        ASSERT_TRUE(game_->Window().ReadPixels(rgb_, w, h));
        game_->Present();
        // At and Project index with the constants and not with the size read back, so a frame of
        // another size must stop here.
        ASSERT_EQ(w, kWidth);
        ASSERT_EQ(h, kHeight);
        EXPECT_TRUE(WritePng(ArtifactPath(png), rgb_, w, h));
    }
    // No bounds check: callers keep x below kWidth and y below kHeight.
    Rgb At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 3;
        return {rgb_[i], rgb_[i + 1], rgb_[i + 2]};
    }
    // Where a world point lands in the read-back frame (rows from the top).
    bool Project(fps::Vector3 world, int& x, int& y) const {
        const fps::Camera* cam = fps::Camera::Main();
        if (!cam) return false;
        // Uses the camera as it stands now, whereas the pixels are from the last Capture. The two
        // agree only if the camera has not moved in between.
        const fps::Vector3 s = cam->WorldToScreenPoint(world);
        x = static_cast<int>(s.x * kWidth / fps::Screen::Width());
        // Screen y grows upwards, rows grow downwards: a y of 0 lands in row kHeight - 1, the
        // bottom one.
        y = kHeight - 1 - static_cast<int>(s.y * kHeight / fps::Screen::Height());
        // A point behind the camera can still yield coordinates inside the frame, so the depth is
        // tested as well.
        return s.z > 0 && x >= 0 && x < kWidth && y >= 0 && y < kHeight;
    }
    Rgb Seen(fps::Vector3 world) const {
        int x = 0, y = 0;
        // A point out of view fails the test without ending it. The bounds are therefore tested
        // again below, and black is returned rather than reading past the buffer.
        EXPECT_TRUE(Project(world, x, y)) << world.x << "," << world.y << "," << world.z;
        return x >= 0 && y >= 0 && x < kWidth && y < kHeight ? At(x, y) : Rgb{};
    }
    bool IsSky(Rgb c) const {
        // The sky colour is taken from the scene's lighting, so the check follows the scene in
        // use. Each channel may differ by up to 15.
        const fps::Color sky = game_->Renderer().Scene().Lighting().sky;
        return std::abs(c.r - static_cast<int>(sky.r * 255)) < 16 &&
               std::abs(c.g - static_cast<int>(sky.g * 255)) < 16 &&
               std::abs(c.b - static_cast<int>(sky.b * 255)) < 16;
    }
    // A camera of the test's own replaces the main one, at `from` looking at `at`.
    void LookFrom(fps::Vector3 from, fps::Vector3 at) {
        // The old camera is switched off before the new one is tagged, so that Camera::Main has
        // one enabled candidate from the two. A Capture has to follow before Seen gives pixels
        // from the new view.
        if (fps::Camera* main = fps::Camera::Main()) main->SetEnabled(false);
        fps::SceneObject& eye = game_->World().CreateObject("TestEye");
        eye.SetTag(fps::Camera::kMainCameraTag);
        eye.AddComponent<fps::Camera>();
        eye.GetTransform().SetPosition(from);
        eye.GetTransform().SetRotation(fps::Quaternion::LookRotation(at - from));
    }
    // Pixels of a canvas rectangle, shrunk by `inset` of its size on each side, whose luma
    // passes `test`.
    template <class Test>
    int Pixels(fps::UiRect r, float inset, Test test) const {
        const float k = static_cast<float>(kHeight) / fps::Screen::Height();
        // The inset is cut from both sides: 0.1 of a box 200 wide leaves the middle 160.
        const float dx = r.width * inset, dy = r.height * inset;
        int count = 0;
        for (int y = static_cast<int>((fps::Screen::Height() - r.YMax() + dy) * k);
             y < static_cast<int>((fps::Screen::Height() - r.y - dy) * k); ++y)
            for (int x = static_cast<int>((r.x + dx) * k);
                 x < static_cast<int>((r.XMax() - dx) * k); ++x)
                if (x >= 0 && y >= 0 && x < kWidth && y < kHeight && test(At(x, y))) ++count;
        return count;
    }

    std::vector<std::uint8_t> rgb_;
};

// Sets the pick-ups out on an empty stage, so that anything drawn beyond the cases would hide the
// sky at the sampled points.
TEST_F(PlayerViewScreenshotTest, PickupsShowTheirCasesAndNotTheirWalkInVolumes) {
    options_.scene = "Demo";
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    fps::World& world = game_->World();
    // Clears the loaded scene, so what stands in the picture is what this test creates.
    world.ResetActiveScene("Pickups");
    fps::SceneObject& floor = world.CreateObject("Floor");
    // The box is 1 high and centred at -0.5, which puts its top at y = 0, where the pick-ups are
    // placed.
    floor.GetTransform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<fps::BoxCollider>()->SetSize({20, 1, 20});
    struct Case {
        const char* name;
        float x;
        // A face colour on the front, seen at a height above the ground.
        float markY;
        bool red, yellow;
    };
    // The two stand 2.4 m apart, left and right of the middle, and fit one picture. The last two
    // fields choose which colour test the mark gets.
    const Case cases[] = {
        {"props/MedicalKit", -1.2f, 0.16f, true, false},
        {"props/AmmoBox", 1.2f, 0.07f, false, true},
    };
    for (const Case& c : cases) {
        fps::SceneObject* t = world.Templates().Get(c.name);
        ASSERT_NE(t, nullptr) << c.name;
        world.Instantiate(*t, {c.x, 0, 0}, fps::Quaternion::Identity());
    }
    // The camera looks towards positive z, so the faces it sees are on the negative side; hence
    // the z of -0.22 in the samples of the front.
    LookFrom({0, 1.0f, -2.6f}, {0, 0.5f, 0});
    Capture(2, "pickups.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(IsSky(Seen({c.x, 0.2f, -0.1f}))) << "the case is drawn";
        // Inside the 2.6 m walk-in volume but above the case: the sky behind.
        EXPECT_TRUE(IsSky(Seen({c.x, 1.2f, -0.2f}))) << "the volume is not drawn";
        EXPECT_TRUE(IsSky(Seen({c.x, 1.6f, 0.8f})));
        // The front carries a mark, a red cross or a yellow stencil band.
        const Rgb mark = Seen({c.x, c.markY, -0.22f});
        if (c.red) {
            // Compares channels with each other instead of with a fixed colour, so shading that
            // scales them together matters less. A red mark has to lead green by more than 60.
            EXPECT_GT(mark.r, mark.g + 60) << mark.r << "," << mark.g << "," << mark.b;
        }
        if (c.yellow) {
            EXPECT_GT(mark.g, mark.b + 60) << mark.r << "," << mark.g << "," << mark.b;
        }
        // Beside the mark the case's own colour.
        const Rgb side = Seen({c.x + 0.25f, 0.22f, -0.22f});
        // Sum of the three channel differences. It keeps the mark test from passing on a case that
        // is that colour all over.
        EXPECT_GT(std::abs(side.r - mark.r) + std::abs(side.g - mark.g) + std::abs(side.b - mark.b),
                  60);
    }
}

// Compares the same soldier before and after death, so the starting height of the rifle and the
// presence of the muzzle have to be recorded before the shot.
TEST_F(PlayerViewScreenshotTest, ADeadSoldierKeepsTheRifleInHandOnTheGround) {
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    Capture(30, "dead-soldier-alive.png");
    fps::World& world = game_->World();
    std::vector<EnemyHealth*> enemies;
    world.FindObjectsOfType(enemies);
    ASSERT_FALSE(enemies.empty());
    // The lowest one stands on the yard's floor.
    EnemyHealth* enemy = enemies.front();
    for (EnemyHealth* e : enemies)
        if (e->GetTransform().Position().y < enemy->GetTransform().Position().y) enemy = e;
    auto* anim = enemy->GetComponent<fps::Animator>();
    ASSERT_NE(anim, nullptr);
    fps::Transform* hand = anim->GetBoneTransform(fps::HumanBone::RightHand);
    ASSERT_NE(hand, nullptr);
    fps::Transform* rifle = FindBelow(enemy->GetTransform(), "Rifle");
    ASSERT_NE(rifle, nullptr);
    // Shows that the muzzle exists while the soldier lives; otherwise finding none later would
    // prove nothing.
    ASSERT_NE(FindBelow(enemy->GetTransform(), "muzzle"), nullptr);
    const float ground = enemy->GetTransform().Position().y;
    // Copied as a value, since the rifle is looked up afresh after the death and this height is
    // still needed then.
    const fps::Vector3 held = rifle->Position();
    // Shot in the chest from the player's side, as in play.
    fps::Transform* chest = anim->GetBoneTransform(fps::HumanBone::Chest);
    ASSERT_NE(chest, nullptr);
    auto* chestCollider = chest->Owner().GetComponent<fps::Collider>();
    ASSERT_NE(chestCollider, nullptr);
    const fps::SceneObject* player = world.FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    // From player to chest with the height removed, so the shot pushes level and away from the
    // player.
    fps::Vector3 shot = chest->Position() - player->GetTransform().Position();
    shot.y = 0;
    enemy->TakeDamage(chest->Position(), shot.Normalized(), 1000, chestCollider, nullptr);
    // All that follows is about a corpse, so a soldier who survives the damage ends the test here.
    ASSERT_TRUE(enemy->dead);
    // 150 frames are two and a half seconds, time for the body to fall and come to rest.
    Capture(150, "dead-soldier-far.png");
    // The gun object the soldier shot from is gone; the rifle as drawn is still in the hand.
    EXPECT_EQ(FindBelow(enemy->GetTransform(), "muzzle"), nullptr);
    rifle = FindBelow(enemy->GetTransform(), "Rifle");
    ASSERT_NE(rifle, nullptr);
    EXPECT_TRUE(rifle->IsChildOf(*hand));
    const fps::Vector3 lying = rifle->Position();
    EXPECT_LT(lying.y - ground, 0.7f) << "down with the body";
    // At least 0.4 m lower than it was held. This holds apart from the limit above, which measures
    // from the soldier's own ground.
    EXPECT_LT(lying.y + 0.4f, held.y);

    const fps::Vector3 hips = anim->GetBoneTransform(fps::HumanBone::Hips)->Position();
    // The view is aimed at where the hips ended up, not at the starting place, because the body
    // moves as it falls.
    LookFrom(hips + fps::Vector3(2.2f, 1.4f, -1.2f), hips);
    Capture(2, "dead-soldier.png");
}

// Draws the model with and without its rifle joint and looks at the same world point both times.
TEST_F(PlayerViewScreenshotTest, ThePartOfASkinWhoseJointIsGoneIsNotDrawn) {
    options_.scene = "Demo";
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    fps::World& world = game_->World();
    world.ResetActiveScene("Models");
    auto model = fps::Models().Load("models/soldier.gltf");
    ASSERT_NE(model, nullptr);
    fps::SceneObject& root = world.CreateObject("Soldier");
    fps::InstantiateModel(world, model, &root.GetTransform());
    fps::Transform* rifle = FindBelow(root.GetTransform(), "Rifle");
    ASSERT_NE(rifle, nullptr);
    // From the soldier's side the rifle's front half stands out before the body, against
    // the sky.
    const fps::Vector3 front = rifle->Position() + rifle->Forward() * 0.28f;
    LookFrom({4, 1.1f, 0.3f}, {0, 1.1f, 0.3f});
    Capture(2, "skin-joint-held.png");
    // Proves that the point is covered by the rifle while the joint exists, so sky there later
    // means a real change.
    EXPECT_FALSE(IsSky(Seen(front)));
    world.Destroy(rifle->Owner());
    Capture(2, "skin-joint-gone.png");
    EXPECT_TRUE(IsSky(Seen(front))) << "no rifle left standing where it was";
    // The body must still be there: a skin that vanished whole would pass the check above.
    EXPECT_FALSE(IsSky(Seen(root.GetTransform().Position() + fps::Vector3(0, 1.1f, 0))));
}

// Places the player against the north wall and checks two things in turn: that no sky shows
// through at the edges of the view, and that the gun stays visible although its barrel is inside
// the wall.
TEST_F(PlayerViewScreenshotTest, FaceToAWallThePlayerSeesTheWallAndTheWholeGun) {
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    fps::World& world = game_->World();
    fps::SceneObject* player = world.FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    auto* controller = player->GetComponent<kx_FirstPersonController>();
    ASSERT_NE(controller, nullptr);
    const fps::SceneObject* wall = world.Find("Yard/WallNorth");
    ASSERT_NE(wall, nullptr);
    const auto* box = wall->GetComponent<fps::BoxCollider>();
    ASSERT_NE(box, nullptr);
    // The player stands on the side of smaller z, so the near face is the centre less half the
    // thickness: a centre of 20 and a thickness of 0.5 give 19.75. This takes the wall as unscaled
    // and not turned.
    const float face = wall->GetTransform().Position().z - box->Size().z / 2;
    // The gun is out once its draw has played.
    Capture(60, "level1-armed.png");
    fps::Vector3 at = player->GetTransform().Position();
    at.x += 6;
    // A quarter of a metre short of the face. The 6 m along x chooses the stretch of wall to stand
    // at.
    at.z = face - 0.25f;
    player->GetTransform().SetPosition(at);
    // LookAt takes a transform, so one spare object carries the wanted heading and is turned again
    // for each view.
    fps::SceneObject& heading = world.CreateObject("Heading");
    auto look = [&](float pitch, float yaw) {
        heading.GetTransform().SetRotation(fps::Quaternion::Euler(pitch, yaw, 0));
        controller->GetMouseLook()->LookAt(heading.GetTransform(), true);
    };
    const fps::Camera* cam = fps::Camera::Main();
    ASSERT_NE(cam, nullptr);

    // Turned half away and looking down, the corner of the view reaches furthest
    // towards the wall: still no sky through it, along either edge of the view.
    for (float yaw : {-45.0f, 45.0f}) {
        SCOPED_TRACE(yaw);
        look(20, yaw);
        Capture(20, yaw < 0 ? "wall-corner-left.png" : "wall-corner-right.png");
        // If the player were pushed back from the wall, the sky test would pass without testing
        // anything.
        ASSERT_LT(face - cam->GetTransform().Position().z, 0.45f) << "up against the wall";
        // The half of the view towards the wall.
        const bool wallOnRight = cam->GetTransform().Right().z > 0;
        // Distances in from the edge on the wall's side: almost at the edge, a quarter and half
        // way across. With eleven rows that makes 33 samples for each view.
        const int xs[] = {2, kWidth / 4, kWidth / 2};
        int sky = 0;
        for (int gy = 1; gy <= 11; ++gy)
            for (int x : xs)
                sky += IsSky(At(wallOnRight ? kWidth - 1 - x : x, kHeight * gy / 12));
        EXPECT_EQ(sky, 0);
    }

    look(0, 0);
    Capture(20, "wall-close.png");
    // A cosine of 0.95 is about 18 degrees, so the view is close to square on to the wall.
    ASSERT_GT(cam->GetTransform().Forward().z, 0.95f) << "facing it";
    // The gun is drawn over the wall it pokes into: its barrel is not the wall's colour.
    fps::SceneObject* barrel = nullptr;
    // Walks the player's tree with an explicit stack. A barrel counts when it is active and under
    // the camera, so one on a gun that is put away is passed over.
    std::vector<fps::SceneObject*> stack{player};
    while (!stack.empty() && !barrel) {
        fps::SceneObject* o = stack.back();
        stack.pop_back();
        if (o->Name() == "Barrel" && o->ActiveInHierarchy() &&
            o->GetTransform().IsChildOf(cam->GetTransform()))
            barrel = o;
        for (fps::Transform* c : o->GetTransform().Children())
            stack.push_back(&c->Owner());
    }
    ASSERT_NE(barrel, nullptr) << "the held gun's barrel";
    const fps::Vector3 gun = barrel->GetTransform().Position();
    // Without this the colour test below would say nothing, because a barrel in front of the wall
    // is visible in any case.
    EXPECT_GT(gun.z, face) << "the barrel reaches into the wall";
    // Sampled up and to the left of the centre, in the same frame as the gun, so both are seen
    // under the same light.
    const Rgb wallColour = At(kWidth / 4, kHeight / 3);
    const Rgb gunColour = Seen(gun);
    EXPECT_LT(gunColour.Luma() + 40, wallColour.Luma())
        << "gun " << gunColour.r << "," << gunColour.g << "," << gunColour.b << " wall "
        << wallColour.r << "," << wallColour.g << "," << wallColour.b;
}

TEST_F(PlayerViewScreenshotTest, TouchButtonsShowSymbolsAndTheAmmunitionCounterIsClearOfThem) {
    // Has to be set before StartGame, which starts the game with these options.
    options_.mobile = true;
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    Capture(30, "touch-buttons.png");
    fps::World& world = game_->World();
    const char* buttons[] = {
        "Fire",    "Aim", "Reload", "Jump", "Crouch", "Weapons/WeaponLeft", "Weapons/WeaponRight",
        "Joystick"};
    // Filled in the order of the names, so the index of a rectangle also gives its button's name
    // in the overlap message below.
    std::vector<fps::UiRect> rects;
    for (const char* name : buttons) {
        SCOPED_TRACE(name);
        const fps::SceneObject* b = world.Find(std::string("OnScreenControls/") + name);
        ASSERT_NE(b, nullptr);
        const auto* image = b->GetComponent<fps::Image>();
        ASSERT_NE(image, nullptr);
        EXPECT_NE(image->GetSprite(), nullptr);
        const fps::UiRect r = b->GetComponent<fps::RectTransform>()->WorldRect();
        rects.push_back(r);
        // A light symbol on a darker pad, not one flat square: some pixels near the
        // lightest, many well below it.
        int lightest = 0;
        // This pass accepts all pixels, so its result is the number scanned, and it finds the
        // brightest on the way. It has to run before the next two, which measure against that
        // value.
        const int area = Pixels(r, 0.1f, [&](Rgb c) {
            lightest = std::max(lightest, c.Luma());
            return true;
        });
        // A button off the screen or shrunk to nothing would leave tiny thresholds that mean
        // little.
        ASSERT_GT(area, 100);
        // Relative to the brightest pixel, so the pad's shade may vary. With a brightest of 230,
        // the symbol is above 205 and the pad below 160.
        const int light = Pixels(r, 0.1f, [&](Rgb c) { return c.Luma() > lightest - 25; });
        const int dark = Pixels(r, 0.1f, [&](Rgb c) { return c.Luma() < lightest - 70; });
        EXPECT_GT(light, area / 40) << "symbol";
        EXPECT_GT(dark, area / 5) << "pad";
    }
    const auto* ui = world.FindObjectOfType<kx_EquippedWeaponUI>();
    ASSERT_NE(ui, nullptr);
    // The ammunition reads as one label ("30 / 120"); the magazines have none of their own.
    for (const fps::Text* t : {ui->AmmoCountText.Get(), ui->FireTypeText.Get()}) {
        ASSERT_NE(t, nullptr);
        const fps::UiRect a = t->GetComponent<fps::RectTransform>()->WorldRect();
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const fps::UiRect& b = rects[i];
            // Strict comparisons on both axes: boxes that merely touch, such as 0 to 10 and 10 to
            // 20, do not count as overlapping.
            const bool overlap =
                a.x < b.XMax() && b.x < a.XMax() && a.y < b.YMax() && b.y < a.YMax();
            EXPECT_FALSE(overlap) << t->Owner().Name() << " over " << buttons[i];
        }
    }
}

}  // namespace
