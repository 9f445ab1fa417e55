#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace fps {

// An axis-aligned rectangle: lower-left corner and size.
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;
    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
    bool Contains(Vector2 p) const { return p.x >= x && p.x < XMax() && p.y >= y && p.y < YMax(); }
    constexpr bool operator==(const UiRect&) const = default;
};

// The rectangle of a UI element. It sits on the element's scene object next to
// its transform and reads position and rotation from that transform: the
// transform's position is the rectangle's pivot point. Under a screen-space
// canvas (which sits at the origin) world positions are screen pixels, x to
// the right and y up from the bottom-left corner; children's local positions
// are pixels from their parent's pivot.
class RectTransform : public Component {
    FPS_TYPE(RectTransform, Component)

public:
    float Width() const { return size_.x; }
    float Height() const { return size_.y; }
    Vector2 Size() const { return size_; }
    // Negative sizes are taken as zero.
    void SetSize(Vector2 size);
    void SetWidth(float width) { SetSize({width, size_.y}); }
    void SetHeight(float height) { SetSize({size_.x, height}); }

    // The point of the rectangle that the position names: (0, 0) its
    // lower-left corner, (1, 1) its upper-right, (0.5, 0.5) its centre.
    Vector2 Pivot() const { return pivot_; }
    void SetPivot(Vector2 pivot) { pivot_ = pivot; }

    // The pivot's world position (screen pixels under a screen-space canvas).
    Vector3 Position() const;
    void SetPosition(Vector3 position);
    Vector3 LocalPosition() const;
    void SetLocalPosition(Vector3 position);

    // Rotation about the screen's forward axis (0, 0, 1), degrees, in world
    // space; positive turns counter-clockwise on screen. Read back in (-180, 180].
    float RotationAngle() const;
    void SetRotationAngle(float degrees);

    // The rectangle relative to the pivot, in the element's own units.
    UiRect LocalRect() const;
    // The rectangle in world units, ignoring rotation and scale: screen
    // pixels under a screen-space canvas.
    UiRect WorldRect() const;

private:
    Vector2 size_{100, 100};
    Vector2 pivot_{0.5f, 0.5f};
};

}  // namespace fps
