#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/Display.h"

struct SDL_Window;

// The game's SDL window with an OpenGL 3.3 core context made current.
// Opening fails with a reason a player can act on: no display to open a
// window on, or a GL driver without 3.3 core.
class DesktopWindow {
public:
    struct Settings {
        std::string title = "fpsgame";
        int width = 1280;
        int height = 720;
        bool fullscreen = false;
        bool vsync = true;
    };

    DesktopWindow() = default;
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    bool Open(const Settings& settings, std::string& error);
    bool IsOpen() const { return window_ != nullptr; }
    void Close();

    void DrawableSize(int& width, int& height) const;
    // In the units of SDL's event coordinates (smaller than pixels on high-DPI screens).
    void WindowSize(int& width, int& height) const;
    void Swap();
    void SetTitle(const std::string& title);
    std::string Title() const;
    void SetFullscreen(bool fullscreen);
    bool Fullscreen() const { return fullscreen_; }
    // The sizes the window's display offers (its full-screen modes, each
    // refresh rate apart), smallest first, then by refresh rate.
    std::vector<fps::DisplayResolution> DisplayModes() const;
    // How the window is shown now.
    fps::FullScreenMode Mode() const;
    // Exclusive full screen at the display's mode nearest to the size, the
    // display's desktop size without borders, maximised, or a window of
    // that size; false with SDL's reason when the system refused.
    bool ApplyMode(int width, int height, fps::FullScreenMode mode, std::string& error);
    // While captured the cursor is hidden and mouse motion is relative.
    void SetMouseCaptured(bool captured);
    bool MouseCaptured() const { return captured_; }
    // The back buffer as RGB rows from the top; false when nothing can be read.
    bool ReadPixels(std::vector<std::uint8_t>& rgb, int& width, int& height) const;
    // The GL renderer string ("llvmpipe ..." under Mesa's software rasteriser).
    std::string GlRendererName() const;

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
    bool captured_ = false;
    bool videoStarted_ = false;
};
