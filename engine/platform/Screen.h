#pragma once

namespace fps {

// The size of the screen the game draws to, in pixels. The desktop front end
// sets it from its window; headless runs and tests set it themselves. The
// default is a 1920 x 1080 landscape phone screen.
class Screen {
public:
    static int Width() { return width_; }
    static int Height() { return height_; }
    // Sizes below one pixel are raised to one, so projections never divide by zero.
    static void SetSize(int width, int height);

private:
    static inline int width_ = 1920;
    static inline int height_ = 1080;
};

}  // namespace fps
