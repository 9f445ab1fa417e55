#pragma once

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"

namespace fps {

class RectTransform;

// A value between minValue and maxValue, picked by pressing or dragging along
// the slider's track from left (minValue) to right (maxValue). The fill and
// the handle are child elements placed by the value: the fill spans its
// parent's rectangle from the left edge to the value's point, the handle is
// centred on that point; their heights are left as they are. The track for
// the pointer is the handle's parent, else the fill's parent, else the
// slider's own rectangle. The slider is drawn by those elements' images.
class Slider : public Component, public PointerHandler {
    FPS_TYPE(Slider, Component)

public:
    // Raised after each change of value: the calls set in content (the
    // dynamic ones with the new value), then the code listeners.
    EventList onValueChanged;
    CallbackList<float> ValueChanged;

    float MinValue() const { return minValue_; }
    float MaxValue() const { return maxValue_; }
    // A range whose minimum lies above its maximum, or that is not a number,
    // is refused with an error line. The value is taken into the new range.
    void SetRange(float minValue, float maxValue);
    bool WholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool wholeNumbers);

    float Value() const { return value_; }
    // Clamped to the range, rounded to the nearest whole number (halves away
    // from zero) with wholeNumbers; raises the change lists when the value
    // differs. A value that is not a number is refused with a warning.
    void SetValue(float value);
    // The same without raising anything (showing a stored setting).
    void SetValueWithoutNotify(float value);
    // Where the value lies in the range, 0 to 1 (0 for an empty range).
    float NormalizedValue() const;
    void SetNormalizedValue(float normalized);

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool interactable) { interactable_ = interactable; }
    RectTransform* FillRect() const { return fillRect_.Get(); }
    RectTransform* HandleRect() const { return handleRect_.Get(); }

    // A press or a drag sets the value from the pointer's x along the track,
    // when the slider is interactable and active.
    void OnPointerDown(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;

protected:
    void OnCreate() override;

private:
    float Constrained(float value) const;
    // False for a value that is not a number.
    bool Take(float value);
    void PlaceParts();
    const RectTransform* Track() const;
    void FollowPointer(Vector2 screen);

    float minValue_ = 0;
    float maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
    bool interactable_ = true;
    Ref<RectTransform> fillRect_;
    Ref<RectTransform> handleRect_;
};

}  // namespace fps
