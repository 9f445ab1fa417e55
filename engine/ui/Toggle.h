#pragma once

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"

namespace fps {

class SceneObject;

// An on/off switch. Its mark (an optional scene object) is shown exactly
// while the toggle is on.
class Toggle : public Component {
    FPS_TYPE(Toggle, Component)

public:
    // Raised after each change of state: the calls set in content (the
    // dynamic ones with the new state, the others with their constants), then
    // the code listeners with the new state.
    EventList onValueChanged;
    CallbackList<bool> ValueChanged;

    bool IsOn() const { return isOn_; }
    // Changes the state and raises the change lists when it differs.
    void SetIsOn(bool on);
    // Changes the state without raising anything (restoring a stored setting).
    void SetIsOnWithoutNotify(bool on);
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool interactable) { interactable_ = interactable; }
    SceneObject* Mark() const { return mark_.Get(); }

    // A press: flips the state when the toggle is interactable and active.
    void Click();

protected:
    void OnCreate() override { ShowMark(); }

private:
    void ShowMark();

    bool isOn_ = false;
    bool interactable_ = true;
    Ref<SceneObject> mark_;
};

}  // namespace fps
