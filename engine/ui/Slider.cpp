/*
 * Keeps a number within a range and shows it by placing a fill and a handle. Once the slider is
 * created, new values go through Take, which constrains them and places the parts; SetValue adds
 * the change calls on top, and the range, whole-number and normalized setters all end in SetValue.
 * FollowPointer turns a press or drag into a fraction of the track and takes the same path.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"

namespace fps {
namespace {

// Null when the part is unset, has no parent, or its parent has no RectTransform; PlaceParts then
// leaves that part alone.
const RectTransform* ParentRect(const RectTransform* r) {
    if (!r) return nullptr;
    const Transform* parent = r->GetTransform().Parent();
    return parent ? parent->Owner().GetComponent<RectTransform>() : nullptr;
}

}  // namespace

void Slider::Reflect(TypeBuilder<Slider>& b) {
    b.Field("minValue", &Slider::minValue_)
        .Field("maxValue", &Slider::maxValue_)
        .Field("wholeNumbers", &Slider::wholeNumbers_)
        .Field("value", &Slider::value_)
        .Field("interactable", &Slider::interactable_)
        .Field("fillRect", &Slider::fillRect_)
        .Field("handleRect", &Slider::handleRect_)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Operation("SetValue", &Slider::SetValue)
        .Operation("SetValueWithoutNotify", &Slider::SetValueWithoutNotify)
        .Operation("SetNormalizedValue", &Slider::SetNormalizedValue)
        .Validate([](Slider& s, LoadContext& ctx) {
            if (s.minValue_ > s.maxValue_)
                return ctx.FailAt("maxValue", "maxValue cannot lie below minValue");
            const float held = s.Constrained(s.value_);
            // Rounding alone gives no warning: with whole numbers from 0 to 10, 3.4 quietly
            // becomes 3, while 12 becomes 10 with a warning.
            if (held != s.value_ && (s.value_ < s.minValue_ || s.value_ > s.maxValue_))
                ctx.WarnAt("value", "a value lies from minValue to maxValue; clamped");
            s.value_ = held;
            return true;
        });
}

void Slider::OnCreate() {
    GetWorld().System<PointerEvents>();
    value_ = Constrained(value_);
    // Shows the starting value without raising the change lists.
    PlaceParts();
}

float Slider::Constrained(float value) const {
    // Rounding comes before clamping, so the range wins: with a maximum of 2.5, 2.7 rounds to 3
    // and ends as 2.5, not a whole number.
    if (wholeNumbers_) value = std::round(value);
    return value < minValue_ ? minValue_ : value > maxValue_ ? maxValue_ : value;
}

void Slider::SetRange(float minValue, float maxValue) {
    // NaN needs its own tests because minValue > maxValue is false when either is NaN.
    if (std::isnan(minValue) || std::isnan(maxValue) || minValue > maxValue) {
        Log::Error("Slider " + Owner().Name() + ": refused the range " + std::to_string(minValue) +
                   " to " + std::to_string(maxValue));
        return;
    }
    minValue_ = minValue;
    maxValue_ = maxValue;
    // Setting the old value again clamps it and moves the parts even if it stays the same: 5 lies
    // at 0.5 of 0 to 10 but at 0.25 of 0 to 20.
    SetValue(value_);
}

void Slider::SetWholeNumbers(bool wholeNumbers) {
    wholeNumbers_ = wholeNumbers;
    SetValue(value_);
}

bool Slider::Take(float value) {
    if (std::isnan(value)) {
        Log::Warning("Slider " + Owner().Name() + ": refused a value that is not a number");
        return false;
    }
    value_ = Constrained(value);
    PlaceParts();
    return true;
}

void Slider::SetValue(float value) {
    const float before = value_;
    // Compared after constraining, so dragging on past the end of the track raises nothing more.
    // The parts have been placed by then either way.
    if (!Take(value) || value_ == before) return;
    onValueChanged.Raise(value_);
    ValueChanged.Raise(value_);
}

void Slider::SetValueWithoutNotify(float value) {
    Take(value);
}

float Slider::NormalizedValue() const {
    const float range = maxValue_ - minValue_;
    return range > 0 ? (value_ - minValue_) / range : 0.0f;
}

void Slider::SetNormalizedValue(float normalized) {
    // A NaN would pass both comparisons of the clamp below; SetValue refuses it with the warning
    // and keeps the old value.
    if (std::isnan(normalized)) {
        SetValue(normalized);
        return;
    }
    const float t = normalized < 0 ? 0.0f : normalized > 1 ? 1.0f : normalized;
    SetValue(minValue_ + (maxValue_ - minValue_) * t);
}

void Slider::PlaceParts() {
    const float t = NormalizedValue();
    RectTransform* fill = fillRect_.Get();
    if (const RectTransform* area = ParentRect(fill)) {
        const UiRect r = area->LocalRect();
        // Anchored to the span it covers, so the fill keeps it when the area
        // is resized.
        fill->SetAnchors({0, fill->AnchorMin().y}, {t, fill->AnchorMax().y});
        const float width = r.width * t;
        fill->SetSize({width, fill->Height()});
        Vector3 p = fill->LocalPosition();
        // Puts the fill's left edge on the area's, whatever its pivot. For an area from -100, 200
        // wide, and t 0.25, the width is 50 and a pivot of 0.5 gives -75, so the fill spans -100
        // to -50.
        p.x = r.x + fill->Pivot().x * width;
        fill->SetLocalPosition(p);
    }
    RectTransform* handle = handleRect_.Get();
    if (const RectTransform* area = ParentRect(handle)) {
        const UiRect r = area->LocalRect();
        // Equal x anchors let the handle move with a resized area without being stretched in
        // width.
        handle->SetAnchors({t, handle->AnchorMin().y}, {t, handle->AnchorMax().y});
        Vector3 p = handle->LocalPosition();
        // The last term centres the handle whatever its pivot. With the same area and t the point
        // is -50; a handle 20 wide with pivot 0 goes to -60 and spans -60 to -40.
        p.x = r.x + r.width * t + (handle->Pivot().x - 0.5f) * handle->Width();
        handle->SetLocalPosition(p);
    }
}

const RectTransform* Slider::Track() const {
    if (const RectTransform* r = ParentRect(handleRect_.Get())) return r;
    if (const RectTransform* r = ParentRect(fillRect_.Get())) return r;
    return GetComponent<RectTransform>();
}

void Slider::FollowPointer(Vector2 screen) {
    if (!interactable_ || !IsActiveAndEnabled()) return;
    const RectTransform* track = Track();
    Vector2 local;
    if (!track || !ScreenPointToLocalPoint(*track, screen, local)) return;
    const UiRect r = track->LocalRect();
    // An empty track would make the division below meaningless.
    if (r.width <= 0) return;
    // local.x counts from the track's pivot, so the left edge r.x is taken off first. A drag
    // beyond either end gives a fraction outside 0 to 1, which SetNormalizedValue clamps.
    SetNormalizedValue((local.x - r.x) / r.width);
}

void Slider::OnPointerDown(const PointerEventData& data) {
    FollowPointer(data.position);
}

void Slider::OnDrag(const PointerEventData& data) {
    FollowPointer(data.position);
}

}  // namespace fps
