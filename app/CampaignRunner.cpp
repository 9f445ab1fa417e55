#include "app/CampaignRunner.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/Difficulty.h"
#include "app/GameSetup.h"
#include "app/StateHash.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/World.h"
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
    // The queue holds a Ref and tests it when the call runs, because the button may be gone by
    // then.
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

// The campaign's progress through the story levels, one frame at a time.
class Campaign {
public:
    Campaign(fps::World& world, std::vector<std::string> levels, double levelTime, bool touch,
             AutopilotStyle style, std::uint64_t seed)
        : world_(world),
          levels_(std::move(levels)),
          levelTime_(levelTime),
          touch_(touch),
          style_(style),
          seed_(seed) {}

    // Reacts to the frame just stepped; false once the campaign is over.
    bool AfterStep();
    int Won() const { return won_; }
    bool Failed() const { return failed_; }
    // A level's content could not be placed: the campaign stopped there.
    bool LoadFailed() const { return loadFailed_; }

private:
    // The next press on the main menu: Play, Story, then the next level's slot.
    bool PressMenu();
    // The autopilot, a result screen and (with --touch) the on-screen
    // controls for a level that has just loaded; false when the controls
    // cannot be placed.
    bool StartLevel(const std::string& scene);
    // Reports a won level and claims its earnings; false while it is not won.
    bool ClaimEarnings(const std::string& scene);
    // Back to the menu from a level lost or not won in time.
    void CheckLost(const std::string& scene);

    fps::World& world_;
    const std::vector<std::string> levels_;
    const double levelTime_;
    const bool touch_;
    const AutopilotStyle style_;
    // Each level's human aim draws its errors from this seed and the level's place.
    const std::uint64_t seed_;
    std::size_t next_ = 0;
    int won_ = 0;
    int pressStep_ = 0;
    int waitFrames_ = 0;
    LevelRun run_;
    bool failed_ = false;
    bool loadFailed_ = false;
    std::vector<fps::Ref<MissionManager>> managers_;
};

bool Campaign::AfterStep() {
    const std::string& scene = world_.ActiveSceneName();
    if (waitFrames_ > 0) {
        --waitFrames_;
        return true;
    }
    if (scene == SceneNames::MainMenu) return PressMenu();
    if (scene == SceneNames::Loading) return true;
    if (run_.scene != scene && !StartLevel(scene)) return false;
    if (!ClaimEarnings(scene)) CheckLost(scene);
    return true;
}

bool Campaign::PressMenu() {
    run_.scene.clear();
    if (next_ >= levels_.size()) return false;
    static const char* const kSteps[] = {"PlayButton", "StoryButton"};
    std::string slot = "Level" + std::to_string(next_ + 1) + "Button";
    const char* name = pressStep_ < 2 ? kSteps[pressStep_] : slot.c_str();
    if (!Press(world_, name)) {
        std::fprintf(stderr, "fpsgame: the main menu has no active button '%s'\n", name);
        failed_ = true;
        return false;
    }
    pressStep_ = (pressStep_ + 1) % 3;
    waitFrames_ = kFramesBetweenPresses;
    return true;
}

bool Campaign::StartLevel(const std::string& scene) {
    run_ = {scene, world_.Clock().Time(), world_.Clock().FrameCount(), false};
    // Each level is a new scene, so the controls go into every one, before
    // the autopilot looks for their buttons.
    if (touch_ && !AddTouchControls(world_)) {
        std::fprintf(stderr, "fpsgame: the touch controls template '%s' could not be loaded\n",
                     kTouchControlsTemplate);
        failed_ = loadFailed_ = true;
        return false;
    }
    if (!world_.FindObjectOfType<ResultCounter>(true))
        if (fps::SceneObject* screen = world_.Templates().Get(kResultScreenTemplate))
            world_.Instantiate(*screen);
    if (auto* player = world_.FindObjectOfType<kx_PlayerReferences>()) {
        AddAutopilot(player->Owner(), style_, seed_ + next_);
    }
    std::vector<MissionManager*> found;
    world_.FindObjectsOfType(found, true);
    managers_.assign(found.begin(), found.end());
    std::printf("campaign: level %zu of %zu, %s\n", next_ + 1, levels_.size(), scene.c_str());
    return true;
}

bool Campaign::ClaimEarnings(const std::string& scene) {
    ResultCounter* counter = world_.FindObjectOfType<ResultCounter>();
    fps::SceneObject* claim = world_.Find("ClaimButton");
    if (!claim || !counter || counter->ChoiceTaken()) return false;
    int missionsWon = 0;
    for (auto& m : managers_)
        if (m) missionsWon += m->WonMissions();
    std::printf(
        "summary: scene %s, game seconds %.2f, frames %llu, missions won %d, kills %d, "
        "dollars %d, experience %d, state %s\n",
        scene.c_str(), world_.Clock().Time() - run_.startTime,
        static_cast<unsigned long long>(world_.Clock().FrameCount() - run_.startFrame), missionsWon,
        counter->killsCounter, counter->amountDollars, counter->amountEXP,
        FormatStateHash(LevelStateHash(world_, managers_)).c_str());
    ++won_;
    ++next_;
    Press(world_, next_ % 2 == 0 ? "ClaimX2Button" : "ClaimButton");
    return true;
}

void Campaign::CheckLost(const std::string& scene) {
    const ResultCounter* counter = world_.FindObjectOfType<ResultCounter>();
    const PlayerHeartManager* health = world_.FindObjectOfType<PlayerHeartManager>();
    const bool lost = health && health->dead;
    if (!lost && (world_.Clock().Time() - run_.startTime <= levelTime_ ||
                  (counter && counter->ChoiceTaken())))
        return;
    if (lost)
        std::printf("summary: scene %s, lost: the player died after %.2f s\n", scene.c_str(),
                    world_.Clock().Time() - run_.startTime);
    else
        std::printf("summary: scene %s, not won within %.0f s of game time\n", scene.c_str(),
                    levelTime_);
    // Back to the menu through the failed screen; the campaign goes on.
    ++next_;
    if (!Press(world_, "FailedMenuButton")) world_.LoadScene(SceneNames::MainMenuBuildIndex);
    waitFrames_ = kFramesBetweenPresses;
}

// The story levels the main menu lists, in its order.
std::vector<std::string> StoryLevels(fps::World& world) {
    std::vector<std::string> levels;
    if (MainMenu* menu = world.FindObjectOfType<MainMenu>(true))
        for (const std::string& name : menu->nameStoryModeScene)
            if (name != SceneNames::ComingSoon) levels.push_back(name);
    return levels;
}
}  // namespace

int RunCampaign(const AppOptions& options) {
    GameStart start;
    std::string error;
    // A campaign takes no replay, so the start cannot fail.
    StartGame(options, start, error);
    // Ads fill and rewarded videos are watched; every callback still comes
    // from the SDK's thread. The run waits for it, so frames stay the same.
    fps::SimulatedAdSettings ads;
    ads.seed = static_cast<std::uint32_t>(options.seed);
    ScopedAdSdk sdk(ads);

    fps::WorldOptions wo;
    wo.contentRoot = options.contentRoot;
    fps::World world(wo);
    if (!ApplyDifficulty(world, start.difficulty)) {
        std::fprintf(stderr, "fpsgame: the difficulty %s could not be loaded from '%s'\n",
                     DifficultyName(start.difficulty), DifficultyAssetPath(start.difficulty));
        return 2;
    }
    if (!world.LoadScene(SceneNames::MainMenu) || world.ActiveSceneName() != SceneNames::MainMenu) {
        std::fprintf(stderr, "fpsgame: could not load scene '%s'\n", SceneNames::MainMenu);
        return 2;
    }
    std::vector<std::string> levels = StoryLevels(world);
    if (levels.empty()) {
        std::fprintf(stderr, "fpsgame: the main menu lists no story level\n");
        return 1;
    }
    const std::size_t levelCount = levels.size();
    Campaign campaign(world, std::move(levels),
                      options.maxTime > 0 ? options.maxTime : kDefaultLevelTime, options.mobile,
                      options.autopilot, start.seed);
    while (!fps::Application::QuitRequested() && !campaign.Failed()) {
        // Ads answer from the SDK's thread; wait for them so the run repeats.
        sdk.Sdk().WaitIdle();
        world.Step();
        if (!campaign.AfterStep()) break;
    }
    // Saved before the totals are printed, so the last line says whether
    // the player keeps them; the store has logged why when it could not.
    fps::Preferences& prefs = fps::Preferences::Current();
    const bool stored = prefs.Save();
    const int dollars = prefs.GetInt(PrefsKeys::AmountDollars);
    const int experience = prefs.GetInt(PrefsKeys::AmountEXP);
    if (stored)
        std::printf("campaign: %d of %zu levels won, stored dollars %d, stored experience %d\n",
                    campaign.Won(), levelCount, dollars, experience);
    else
        std::printf(
            "campaign: %d of %zu levels won, dollars %d and experience %d not stored: the "
            "preferences could not be saved to '%s'\n",
            campaign.Won(), levelCount, dollars, experience, prefs.Path().c_str());
    if (campaign.LoadFailed()) return 2;
    return stored && !campaign.Failed() && campaign.Won() == static_cast<int>(levelCount) ? 0 : 1;
}
