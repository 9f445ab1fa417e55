/*
 * Stores the screen size, raising zero or negative sides to one.
 */
#include "engine/platform/Screen.h"

namespace fps {

void Screen::SetSize(int width, int height) {
    width_ = width < 1 ? 1 : width;
    height_ = height < 1 ? 1 : height;
}

}  // namespace fps
