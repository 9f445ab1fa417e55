#pragma once

#include "engine/core/Component.h"

namespace fps {
class SceneObject;
}
class LevelOutcome;

// Stops and resumes the level (key P or the pause buttons) and offers the
// way home through an interstitial. The pause menu and its settings panel
// are shown one at a time. Once the level's result screen is up the level
// cannot be paused: P does nothing and `pauseButton` is hidden.
class PauseManager : public fps::Component {
    FPS_TYPE(PauseManager, fps::Component)

public:
    fps::Ref<fps::SceneObject> mobileControles;
    fps::Ref<fps::SceneObject> menuPause;
    fps::Ref<fps::SceneObject> settingsMenu;
    // The on-screen button that opens the pause menu (optional).
    fps::Ref<fps::SceneObject> pauseButton;
    bool openMenuPause = false;

    void OpenMenuPause();
    void CloseMenuPause();
    void OnHome();
    void OnSettings();
    void BackToMenuPause();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

private:
    // The level's result screen was opened (won or lost).
    bool ResultsShown() const;

    fps::Ref<LevelOutcome> outcome_;
};
