#pragma once

#include "engine/core/Component.h"
#include "engine/core/EnumValues.h"
#include "engine/core/Math.h"

namespace fps {

enum class CanvasRenderMode {
    // Drawn over everything; rect transforms below it are in screen pixels.
    ScreenSpaceOverlay = 0,
    // In screen pixels too, drawn by the main camera at a distance.
    ScreenSpaceCamera = 1,
    // A flat panel in the level (health bars over enemies); units are metres.
    WorldSpace = 2,
};
FPS_ENUM_RANGE(CanvasRenderMode, ScreenSpaceOverlay, WorldSpace)

// The root of a tree of UI widgets. For the screen-space modes the canvas
// places its own transform at the world origin with no rotation and unit
// scale when it is created, so that the world position of every rect
// transform under it reads directly as screen pixels (x right, y up from the
// bottom-left corner).
class Canvas : public Component {
    FPS_TYPE(Canvas, Component)

public:
    CanvasRenderMode RenderMode() const { return renderMode_; }
    void SetRenderMode(CanvasRenderMode mode);
    bool IsScreenSpace() const { return renderMode_ != CanvasRenderMode::WorldSpace; }
    // Canvases with a higher order are drawn over those with a lower one.
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    // Moves and stretches the top-level elements (the rect transforms
    // nearest below the canvas, through plain objects) by their anchors,
    // from the screen size they were last fitted to (at first `reference`,
    // the size the content was made for) to `screen`. Centred anchors keep
    // an element's distance to the screen's centre here. Nested canvases
    // are fitted on their own; world-space canvases are left alone.
    void FitToScreen(Vector2 screen, Vector2 reference);

protected:
    void OnCreate() override;

private:
    void PlaceAtOrigin();

    CanvasRenderMode renderMode_ = CanvasRenderMode::ScreenSpaceOverlay;
    int sortingOrder_ = 0;
    bool fitted_ = false;
    Vector2 fittedSize_{};
};

}  // namespace fps
