#pragma once

#include <vector>

#include "engine/core/EnumValues.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace fps {

class Canvas;

// How a screen of some pixel size is measured in canvas units.
enum class ScreenMatchMode {
    // Scale by the width's ratio, the height's, or a mix (matchWidthOrHeight
    // 0 = width, 1 = height), mixed on a log scale.
    MatchWidthOrHeight = 0,
    // The smaller ratio: the canvas is never smaller than the reference in
    // either direction, so all of a layout made for it fits.
    Expand = 1,
    // The larger ratio: the canvas is never larger than the reference.
    Shrink = 2,
};
FPS_ENUM_RANGE(ScreenMatchMode, MatchWidthOrHeight, Shrink)

// The match rule: canvas content is laid out for `referenceResolution`; a
// real screen gets one scale factor (pixels per canvas unit) from it.
struct CanvasScaleRule {
    Vector2 referenceResolution{1920, 1080};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
    float matchWidthOrHeight = 0;

    // Pixels per canvas unit on a screen of `pixels`; 1 for an empty screen.
    float ScaleFactor(Vector2 pixels) const;
    // The screen's size in canvas units.
    Vector2 CanvasSize(Vector2 pixels) const;
};

// Fits the UI to the screen: the front end sets Screen to the rule's canvas
// size of its window, and before the UI takes pointers and again before it
// is drawn, every screen-space canvas moves and stretches its top-level
// elements by their anchors from the size they were laid out for to the
// Screen's (Canvas::FitToScreen). Only a world that asks for it has one.
class CanvasScaler : public WorldSystem {
public:
    // Before the pointer events of the input step.
    static constexpr SystemOrder kOrder =
        static_cast<SystemOrder>(static_cast<int>(SystemOrder::Input) - 1);

    explicit CanvasScaler(World& world) : world_(world) {}

    const CanvasScaleRule& Rule() const { return rule_; }
    void SetRule(const CanvasScaleRule& rule) { rule_ = rule; }

    // Every screen-space canvas, active or not, to the Screen's size now.
    void FitAll();
    void UpdateInput() override { FitAll(); }
    void Render() override { FitAll(); }

private:
    World& world_;
    CanvasScaleRule rule_;
    std::vector<Canvas*> canvases_;
};

}  // namespace fps
