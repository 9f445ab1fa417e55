#include "engine/ui/Button.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"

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
    if (!interactable_ || !IsActiveAndEnabled()) return;
    onClick.Raise();
}

}  // namespace fps
