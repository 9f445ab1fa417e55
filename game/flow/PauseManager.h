#pragma once

#include "engine/core/Component.h"

namespace fps {
class SceneObject;
}

// Stops and resumes the level (key P or the pause buttons) and offers the
// way home through an interstitial.
class PauseManager : public fps::Component {
    FPS_TYPE(PauseManager, fps::Component)

public:
    fps::Ref<fps::SceneObject> mobileControles;
    fps::Ref<fps::SceneObject> menuPause;
    fps::Ref<fps::SceneObject> settingsMenu;
    bool openMenuPause = false;

    void OpenMenuPause();
    void CloseMenuPause();
    void OnHome();
    void OnSettings();
    void BackToMenuPause();

protected:
    void OnCreate() override;
    void OnFrame() override;
};
