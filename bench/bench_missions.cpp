// A mission of 1k to 16k stages with the level's HUD: each stage waits for
// its own marker to be destroyed. Times the mission's start (the level load,
// the markers handed to the conditions, one HUD row per stage) and, once
// every marker is gone, the physics steps of a stretch of the level, each
// completing a stage; prints them with the missions' work tally. Linear
// work shows as a start time per stage that stays the same as the stages
// double, and a missions' tally per step that does not grow. A step's time
// grows with the rows: the engine's layout places every row each frame.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "engine/core/CoreTypes.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "game/localization/LocalizationTypes.h"
#include "game/missions/MissionManager.h"
#include "game/missions/MissionTypes.h"
#include "game/missions/MissionValue.h"
#include "game/missions/MissionWork.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The HUD of the levels: a camera, a canvas with the mission window and its
// bar and pointer, and the texts.
const char* kHud = R"(
    {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"name": "Hud", "id": "hud", "components": [
        {"type": "Canvas"},
        {"type": "MissionWindow", "id": "window", "fields": {"_missionBar": "bar",
            "_itemTemplate": {"template": "MissionRow"}, "_pointer": "pointer"}},
        {"type": "TargetPointer", "id": "pointer", "fields": {"_pointerUI": "pointerRect"}}],
     "children": [
        {"name": "Bar", "id": "bar", "components": [{"type": "RectTransform"},
            {"type": "VerticalLayoutGroup"}]},
        {"name": "Pointer", "id": "pointerRect", "active": false,
         "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
    {"name": "Texts", "components": [{"type": "Localizator", "fields": {"_uiCanvas": "hud"}}]},)";

struct Result {
    double start = 0, step = 0;
    MissionWork startWork, playWork;
    int completed = 0;
};

// Fewer than the smallest mission's stages, so every step completes one.
constexpr int kSteps = 500;

Result Play(const fs::path& content, int stages) {
    std::string list, markers;
    for (int i = 0; i < stages; ++i) {
        const std::string key = "k" + std::to_string(i);
        Write(content / "assets/c" / (key + ".json"),
              R"({"type": "DestroyMissionCondition", "fields": {"_targetsKeys": [")" + key +
                  R"("]}})");
        list += std::string(i ? "," : "") + R"({"_title": "S)" + std::to_string(i) +
                R"(", "_conditions": ["c/)" + key + R"("]})";
        markers += R"({"name": "M)" + std::to_string(i) +
                   R"(", "components": [{"type": "MissionKey", "fields": {"_key": ")" + key +
                   R"("}}]},)";
    }
    Write(content / "assets/m/Long.json",
          R"({"type": "Mission", "fields": {"_stages": [)" + list + "]}}");
    const fs::path scene = content / "scenes/Level.json";
    Write(scene, std::string(R"({"objects": [)") + kHud + markers +
                     R"({"name": "Missions", "components": [{"type": "MissionManager",
                         "fields": {"_startMission": "m/Long", "_missionView": "window"}}]}]})");

    Result r;
    fps::WorldOptions options;
    options.contentRoot = content.string();
    fps::World world(options);
    MissionWork::Reset();
    Clock::time_point t = Clock::now();
    if (!world.LoadSceneFile(scene.string(), "Level")) return r;
    world.Step();
    r.start = Seconds(t);
    r.startWork = MissionWork::Tally();
    MissionManager* missions = world.FindObjectOfType<MissionManager>();
    if (!missions || missions->ActiveMissions().size() != 1) return r;

    // The markers hear of their end at the end of the frame.
    for (int i = 0; i < stages; ++i)
        if (fps::SceneObject* marker = world.Find("M" + std::to_string(i))) world.Destroy(*marker);
    world.Step();
    // A stretch of the level: each physics step completes a stage.
    MissionValue* mission = missions->ActiveMissions()[0];
    const int before = mission->StageIndex();
    MissionWork::Reset();
    t = Clock::now();
    const auto end = world.Clock().PhysicsStepCount() + kSteps;
    while (world.Clock().PhysicsStepCount() < end)
        world.Step();
    r.step = Seconds(t) / kSteps;
    r.playWork = MissionWork::Tally();
    r.completed = mission->StageIndex() - before;
    return r;
}

}  // namespace

int main() {
    fps::RegisterCoreTypes();
    fps::Register<kx_PlayerReferences>();
    fps::RegisterUiTypes();
    fps::RegisterRenderTypes();
    RegisterMissionTypes();
    RegisterLocalizationTypes();
    fps::Screen::SetSize(800, 600);
    fps::Log::SetSink([](const fps::LogLine&) {});

    const fs::path content =
        fs::temp_directory_path() / ("bench_missions_" + std::to_string(::getpid()));
    fs::create_directories(content / "templates");
    for (const char* name : {"MissionRow", "StageRow"})
        fs::copy_file(fs::path(FPS_CONTENT_DIR) / "templates" / (std::string(name) + ".json"),
                      content / "templates" / (std::string(name) + ".json"),
                      fs::copy_options::overwrite_existing);
    Write(content / "resources/Locales/en.json", "{}");

    std::printf("%7s %9s %14s %9s %14s %11s %11s\n", "stages", "start s", "start us/stage",
                "step ms", "markers/stage", "rows/step", "conds/step");
    for (int stages : {1000, 2000, 4000, 8000, 16000}) {
        const Result r = Play(content, stages);
        if (r.completed != kSteps) {
            std::printf("%7d: %d stages completed in %d steps\n", stages, r.completed, kSteps);
            continue;
        }
        const double n = stages;
        std::printf("%7d %9.3f %14.2f %9.3f %14.2f %11.2f %11.2f\n", stages, r.start,
                    r.start / n * 1e6, r.step * 1e3,
                    static_cast<double>(r.startWork.markersMatched) / n,
                    static_cast<double>(r.playWork.rowsVisited) / kSteps,
                    static_cast<double>(r.playWork.conditionsEvaluated) / kSteps);
    }
    fps::Log::SetSink({});
    std::error_code ec;
    fs::remove_all(content, ec);
    return 0;
}
