#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace fps {
class Camera;
class RectTransform;
class Sprite;
class Transform;
}  // namespace fps

// The on-screen marker of the current mission target: one icon over the
// target while it is in view, another held at the screen's edge and turned
// toward the target otherwise. Placed after each frame's work. Held at the
// edge, it keeps out of the two top corners' clear areas (`_keepClearTopLeft`
// and `_keepClearTopRight`, width and height in screen pixels), where the
// mission list and the pause button sit.
class TargetPointer : public fps::Component {
    FPS_TYPE(TargetPointer, fps::Component)

public:
    // Shows the pointer exactly when there is a target.
    void SetTarget(fps::Transform* target);
    fps::Transform* Target() const { return _target.Get(); }
    void SetInterfaceScale(float percent) { _interfaceScale = percent; }
    fps::Sprite* PointerIcon() const { return _pointerIcon.Get(); }
    fps::Sprite* OutOfScreenIcon() const { return _outOfScreenIcon.Get(); }

protected:
    void OnCreate() override;
    void OnAfterFrame() override;

private:
    // Moves an edge position (cx, cy) of a pointer of half size `half` out of
    // the corner clear areas of a w x h screen, along the edge it lies on.
    void KeepClearOfCorners(float w, float h, float half, float& cx, float& cy) const;

private:
    fps::Ref<fps::RectTransform> _pointerUI;
    fps::Ref<fps::Sprite> _pointerIcon;
    fps::Ref<fps::Sprite> _outOfScreenIcon;
    float _interfaceScale = 100;
    bool _isNeedRotate = true;
    fps::Vector2 _keepClearTopLeft{};
    fps::Vector2 _keepClearTopRight{};
    fps::Ref<fps::Transform> _target;
    fps::Vector3 _startPointerSize;
    fps::Ref<fps::Camera> _mainCamera;
};
