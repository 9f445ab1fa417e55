/*
 * Opens the SDL window with its OpenGL 3.3 core context and wraps what is done to them later:
 * swapping, sizes, full screen, mouse capture and reading pixels back. Open builds in steps (video
 * subsystem, window, context, swap interval), and a step that fails after video has started goes
 * through Close, which undoes just what exists. The window pointer doubles as the "is open" test,
 * so the other methods return a neutral value or do nothing before Open and after Close. The
 * full-screen and capture flags are set from what SDL accepted, not from what was asked.
 */
#include "app/desktop/DesktopWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <string>

namespace {
// Ends each error that Open returns, after a semicolon or an "or", so it has to read as the tail
// of a sentence.
constexpr const char* kHeadlessHint = "run `fpsgame --headless` to play without a window";
}

DesktopWindow::~DesktopWindow() {
    Close();
}

bool DesktopWindow::Open(const Settings& settings, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display to open a window on (") + SDL_GetError() + "); " +
                kHeadlessHint;
        return false;
    }
    videoStarted_ = true;
    // With no display SDL falls back to drivers that draw nowhere; a player
    // would see nothing, so only a driver asked for by name may be one of them.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
        error = std::string("no display to open a window on (set DISPLAY or WAYLAND_DISPLAY); ") +
                kHeadlessHint;
        Close();
        return false;
    }
    // SDL reads these attributes while it creates the window and the context, so they must be set
    // before both calls.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags);
    if (!window_) {
        error = std::string("no window with OpenGL could be opened (") + SDL_GetError() + "); " +
                kHeadlessHint;
        Close();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    // epoxy_gl_version packs the version as major * 10 + minor, so 3.3 is 33 and 4.6 is 46. It
    // needs a current context, which SDL_GL_CreateContext has just provided; the null test comes
    // first so that it is never asked without one.
    if (!context_ || epoxy_gl_version() < 33) {
        // With a context the message names its version, for example 31 gives "3.1"; without one it
        // carries SDL's reason. The text is built before Close, whose own SDL calls could replace
        // that reason.
        error = std::string("the graphics driver offers no OpenGL 3.3 core context (") +
                (context_ ? "version " + std::to_string(epoxy_gl_version() / 10) + "." +
                                std::to_string(epoxy_gl_version() % 10)
                          : std::string(SDL_GetError())) +
                "); install Mesa (libgl1-mesa-dri) or " + kHeadlessHint;
        Close();
        return false;
    }
    fullscreen_ = settings.fullscreen;
    // Adaptive sync first, then plain vsync; without either the loop runs free.
    if (settings.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!settings.vsync) SDL_GL_SetSwapInterval(0);
    return true;
}

// Teardown runs in reverse of Open: the mouse is freed while the window still exists, then the
// context goes before its window, and video last. Each handle or flag is reset afterwards, so it
// works on a half-opened window and a second call, such as the destructor's, does nothing.
void DesktopWindow::Close() {
    if (captured_) SetMouseCaptured(false);
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
}

// Without a window the size is 1 by 1 rather than 0, so a ratio taken from it stays finite. The
// result is in pixels, which can exceed WindowSize on high-DPI screens.
void DesktopWindow::DrawableSize(int& width, int& height) const {
    width = height = 1;
    if (window_) SDL_GL_GetDrawableSize(window_, &width, &height);
}

void DesktopWindow::WindowSize(int& width, int& height) const {
    width = height = 1;
    if (window_) SDL_GetWindowSize(window_, &width, &height);
}

void DesktopWindow::Swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

void DesktopWindow::SetTitle(const std::string& title) {
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

std::string DesktopWindow::Title() const {
    return window_ ? SDL_GetWindowTitle(window_) : "";
}

void DesktopWindow::SetFullscreen(bool fullscreen) {
    if (!window_) return;
    // The flag changes only when SDL reports success, so after a refusal Fullscreen() still gives
    // the former state.
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        fullscreen_ = fullscreen;
}

std::vector<fps::DisplayResolution> DesktopWindow::DisplayModes() const {
    std::vector<fps::DisplayResolution> modes;
    if (!window_) return modes;
    // SDL returns a negative index when it cannot tell the display; the first display is used
    // then.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    // A failed query gives a negative count, which skips the loop and leaves the list empty.
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(display, i, &m) != 0) continue;
        const fps::DisplayResolution r{m.w, m.h, m.refresh_rate};
        // SDL lists modes that differ only in pixel format separately; with the format dropped
        // they would show up here as duplicates.
        const bool listed = std::any_of(modes.begin(), modes.end(), [&](const auto& o) {
            return o.width == r.width && o.height == r.height && o.refreshRate == r.refreshRate;
        });
        if (!listed) modes.push_back(r);
    }
    // Ordered by area first, so 1440x900 (1,296,000 pixels) comes before 1280x1024 (1,310,720)
    // although it is wider. Width breaks ties of area, and the refresh rate orders entries of the
    // same size.
    std::sort(modes.begin(), modes.end(), [](const auto& a, const auto& b) {
        if (a.width * a.height != b.width * b.height)
            return a.width * a.height < b.width * b.height;
        if (a.width != b.width) return a.width < b.width;
        return a.refreshRate < b.refreshRate;
    });
    return modes;
}

fps::FullScreenMode DesktopWindow::Mode() const {
    if (!window_) return fps::FullScreenMode::Windowed;
    const Uint32 flags = SDL_GetWindowFlags(window_);
    // SDL's desktop full-screen flag contains the exclusive one's bit plus another. Comparing
    // against the whole mask, and doing so before the exclusive test, is what tells the two apart.
    if ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP)
        return fps::FullScreenMode::FullScreenWindow;
    if (flags & SDL_WINDOW_FULLSCREEN) return fps::FullScreenMode::ExclusiveFullScreen;
    if (flags & SDL_WINDOW_MAXIMIZED) return fps::FullScreenMode::MaximizedWindow;
    return fps::FullScreenMode::Windowed;
}

bool DesktopWindow::ApplyMode(int width, int height, fps::FullScreenMode mode, std::string& error) {
    if (!window_) {
        error = "no window";
        return false;
    }
    int result = 0;
    switch (mode) {
        case fps::FullScreenMode::ExclusiveFullScreen: {
            const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
            SDL_DisplayMode want{}, got{};
            want.w = width;
            want.h = height;
            // Null means that no mode of the display is large enough for the size. The window is
            // left as it is and the error text comes from SDL.
            if (!SDL_GetClosestDisplayMode(display, &want, &got)) {
                result = -1;
                break;
            }
            // The mode must be chosen before the switch, since exclusive full screen takes the one
            // stored on the window.
            result = SDL_SetWindowDisplayMode(window_, &got);
            if (result == 0) result = SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN);
            break;
        }
        case fps::FullScreenMode::FullScreenWindow:
            result = SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
            break;
        case fps::FullScreenMode::MaximizedWindow:
            // Full screen is left before maximising. SDL_MaximizeWindow returns nothing, so
            // success here means only that full screen was left.
            result = SDL_SetWindowFullscreen(window_, 0);
            SDL_MaximizeWindow(window_);
            break;
        case fps::FullScreenMode::Windowed:
            result = SDL_SetWindowFullscreen(window_, 0);
            // Undoes a maximised state before the size is set. A width or height of zero or less
            // keeps the size the window returns to.
            SDL_RestoreWindow(window_);
            if (width > 0 && height > 0) SDL_SetWindowSize(window_, width, height);
            break;
    }
    if (result != 0) {
        error = SDL_GetError();
        return false;
    }
    fullscreen_ = mode == fps::FullScreenMode::ExclusiveFullScreen ||
                  mode == fps::FullScreenMode::FullScreenWindow;
    return true;
}

// Ends up true only when capture was asked for, a window exists and SDL agreed. Without a window
// SDL is not called at all.
void DesktopWindow::SetMouseCaptured(bool captured) {
    // Relative mode can be refused (no pointer on the display); the cursor
    // then stays free, which is what the player sees anyway.
    captured_ =
        window_ && SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE) == 0 && captured;
}

bool DesktopWindow::ReadPixels(std::vector<std::uint8_t>& rgb, int& width, int& height) const {
    if (!window_) return false;
    DrawableSize(width, height);
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * 3);
    // Rows are packed without padding to match the buffer. At a width of 2 a row takes 6 bytes,
    // and GL's default alignment of 4 would stretch it to 8 and write past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The back buffer holds the finished frame until Swap; after a swap its contents are
    // undefined, so read before it.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    if (glGetError() != GL_NO_ERROR) return false;
    rgb.resize(rows.size());
    // GL delivers the bottom row first, so rows are copied in reverse. With a height of 3, output
    // row 0 comes from row 2 and output row 2 from row 0.
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::copy_n(&rows[static_cast<std::size_t>(height - 1 - y) * stride], stride,
                    &rgb[static_cast<std::size_t>(y) * stride]);
    return true;
}

std::string DesktopWindow::GlRendererName() const {
    if (!context_) return {};
    const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString may return null, from which a std::string must not be built.
    return s ? s : "";
}
