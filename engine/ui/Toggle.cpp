/*
 * Keeps an on/off state, shows it by switching the mark object on or off, and raises both change
 * lists when SetIsOn alters it.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/SceneObject.h"

namespace fps {

void Toggle::Reflect(TypeBuilder<Toggle>& b) {
    b.Field("isOn", &Toggle::isOn_)
        .Field("interactable", &Toggle::interactable_)
        .Field("mark", &Toggle::mark_)
        .Field("onValueChanged", &Toggle::onValueChanged)
        .Operation("Click", &Toggle::Click)
        .Operation("SetIsOn", &Toggle::SetIsOn);
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Raise(isOn_);
    ValueChanged.Raise(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowMark();
}

void Toggle::Click() {
    // This check guards clicks alone; SetIsOn works on a disabled toggle too.
    if (!interactable_ || !IsActiveAndEnabled()) return;
    SetIsOn(!isOn_);
}

void Toggle::ShowMark() {
    // The mark is optional.
    if (SceneObject* m = mark_.Get()) m->SetActive(isOn_);
}

}  // namespace fps
