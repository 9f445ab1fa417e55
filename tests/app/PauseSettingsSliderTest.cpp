// The pause menu's settings sliders: dragging the field-of-view slider turns
// the player's camera at once, and the volume slider sets the volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "fpskit/core/kx_RuntimeSettingsProfile.h"
#include "fpskit/core/kx_Vanta.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "fpskit/settings/kx_SingleSettingsSlider.h"
#include "game/flow/PauseManager.h"
#include "game/flow/UISettings.h"
#include "tests/app/LevelTestEnvironment.h"
#include "tests/harness/TestWorld.h"

namespace {

// Every test starts with the pause menu open on its settings panel in the first level. SetUp opens
// the pause menu first, then the settings, then runs three frames before anything is read or
// touched.
class PauseSettingsSliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world().LoadScene("Level1"));
        world().StepFrames(2);
        pause = world().FindObjectOfType<PauseManager>();
        ASSERT_NE(pause, nullptr);
        refs = world().FindObjectOfType<kx_PlayerReferences>();
        ASSERT_NE(refs, nullptr);
        ASSERT_TRUE(refs->playerCamera);
        pause->OpenMenuPause();
        pause->OnSettings();
        world().StepFrames(3);
    }
    void TearDown() override {
        // TearDown runs even when SetUp failed early, and then the pause manager may never have
        // been found.
        if (pause) pause->CloseMenuPause();
    }
    fps::World& world() { return tw.world(); }
    fps::ScriptedInput& script() { return world().System<fps::Input>().Scripted(); }
    // The row's name is used twice in the path: "FovRow" leads to FovRow/FovRowSlider. A missing
    // object is reported here and gives null, as does one without the component, so callers assert
    // the result before using it.
    kx_SingleSettingsSlider* Row(const std::string& row) {
        const fps::SceneObject* o =
            world().Find("PauseMenu/SettingsPanel/" + row + "/" + row + "Slider");
        EXPECT_NE(o, nullptr) << row;
        return o ? o->GetComponent<kx_SingleSettingsSlider>() : nullptr;
    }
    // The screen point at `t` of the way along a slider's track.
    static fps::Vector2 AlongTrack(const fps::Slider& s, float t) {
        // The handle's parent is measured because the handle itself moves with the value. On an
        // area starting at x 100 and 200 wide, 0.5 gives x 200, at half its height.
        const fps::SceneObject* area = s.HandleRect()->Owner().Parent();
        const fps::UiRect r = area->GetComponent<fps::RectTransform>()->WorldRect();
        return {r.x + r.width * t, r.y + r.height / 2};
    }
    // Declared before the world so that it is built first and destroyed last: types and
    // preferences are ready when the world appears and stay until it is gone.
    fps::test::LevelTestEnvironment env;
    fps::test::TestWorld tw;
    PauseManager* pause = nullptr;
    kx_PlayerReferences* refs = nullptr;
};

// Drives the slider by touch, so the whole path from finger to slider to setting to camera is
// covered. The expected values fit a track from 50 to 90: halfway is 70 and the far end 90.
TEST_F(PauseSettingsSliderTest, DraggingTheFieldOfViewSliderTurnsThePlayersCameraAtOnce) {
    kx_SingleSettingsSlider* fov = Row("FovRow");
    ASSERT_NE(fov, nullptr);
    ASSERT_TRUE(fov->Owner().ActiveInHierarchy());
    ASSERT_TRUE(fov->slider);
    fps::Slider& slider = *fov->slider;
    EXPECT_EQ(slider.Value(), 65);  // the shipped setting
    EXPECT_EQ(fov->valueText->GetText(), "65");
    EXPECT_EQ(refs->playerCamera->FieldOfView(), 65);

    script().FingerDown(1, AlongTrack(slider, 0.5f));
    // One frame is all the camera gets to follow the press, which is what "at once" means here.
    world().StepFrames(1);
    EXPECT_EQ(slider.Value(), 70);
    EXPECT_EQ(refs->playerCamera->FieldOfView(), 70);
    // The same finger number continues the press begun above, and the lift gets a frame of its own
    // after the drag has been handled.
    script().DragFinger(1, AlongTrack(slider, 1.0f));
    world().StepFrames(1);
    script().LiftFinger(1);
    world().StepFrames(1);
    EXPECT_EQ(refs->playerCamera->FieldOfView(), 90);
    EXPECT_EQ(fov->valueText->GetText(), "90");
    // The menu saves each change: the next level starts with it.
    EXPECT_EQ(fps::Preferences::Current().GetString(kx_RuntimeSettingsProfile::SettingKey("FOV")),
              "90");
}

// The settings panel lies over the pause buttons: a press between its rows
// is the panel's, not that of the button underneath.
TEST_F(PauseSettingsSliderTest, PressesBetweenTheRowsDoNotReachThePauseButtonsBelow) {
    const fps::SceneObject* home = world().Find("PauseMenu/PausePanel/HomeButton");
    const fps::SceneObject* panel = world().Find("PauseMenu/SettingsPanel");
    ASSERT_NE(home, nullptr);
    ASSERT_NE(panel, nullptr);
    const fps::UiRect h = home->GetComponent<fps::RectTransform>()->WorldRect();
    const fps::Vector2 onBoth{h.x + h.width / 2, h.y + h.height / 2};
    // Without this the test would prove nothing: if the panel did not cover the button's centre,
    // there would be no contest for the press.
    ASSERT_TRUE(panel->GetComponent<fps::RectTransform>()->WorldRect().Contains(onBoth));
    // Asks which element would take a pointer at that point, without pressing, so the home
    // button's action cannot run.
    const fps::SceneObject* taken = world().System<fps::PointerEvents>().ElementAt(onBoth);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->Name(), "SettingsPanel");
}

TEST_F(PauseSettingsSliderTest, TheVolumeSliderShowsAPercentageAndSetsTheVolume) {
    kx_SingleSettingsSlider* volume = Row("VolumeRow");
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->valueText->GetText(), "100%");
    // Sets the value directly instead of dragging. One call must reach three places: the label as
    // 40%, the audio volume and the stored setting.
    volume->UpdateValue(0.4f);
    EXPECT_EQ(volume->valueText->GetText(), "40%");
    EXPECT_FLOAT_EQ(fps::Audio::Volume(), 0.4f);
    // Compared as an optional, so a setting that was never stored fails the check instead of being
    // read.
    EXPECT_EQ(kx_Vanta::Settings()->GetFloat("Volume"), std::optional<float>(0.4f));
}

// The sound button mutes; a settings change that writes the volume while
// muted keeps the game silent until the button turns sound on again.
TEST_F(PauseSettingsSliderTest, AVolumeChangeWhileMutedStaysSilent) {
    auto* toggles = world().FindObjectOfType<UISettings>();
    kx_SingleSettingsSlider* volume = Row("VolumeRow");
    ASSERT_NE(toggles, nullptr);
    ASSERT_NE(volume, nullptr);
    fps::AudioSystem& audio = world().System<fps::AudioSystem>();
    // The null backend is where the test reads what would be heard; with another backend the reads
    // below would go through a null pointer.
    ASSERT_NE(audio.Null(), nullptr);
    toggles->ClickToSounds();
    EXPECT_EQ(audio.Null()->MasterVolume(), 0);
    volume->UpdateValue(0.4f);
    EXPECT_FLOAT_EQ(fps::Audio::Volume(), 0.4f);
    // The two volumes part here: the setting has become 0.4 while the backend still plays at 0.
    EXPECT_EQ(audio.Null()->MasterVolume(), 0);
    // Opening the settings again and letting frames pass must not bring the sound back either.
    pause->OnSettings();
    world().StepFrames(3);
    EXPECT_EQ(audio.Null()->MasterVolume(), 0);
    toggles->ClickToSounds();
    // The backend's master volume goes between 0 and 1 with the button, so 1 is expected here and
    // not the 0.4 set meanwhile.
    EXPECT_EQ(audio.Null()->MasterVolume(), 1);
}

}  // namespace
