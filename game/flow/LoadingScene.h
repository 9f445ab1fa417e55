#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace fps {
class Image;
}

// The "Loading" scene: loads the level named in the stored preferences in
// the background while a bar fills for a fixed time, then lets it appear.
class LoadingScene : public fps::Component {
    FPS_TYPE(LoadingScene, fps::Component)

public:
    std::string nameScene;
    fps::Ref<fps::Image> progressLine;
    float loadingTime = 0;
    float targetProgress = 1;

protected:
    void OnStart() override;

private:
    fps::Routine LoadSceneAsync(std::string numberScene);
};
