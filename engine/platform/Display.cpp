/*
 * Keeps the list of display modes, the current size and mode, and three graphics options in
 * file-local variables. A change asked for by the game is recorded first and then passed to the
 * handler, if one is set. A front end reports its real window by the other path, which records
 * without calling the handler.
 */
#include "engine/platform/Display.h"

namespace fps {

namespace {
std::vector<DisplayResolution> g_resolutions = {
    {1280, 720, 60}, {1600, 900, 60}, {1920, 1080, 60}, {1920, 1080, 144}};
DisplayResolution g_current{1920, 1080, 60};
FullScreenMode g_mode = FullScreenMode::Windowed;
Display::ChangeHandler g_handler;
int g_quality = 2;
int g_anisotropic = 1;
int g_antiAliasing = 0;
}  // namespace

const std::vector<DisplayResolution>& Display::Resolutions() {
    return g_resolutions;
}
void Display::SetResolutions(std::vector<DisplayResolution> resolutions) {
    g_resolutions = std::move(resolutions);
}
DisplayResolution Display::CurrentResolution() {
    return g_current;
}
FullScreenMode Display::CurrentMode() {
    return g_mode;
}
const char* Display::ModeName(FullScreenMode mode) {
    switch (mode) {
        case FullScreenMode::ExclusiveFullScreen:
            return "ExclusiveFullScreen";
        case FullScreenMode::FullScreenWindow:
            return "FullScreenWindow";
        case FullScreenMode::MaximizedWindow:
            return "MaximizedWindow";
        case FullScreenMode::Windowed:
            return "Windowed";
    }
    // Reached for a value outside the four enumerators, such as one cast from a stored number.
    return "Windowed";
}
void Display::ReportCurrent(DisplayResolution resolution, FullScreenMode mode) {
    g_current = resolution;
    g_mode = mode;
}
// The refresh rate is left as it was: asking for 1280 x 720 while at 1920 x 1080, 144 Hz records
// 1280 x 720 at 144. The handler runs last, so it already reads the new values.
void Display::SetResolution(int width, int height, FullScreenMode mode) {
    g_current.width = width;
    g_current.height = height;
    g_mode = mode;
    if (g_handler) g_handler(width, height, mode);
}
void Display::SetChangeHandler(ChangeHandler handler) {
    g_handler = std::move(handler);
}
int Display::QualityLevel() {
    return g_quality;
}
void Display::SetQualityLevel(int level) {
    g_quality = level;
}
int Display::AnisotropicFiltering() {
    return g_anisotropic;
}
void Display::SetAnisotropicFiltering(int mode) {
    g_anisotropic = mode;
}
int Display::AntiAliasing() {
    return g_antiAliasing;
}
void Display::SetAntiAliasing(int samples) {
    g_antiAliasing = samples;
}

}  // namespace fps
