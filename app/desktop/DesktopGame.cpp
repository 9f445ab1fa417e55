/*
 * Runs the game in a desktop window. Start opens the window, builds the world on its GL context,
 * loads the first scene and sets up a replay or a recording; Run then calls Frame until the player
 * quits or the time limit is reached. Each Frame offers events to the ad screen, then to the
 * window's own rules, and passes on what is left to the input backend before it steps the world.
 * Whether the mouse is captured or acts as a pointer is worked out anew each frame from the state
 * of the scene, the ad and the menus.
 */
#include "app/desktop/DesktopGame.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/GameSetup.h"
#include "app/desktop/AdScreen.h"
#include "app/desktop/SdlInputBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecording.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/platform/SimulatedAdSdk.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/PointerEvents.h"
#include "fpskit/input/kx_GameInput.h"
#include "fpskit/input/kx_TouchHelper.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "game/flow/LevelOutcome.h"

namespace {
constexpr const char* kStartScene = "MainMenu";
// A longer frame (a stall, a breakpoint) counts as this much game time.
constexpr double kMaxFrameTime = 0.1;
// In real seconds, not game time.
constexpr double kReportEvery = 3.0;
}  // namespace

DesktopGame::DesktopGame(AppOptions options)
    : options_(std::move(options)), adScreen_(std::make_unique<AdScreen>()) {}

// The display handler captures this object, so it is taken off first. The recording is saved while
// the world still exists, because saving detaches the observer from the world's input. The ad SDK
// goes last and so outlives the world.
DesktopGame::~DesktopGame() {
    fps::Display::SetChangeHandler({});
    SaveRecording();
    // The world's systems, the renderer among them, go while the GL context is current.
    world_.reset();
    window_.Close();
    adSdk_.reset();
}

// The steps depend on each other: the renderer needs the open window, the scene needs the world
// and the difficulty, and a replay is checked against the scene that was loaded. On failure
// `error` says why, and the destructor clears up whatever had been made.
bool DesktopGame::Start(std::string& error, const DesktopWindow::Settings& windowSettings) {
    GameStart start;
    if (!StartGame(options_, start, error)) return false;
    // Later checks of mobile mode read options_, so the value StartGame settled on replaces the
    // one asked for.
    options_.mobile = start.mobile;
    // Made before the world and its first scene. The ad settings take only the low 32 bits of the
    // seed.
    adSdk_ = std::make_unique<ScopedAdSdk>(
        AdScreen::DesktopSettings(static_cast<std::uint32_t>(start.seed)));

    DesktopWindow::Settings ws = windowSettings;
    ws.fullscreen = ws.fullscreen || options_.fullscreen;
    if (!window_.Open(ws, error)) return false;
    if (!MakeWorld(error)) return false;
    if (!ApplyDifficulty(*world_, start.difficulty)) {
        error = std::string("the difficulty ") + DifficultyName(start.difficulty) +
                " could not be loaded from '" + DifficultyAssetPath(start.difficulty) + "'";
        return false;
    }
    // The display state is reported before the scene loads, so the first scene can already read
    // the list of modes.
    ReportDisplay(true);
    fps::Display::SetChangeHandler([this](int width, int height, fps::FullScreenMode mode) {
        ApplyDisplayMode(width, height, mode);
    });
    const std::string scene = StartScene(options_, start, kStartScene);
    // The name is compared as well, so a load that reports success but leaves a different scene
    // active still counts as a failure.
    if (!world_->LoadScene(scene) || world_->ActiveSceneName() != scene) {
        error = "could not load scene '" + scene + "'";
        return false;
    }
    WatchScene();
    // Set by WatchScene. It is fatal only here; in a level loaded later the missing controls are
    // logged and the game goes on.
    if (touchMissing_) {
        error = "the on-screen controls could not be loaded";
        return false;
    }
    // Has to come before the frames are moved out of start.replay below.
    if (!CheckReplay(options_, start, scene, error)) return false;
    fps::Input& devices = world_->System<fps::Input>();
    if (start.replaying) {
        fixedFrameTime_ = start.replay.frameTime;
        // The recording stands in for the window's devices, which are gone.
        devices.Scripted().Play(std::move(start.replay.frames));
        // The backend it pointed to has been replaced. Frame compares this pointer with the
        // current backend before it feeds events.
        input_ = nullptr;
    } else if (!options_.recordPath.empty()) {
        // A fixed step makes the recorded frames repeatable, and the same value goes into the
        // recording for its playback. The recorder is attached after the scene has loaded, so it
        // starts with the first Frame. During a replay this branch is skipped and a record path
        // has no effect.
        fixedFrameTime_ = 1.0f / 60.0f;
        recording_ = std::make_unique<fps::InputRecording>();
        DescribeRecording(start, scene, fixedFrameTime_, *recording_);
        recorder_ = std::make_unique<fps::InputRecorder>(*recording_);
        devices.SetObserver(recorder_.get());
    }
    UpdateMouse(PointerMode());
    return true;
}

// Needs the open window, since the renderer builds its shaders in the window's GL context.
bool DesktopGame::MakeWorld(std::string& error) {
    fps::WorldOptions wo;
    wo.contentRoot = options_.contentRoot;
    world_ = std::make_unique<fps::World>(wo);
    // Without an output device the audio layer says so and stays silent.
    world_->System<fps::AudioSystem>().UseBackend(fps::AudioBackendKind::OpenAl);
    auto input = std::make_unique<SdlInputBackend>();
    // The input system takes ownership on the next lines; this plain pointer is kept for feeding
    // window events.
    input_ = input.get();
    fps::Input& devices = world_->System<fps::Input>();
    devices.SetBackend(std::move(input));
    devices.SetMouseAsTouch(options_.mobile);
    world_->System<fps::CanvasScaler>();
    renderer_ = &world_->System<fps::GlRenderer>();
    if (!renderer_->Init()) {
        error =
            "the graphics driver could not build the game's shaders (see the log above); "
            "run `fpsgame --headless` to play without a window";
        return false;
    }
    return true;
}

// Runs after the first load and after each world step, as a step can change the scene. It keeps
// references to the player and the level outcome, so the other methods need not search for them
// each frame.
void DesktopGame::WatchScene() {
    const std::string& scene = world_->ActiveSceneName();
    // A level loaded again under the same name takes its player with the old one.
    const bool changed = scene != titleScene_ || (sceneHasPlayer_ && !player_);
    if (changed) {
        titleScene_ = scene;
        window_.SetTitle("fpsgame - " + scene);
        player_.Reset(world_->FindObjectOfType<kx_PlayerReferences>(true));
        sceneHasPlayer_ = player_.Get() != nullptr;
        outcome_.Reset(world_->FindObjectOfType<LevelOutcome>(true));
        // A let-go from the previous level does not carry over, so a new level with a player
        // starts with the mouse captured unless something calls for the pointer.
        mouseLetGo_ = false;
    }
    // The controls belong to the level they were placed in and go with it,
    // so every level gets its own.
    if (!options_.mobile || !sceneHasPlayer_ || touch_ || touchMissing_) return;
    // The level may bring controls of its own; they are added only if none are found, and then
    // looked up again.
    touch_.Reset(world_->FindObjectOfType<kx_TouchHelper>(true));
    if (!touch_ && AddTouchControls(*world_))
        touch_.Reset(world_->FindObjectOfType<kx_TouchHelper>(true));
    if (touch_) return;
    // Remembered so that the search and the error are not repeated on every frame.
    touchMissing_ = true;
    fps::Log::Error("the on-screen controls could not be placed in '" + scene + "'");
}

// True when the mouse should be free to point: on mobile, in a scene without a player, while game
// time stands still, under an ad, with game input blocked, or once the level's outcome is up.
bool DesktopGame::PointerMode() const {
    if (options_.mobile || !sceneHasPlayer_ || fps::Time::TimeScale() == 0) return true;
    if (adScreen_->Active() || kx_GameInput::IsBlocked()) return true;
    const LevelOutcome* outcome = outcome_.Get();
    return outcome && outcome->Raised();
}

void DesktopGame::UpdateMouse(bool pointer) {
    // A panel coming up ends the let-go: closing it goes back to play.
    if (pointer) mouseLetGo_ = false;
    // Captured only in play, and only if the player has not let the mouse go. The window is called
    // just on a change, since this runs every frame.
    const bool capture = !pointer && !mouseLetGo_;
    if (capture != window_.MouseCaptured()) window_.SetMouseCaptured(capture);
}

// Returns whether the input backend should get the event too. Only a click that takes the mouse
// back, and the release belonging to it, are held back.
bool DesktopGame::HandleEvent(const SDL_Event& e, int windowWidth, int windowHeight) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_KEYDOWN:
            // The event still goes on to the game, which may act on Escape itself.
            if (e.key.keysym.sym == SDLK_ESCAPE) {
                window_.SetMouseCaptured(false);
                mouseLetGo_ = true;
            }
            if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat)
                window_.SetFullscreen(!window_.Fullscreen());
            break;
        case SDL_MOUSEBUTTONDOWN: {
            // A captured mouse is play input and a pointer belongs to the menus; both cases pass
            // the click on.
            if (window_.MouseCaptured() || PointerMode()) break;
            // In play with the mouse let go: a press on a button is the
            // button's; anywhere else it only takes the mouse back.
            const fps::PointerEvents* ui = world_->FindSystem<fps::PointerEvents>();
            // The same conversion as in AdScreen::ToCanvas, because the UI is searched in canvas
            // units with y up.
            const fps::Vector2 at{static_cast<float>(e.button.x) *
                                      static_cast<float>(fps::Screen::Width()) /
                                      static_cast<float>(std::max(1, windowWidth)),
                                  static_cast<float>(windowHeight - e.button.y) *
                                      static_cast<float>(fps::Screen::Height()) /
                                      static_cast<float>(std::max(1, windowHeight))};
            if (ui && ui->ElementAt(at)) break;
            mouseLetGo_ = false;
            window_.SetMouseCaptured(true);
            // The matching release has to be held back as well, or the game would see a button go
            // up that never went down.
            swallowedButton_ = e.button.button;
            return false;
        }
        case SDL_MOUSEBUTTONUP:
            // Zero stands for no button, as SDL numbers mouse buttons from 1.
            if (swallowedButton_ != 0 && e.button.button == swallowedButton_) {
                swallowedButton_ = 0;
                return false;
            }
            break;
        case SDL_WINDOWEVENT:
            // Coming back to the window does not capture the mouse by itself; it takes a click, as
            // after Escape.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                window_.SetMouseCaptured(false);
                mouseLetGo_ = true;
            }
            break;
        default:
            break;
    }
    return true;
}

// With `modes` the list of resolutions is rebuilt as well, which Start asks for once. The calls
// from Frame and ApplyDisplayMode only refresh the current size and mode.
void DesktopGame::ReportDisplay(bool modes) {
    int w = 1, h = 1;
    window_.WindowSize(w, h);
    const fps::FullScreenMode mode = window_.Mode();
    const fps::DisplayResolution current{w, h, 60};
    if (modes) {
        std::vector<fps::DisplayResolution> list = window_.DisplayModes();
        // A window of a size the display has no mode for can still be asked for again.
        const bool listed = std::any_of(
            list.begin(), list.end(), [&](const auto& r) { return r.width == w && r.height == h; });
        if (!listed) list.push_back(current);
        // Ordered by area, smallest first: 1280 x 720 comes before 1920 x 1080. A stable sort
        // keeps entries of equal area in the order they came.
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            return a.width * a.height < b.width * b.height;
        });
        fps::Display::SetResolutions(std::move(list));
    }
    fps::Display::ReportCurrent(current, mode);
}

void DesktopGame::ApplyDisplayMode(int width, int height, fps::FullScreenMode mode) {
    std::string error;
    if (!window_.ApplyMode(width, height, mode, error))
        fps::Log::Warning("The window could not change to " + std::to_string(width) + " x " +
                          std::to_string(height) + " " + fps::Display::ModeName(mode) + ": " +
                          error);
    // Reported after a failure too, so the game sees the size the window really has and not the
    // one it asked for.
    ReportDisplay(false);
}

// Runs one frame of `seconds` real time and returns false once the game should end. Ad state and
// mouse mode are settled before the events, and the screen size before the step, so each stage
// works on current values.
bool DesktopGame::Frame(double seconds, bool present) {
    int ww = 1, wh = 1;
    window_.WindowSize(ww, wh);
    // Something may have put another backend in place of the window's.
    fps::Input* devices = world_->FindSystem<fps::Input>();
    // Window events are fed only while the window's own backend is in use; a replay, for one, must
    // not be mixed with live keys.
    const bool feed = devices && devices->Backend() == static_cast<fps::InputBackend*>(input_);
    // Keys held when an ad comes on are let go: their releases go to the ad.
    if (adScreen_->Sync(*world_) && feed) input_->ReleaseAll();
    // Done before the events, because HandleEvent treats a click differently when the mouse is
    // captured.
    UpdateMouse(PointerMode());
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The ad comes first. What it uses skips HandleEvent as well, so Escape closes the ad
        // without letting the mouse go, and F11 does nothing meanwhile.
        if (adScreen_->Handle(e, ww, wh)) continue;
        if (HandleEvent(e, ww, wh) && feed) input_->Feed(e, ww, wh);
    }
    // While free, the mouse is a pointer for the UI (the pause button too).
    if (devices) devices->SetMouseAsTouch(PointerMode() || !window_.MouseCaptured());
    if (quit_ || fps::Application::QuitRequested()) return false;

    int w = 1, h = 1;
    // The drawable size is in pixels and can exceed the window size on a high-density display. The
    // renderer's viewport uses it as it is, while the screen size is the scaled canvas, rounded to
    // whole units.
    window_.DrawableSize(w, h);
    const fps::Vector2 canvas = world_->System<fps::CanvasScaler>().Rule().CanvasSize(
        {static_cast<float>(w), static_cast<float>(h)});
    fps::Screen::SetSize(static_cast<int>(canvas.x + 0.5f), static_cast<int>(canvas.y + 0.5f));
    ReportDisplay(false);
    renderer_->SetViewport(w, h);
    // Synced again because the events may have closed the ad, which then no longer stops this
    // frame, and because the canvas size may have changed.
    adScreen_->Sync(*world_);
    // Recordings and replays use their fixed step whatever the real time. Otherwise a stall of
    // 0.25 seconds moves the game on by 0.1.
    float frame = fixedFrameTime_ > 0
                      ? fixedFrameTime_
                      : static_cast<float>(seconds < kMaxFrameTime ? seconds : kMaxFrameTime);
    // A full-screen ad stops the game as it stops an app on a phone; the
    // frame still runs its queued ad continuations and draws.
    if (adScreen_->Active()) frame = 0;
    world_->SetFrameTime(frame);
    world_->Step();
    WatchScene();
    if (present) Present();
    renderTimes_.Add(renderer_->LastFrame().cpuSeconds);
    return !(quit_ || fps::Application::QuitRequested());
}

void DesktopGame::Present() {
    window_.Swap();
}

// `now` counts from the start of Run. The next report is scheduled before the check for samples,
// so an empty set waits for the following turn. Times are kept in seconds and printed in
// milliseconds.
void DesktopGame::ReportFrameTimes(double now) {
    if (!options_.showFps || now < nextReport_) return;
    nextReport_ = now + kReportEvery;
    if (frameTimes_.Count() == 0) return;
    const fps::RenderStats& s = renderer_->LastFrame();
    std::printf(
        "frame time: median %.2f ms, 95th %.2f ms, 99th %.2f ms, worst %.2f ms over %zu frames; "
        "renderer CPU median %.2f ms, %d draw calls, %d boxes\n",
        frameTimes_.Percentile(50) * 1e3, frameTimes_.Percentile(95) * 1e3,
        frameTimes_.Percentile(99) * 1e3, frameTimes_.Percentile(100) * 1e3, frameTimes_.Count(),
        renderTimes_.Percentile(50) * 1e3, s.drawCalls, s.instances);
    std::fflush(stdout);
}

// Returns 0, or 2 if the input recording could not be written.
int DesktopGame::Run() {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    const auto start = last;
    // The first frame has no measured time yet, so it gets a sixtieth of a second. Later ones get
    // the length of the whole previous pass, buffer swap included.
    double frame = 1.0 / 60.0;
    nextReport_ = kReportEvery;
    while (Frame(frame)) {
        const auto now = Clock::now();
        frame = std::chrono::duration<double>(now - last).count();
        last = now;
        frameTimes_.Add(frame);
        ReportFrameTimes(std::chrono::duration<double>(now - start).count());
        // The limit is in game time, so a pause or an ad does not use it up. Zero or less means no
        // limit.
        if (options_.maxTime > 0 && world_->Clock().Time() >= options_.maxTime) break;
    }
    fps::Preferences::Current().Save();
    return SaveRecording() ? 0 : 2;
}

// Called at the end of Run and again by the destructor; the second call finds no recording and
// returns true. It also covers a game that ends without reaching the end of Run.
bool DesktopGame::SaveRecording() {
    if (!recording_) return true;
    // The input system holds a plain pointer to the recorder, so it is cleared before the recorder
    // goes.
    if (world_)
        if (fps::Input* devices = world_->FindSystem<fps::Input>()) devices->SetObserver(nullptr);
    std::string error;
    const bool saved = recording_->Save(options_.recordPath, error);
    if (!saved) fps::Log::Error("The input recording could not be written: " + error);
    // Dropped even if the save failed, so the destructor does not try it again.
    recording_.reset();
    recorder_.reset();
    return saved;
}

// A failed start gives exit status 2 with the reason on stderr. The game object is destroyed on
// return, which closes the window.
int RunDesktop(const AppOptions& options) {
    DesktopGame game(options);
    std::string error;
    if (!game.Start(error)) {
        std::fprintf(stderr, "fpsgame: %s\n", error.c_str());
        return 2;
    }
    return game.Run();
}
