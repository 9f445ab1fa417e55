// The loadout strip: its icons, the highlight that slides to the equipped
// slot and the fade in and out around each change.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Clock.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiTypes.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/hud/kx_OpacityGroup.h"
#include "fpskit/hud/kx_WeaponLoadoutUI.h"
#include "fpskit/weapon/kx_Gun.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

using Mode = kx_WeaponLoadoutUIBase::VisibilityMode;
using Flags = kx_WeaponLoadoutUIBase::LoadoutFlags;

constexpr float kFrame = 1.0f / 30;
constexpr float kSlotX[] = {100, 250, 400, 550};

// A strip of four slots 150 px apart on a canvas: Strip > Panel (the opacity
// group) > Frame, Back (the highlight), Slot0..3 > Icon. Slot 3's group holds
// its image on the group itself; the others on a child.
class WeaponLoadoutUITest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCoreTypes();
        RegisterUiTypes();
        RegisterFpskitTypes();
        world().SetFrameTime(kFrame);
        SceneObject& hud = world().CreateObject("Hud");
        hud.SetActive(false);
        hud.AddComponent<Canvas>();
        SceneObject& stripObject = world().CreateObject("Strip", &hud.GetTransform());
        stripObject.AddComponent<RectTransform>();
        strip = stripObject.AddComponent<kx_WeaponLoadoutUI>();
        panel = &world().CreateObject("Panel", &stripObject.GetTransform());
        group = panel->AddComponent<kx_OpacityGroup>();
        SceneObject& frame = world().CreateObject("Frame", &panel->GetTransform());
        frameImage = frame.AddComponent<Image>();
        frameImage->SetColor({0, 0, 0, 0.5f});
        SceneObject& back = world().CreateObject("Back", &panel->GetTransform());
        backRect = back.AddComponent<RectTransform>();
        back.AddComponent<Image>();
        for (int i = 0; i < 4; ++i) {
            SceneObject& slot =
                world().CreateObject("Slot" + std::to_string(i), &panel->GetTransform());
            slot.GetTransform().SetPosition({kSlotX[i], 60, 0});
            slots.push_back(slot.AddComponent<RectTransform>());
            SceneObject* holder = &slot;
            if (i < 3) holder = &world().CreateObject("Icon", &slot.GetTransform());
            holder->AddComponent<RectTransform>();
            icons.push_back(holder->AddComponent<Image>());
            strip->SlotsGroups.emplace_back(slots.back());
        }
        strip->BackRect.Reset(backRect);
        strip->Alpha.Reset(group);
        weapons = &world().CreateObject("Weapons");
        weapons->SetActive(false);
        hud.SetActive(true);
    }

    World& world() { return tw.world(); }
    void Steps(int n) { world().StepFrames(n); }
    void StepSeconds(double s) { world().StepSeconds(s); }

    // A weapon that never runs: the strip only reads its catalogue entry.
    kx_Gun* Weapon(const char* icon) {
        SceneObject& o = world().CreateObject(icon, &weapons->GetTransform());
        auto* g = o.AddComponent<kx_Gun>();
        g->Info.Name = icon;
        g->Info.GunIcon = std::string("icons/") + icon;
        return g;
    }
    std::vector<Ref<kx_Gun>> Loadout(std::initializer_list<kx_Gun*> guns) {
        std::vector<Ref<kx_Gun>> out;
        for (kx_Gun* g : guns)
            out.emplace_back(g);
        return out;
    }
    void LoadFour() {
        strip->SetLoadout(
            Loadout({Weapon("m4a1"), Weapon("glock17"), Weapon("frag"), Weapon("knife")}));
    }
    float BackX() const { return backRect->Position().x; }
    std::string SpriteOf(int slot) const {
        const Sprite* s = icons[static_cast<std::size_t>(slot)]->GetSprite();
        return s ? s->Name() : std::string();
    }
    // Steps until the change cycle ends or `limit` seconds pass; the seconds taken.
    double RunCycle(double limit = 10) {
        double t = 0;
        while (strip->Changing() && t < limit) {
            Steps(1);
            t += kFrame;
        }
        return t;
    }

    TestWorld tw;
    kx_WeaponLoadoutUI* strip = nullptr;
    kx_OpacityGroup* group = nullptr;
    SceneObject* panel = nullptr;
    Image* frameImage = nullptr;
    RectTransform* backRect = nullptr;
    std::vector<RectTransform*> slots;
    std::vector<Image*> icons;
    SceneObject* weapons = nullptr;
};

TEST_F(WeaponLoadoutUITest, StartsHiddenWithItsIconsFoundAndTheFirstFadingToBlack) {
    EXPECT_EQ(strip->Opacity(), 0.0f);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(frameImage->GetColor().a, 0.0f);  // the group's opacity reaches every graphic
    ASSERT_EQ(strip->IconsImg.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(strip->IconsImg[static_cast<std::size_t>(i)].Get(),
                  icons[static_cast<std::size_t>(i)])
            << "slot " << i;
    // The first icon's cross-fade runs on unscaled time: a paused game does not hold it.
    Time::SetTimeScale(0);
    Steps(2);
    EXPECT_GT(strip->IconTint(0).r, 0.0f);
    EXPECT_LT(strip->IconTint(0).r, 1.0f);
    Steps(2);
    EXPECT_EQ(strip->IconTint(0).r, 0.0f);
    EXPECT_EQ(strip->IconTint(0).a, 1.0f);
    EXPECT_EQ(strip->IconTint(1).r, 1.0f);
    Time::SetTimeScale(1);
}

TEST_F(WeaponLoadoutUITest, SetLoadoutHidesTheSlotsWithoutAWeaponAndMarksTheFirst) {
    Steps(1);
    // A slot already hidden keeps its visibility even when it gets a weapon.
    slots[1]->Owner().SetActive(false);
    strip->current = 2;
    backRect->SetPosition({900, 0, 0});
    strip->SetLoadout(Loadout({Weapon("m4a1"), Weapon("glock17"), nullptr}));
    struct Row {
        int slot;
        bool shown;
        const char* sprite;
    };
    const Row rows[] = {
        {0, true, "m4a1"},
        {1, false, "glock17"},  // was hidden
        {2, false, ""},         // an empty entry
        {3, false, ""},         // beyond the list
    };
    for (const Row& r : rows) {
        EXPECT_EQ(slots[static_cast<std::size_t>(r.slot)]->Owner().ActiveSelf(), r.shown)
            << "slot " << r.slot;
        EXPECT_EQ(SpriteOf(r.slot), r.sprite) << "slot " << r.slot;
    }
    EXPECT_EQ(strip->current, 0);
    EXPECT_FLOAT_EQ(BackX(), kSlotX[0]);
    EXPECT_EQ(strip->IconTint(0).r, 0.0f);
    EXPECT_EQ(strip->IconTint(1).r, 1.0f);
    EXPECT_EQ(strip->Opacity(), 0.0f);  // setting the loadout shows nothing by itself
}

TEST_F(WeaponLoadoutUITest, AChangeFadesInSlidesTheHighlightAlongTheCurveAndFadesOut) {
    Steps(1);
    LoadFour();
    strip->SetEquippedSlot(2);
    EXPECT_TRUE(panel->ActiveSelf());
    // Fading in at 4 per second; the highlight waits for it.
    Steps(3);
    EXPECT_NEAR(strip->Opacity(), 4 * 4 * kFrame, 1e-4f);
    EXPECT_FLOAT_EQ(BackX(), kSlotX[0]);
    EXPECT_EQ(strip->current, 2);
    Steps(4);
    EXPECT_EQ(strip->Opacity(), 1.0f);
    EXPECT_FLOAT_EQ(BackX(), kSlotX[0]);

    // The slide takes 1/5.5 s, easing in and out, and ends on slot 2.
    std::vector<float> xs{BackX()};
    for (int i = 0; i < 7; ++i) {
        Steps(1);
        xs.push_back(BackX());
    }
    EXPECT_FLOAT_EQ(xs.back(), kSlotX[2]);
    for (std::size_t i = 1; i < xs.size(); ++i)
        EXPECT_GE(xs[i], xs[i - 1]) << "step " << i;
    EXPECT_LT(xs[5], kSlotX[2]);
    const float firstStep = xs[1] - xs[0];
    const float middleStep = xs[3] - xs[2];
    EXPECT_GT(firstStep, 0.0f);
    EXPECT_GT(middleStep, 2 * firstStep);  // slow out of the start, fast in the middle
    // The icons cross-fade: the old slot to white, the new one to black, in 0.3 s.
    Steps(4);
    EXPECT_EQ(strip->IconTint(0).r, 1.0f);
    EXPECT_EQ(strip->IconTint(2).r, 0.0f);
    EXPECT_EQ(icons[2]->GetColor().r, 0.0f);

    // Shown for 2.5 s, then faded out and hidden.
    StepSeconds(2.2);
    EXPECT_EQ(strip->Opacity(), 1.0f);
    StepSeconds(0.7);
    EXPECT_EQ(strip->Opacity(), 0.0f);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_FALSE(strip->Changing());
    EXPECT_FLOAT_EQ(BackX(), kSlotX[2]);
}

TEST_F(WeaponLoadoutUITest, AChangeRunsOnGameTimeAndWaitsOutAPause) {
    Steps(1);
    LoadFour();
    Time::SetTimeScale(0);
    strip->SetEquippedSlot(1);
    StepSeconds(1);
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(strip->Opacity(), 4 * kFrame);  // only the step taken with the call's frame time
    EXPECT_FLOAT_EQ(BackX(), kSlotX[0]);
    Time::SetTimeScale(1);
    StepSeconds(0.6);
    EXPECT_EQ(strip->Opacity(), 1.0f);
    EXPECT_FLOAT_EQ(BackX(), kSlotX[1]);
}

TEST_F(WeaponLoadoutUITest, AlwaysShowLeavesTheStripShownAfterAChange) {
    struct Row {
        Mode mode;
        bool shownAfter;
    };
    for (const Row& r : {Row{Mode::AutoHide, false}, Row{Mode::AlwaysShow, true}}) {
        strip->showMode = r.mode;
        strip->SetEquippedSlot(1);
        StepSeconds(6);
        EXPECT_EQ(panel->ActiveSelf(), r.shownAfter) << "mode " << static_cast<int>(r.mode);
        EXPECT_EQ(strip->Opacity(), r.shownAfter ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(BackX(), kSlotX[1]);
        EXPECT_EQ(strip->GetVisibilityMode(), r.mode);
        strip->SetEquippedSlot(0);
        RunCycle();
    }
}

TEST_F(WeaponLoadoutUITest,
       ASecondChangeRestartsFromTheCurrentOpacityAndSlidesFromTheSlotThenCurrent) {
    Steps(1);
    LoadFour();
    strip->SetEquippedSlot(2);
    RunCycle(0.5);  // faded in and slid
    StepSeconds(2.5 + 3 * kFrame);
    const float fading = strip->Opacity();
    ASSERT_GT(fading, 0.0f);
    ASSERT_LT(fading, 1.0f);

    strip->SetEquippedSlot(1);
    EXPECT_NEAR(strip->Opacity(), fading + 4 * kFrame, 1e-4f);  // not from 0, not at once 1
    EXPECT_EQ(strip->current, 1);
    RunCycle(0.5);
    // The highlight went from slot 2 (current at the call) to slot 1.
    EXPECT_FLOAT_EQ(BackX(), kSlotX[1]);

    // Two changes within 2.5 s keep the strip shown; the slide starts where
    // the first change was heading, not where the highlight was.
    strip->SetEquippedSlot(3);
    Steps(1);  // mid-slide towards slot 3
    const float midway = BackX();
    ASSERT_GT(midway, kSlotX[1]);
    ASSERT_LT(midway, kSlotX[3] - 100);
    strip->SetEquippedSlot(0);
    EXPECT_GT(BackX(), midway + 100);  // from slot 3, close to it yet
    EXPECT_LT(BackX(), kSlotX[3]);
    EXPECT_EQ(strip->Opacity(), 1.0f);
    StepSeconds(1);
    EXPECT_FLOAT_EQ(BackX(), kSlotX[0]);
    EXPECT_EQ(strip->Opacity(), 1.0f);
    // Every icon ended its cross-fade although the cycles were cut short.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(strip->IconTint(i).r, 1.0f) << "slot " << i;
    EXPECT_EQ(strip->IconTint(0).r, 0.0f);
}

TEST_F(WeaponLoadoutUITest, ReplaceSlotShowsTheNewIconAndMakesAClearedIconOpaque) {
    Steps(1);
    strip->SetLoadout(Loadout({Weapon("m4a1"), nullptr}));
    ASSERT_FALSE(slots[1]->Owner().ActiveSelf());
    strip->ClearSlots(Flags::None);
    EXPECT_EQ(icons[0]->GetSprite(), nullptr);

    strip->ReplaceSlot(1, Weapon("m24"));
    EXPECT_TRUE(slots[1]->Owner().ActiveSelf());
    EXPECT_EQ(SpriteOf(1), "m24");
    EXPECT_EQ(group->ColorOf(icons[1]).a, 1.0f);
    // Without a weapon only the opacity comes back.
    strip->ReplaceSlot(0, nullptr);
    EXPECT_EQ(group->ColorOf(icons[0]).a, 1.0f);
    EXPECT_EQ(icons[0]->GetSprite(), nullptr);
    // An icon that has a picture keeps its colour.
    Image* picture = icons[1];
    group->SetColor(picture, {1, 1, 1, 0.4f});
    strip->ReplaceSlot(1, Weapon("famas"));
    EXPECT_EQ(SpriteOf(1), "famas");
    EXPECT_FLOAT_EQ(group->ColorOf(picture).a, 0.4f);
    // A slot the strip does not have is refused with a line in the log.
    strip->ReplaceSlot(7, Weapon("m32"));
    EXPECT_TRUE(tw.log().Contains("slot 7 is not one of the strip's 4 slots"));
}

TEST_F(WeaponLoadoutUITest, ClearSlotsEmptiesEveryIconAndAnimatedShowsTheStrip) {
    struct Row {
        Flags flags;
        bool cycle;
    };
    for (const Row& r : {Row{Flags::None, false}, Row{Flags::Animated, true}}) {
        SCOPED_TRACE(static_cast<int>(r.flags));
        LoadFour();
        Steps(1);
        strip->ClearSlots(r.flags);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(icons[static_cast<std::size_t>(i)]->GetSprite(), nullptr);
            EXPECT_EQ(group->ColorOf(icons[static_cast<std::size_t>(i)]).a, 0.0f);
        }
        EXPECT_EQ(strip->Changing(), r.cycle);
        Steps(3);
        EXPECT_EQ(strip->Opacity() > 0, r.cycle);
        EXPECT_EQ(strip->current, 0);
        RunCycle();
        StepSeconds(0.1);
        for (int i = 0; i < 4; ++i)  // the loadout after ClearSlots brings them back
            strip->ReplaceSlot(i, nullptr);
    }
}

TEST_F(WeaponLoadoutUITest, AlwaysShowFinishesACycleCutShortAndShowsAHiddenStrip) {
    Steps(1);
    LoadFour();
    // A hidden strip is shown.
    strip->SetVisibility(Mode::AlwaysShow);
    StepSeconds(1);
    EXPECT_EQ(strip->Opacity(), 1.0f);
    EXPECT_TRUE(panel->ActiveSelf());

    // Switched while fading out, it comes back to full and stays.
    strip->SetVisibility(Mode::AutoHide);
    strip->SetEquippedSlot(1);
    StepSeconds(0.2 + 2.5 + 3 * kFrame);
    ASSERT_LT(strip->Opacity(), 1.0f);
    ASSERT_GT(strip->Opacity(), 0.0f);
    strip->SetVisibility(Mode::AlwaysShow);
    StepSeconds(5);
    EXPECT_EQ(strip->Opacity(), 1.0f);
    EXPECT_FLOAT_EQ(BackX(), kSlotX[1]);
}

TEST(WeaponLoadoutUIOwnGroup, AnOpacityGroupOnTheStripsOwnObjectIsDroppedWithAnError) {
    RegisterCoreTypes();
    RegisterFpskitTypes();
    TestWorld tw;
    SceneObject& o = tw.world().CreateObject("Strip");
    o.SetActive(false);
    auto* strip = o.AddComponent<kx_WeaponLoadoutUI>();
    strip->Alpha.Reset(o.AddComponent<kx_OpacityGroup>());
    o.SetActive(true);
    EXPECT_FALSE(strip->Alpha);
    EXPECT_TRUE(o.ActiveSelf());
    EXPECT_TRUE(tw.log().Contains("Alpha must sit on a child object"));
}

TEST_F(WeaponLoadoutUITest, AHiddenStripTakesChangesAtOnceAndSetActiveHidesIt) {
    Steps(1);
    LoadFour();
    strip->SetActive(false);
    EXPECT_FALSE(strip->Owner().ActiveSelf());
    tw.log().Clear();
    strip->SetEquippedSlot(3);
    EXPECT_EQ(strip->current, 3);
    EXPECT_FLOAT_EQ(BackX(), kSlotX[3]);
    EXPECT_EQ(strip->IconTint(3).r, 0.0f);
    EXPECT_EQ(strip->IconTint(0).r, 1.0f);
    EXPECT_TRUE(tw.log().Texts(LogLevel::Error).empty());  // no routine dropped
    strip->SetActive(true);
    EXPECT_EQ(strip->Opacity(), 0.0f);
    strip->SetEquippedSlot(2);
    Steps(3);
    // Hidden mid-change (still fading in, before the icons' cross-fades):
    // left where the change was heading.
    strip->SetActive(false);
    EXPECT_FLOAT_EQ(BackX(), kSlotX[2]);
    EXPECT_EQ(strip->IconTint(2).r, 0.0f);
    EXPECT_EQ(strip->IconTint(3).r, 1.0f);
    EXPECT_FALSE(strip->Changing());
}

// A weapon added to the catalogue without its icon would show an empty slot.
TEST(WeaponLoadoutUIContent, EveryCatalogueWeaponHasItsIconSprite) {
    RegisterCoreTypes();
    RegisterUiTypes();
    RegisterFpskitTypes();
    TestWorld tw;
    kx_GameData::ResetInstance();
    const kx_GameData* data = kx_GameData::Instance();
    ASSERT_NE(data, nullptr);
    ASSERT_FALSE(data->AllWeapons.empty());
    for (const kx_GunInfo& info : data->AllWeapons) {
        ASSERT_FALSE(info.GunIcon.empty()) << info.Name;
        LoadError e;
        Asset* a = tw.world().Assets().TryLoad("sprites/" + info.GunIcon, nullptr, e);
        const auto* sprite = dynamic_cast<Sprite*>(a);
        ASSERT_NE(sprite, nullptr) << info.Name << ": " << e.Message();
        EXPECT_TRUE(std::filesystem::exists(tw.contentRoot() + "/resources/" + sprite->Texture()))
            << sprite->Texture();
    }
    kx_GameData::ResetInstance();
}

TEST(WeaponLoadoutUIContent, ImpossibleStripsAreLoadErrors) {
    RegisterCoreTypes();
    RegisterUiTypes();
    RegisterFpskitTypes();
    auto tw = TestWorld::WithTempContent();
    struct Case {
        const char* components;
        const char* field;
    } cases[] = {
        {R"({"type": "kx_OpacityGroup", "fields": {"alpha": 1.5}})", "alpha"},
        {R"({"type": "kx_OpacityGroup", "fields": {"alpha": -0.1}})", "alpha"},
        {R"({"type": "kx_WeaponLoadoutUI", "fields": {"showMode": 2}})", "showMode"},
        {R"({"type": "RectTransform", "id": "r"},
            {"type": "kx_WeaponLoadoutUI", "fields": {"SlotsGroups": ["r"], "current": 1}})",
         "current"},
    };
    int i = 0;
    for (const Case& c : cases) {
        const std::string name = "hud/Bad" + std::to_string(i++);
        tw->WriteContent(
            "templates/" + name + ".json",
            std::string(R"({"name": "Bad", "id": "root", "components": [)") + c.components + "]}");
        LoadError e;
        EXPECT_EQ(tw->world().Templates().TryGet(name, e), nullptr) << c.components;
        EXPECT_NE(e.Message().find(name + ".json"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find(c.field), std::string::npos) << e.Message();
    }
}

}  // namespace
}  // namespace fps::test
