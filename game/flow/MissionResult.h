#pragma once

#include "engine/core/Component.h"

namespace fps {
class SceneObject;
}

// The result screen's main-menu and restart buttons.
class MissionResult : public fps::Component {
    FPS_TYPE(MissionResult, fps::Component)

public:
    fps::Ref<fps::SceneObject> missionCompeted;
    fps::Ref<fps::SceneObject> missionFailed;

    void ClickToMainMenu();
    // Restarts without saving the run's earnings, after a rewarded video.
    void ClickToRestart();

private:
    bool restarting_ = false;
};
