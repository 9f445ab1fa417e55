#pragma once

#include <functional>
#include <string>
#include <vector>

namespace fps {

// Full-screen modes, in the platform's order.
enum class FullScreenMode {
    ExclusiveFullScreen = 0,
    FullScreenWindow = 1,
    MaximizedWindow = 2,
    Windowed = 3,
};

struct DisplayResolution {
    int width = 0;
    int height = 0;
    int refreshRate = 60;
};

// The display modes and graphics options the game can ask for. The desktop
// front end reports its monitor's modes and carries out size and mode
// changes; without it (headless, tests) the lists are fixed and a change is
// only recorded.
class Display {
public:
    // In the platform's order: ascending size, then refresh rate.
    static const std::vector<DisplayResolution>& Resolutions();
    static void SetResolutions(std::vector<DisplayResolution> resolutions);
    static DisplayResolution CurrentResolution();
    static FullScreenMode CurrentMode();
    // What the front end's window is now (size and mode), without asking
    // for a change.
    static void ReportCurrent(DisplayResolution resolution, FullScreenMode mode);
    static const char* ModeName(FullScreenMode mode);
    // Asks for a size and mode; the front end's handler (when set) applies it.
    static void SetResolution(int width, int height, FullScreenMode mode);
    using ChangeHandler = std::function<void(int width, int height, FullScreenMode mode)>;
    // An empty handler goes back to recording only.
    static void SetChangeHandler(ChangeHandler handler);

    static int QualityLevel();
    static void SetQualityLevel(int level);
    static int AnisotropicFiltering();
    static void SetAnisotropicFiltering(int mode);
    static int AntiAliasing();
    static void SetAntiAliasing(int samples);
};

}  // namespace fps
