#include "app/desktop/DesktopGame.h"

#include <SDL.h>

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
#include "engine/platform/SimulatedAdSdk.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/GlRenderer.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "game/flow/LevelOutcome.h"

namespace {
constexpr const char* kStartScene = "MainMenu";
// Canvas content is laid out for this screen height; wider or narrower
// windows get more or less width, never a squashed layout.
constexpr int kCanvasHeight = 1080;
// A longer frame (a stall, a breakpoint) counts as this much game time.
constexpr double kMaxFrameTime = 0.1;
constexpr double kReportEvery = 3.0;
}  // namespace

DesktopGame::DesktopGame(AppOptions options)
    : options_(std::move(options)), adScreen_(std::make_unique<AdScreen>()) {}

DesktopGame::~DesktopGame() {
    SaveRecording();
    // The world's systems, the renderer among them, go while the GL context is current.
    world_.reset();
    window_.Close();
    adSdk_.reset();
}

bool DesktopGame::Start(std::string& error, const DesktopWindow::Settings& windowSettings) {
    GameStart start;
    if (!StartGame(options_, start, error)) return false;
    options_.mobile = start.mobile;
    adSdk_ = std::make_unique<ScopedAdSdk>(
        AdScreen::DesktopSettings(static_cast<std::uint32_t>(start.seed)));

    DesktopWindow::Settings ws = windowSettings;
    ws.fullscreen = ws.fullscreen || options_.fullscreen;
    if (!window_.Open(ws, error)) return false;
    if (!MakeWorld(error)) return false;
    const std::string scene = StartScene(options_, start, kStartScene);
    if (!world_->LoadScene(scene) || world_->ActiveSceneName() != scene) {
        error = "could not load scene '" + scene + "'";
        return false;
    }
    if (options_.mobile && !AddTouchControls(*world_)) {
        error = "the on-screen controls could not be loaded";
        return false;
    }
    if (!CheckReplay(options_, start, scene, error)) return false;
    fps::Input& devices = world_->System<fps::Input>();
    if (start.replaying) {
        fixedFrameTime_ = start.replay.frameTime;
        // The recording stands in for the window's devices, which are gone.
        devices.Scripted().Play(std::move(start.replay.frames));
        input_ = nullptr;
    } else if (!options_.recordPath.empty()) {
        fixedFrameTime_ = 1.0f / 60.0f;
        recording_ = std::make_unique<fps::InputRecording>();
        DescribeRecording(start, scene, fixedFrameTime_, *recording_);
        recorder_ = std::make_unique<fps::InputRecorder>(*recording_);
        devices.SetObserver(recorder_.get());
    }
    UpdateTitle();
    if (!PointerMode()) window_.SetMouseCaptured(true);
    return true;
}

bool DesktopGame::MakeWorld(std::string& error) {
    fps::WorldOptions wo;
    wo.contentRoot = options_.contentRoot;
    world_ = std::make_unique<fps::World>(wo);
    // Without an output device the audio layer says so and stays silent.
    world_->System<fps::AudioSystem>().UseBackend(fps::AudioBackendKind::OpenAl);
    auto input = std::make_unique<SdlInputBackend>();
    input_ = input.get();
    fps::Input& devices = world_->System<fps::Input>();
    devices.SetBackend(std::move(input));
    devices.SetMouseAsTouch(options_.mobile);
    renderer_ = &world_->System<fps::GlRenderer>();
    if (!renderer_->Init()) {
        error =
            "the graphics driver could not build the game's shaders (see the log above); "
            "run `fpsgame --headless` to play without a window";
        return false;
    }
    return true;
}

void DesktopGame::UpdateTitle() {
    const std::string& scene = world_->ActiveSceneName();
    if (scene == titleScene_) return;
    titleScene_ = scene;
    window_.SetTitle("fpsgame - " + scene);
    sceneHasPlayer_ = world_->FindObjectOfType<kx_PlayerReferences>(true) != nullptr;
    outcome_.Reset(world_->FindObjectOfType<LevelOutcome>(true));
}

bool DesktopGame::PointerMode() const {
    if (options_.mobile || !sceneHasPlayer_ || fps::Time::TimeScale() == 0) return true;
    if (adScreen_->Active()) return true;
    const LevelOutcome* outcome = outcome_.Get();
    return outcome && outcome->Raised();
}

void DesktopGame::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_ESCAPE) window_.SetMouseCaptured(false);
            if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat)
                window_.SetFullscreen(!window_.Fullscreen());
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (!window_.MouseCaptured() && !PointerMode()) window_.SetMouseCaptured(true);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) window_.SetMouseCaptured(false);
            break;
        default:
            break;
    }
}

bool DesktopGame::Frame(double seconds, bool present) {
    int ww = 1, wh = 1;
    window_.WindowSize(ww, wh);
    // Something may have put another backend in place of the window's.
    fps::Input* devices = world_->FindSystem<fps::Input>();
    const bool feed = devices && devices->Backend() == static_cast<fps::InputBackend*>(input_);
    // Keys held when an ad comes on are let go: their releases go to the ad.
    if (adScreen_->Sync(*world_) && feed) input_->ReleaseAll();
    const bool pointer = PointerMode();
    if (devices) devices->SetMouseAsTouch(pointer);
    if (pointer && window_.MouseCaptured()) window_.SetMouseCaptured(false);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (adScreen_->Handle(e, ww, wh)) continue;
        HandleEvent(e);
        if (feed) input_->Feed(e, ww, wh);
    }
    if (quit_ || fps::Application::QuitRequested()) return false;

    int w = 1, h = 1;
    window_.DrawableSize(w, h);
    fps::Screen::SetSize(static_cast<int>(static_cast<double>(w) * kCanvasHeight / h + 0.5),
                         kCanvasHeight);
    renderer_->SetViewport(w, h);
    adScreen_->Sync(*world_);
    float frame = fixedFrameTime_ > 0
                      ? fixedFrameTime_
                      : static_cast<float>(seconds < kMaxFrameTime ? seconds : kMaxFrameTime);
    // A full-screen ad stops the game as it stops an app on a phone; the
    // frame still runs its queued ad continuations and draws.
    if (adScreen_->Active()) frame = 0;
    world_->SetFrameTime(frame);
    world_->Step();
    UpdateTitle();
    if (present) Present();
    renderTimes_.Add(renderer_->LastFrame().cpuSeconds);
    return !(quit_ || fps::Application::QuitRequested());
}

void DesktopGame::Present() {
    window_.Swap();
}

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

int DesktopGame::Run() {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    const auto start = last;
    double frame = 1.0 / 60.0;
    nextReport_ = kReportEvery;
    while (Frame(frame)) {
        const auto now = Clock::now();
        frame = std::chrono::duration<double>(now - last).count();
        last = now;
        frameTimes_.Add(frame);
        ReportFrameTimes(std::chrono::duration<double>(now - start).count());
        if (options_.maxTime > 0 && world_->Clock().Time() >= options_.maxTime) break;
    }
    fps::Preferences::Current().Save();
    return SaveRecording() ? 0 : 2;
}

bool DesktopGame::SaveRecording() {
    if (!recording_) return true;
    if (world_)
        if (fps::Input* devices = world_->FindSystem<fps::Input>()) devices->SetObserver(nullptr);
    std::string error;
    const bool saved = recording_->Save(options_.recordPath, error);
    if (!saved) fps::Log::Error("The input recording could not be written: " + error);
    recording_.reset();
    recorder_.reset();
    return saved;
}

int RunDesktop(const AppOptions& options) {
    DesktopGame game(options);
    std::string error;
    if (!game.Start(error)) {
        std::fprintf(stderr, "fpsgame: %s\n", error.c_str());
        return 2;
    }
    return game.Run();
}
