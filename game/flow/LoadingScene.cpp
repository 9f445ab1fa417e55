#include "game/flow/LoadingScene.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "game/core/StoredKeys.h"

void LoadingScene::Reflect(fps::TypeBuilder<LoadingScene>& b) {
    b.Field("nameScene", &LoadingScene::nameScene)
        .Field("progressLine", &LoadingScene::progressLine)
        .Field("loadingTime", &LoadingScene::loadingTime)
        .Field("targetProgress", &LoadingScene::targetProgress);
}

void LoadingScene::OnStart() {
    nameScene = fps::Preferences::Current().GetString(PrefsKeys::NameLoadingScene,
                                                      PrefsKeys::NameLoadingSceneDefault);
    // The previous scene may have left time stopped, which would keep the routine's timer from
    // advancing.
    fps::Time::SetTimeScale(1);
    StartRoutine(LoadSceneAsync(nameScene));
}

fps::Routine LoadingScene::LoadSceneAsync(std::string numberScene) {
    // The timer starts at 3 s, so the bar starts part-filled.
    float t = 3;
    auto op = GetWorld().LoadSceneInBackground(numberScene);
    op->allowActivation = false;
    // A missing or damaged level is found a frame or more after the load
    // starts, while it is read and again while it is built.
    while (t < loadingTime && !op->failed) {
        if (fps::Image* bar = progressLine.Get())
            bar->SetFillAmount(targetProgress * std::clamp(t / loadingTime, 0.0f, 1.0f));
        t += fps::Time::Delta();
        co_await fps::WaitFrame{};
    }
    op->allowActivation = true;
    while (!op->isDone)
        co_await fps::WaitFrame{};
    if (!op->failed) co_return;
    fps::Log::Error("LoadingScene: cannot load \"" + numberScene + "\"; back to the main menu");
    GetWorld().LoadScene(SceneNames::MainMenuBuildIndex);
}
