/*
 * Moves a button along with the finger holding it and puts it back on release. OnStart records the
 * rest position that OnDrag clamps against and OnPointerUp restores, so drags are ignored until it
 * has run.
 */
#include "fpskit/input/kx_PersitentButton.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"

void kx_PersitentButton::Reflect(fps::TypeBuilder<kx_PersitentButton>& b) {
    b.Field("Clamped", &kx_PersitentButton::Clamped);
    b.Field("ClampArea", &kx_PersitentButton::ClampArea);
}

void kx_PersitentButton::OnCreate() {
    GetWorld().System<fps::PointerEvents>();
}

void kx_PersitentButton::OnStart() {
    auto* rect = GetComponent<fps::RectTransform>();
    if (!rect) return;
    // The local position is for the return, the raw one for measuring the drag distance.
    defaultPosition = rect->LocalPosition();
    defaultRawPosition = rect->Position();
    sizeDelta = rect->Size() * 0.5f;
    init = true;
}

void kx_PersitentButton::OnPointerDown(const fps::PointerEventData& data) {
    touchID = data.pointerId;
}

void kx_PersitentButton::OnDrag(const fps::PointerEventData& data) {
    auto* rect = GetComponent<fps::RectTransform>();
    if (!init || !rect || data.pointerId != touchID) return;
    // For a 100 by 100 button sizeDelta is (50, 50); a centred pivot then shifts the finger
    // position by +25 and -75.
    const fps::Vector2 pivot = rect->Pivot();
    fps::Vector3 p{data.position.x + sizeDelta.x * pivot.x,
                   data.position.y - sizeDelta.y * (1 + pivot.y), 0};
    if (Clamped) {
        // With ClampArea 100, a drag 300 to the right stops at 100 in the same direction.
        fps::Vector3 offset = p - defaultRawPosition;
        if (offset.Magnitude() > ClampArea)
            p = defaultRawPosition + offset.Normalized() * ClampArea;
    }
    rect->SetPosition(p);
}

void kx_PersitentButton::OnPointerUp(const fps::PointerEventData& data) {
    auto* rect = GetComponent<fps::RectTransform>();
    if (data.pointerId != touchID) return;
    touchID = -1;
    if (init && rect) rect->SetLocalPosition(defaultPosition);
}
