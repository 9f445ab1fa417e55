#include "app/CampaignRunner.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "app/AutopilotGunner.h"
#include "app/HeadlessRunner.h"
#include "app/StateHash.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Preferences.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/World.h"
#include "engine/platform/AdSdk.h"
#include "engine/platform/AnalyticsSink.h"
#include "engine/platform/Application.h"
#include "engine/platform/SimulatedAdSdk.h"
#include "engine/ui/Button.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "game/combat/PlayerHeartManager.h"
#include "game/core/StoredKeys.h"
#include "game/flow/MainMenu.h"
#include "game/flow/ResultCounter.h"
#include "game/missions/MissionManager.h"

namespace {
constexpr double kDefaultLevelTime = 600.0;
constexpr const char* kResultScreenTemplate = "flow/ResultScreen";
// Menu presses are a few frames apart, as a person's would be.
constexpr int kFramesBetweenPresses = 10;

// Presses the button on the active object `name` at the start of the next
// frame, inside it as a player's touch is, so the scene it may load waits
// for the frame's end; false when there is no such button.
bool Press(fps::World& world, const char* name) {
    fps::SceneObject* o = world.Find(name);
    fps::Button* b = o ? o->GetComponent<fps::Button>() : nullptr;
    if (!b || !b->Interactable()) return false;
    fps::MainThreadQueue::Enqueue([button = fps::Ref<fps::Button>(b)] {
        if (fps::Button* pressed = button.Get()) pressed->Click();
    });
    return true;
}

struct LevelRun {
    std::string scene;
    double startTime = 0;
    std::uint64_t startFrame = 0;
    bool won = false;
};
}  // namespace

int RunCampaign(const AppOptions& options) {
    fps::Log::SetQuiet(options.quiet);
    fps::Application::SetMobile(options.mobile);
    RegisterAllTypes();
    fps::Random::Seed(options.seed);
    fps::Preferences::SetCurrentPath(
        options.prefsPath.empty() ? fps::Preferences::DefaultPath(fps::Application::CompanyName(),
                                                                  fps::Application::ProductName())
                                  : options.prefsPath);
    // Ads fill and rewarded videos are watched; every callback still comes
    // from the SDK's thread. The run waits for it, so frames stay the same.
    fps::SimulatedAdSettings ads;
    ads.seed = static_cast<std::uint32_t>(options.seed);
    auto sdkOwned = std::make_unique<fps::SimulatedAdSdk>(ads);
    fps::SimulatedAdSdk* sdk = sdkOwned.get();
    sdk->SetAnalyticsSink(std::make_shared<fps::AnalyticsSink>(
        fps::AnalyticsSink::PathBesidePreferences(fps::Preferences::Current().Path())));
    fps::AdSdk::SetCurrent(std::move(sdkOwned));

    int status = 1;
    {
        fps::WorldOptions wo;
        wo.contentRoot = options.contentRoot;
        fps::World world(wo);
        if (!world.LoadScene(SceneNames::MainMenu) ||
            world.ActiveSceneName() != SceneNames::MainMenu) {
            std::fprintf(stderr, "fpsgame: could not load scene '%s'\n", SceneNames::MainMenu);
            fps::AdSdk::SetCurrent(nullptr);
            return 2;
        }
        std::vector<std::string> levels;
        if (MainMenu* menu = world.FindObjectOfType<MainMenu>(true))
            for (const std::string& name : menu->nameStoryModeScene)
                if (name != SceneNames::ComingSoon) levels.push_back(name);
        if (levels.empty()) {
            std::fprintf(stderr, "fpsgame: the main menu lists no story level\n");
            fps::AdSdk::SetCurrent(nullptr);
            return 1;
        }
        const double levelTime = options.maxTime > 0 ? options.maxTime : kDefaultLevelTime;
        std::size_t next = 0;
        int won = 0;
        int pressStep = 0;
        int waitFrames = 0;
        LevelRun run;
        bool failed = false;
        std::vector<fps::Ref<MissionManager>> managers;
        while (!fps::Application::QuitRequested() && !failed) {
            // Ads answer from the SDK's thread; wait for them so the run repeats.
            sdk->WaitIdle();
            world.Step();
            const std::string& scene = world.ActiveSceneName();
            if (waitFrames > 0) {
                --waitFrames;
                continue;
            }
            if (scene == SceneNames::MainMenu) {
                run.scene.clear();
                if (next >= levels.size()) break;
                static const char* const kSteps[] = {"PlayButton", "StoryButton"};
                std::string slot = "Level" + std::to_string(next + 1) + "Button";
                const char* name = pressStep < 2 ? kSteps[pressStep] : slot.c_str();
                if (!Press(world, name)) {
                    std::fprintf(stderr, "fpsgame: the main menu has no active button '%s'\n",
                                 name);
                    failed = true;
                    break;
                }
                pressStep = (pressStep + 1) % 3;
                waitFrames = kFramesBetweenPresses;
                continue;
            }
            if (scene == SceneNames::Loading) continue;
            if (run.scene != scene) {
                run = {scene, world.Clock().Time(), world.Clock().FrameCount(), false};
                if (!world.FindObjectOfType<ResultCounter>(true))
                    if (fps::SceneObject* screen = world.Templates().Get(kResultScreenTemplate))
                        world.Instantiate(*screen);
                if (auto* player = world.FindObjectOfType<kx_PlayerReferences>()) {
                    player->Owner().AddComponent<Autopilot>();
                    player->Owner().AddComponent<AutopilotGunner>();
                }
                std::vector<MissionManager*> found;
                world.FindObjectsOfType(found, true);
                managers.assign(found.begin(), found.end());
                std::printf("campaign: level %zu of %zu, %s\n", next + 1, levels.size(),
                            scene.c_str());
            }
            ResultCounter* counter = world.FindObjectOfType<ResultCounter>();
            fps::SceneObject* claim = world.Find("ClaimButton");
            if (claim && counter && !counter->ChoiceTaken()) {
                std::printf(
                    "summary: scene %s, game seconds %.2f, frames %llu, missions won %d, kills %d, "
                    "dollars %d, experience %d, state %s\n",
                    scene.c_str(), world.Clock().Time() - run.startTime,
                    static_cast<unsigned long long>(world.Clock().FrameCount() - run.startFrame),
                    [&] {
                        int n = 0;
                        for (auto& m : managers)
                            if (m) n += m->WonMissions();
                        return n;
                    }(),
                    counter->killsCounter, counter->amountDollars, counter->amountEXP,
                    FormatStateHash(LevelStateHash(world, managers)).c_str());
                ++won;
                ++next;
                Press(world, next % 2 == 0 ? "ClaimX2Button" : "ClaimButton");
                continue;
            }
            const PlayerHeartManager* health = world.FindObjectOfType<PlayerHeartManager>();
            const bool lost = health && health->dead;
            if (lost || (world.Clock().Time() - run.startTime > levelTime &&
                         (!counter || !counter->ChoiceTaken()))) {
                if (lost)
                    std::printf("summary: scene %s, lost: the player died after %.2f s\n",
                                scene.c_str(), world.Clock().Time() - run.startTime);
                else
                    std::printf("summary: scene %s, not won within %.0f s of game time\n",
                                scene.c_str(), levelTime);
                // Back to the menu through the failed screen; the campaign goes on.
                ++next;
                if (!Press(world, "FailedMenuButton"))
                    world.LoadScene(SceneNames::MainMenuBuildIndex);
                waitFrames = kFramesBetweenPresses;
            }
        }
        fps::Preferences& prefs = fps::Preferences::Current();
        std::printf("campaign: %d of %zu levels won, stored dollars %d, stored experience %d\n",
                    won, levels.size(), prefs.GetInt(PrefsKeys::AmountDollars),
                    prefs.GetInt(PrefsKeys::AmountEXP));
        prefs.Save();
        status = !failed && won == static_cast<int>(levels.size()) ? 0 : 1;
    }
    fps::AdSdk::SetCurrent(nullptr);
    return status;
}
