#pragma once

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/ui/PointerEvents.h"

namespace fps {

class Image;

// A pressable element. Its picture is the image widget on the same object.
// A pointer pressed on it and released over it clicks it.
class Button : public Component, public PointerHandler {
    FPS_TYPE(Button, Component)

public:
    // The calls set in content, then code listeners; raised by each click.
    EventList onClick;

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool interactable) { interactable_ = interactable; }
    // The image widget on the button's object, if any.
    Image* TargetImage() const;

    // A press by the player (or a script): raises onClick when the button is
    // interactable and active; otherwise nothing happens.
    void Click();

    void OnPointerUp(const PointerEventData& data) override;

protected:
    // Pointers reach buttons only through the pointer system.
    void OnCreate() override;

private:
    bool interactable_ = true;
};

}  // namespace fps
