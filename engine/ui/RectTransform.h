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
//
// Anchors tie an element to its parent's rectangle: anchorMin and anchorMax
// are points of the parent's rectangle, (0, 0) its lower-left corner and
// (1, 1) its upper-right. When the parent's rectangle changes (its size or
// its pivot), the element's left and bottom edges keep their distance to
// anchorMin and its right and top edges to anchorMax. Equal anchors pin the
// element to that point; anchors apart stretch it with the parent. Both at
// the centre (the default) leave the element where its local position puts
// it, whatever the parent does.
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
    // Anchored children follow the rectangle's move.
    void SetPivot(Vector2 pivot);

    Vector2 AnchorMin() const { return anchorMin_; }
    Vector2 AnchorMax() const { return anchorMax_; }
    // Clamped into the parent's rectangle, with max no lower than min. The
    // element stays where it is; later changes of the parent move it.
    void SetAnchors(Vector2 min, Vector2 max);

    // The pivot's world position (screen pixels under a screen-space canvas).
    Vector3 Position() const;
    void SetPosition(Vector3 position);
    Vector3 LocalPosition() const;
    void SetLocalPosition(Vector3 position);

    // Rotation about the screen's forward axis (0, 0, 1), degrees, in world
    // space; positive turns counter-clockwise on screen. Read back in (-180, 180].
    float RotationAngle() const;
    void SetRotationAngle(float degrees);

    // Follows a change of the area the element is anchored in, from oldSize
    // with oldPivot to size with pivot (the area's local units), as anchored
    // children follow their parent, but centred anchors too: they keep the
    // element's distance to the area's centre. The canvas fits its
    // top-level elements to the screen with it.
    void FollowArea(Vector2 oldSize, Vector2 oldPivot, Vector2 size, Vector2 pivot);

    // The rectangle relative to the pivot, in the element's own units.
    UiRect LocalRect() const;
    // The rectangle in world units, ignoring rotation and scale: screen
    // pixels under a screen-space canvas.
    UiRect WorldRect() const;

private:
    bool Anchored() const;
    // Moves and stretches the anchored children after this rectangle changed
    // from (oldSize, oldPivot) to its current size and pivot.
    void LayOutChildren(Vector2 oldSize, Vector2 oldPivot);
    void ChangeSize(Vector2 size);

    Vector2 size_{100, 100};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    // How far below zero a stretched size has gone, so that the element
    // regains its width when the parent grows again.
    Vector2 shortfall_{};
};

}  // namespace fps
