/*
 * Each frame this places a HUD icon over a target, or at the screen edge when the target is out of
 * view, and turns it toward the target. SetTarget stores the target and switches the icon on or
 * off; OnAfterFrame projects the target through the main camera, clamps the result to the screen
 * and passes edge positions to KeepClearOfCorners before setting angle, size and position.
 * OnCreate must run first, since it records the camera and the unscaled size that later frames
 * read.
 */
#include "game/missions/ui/TargetPointer.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

void TargetPointer::Reflect(fps::TypeBuilder<TargetPointer>& b) {
    b.Field("_pointerUI", &TargetPointer::_pointerUI, fps::FieldFlags::Required)
        .Field("_pointerIcon", &TargetPointer::_pointerIcon)
        .Field("_outOfScreenIcon", &TargetPointer::_outOfScreenIcon)
        .Field("_interfaceScale", &TargetPointer::_interfaceScale)
        .Field("_isNeedRotate", &TargetPointer::_isNeedRotate)
        .Field("_keepClearTopLeft", &TargetPointer::_keepClearTopLeft)
        .Field("_keepClearTopRight", &TargetPointer::_keepClearTopRight);
}

void TargetPointer::OnCreate() {
    // Taken before any SetSize, so scaling starts from the authored size each frame and does not
    // compound.
    if (fps::RectTransform* ui = _pointerUI.Get())
        _startPointerSize = {ui->Width(), ui->Height(), 0};
    _mainCamera.Reset(fps::Camera::Main());
}

void TargetPointer::SetTarget(fps::Transform* target) {
    _target.Reset(target);
    if (fps::RectTransform* ui = _pointerUI.Get()) ui->Owner().SetActive(target != nullptr);
}

void TargetPointer::OnAfterFrame() {
    fps::Transform* target = _target.Get();
    fps::Camera* camera = _mainCamera.Get();
    fps::RectTransform* ui = _pointerUI.Get();
    if (!target || !camera || !ui) return;

    fps::Vector3 targetPosition = target->Position();
    fps::Vector3 s = camera->WorldToScreenPoint(targetPosition);
    float w = static_cast<float>(fps::Screen::Width());
    float h = static_cast<float>(fps::Screen::Height());
    fps::Image* image = ui->GetComponent<fps::Image>();
    // The edge icon is the default; the in-view test below replaces it.
    if (image) image->SetSprite(_outOfScreenIcon.Get());

    const fps::Transform& view = camera->GetTransform();
    fps::Vector3 cameraPosition = view.Position();
    bool behind = fps::Vector3::Dot(view.Forward(), targetPosition - cameraPosition) < 0;
    float x, y, d, z, sign;
    if (behind) {
        // Behind the camera the projection is mirrored; the pointer goes to
        // the bottom edge when the target is lower than the camera, else to
        // the top edge with the direction reversed.
        x = -s.x;
        d = -s.y;
        z = 0;
        if (cameraPosition.y >= targetPosition.y) {
            y = 0;
            sign = 1;
        } else {
            y = h;
            sign = -1;
        }
    } else {
        if (s.x >= 0 && s.x < w && s.y >= 0 && s.y < h && image)
            image->SetSprite(_pointerIcon.Get());
        x = s.x;
        y = s.y;
        // Here d equals y, so an icon that was not clamped gets atan2(0, 0), which is angle 0.
        d = s.y;
        z = s.z;
        sign = 1;
    }

    float half = ui->Width() / 2;
    float cx = fps::mathf::Clamp(x, half, w - half);
    float cy = fps::mathf::Clamp(y, half, h - half);
    // Only edge positions are moved; an icon over a visible target stays on it even inside a clear
    // area.
    if (behind || cx != x || cy != y) KeepClearOfCorners(w, h, half, cx, cy);
    if (_isNeedRotate) {
        // Measured from the final position, after the corner shift, in degrees with 0 along +x. On
        // a 1080 high screen with half 40, a target at y 1500 straight above gives cy 1040 and
        // atan2(460, 0), so 90.
        float angle = std::atan2(sign * (d - cy), sign * (x - cx)) * 57.29578f;
        ui->SetRotationAngle(angle);
    }
    // The scale is a percentage: a start width of 80 at scale 50 gives 40.
    ui->SetSize(
        {_startPointerSize.x / 100 * _interfaceScale, _startPointerSize.y / 100 * _interfaceScale});
    ui->SetPosition({cx, cy, z});
}

void TargetPointer::KeepClearOfCorners(float w, float h, float half, float& cx, float& cy) const {
    // Decided once, before any move; y grows upward, so the top edge is at h - half.
    const bool onTop = cy >= h - half;
    // Left corner: along the top edge to its right, down the side below it.
    const fps::Vector2 l = _keepClearTopLeft;
    // A zero width or height turns the corner off. With h 1080, half 40 and a 400 x 300 area,
    // (100, 1040) on the top edge moves to x 440, and (40, 900) on the side moves to y 740.
    if (l.x > 0 && l.y > 0 && cx - half < l.x && cy + half > h - l.y) {
        if (onTop)
            cx = l.x + half;
        else
            cy = h - l.y - half;
    }
    const fps::Vector2 r = _keepClearTopRight;
    if (r.x > 0 && r.y > 0 && cx + half > w - r.x && cy + half > h - r.y) {
        if (onTop)
            cx = w - r.x - half;
        else
            cy = h - r.y - half;
    }
}
