#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace fps {

class Component;
class RectTransform;
class SceneObject;

// One pointer (finger, or the mouse in touch mode) as a UI element sees it.
struct PointerEventData {
    int pointerId = 0;
    // Screen pixels, y up from the bottom-left corner.
    Vector2 position{};
    // Pixels moved since the previous event of this pointer.
    Vector2 delta{};
    Vector2 pressPosition{};
};

// Implemented by components that take pointer events. An element takes them
// when a component on its object implements this and the object has a rect
// transform under an enabled screen-space canvas.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData& data) { (void)data; }
    virtual void OnDrag(const PointerEventData& data) { (void)data; }
    virtual void OnPointerUp(const PointerEventData& data) { (void)data; }
};

// `screen` in the rectangle's own frame, relative to its pivot (pixels of
// the element), undoing its position, rotation and scale. False when the
// element has no usable scale.
bool ScreenPointToLocalPoint(const RectTransform& rect, Vector2 screen, Vector2& local);

// Hands the touches of each frame to the UI, right after the input step: a
// finger going down is given to the topmost element under it that takes
// pointer events (highest canvas sorting order, then last in drawing order)
// and every handler on that element's object; that element then gets the
// finger's drags and its release, wherever the finger goes. An element that
// is disabled or destroyed while pressed loses the finger without a call;
// one whose canvas is switched off while pressed gets the release at once.
class PointerEvents : public WorldSystem {
public:
    // Right after the input system, in the same phase.
    static constexpr SystemOrder kOrder =
        static_cast<SystemOrder>(static_cast<int>(SystemOrder::Input) + 1);

    explicit PointerEvents(World& world);
    ~PointerEvents() override;

    void UpdateInput() override;

    // The element that takes a pointer pressed at `screen`, or null.
    SceneObject* ElementAt(Vector2 screen) const;
    // The element holding `pointerId`, or null.
    SceneObject* PressedElement(int pointerId) const;

private:
    struct Capture {
        int pointerId;
        Ref<SceneObject> element;
        Vector2 pressPosition;
        Vector2 lastPosition;
    };
    template <class Fn>
    void DeliverTo(SceneObject& element, Fn&& fn);

    World& world_;
    std::vector<Capture> captures_;
    std::vector<PointerHandler*> scratch_;
};

}  // namespace fps
