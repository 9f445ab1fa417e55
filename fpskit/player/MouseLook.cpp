/*
 * Turns mouse or touch movement into the yaw of the player's body and the pitch of the camera.
 * Init() must run first: it copies the current rotations into two targets, which Move() then
 * advances by the scaled and smoothed input, clamps and writes to the transforms. Tilt and
 * vertical offset are kept apart in extraRotation and added when the camera is written. Aiming and
 * the settings profile change only the sensitivity and the inversion that Move() reads.
 */
#include "fpskit/player/MouseLook.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/core/kx_RuntimeSettingsProfile.h"
#include "fpskit/core/kx_SettingNames.h"
#include "fpskit/core/kx_Vanta.h"
#include "fpskit/input/kx_GameInput.h"
#include "fpskit/input/kx_TouchPad.h"
#include "fpskit/player/kx_MathUtility.h"
#include "fpskit/player/kx_PlayerReferences.h"

void MouseLookBase::SetVerticalClamp(bool minimum, float value) {
    // Reads both limits and writes both back, so the one not named keeps its value.
    fps::Vector2 v = VerticalLimits();
    (minimum ? v.x : v.y) = value;
    SetVerticalLimits(v);
}

void MouseLook::Reflect(fps::TypeBuilder<MouseLook>& b) {
    b.Field("clampVerticalRotation", &MouseLook::clampVerticalRotation);
    b.Field("MinimumX", &MouseLook::MinimumX);
    b.Field("MaximumX", &MouseLook::MaximumX);
    b.Field("InvertVertical", &MouseLook::InvertVertical);
    b.Field("InvertHorizontal", &MouseLook::InvertHorizontal);
    b.Field("sensitivity", &MouseLook::sensitivity);
    b.Field("aimSensitivity", &MouseLook::aimSensitivity);
    b.Field("ClampHorizontal", &MouseLook::ClampHorizontal);
    b.Field("horizontalClamp", &MouseLook::horizontalClamp);
}

void MouseLook::Init(fps::Transform& character, fps::Transform& camera) {
    m_CharacterBody.Reset(&character);
    m_CameraTransform.Reset(&camera);
    // Starting the targets from the present pose keeps the first Move() from snapping the view.
    m_CharacterTargetRot = character.LocalRotation();
    m_CameraTargetRot = camera.LocalRotation();
    CurrentSensitivity = sensitivity;
    playerReferences.Reset(character.Owner().GetComponent<kx_PlayerReferences>());
    kx_GameData* data = kx_GameData::Instance();
    // Borrowed from the game data, not copied, so the data must outlive this object. Null means no
    // smoothing, no interpolation and no zoom adjustment.
    lookSettings = data ? &data->mouseLookSettings : nullptr;
    // The windows reach their size in the first frames and stay there.
    const std::size_t window =
        lookSettings ? static_cast<std::size_t>(std::max(1.0f, lookSettings->framesOfSmoothing))
                     : 1;
    // One extra place, because Smooth() appends the new value before it drops the oldest.
    rotArrayX.reserve(window + 1);
    rotArrayY.reserve(window + 1);
    // Comes last, so a sensitivity in the profile overrides the scene's value set above.
    ApplyLookSettings(kx_Vanta::Settings());
}

namespace {
bool Defines(const kx_RuntimeSettingsProfile& profile, const char* name) {
    return std::any_of(
        profile.settingValues.begin(), profile.settingValues.end(),
        [name](const kx_RuntimeSettingsProfile::SettingValue& v) { return v.Name == name; });
}
}  // namespace

void MouseLook::ApplyLookSettings(const kx_RuntimeSettingsProfile* profile) {
    if (!profile) return;
    // A profile without them leaves the scene's values, without warnings.
    if (Defines(*profile, kSensitivitySetting))
        if (std::optional<float> s = profile->GetFloat(kSensitivitySetting)) {
            sensitivity = *s;
            // CurrentSensitivity is derived from sensitivity, so it is worked out again for the
            // present aiming state.
            OnAimChange(aiming_);
        }
    if (Defines(*profile, kInvertYSetting))
        if (std::optional<bool> invert = profile->GetBool(kInvertYSetting))
            InvertVertical = *invert;
}

void MouseLook::Update() {
    // Covers a share of the remaining way each frame: at 0.02 s that is 8 %, so a tilt of 0
    // heading for 10 becomes 0.8.
    tiltValue = fps::mathf::Lerp(tiltValue, tiltTarget, fps::Time::Delta() * 4);
    extraRotation = fps::Quaternion::Euler(verticalOffset, 0, tiltValue);
}

void MouseLook::UpdateLook(fps::Transform& character, fps::Transform& camera,
                           fps::Transform* ladder) {
    // Behind a panel the pointer or the finger moves over buttons, not the
    // view: both inputs read nothing while the input is blocked.
    float x = 0, y = 0;
    if (kx_GameInput::isMobile()) {
        // The touch pad's delta with sensitivity 1: the look step applies
        // the sensitivity once, as for the mouse.
        kx_TouchPad* pad = kx_GameInput::IsBlocked() ? nullptr : kx_TouchPad::Instance();
        if (pad) {
            const fps::Vector2 v = pad->GetInput(1);
            x = v.x;
            y = v.y;
        }
    } else {
        x = kx_GameInput::MouseX();
        y = kx_GameInput::MouseY();
    }
    // Called even with zero input, so that smoothing and interpolation can run out and the ladder
    // can still turn the body.
    Move(character, camera, ladder, x, y);
}

// Returns the mean of the latest values, including this one. With a window of 3, the inputs 3, 0,
// 0, 0 give 3, 1.5, 1, 0: until the window is full, the sum is divided by the number of values
// present.
float MouseLook::Smooth(std::vector<float>& window, float value, float& average) const {
    if (!lookSettings || !lookSettings->useSmoothing) {
        average = value;
        return value;
    }
    // A window of the last framesOfSmoothing values, at least one.
    const std::size_t size =
        static_cast<std::size_t>(std::max(1.0f, std::floor(lookSettings->framesOfSmoothing)));
    window.push_back(value);
    while (window.size() > size)
        window.erase(window.begin());
    float sum = 0;
    for (float v : window)
        sum += v;
    average = sum / static_cast<float>(window.size());
    return average;
}

void MouseLook::Move(fps::Transform& character, fps::Transform& camera, fps::Transform* ladder,
                     float x, float y) {
    const float dt = fps::Time::Delta();
    if (!ladder) {
        // The input is a movement since the last frame, so it is not multiplied by the frame time.
        float a = CurrentSensitivity * x;
        if (InvertHorizontal) a = -a;
        horizontalRotation = a;
        a = Smooth(rotArrayX, a, rotAverageX);
        m_CharacterTargetRot =
            m_CharacterTargetRot * fps::Quaternion::AngleAxis(a, fps::Vector3::Up());
    } else {
        // On a ladder the horizontal input is ignored and the body turns toward the ladder's level
        // heading, by a tenth of the remaining angle in a 0.02 s frame.
        fps::Vector3 f = ladder->Forward();
        f.y = 0;
        // A ladder whose forward points almost straight up or down has no level heading to
        // normalise, so the body keeps its target.
        if (f.SqrMagnitude() > 1e-8f)
            m_CharacterTargetRot = fps::Quaternion::Slerp(
                m_CharacterTargetRot, fps::Quaternion::LookRotation(f.Normalized()), dt * 5);
    }

    float b = CurrentSensitivity * y;
    if (InvertVertical) b = -b;
    verticalRotation = b;
    b = Smooth(rotArrayY, b, rotAverageY);
    // With onlyCameraTransform the body is not turned, so the camera takes the horizontal step as
    // well.
    m_CameraTargetRot =
        m_CameraTargetRot *
        fps::Quaternion::Euler(-b, onlyCameraTransform ? horizontalRotation : 0.0f, 0);

    // The stored target is clamped, not just the output. Movement past a limit is therefore not
    // saved up, and turning back responds at once.
    if (clampVerticalRotation)
        m_CameraTargetRot = kx_MathUtility::ClampRotationAroundAxis(
            kx_MathUtility::Axis::X, m_CameraTargetRot, MinimumX, MaximumX);

    if (ClampHorizontal) {
        fps::Vector3 e = m_CharacterTargetRot.EulerAngles();
        e.y = kx_MathUtility::Clamp360Angle(e.y, horizontalClamp.x, horizontalClamp.y);
        m_CharacterTargetRot = fps::Quaternion::Euler(e);
    }

    const bool lerp = lookSettings && lookSettings->lerpMovement;
    if (!lerp) {
        if (!onlyCameraTransform) character.SetLocalRotation(m_CharacterTargetRot);
        // extraRotation is applied to the output alone; stored in the target, it would add up
        // frame after frame.
        camera.SetLocalRotation(m_CameraTargetRot * extraRotation);
    } else {
        // The share of the remaining turn made this frame: a smoothTime of 15 and a 0.02 s frame
        // give 0.3.
        const float t = lookSettings->smoothTime * dt;
        if (!onlyCameraTransform)
            character.SetLocalRotation(
                fps::Quaternion::Slerp(character.LocalRotation(), m_CharacterTargetRot, t));
        camera.SetLocalRotation(
            fps::Quaternion::Slerp(camera.LocalRotation(), m_CameraTargetRot * extraRotation, t));
    }
}

// Splits the reference's rotation into yaw for the body and pitch for the camera and drops its
// roll. Without `extrapolate` only the targets change, and the next Move() brings the transforms
// there.
void MouseLook::LookAt(const fps::Transform& reference, bool extrapolate) {
    const fps::Vector3 e = reference.Rotation().EulerAngles();
    m_CharacterTargetRot = fps::Quaternion::Euler(0, e.y, 0);
    m_CameraTargetRot = fps::Quaternion::Euler(e.x, 0, 0);
    if (!extrapolate) return;
    if (fps::Transform* body = m_CharacterBody.Get()) body->SetLocalRotation(m_CharacterTargetRot);
    if (fps::Transform* head = m_CameraTransform.Get()) head->SetLocalRotation(m_CameraTargetRot);
}

void MouseLook::ClampHorizontalRotation(float min, float max) {
    horizontalClamp = {min, max};
    ClampHorizontal = true;
}

void MouseLook::SetVerticalOffset(float amount) {
    verticalOffset = amount;
    // Rebuilt at once with the present tilt, so the offset does not have to wait for Update().
    extraRotation = fps::Quaternion::Euler(amount, 0, tiltValue);
}

// Moves the vertical offset into the camera target. With no tilt, a target pitch of 10 and an
// offset of -4 become a pitch of 6 and an offset of 0, and the view does not move.
void MouseLook::CombineVerticalOffset() {
    m_CameraTargetRot = m_CameraTargetRot * extraRotation;
    verticalOffset = 0;
    extraRotation = fps::Quaternion::Euler(0, 0, tiltValue);
    // The offset was never subject to the limits in Move(), so the combined pitch has to be
    // clamped here.
    if (clampVerticalRotation)
        m_CameraTargetRot = kx_MathUtility::ClampRotationAroundAxis(
            kx_MathUtility::Axis::X, m_CameraTargetRot, MinimumX, MaximumX);
}

// Ends the camera-only mode by giving the camera's heading to the body. The mode ends even when a
// transform is gone.
void MouseLook::PortBodyOrientationToCamera() {
    onlyCameraTransform = false;
    fps::Transform* body = m_CharacterBody.Get();
    fps::Transform* head = m_CameraTransform.Get();
    if (!body || !head) return;
    // Both angles are read before the body turns, since turning it would also carry along a camera
    // attached below it.
    const float yaw = head->Rotation().EulerAngles().y;
    const float pitch = head->LocalRotation().EulerAngles().x;
    body->SetRotation(fps::Quaternion::Euler(0, yaw, 0));
    head->SetLocalRotation(fps::Quaternion::Euler(pitch, 0, 0));
    // The body was set in world space, but Move() writes local rotations, so the targets are read
    // back as local ones.
    m_CharacterTargetRot = body->LocalRotation();
    m_CameraTargetRot = head->LocalRotation();
    head->SetLocalRotation(head->LocalRotation() * extraRotation);
}

void MouseLook::OnAimChange(bool isAiming) {
    aiming_ = isAiming;
    if (!isAiming) {
        CurrentSensitivity = sensitivity;
        return;
    }
    // Starts from the base sensitivity each time, so repeated calls do not compound.
    CurrentSensitivity = sensitivity * aimSensitivity;
    if (lookSettings && lookSettings->aimSensitivityAdjust ==
                            kx_MouseLookSettings::AimSensitivityAdjust::Relative) {
        kx_PlayerReferences* refs = playerReferences.Get();
        fps::Camera* cam = refs ? refs->playerCamera.Get() : nullptr;
        if (cam) {
            const float def = refs->DefaultCameraFOV();
            // Slows the view in step with the zoom: sensitivity 2, aimSensitivity 0.5 and a field
            // of view of 30 against a default of 60 give 0.5. The field of view is sampled at this
            // call only.
            if (def > 0) CurrentSensitivity *= cam->FieldOfView() / def;
        }
    }
}

float MouseLook::VerticalAngle() const {
    fps::Transform* head = m_CameraTransform.Get();
    // Reads the transform, not the target, so it includes the vertical offset and any
    // interpolation still under way; without a camera it is 0.
    return head ? head->LocalRotation().EulerAngles().x : 0;
}
