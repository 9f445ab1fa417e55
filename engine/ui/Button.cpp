/*
 * Turns a pointer release into a click: OnPointerUp tests the release point against the object's
 * own rectangle, and Click raises onClick if the button is interactable and active.
 */
#include "engine/ui/Button.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace fps {

void Button::Reflect(TypeBuilder<Button>& b) {
    b.Field("onClick", &Button::onClick)
        .Field("interactable", &Button::interactable_)
        .Operation("Click", &Button::Click);
}

Image* Button::TargetImage() const {
    return GetComponent<Image>();
}

void Button::Click() {
    // Checked here so that calls through the reflected operation obey it too.
    if (!interactable_ || !IsActiveAndEnabled()) return;
    onClick.Raise();
}

void Button::OnCreate() {
    GetWorld().System<PointerEvents>();
}

void Button::OnPointerUp(const PointerEventData& data) {
    const RectTransform* rect = GetComponent<RectTransform>();
    Vector2 local;
    if (!rect || !ScreenPointToLocalPoint(*rect, data.position, local)) return;
    // The rectangle and the point share local space; a release exactly on an edge still clicks.
    const UiRect r = rect->LocalRect();
    // Dragged off before the release: no click, as on a phone.
    if (local.x < r.x || local.y < r.y || local.x > r.x + r.width || local.y > r.y + r.height)
        return;
    Click();
}

}  // namespace fps
