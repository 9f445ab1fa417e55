#pragma once

#include <memory>
#include <string>

#include "app/AppOptions.h"
#include "app/desktop/DesktopWindow.h"
#include "app/FrameTimes.h"
#include "engine/core/Object.h"
#include "engine/platform/Display.h"

namespace fps {
class World;
class GlRenderer;
struct InputRecording;
class InputRecorder;
}  // namespace fps
union SDL_Event;
class SdlInputBackend;
class AdScreen;
class ScopedAdSdk;

// The game in a window: the world of the headless runner, stepped at the
// display's rate with real frame times (physics keeps its fixed step), drawn
// by the GL renderer, with the window's devices feeding the input layer and
// sound through OpenAL (off, with a warning, when no device opens). The UI
// follows the window: Screen is the canvas scaler's size of it. The mouse is
// captured while a level is played and free (a pointer for the UI) on menus,
// panels and ads. Escape frees it; a click that lands on no button takes it
// back without firing. F11 switches full screen; the settings' display mode
// and resolution change the window, and the kit sees the display's real
// modes. With --touch the mouse acts as a finger on the on-screen controls,
// which every level gets, and is never captured. --record and --replay step the world at a fixed
// frame time (the recording's), so a replay runs as the recorded run did.
// Ads come from a simulated SDK that shows them as a full-screen "video"
// (AdScreen), which takes the player's input while it is up.
class LevelOutcome;
class kx_PlayerReferences;
class kx_TouchHelper;

class DesktopGame {
public:
    explicit DesktopGame(AppOptions options);
    ~DesktopGame();
    DesktopGame(const DesktopGame&) = delete;
    DesktopGame& operator=(const DesktopGame&) = delete;

    // Opens the window and loads the start scene; false with a message for the player.
    bool Start(std::string& error, const DesktopWindow::Settings& window = {});
    // One frame that took `seconds` of real time. With `present` false the
    // frame stays in the back buffer (to be read) until Present().
    // False once the player closed the window or the game quit.
    bool Frame(double seconds, bool present = true);
    void Present();
    // Frames at the display's rate until the player quits; the exit status.
    int Run();

    fps::World& World() { return *world_; }
    fps::GlRenderer& Renderer() { return *renderer_; }
    DesktopWindow& Window() { return window_; }
    const FrameTimes& Times() const { return frameTimes_; }
    const AdScreen& Ads() const { return *adScreen_; }

private:
    // The world with the window's devices, sound and renderer; false with a
    // message when the renderer cannot start.
    bool MakeWorld(std::string& error);
    // False when the event is the window's own (the click that captures the mouse).
    bool HandleEvent(const SDL_Event& e, int windowWidth, int windowHeight);
    // After a scene change: the title, the level's player and outcome, and
    // the on-screen controls with --touch.
    void WatchScene();
    // Captures or frees the mouse for what is on screen.
    void UpdateMouse(bool pointer);
    // Tells the kit the display's modes and the window's size and mode.
    void ReportDisplay(bool modes);
    void ApplyDisplayMode(int width, int height, fps::FullScreenMode mode);
    // The mouse acts as a finger on menus (a scene without a player, the
    // pause menu, the result screen) and stays free, so buttons click.
    bool PointerMode() const;
    void ReportFrameTimes(double now);
    // Writes the recording (when recording); false with the reason logged.
    bool SaveRecording();

    AppOptions options_;
    std::unique_ptr<ScopedAdSdk> adSdk_;
    DesktopWindow window_;
    std::unique_ptr<fps::World> world_;
    fps::GlRenderer* renderer_ = nullptr;
    // Owned by the world's input system.
    SdlInputBackend* input_ = nullptr;
    std::unique_ptr<AdScreen> adScreen_;
    FrameTimes frameTimes_;
    FrameTimes renderTimes_;
    std::string titleScene_;
    bool sceneHasPlayer_ = false;
    fps::Ref<kx_PlayerReferences> player_;
    fps::Ref<LevelOutcome> outcome_;
    fps::Ref<kx_TouchHelper> touch_;
    bool touchMissing_ = false;
    // The player let the mouse go in play (Escape, another window).
    bool mouseLetGo_ = false;
    // The press that captured the mouse; its release is the window's too.
    int swallowedButton_ = 0;
    double clock_ = 0;
    double nextReport_ = 0;
    bool quit_ = false;
    std::unique_ptr<fps::InputRecording> recording_;
    std::unique_ptr<fps::InputRecorder> recorder_;
    // Fixed frame time of a recording or replay; 0 for real frame times.
    float fixedFrameTime_ = 0;
};

// The desktop face of fpsgame: the process exit status (2 when there is no
// display or no GL 3.3, with a message saying how to run headless).
int RunDesktop(const AppOptions& options);
