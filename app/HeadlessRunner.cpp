#include "app/HeadlessRunner.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "app/Difficulty.h"
#include "app/FrameTimes.h"
#include "app/GameSetup.h"
#include "app/StateHash.h"
#include "enemyai/health/EnemyHealth.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/ModelLibrary.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecording.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Application.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "game/combat/HealthManager.h"
#include "game/flow/ResultCounter.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionManager.h"
#include "game/missions/MissionValue.h"

namespace {
constexpr const char* kFirstStoryLevel = "Level1";
constexpr double kDefaultMaxTime = 600.0;
constexpr double kProgressEvery = 10.0;
// A run without a fixed frame time keeps its latest frames only.
constexpr std::size_t kFramesWithoutFixedStep = 1 << 16;

// Mission progress summed over the managers, built anew by each ReadLevel call.
struct LevelState {
    bool hasMissions = false;
    int won = 0;
    bool allWon = false;
};

// Won only when the level has missions and every manager has won all of its own.
LevelState ReadLevel(const std::vector<fps::Ref<MissionManager>>& managers) {
    LevelState s;
    bool everyWon = true;
    for (const auto& ref : managers) {
        MissionManager* m = ref.Get();
        if (!m) continue;
        // Wins are added before the check for an empty list, so a manager without missions can't
        // hold back `allWon` but still has its count included.
        s.won += m->WonMissions();
        if (m->LevelMissions().empty()) continue;
        s.hasMissions = true;
        everyWon &= m->AllMissionsWon();
    }
    // `everyWon` stays true when there was nothing to win, so `hasMissions` is needed to keep a
    // level without missions from counting as won.
    s.allWon = s.hasMissions && everyWon;
    return s;
}

// "name won", "name stage N" (running, 0-based) or "name not started", for
// every mission of the level in the managers' order.
std::string MissionStates(const std::vector<fps::Ref<MissionManager>>& managers) {
    std::string out;
    for (const auto& ref : managers) {
        MissionManager* m = ref.Get();
        if (!m) continue;
        const std::vector<MissionValue*> running = m->ActiveMissions();
        for (Mission* mission : m->LevelMissions()) {
            std::string state = m->HasWon(mission) ? "won" : "not started";
            // Running records are matched to missions by their origin. A match replaces the text
            // chosen above, so a mission with a running record shows its stage even if HasWon is
            // true for it.
            for (const MissionValue* r : running)
                if (r->Origin() == mission) state = "stage " + std::to_string(r->StageIndex());
            if (!out.empty()) out += ", ";
            out += mission->name() + " " + state;
        }
    }
    return out.empty() ? "none" : out;
}

// "dollars D, experience E" as the results counter holds them; "n/a" for a
// level without one.
std::string Earnings(const ResultCounter* counter) {
    if (!counter) return "dollars n/a, experience n/a";
    return "dollars " + std::to_string(counter->amountDollars) + ", experience " +
           std::to_string(counter->amountEXP);
}

// Loads `scene` (and the touch controls in touch mode); false with the reason printed.
bool LoadLevel(fps::World& world, const std::string& scene, bool mobile) {
    // A load that fails leaves the empty start scene active.
    if (!world.LoadScene(scene) || world.ActiveSceneName() != scene) {
        std::fprintf(stderr, "fpsgame: could not load scene '%s'\n", scene.c_str());
        return false;
    }
    if (mobile && !AddTouchControls(world)) {
        std::fprintf(stderr, "fpsgame: the touch controls template '%s' could not be loaded\n",
                     kTouchControlsTemplate);
        return false;
    }
    return true;
}

double MaxTime(const AppOptions& options) {
    return options.maxTime > 0 ? options.maxTime : kDefaultMaxTime;
}

// Steps the world until the time limit, the level is won or the player died,
// with a progress line every few seconds of game time; the level's end state.
// Every frame's wall time goes to `frames`.
LevelState PlayLevel(fps::World& world, const std::vector<fps::Ref<MissionManager>>& managers,
                     const AppOptions& options, FrameTimes& frames) {
    const double maxTime = MaxTime(options);
    double nextProgress = kProgressEvery;
    LevelState level = ReadLevel(managers);
    fps::Ref<HealthManager> playerHealth;
    if (auto* player = world.FindObjectOfType<kx_PlayerReferences>())
        playerHealth.Reset(player->GetComponent<HealthManager>());
    while (world.Clock().Time() + 1e-9 < maxTime && !fps::Application::QuitRequested()) {
        const auto stepStart = std::chrono::steady_clock::now();
        world.Step();
        frames.Add(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - stepStart).count());
        level = ReadLevel(managers);
        if (level.allWon) break;
        if (playerHealth && playerHealth->dead) {
            std::printf("the player died\n");
            break;
        }
        if (world.Clock().Time() + 1e-9 >= nextProgress) {
            if (!options.quiet)
                std::printf(
                    "progress: %.0f s of game time, %llu frames, %d missions won, state %s\n",
                    nextProgress, static_cast<unsigned long long>(world.Clock().FrameCount()),
                    level.won, FormatStateHash(LevelStateHash(world, managers)).c_str());
            nextProgress += kProgressEvery;
        }
    }
    return ReadLevel(managers);
}

// The missions line, the frame times line and the summary line. The kills
// are the enemies that died; the earnings are what the level's results
// counter (the one its result screen shows) has counted. The frame times
// are wall times, so they stay off the summary line, which runs compare.
// Answers false when a model of the level failed to load.
bool PrintSummary(fps::World& world, const std::vector<fps::Ref<MissionManager>>& managers,
                  const LevelState& level, double wall, const FrameTimes& frames) {
    std::vector<EnemyHealth*> enemies;
    world.FindObjectsOfType(enemies, true);
    int kills = 0;
    for (EnemyHealth* e : enemies)
        if (e->dead) ++kills;
    // A model that failed to load leaves the level drawn wrong: the summary says so.
    const std::vector<fps::LoadError> failedModels =
        world.System<fps::AnimationSystem>().Models().Failures();
    for (const fps::LoadError& e : failedModels)
        std::printf("model not loaded: %s\n", e.Message().c_str());
    const std::string modelsLine =
        failedModels.empty() ? "" : ", models not loaded " + std::to_string(failedModels.size());
    std::printf("missions: %s\n", MissionStates(managers).c_str());
    std::printf(
        "frame times: median %.3f ms, 95th %.3f ms, 99th %.3f ms, worst %.3f ms over %zu frames\n",
        frames.Percentile(50) * 1e3, frames.Percentile(95) * 1e3, frames.Percentile(99) * 1e3,
        frames.Percentile(100) * 1e3, frames.Count());
    std::printf(
        "summary: scene %s, game seconds %.2f, wall seconds %.3f, frames %llu, missions won %d, "
        "kills %d, %s%s, state %s\n",
        world.ActiveSceneName().c_str(), world.Clock().Time(), wall,
        static_cast<unsigned long long>(world.Clock().FrameCount()), level.won, kills,
        Earnings(world.FindObjectOfType<ResultCounter>(true)).c_str(), modelsLine.c_str(),
        FormatStateHash(LevelStateHash(world, managers)).c_str());
    return failedModels.empty();
}
}  // namespace

int RunHeadless(const AppOptions& options) {
    GameStart start;
    std::string error;
    if (!StartGame(options, start, error)) {
        std::fprintf(stderr, "fpsgame: %s\n", error.c_str());
        return 2;
    }
    fps::WorldOptions wo;
    wo.contentRoot = options.contentRoot;
    if (start.replaying) wo.frameTime = start.replay.frameTime;
    fps::World world(wo);
    if (!ApplyDifficulty(world, start.difficulty)) {
        std::fprintf(stderr, "fpsgame: the difficulty %s could not be loaded from '%s'\n",
                     DifficultyName(start.difficulty), DifficultyAssetPath(start.difficulty));
        return 2;
    }
    const std::string scene = StartScene(options, start, kFirstStoryLevel);
    if (!LoadLevel(world, scene, start.mobile)) return 2;
    if (!CheckReplay(options, start, scene, error)) {
        std::fprintf(stderr, "fpsgame: %s\n", error.c_str());
        return 2;
    }
    fps::InputRecording recording;
    DescribeRecording(start, scene, world.FrameTime(), recording);
    fps::Input& input = world.System<fps::Input>();
    if (start.replaying) {
        input.Scripted().Play(std::move(start.replay.frames));
    } else if (auto* player = world.FindObjectOfType<kx_PlayerReferences>();
               player && !options.standStill) {
        AddAutopilot(player->Owner(), options.autopilot, start.seed);
    }
    fps::InputRecorder recorder(recording);
    if (!options.recordPath.empty()) input.SetObserver(&recorder);
    // The level's mission managers, found once: the loop only reads them.
    std::vector<MissionManager*> found;
    world.FindObjectsOfType(found, true);
    std::vector<fps::Ref<MissionManager>> managers(found.begin(), found.end());

    // Room for every frame the time limit allows, so none is dropped and
    // adding never allocates.
    const std::size_t frameLimit =
        world.FrameTime() > 0 ? static_cast<std::size_t>(MaxTime(options) / world.FrameTime()) + 2
                              : kFramesWithoutFixedStep;
    FrameTimes frames(frameLimit);
    const auto wallStart = std::chrono::steady_clock::now();
    const LevelState level = PlayLevel(world, managers, options, frames);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const bool modelsLoaded = PrintSummary(world, managers, level, wall, frames);
    fps::Preferences::Current().Save();
    if (!options.recordPath.empty()) {
        input.SetObserver(nullptr);
        std::string saveError;
        if (!recording.Save(options.recordPath, saveError)) {
            std::fprintf(stderr, "fpsgame: could not write the recording: %s\n", saveError.c_str());
            return 2;
        }
    }
    if (!modelsLoaded) return 2;
    return level.allWon ? 0 : 1;
}
