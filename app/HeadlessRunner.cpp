#include "app/HeadlessRunner.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "app/DemoHeartbeat.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "fpskit/FpskitTypes.h"
#include "game/GameTypes.h"

namespace {
constexpr const char* kDefaultScene = "Demo";
constexpr double kDefaultMaxTime = 5.0;
}  // namespace

void RegisterAllTypes() {
    fps::RegisterCoreTypes();
    RegisterFpskitTypes();
    RegisterGameTypes();
    fps::Register<DemoHeartbeat>();
}

int RunHeadless(const AppOptions& options) {
    fps::Log::SetQuiet(options.quiet);
    fps::Application::SetMobile(options.mobile);
    RegisterAllTypes();
    fps::Random::Seed(options.seed);
    fps::Preferences::SetCurrentPath(
        options.prefsPath.empty() ? fps::Preferences::DefaultPath(fps::Application::CompanyName(),
                                                                  fps::Application::ProductName())
                                  : options.prefsPath);

    fps::WorldOptions wo;
    wo.contentRoot = options.contentRoot;
    fps::World world(wo);
    const std::string scene = options.scene.empty() ? kDefaultScene : options.scene;
    // A load that fails leaves the empty start scene active.
    if (!world.LoadScene(scene) || world.ActiveSceneName() != scene) {
        std::fprintf(stderr, "fpsgame: could not load scene '%s'\n", scene.c_str());
        return 2;
    }

    const double maxTime = options.maxTime > 0 ? options.maxTime : kDefaultMaxTime;
    const auto wallStart = std::chrono::steady_clock::now();
    double nextProgress = 10;
    while (world.Clock().Time() + 1e-9 < maxTime && !fps::Application::QuitRequested()) {
        world.Step();
        if (world.Clock().Time() + 1e-9 >= nextProgress) {
            if (!options.quiet)
                std::printf("progress: %.0f s of game time, %llu frames\n", nextProgress,
                            static_cast<unsigned long long>(world.Clock().FrameCount()));
            nextProgress += 10;
        }
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("summary: scene %s, game seconds %.2f, wall seconds %.3f, frames %llu\n",
                world.ActiveSceneName().c_str(), world.Clock().Time(), wall,
                static_cast<unsigned long long>(world.Clock().FrameCount()));
    fps::Preferences::Current().Save();
    return 0;
}
