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
// toward the target otherwise. Placed after each frame's work.
class TargetPointer : public fps::Component {
    FPS_TYPE(TargetPointer, fps::Component)

public:
    // Shows the pointer exactly when there is a target.
    void SetTarget(fps::Transform* target);
    fps::Transform* Target() const { return _target.Get(); }
    void SetInterfaceScale(float percent) { _interfaceScale = percent; }

protected:
    void OnCreate() override;
    void OnAfterFrame() override;

private:
    fps::Ref<fps::RectTransform> _pointerUI;
    fps::Ref<fps::Sprite> _pointerIcon;
    fps::Ref<fps::Sprite> _outOfScreenIcon;
    float _interfaceScale = 100;
    bool _isNeedRotate = true;
    fps::Ref<fps::Transform> _target;
    fps::Vector3 _startPointerSize;
    fps::Ref<fps::Camera> _mainCamera;
};
