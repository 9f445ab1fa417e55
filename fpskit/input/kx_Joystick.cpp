/*
 * Turns one finger's drag over the back image into a movement vector and moves the stick image
 * along with it. OnPointerDown claims the finger in lastId, OnDrag accepts only that finger, and
 * OnPointerUp or OnDisabled lets it go through Release. Colour changes run beside this: CrossFade
 * sets up a fade for both images and OnFrameTick carries it forward.
 */
#include "fpskit/input/kx_Joystick.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "fpskit/input/kx_TouchHelper.h"

void kx_Joystick::Reflect(fps::TypeBuilder<kx_Joystick>& b) {
    b.Field("SmoothReturn", &kx_Joystick::SmoothReturn);
    b.Field("EdgeWidth", &kx_Joystick::EdgeWidth);
    b.Field("NormalColor", &kx_Joystick::NormalColor);
    b.Field("PressColor", &kx_Joystick::PressColor);
    b.Field("Duration", &kx_Joystick::Duration);
    b.Field("StickRect", &kx_Joystick::StickRect);
}

void kx_Joystick::OnCreate() {
    kx_Behaviour::OnCreate();
    GetWorld().System<fps::PointerEvents>();
}

void kx_Joystick::OnStart() {
    if (!StickRect) fps::Log::Error("Please add the stick for joystick work!.");
    // Slot 0 is the back image and slot 1 the stick's. Either may stay empty, and the fade code
    // then skips it.
    fades_[0].image.Reset(GetComponent<fps::Image>());
    fades_[1].image.Reset(StickRect ? StickRect->Owner().GetComponent<fps::Image>() : nullptr);
    CrossFade(NormalColor, 0.1f);
}

// Starts from the colour shown now, so a release in the middle of the press fade does not make the
// colour jump.
void kx_Joystick::CrossFade(fps::Color to, float duration) {
    for (Fade& f : fades_) {
        if (!f.image) continue;
        f.from = f.image->GetColor();
        f.to = to;
        f.elapsed = 0;
        f.duration = duration;
        f.running = true;
    }
}

void kx_Joystick::OnFrameTick() {
    // Unscaled time keeps the fade going while the game's time scale is 0.
    const float dt = fps::Time::UnscaledDelta();
    for (Fade& f : fades_) {
        if (!f.running || !f.image) continue;
        f.elapsed += dt;
        // With a duration of 1, 0.25 seconds elapsed gives t = 0.25. A duration of 0 jumps
        // straight to the target and avoids the division.
        const float t = f.duration > 0 ? std::clamp(f.elapsed / f.duration, 0.0f, 1.0f) : 1.0f;
        f.image->SetColor(fps::Color::Lerp(f.from, f.to, t));
        if (t >= 1) f.running = false;
    }
}

// The result is a position in the current touch list, not a finger id, so ask again rather than
// keep it.
int kx_Joystick::GetTouchID() const {
    fps::Input* input = fps::Input::Current();
    if (!input || lastId == kFree) return -1;
    const auto& touches = input->Touches();
    for (std::size_t i = 0; i < touches.size(); ++i)
        if (touches[i].fingerId == lastId) return static_cast<int>(i);
    return -1;
}

void kx_Joystick::OnPointerDown(const fps::PointerEventData& data) {
    if (lastId != kFree) return;
    lastId = data.pointerId;
    // Needs lastId set first, as OnDrag drops other pointers. The stick thus deflects on the press
    // itself, before any movement.
    OnDrag(data);
    CrossFade(PressColor, Duration);
    if (!kx_TouchHelper::onMobileButton.Empty())
        kx_TouchHelper::onMobileButton.Raise(FPSMobileButton::MovementJoystick);
}

void kx_Joystick::OnDrag(const fps::PointerEventData& data) {
    if (data.pointerId != lastId) return;
    auto* back = GetComponent<fps::RectTransform>();
    if (!back) return;
    fps::Vector2 local;
    if (!fps::ScreenPointToLocalPoint(*back, data.position, local)) return;
    const fps::UiRect r = back->LocalRect();
    if (r.width <= 0 || r.height <= 0) return;
    // From the lower-left corner, over the size: 0..1 inside the image.
    const float nx = (local.x - r.x) / r.width;
    const float ny = (local.y - r.y) / r.height;
    // Maps 0..1 to -1..1 with the centre at 0: nx 0.75 and ny 0.5 give (0.5, 0). The top right
    // corner (1, 1) has length 1.41 and is cut to about (0.71, 0.71), so diagonals are no faster.
    fps::Vector3 input{2 * nx - 1, 0, 2 * ny - 1};
    if (input.Magnitude() > 1) input = input.Normalized();
    _inputVector = input;
    // With a width of 200 and EdgeWidth 0.5, full right deflection puts the stick 100 units from
    // its rest position.
    if (StickRect)
        StickRect->SetLocalPosition(
            {input.x * r.width * EdgeWidth, input.z * r.height * EdgeWidth, 0});
}

// Leaves the colours to the callers: OnPointerUp fades them, OnDisabled sets them at once.
void kx_Joystick::Release() {
    lastId = kFree;
    if (StickRect) StickRect->SetLocalPosition({0, 0, 0});
    _inputVector = {};
}

void kx_Joystick::OnPointerUp(const fps::PointerEventData& data) {
    if (data.pointerId != lastId) return;
    Release();
    CrossFade(NormalColor, Duration);
}

void kx_Joystick::OnDisabled() {
    if (lastId != kFree) {
        Release();
        for (Fade& f : fades_) {
            f.running = false;
            if (f.image) f.image->SetColor(NormalColor);
        }
    }
    kx_Behaviour::OnDisabled();
}
