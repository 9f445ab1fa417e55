/*
 * Brings a run from its options to a playable world. StartGame sets the process-wide state first:
 * log level, mobile flag, types, random seed and preferences path. The difficulty is then applied
 * to a world, both at the start and whenever the settings pick another. CheckReplay and
 * DescribeRecording both use the fingerprint of the content read so far, so they belong at the
 * same point of loading. A ScopedAdSdk takes its analytics path from the current preferences, so
 * it has to be made after StartGame.
 */
#include "app/GameSetup.h"

#include <memory>

#include "app/Autopilot.h"
#include "app/AutopilotGunner.h"
#include "app/AutopilotHands.h"
#include "app/DemoHeartbeat.h"
#include "app/DifficultyScale.h"
#include "enemyai/EnemyAiTypes.h"
#include "engine/anim/AnimationRegistration.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/JsonFile.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/nav/NavRegistration.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/platform/AdSdk.h"
#include "engine/platform/AnalyticsSink.h"
#include "engine/platform/Application.h"
#include "engine/platform/SimulatedAdSdk.h"
#include "fpskit/FpskitTypes.h"
#include "game/GameTypes.h"
#include "game/flow/DifficultyChoice.h"
#include "game/localization/I18n.h"

void RegisterAllTypes() {
    fps::RegisterCoreTypes();
    fps::RegisterPhysicsTypes();
    fps::RegisterNavTypes();
    RegisterFpskitTypes();
    RegisterGameTypes();
    fps::Register<DemoHeartbeat>();
    fps::RegisterAnimationTypes();
    fps::RegisterAudioTypes();
    RegisterEnemyAiTypes();
    fps::Register<Autopilot>();
    fps::Register<AutopilotGunner>();
    fps::Register<AutopilotHands>();
    // ApplyDifficulty loads an asset of this type, so the registration has to come before it.
    fps::Register<DifficultyScale>();
}

fps::SceneObject* AddTouchControls(fps::World& world) {
    fps::SceneObject* controls = world.Templates().Get(kTouchControlsTemplate);
    // Leaving here keeps the mouse a mouse: the input mode changes only once the template is there
    // to be placed.
    if (!controls) return nullptr;
    world.System<fps::Input>().SetMouseAsTouch(true);
    return &world.Instantiate(*controls);
}

bool StartGame(const AppOptions& options, GameStart& start, std::string& error) {
    fps::Log::SetShownLevel(options.verbose ? fps::LogLevel::Debug
                            : options.quiet ? fps::LogLevel::Warning
                                            : fps::LogLevel::Info);
    // A replay brings its own seed, frame time, scene and input mode.
    start.replaying = !options.replayPath.empty();
    // Loaded before the mobile flag, types, seed and preferences path are touched, so a refused
    // replay leaves all of those as they were; only the log level has changed.
    if (start.replaying && !fps::InputRecording::Load(options.replayPath, start.replay, error)) {
        error = "replay refused: " + error;
        return false;
    }
    // Either source can turn touch on, and neither can turn it off. With --touch on a replay
    // recorded without it this is true, and CheckReplay later compares that with the recording.
    start.mobile = options.mobile || (start.replaying && start.replay.touchControls);
    fps::Application::SetMobile(start.mobile);
    RegisterAllTypes();
    // What this run reads from here on is its content (a test may run several),
    // so no locale table is kept from an earlier run in the process.
    fps::ResetContentFingerprint();
    I18n::Reset();
    start.seed = start.replaying ? start.replay.seed : options.seed;
    fps::Random::Seed(start.seed);
    fps::Preferences::SetCurrentPath(
        options.prefsPath.empty() ? fps::Preferences::DefaultPath(fps::Application::CompanyName(),
                                                                  fps::Application::ProductName())
                                  : options.prefsPath);
    // StoredDifficulty reads the current preferences, so their path must be set first. A
    // difficulty given in the options is used without being stored, so it does not replace the
    // player's saved choice.
    start.difficulty = options.difficultyGiven ? options.difficulty : StoredDifficulty();
    return true;
}

bool ApplyDifficulty(fps::World& world, Difficulty difficulty) {
    const auto* scale = world.Assets().Load<DifficultyScale>(DifficultyAssetPath(difficulty));
    // Nothing has been changed yet at this point, so the previous scaling and the settings' row
    // both stay in place.
    if (!scale) return false;
    world.System<DifficultyScaling>().Apply(*scale);
    // The settings' row shows this one, and a pick there comes back here.
    DifficultyChoice& choice = world.Service<DifficultyChoice>();
    choice.SetCurrent(static_cast<int>(difficulty));
    choice.SetOnChoose(
        [&world](int option) { ChangeDifficulty(world, static_cast<Difficulty>(option)); });
    return true;
}

void AddAutopilot(fps::SceneObject& player, AutopilotStyle style, std::uint64_t seed) {
    Autopilot* walker = player.AddComponent<Autopilot>();
    AutopilotGunner* gunner = player.AddComponent<AutopilotGunner>();
    // Any other style keeps both components at their defaults, and `seed` goes unused.
    if (style != AutopilotStyle::Human) return;
    if (walker) walker->huntWhenIdle = true;
    if (gunner) gunner->UseHand(AimHand::Human(), seed);
}

bool ChangeDifficulty(fps::World& world, Difficulty difficulty) {
    // Stored before the asset is loaded, so the choice is kept in the preferences even when this
    // returns false.
    StoreDifficulty(difficulty);
    return ApplyDifficulty(world, difficulty);
}

std::string StartScene(const AppOptions& options, const GameStart& start, const char* fallback) {
    // A scene in the options wins even over a replay's own; CheckReplay then gets that scene to
    // compare with the recorded one.
    if (!options.scene.empty()) return options.scene;
    if (start.replaying && !start.replay.scene.empty()) return start.replay.scene;
    return fallback;
}

bool CheckReplay(const AppOptions& options, const GameStart& start, const std::string& scene,
                 std::string& error) {
    if (!start.replaying) return true;
    const std::string differs =
        start.replay.Mismatch(scene, start.mobile, fps::ContentFingerprint());
    if (differs.empty()) return true;
    error = "replay refused: input recording '" + options.replayPath + "': " + differs;
    return false;
}

void DescribeRecording(const GameStart& start, const std::string& scene, float frameTime,
                       fps::InputRecording& recording) {
    // Fills in only what describes the run; any frames in `recording` are left alone.
    recording.seed = start.seed;
    recording.frameTime = frameTime;
    recording.scene = scene;
    recording.touchControls = start.mobile;
    recording.contentFingerprint = fps::ContentFingerprint();
}

ScopedAdSdk::ScopedAdSdk(const fps::SimulatedAdSettings& settings) {
    auto sdk = std::make_unique<fps::SimulatedAdSdk>(settings);
    // The raw pointer is taken before the unique_ptr is moved away below. It does not own the SDK
    // and is valid only while the ad layer keeps it.
    sdk_ = sdk.get();
    // The sink is attached before the SDK becomes current, so nothing can use the SDK through the
    // ad layer without it.
    sdk->SetAnalyticsSink(std::make_shared<fps::AnalyticsSink>(
        fps::AnalyticsSink::PathBesidePreferences(fps::Preferences::Current().Path())));
    fps::AdSdk::SetCurrent(std::move(sdk));
}

ScopedAdSdk::~ScopedAdSdk() {
    // Clears whichever SDK is current rather than restoring an earlier one, so two of these guards
    // must not overlap: the end of one would remove the other's SDK.
    fps::AdSdk::SetCurrent(nullptr);
}
