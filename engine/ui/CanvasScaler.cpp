/*
 * Turns a pixel size into one scale factor and a canvas size, and passes the Screen's size to the
 * canvases on each input and render step.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"

namespace fps {

float CanvasScaleRule::ScaleFactor(Vector2 pixels) const {
    if (pixels.x <= 0 || pixels.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0)
        return 1;
    const float sx = pixels.x / referenceResolution.x;
    const float sy = pixels.y / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::MatchWidthOrHeight: {
            const float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            // Mixing logarithms makes opposite ratios cancel: sx 2 and sy 0.5 at t 0.5 give 1,
            // where a plain average gives 1.25.
            return std::exp2(std::log2(sx) + (std::log2(sy) - std::log2(sx)) * t);
        }
        case ScreenMatchMode::Expand:
            return std::min(sx, sy);
        case ScreenMatchMode::Shrink:
            return std::max(sx, sy);
    }
    return 1;
}

Vector2 CanvasScaleRule::CanvasSize(Vector2 pixels) const {
    const float s = ScaleFactor(pixels);
    // With Expand, 960x1080 pixels against 1920x1080 scale by min(0.5, 1) = 0.5, giving a
    // 1920x2160 canvas.
    return {pixels.x / s, pixels.y / s};
}

void CanvasScaler::FitAll() {
    const Vector2 screen{static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
    canvases_.clear();
    world_.FindObjectsOfType(canvases_, true);
    for (Canvas* c : canvases_)
        c->FitToScreen(screen, rule_.referenceResolution);
}

}  // namespace fps
