/*
 * Turns the touches of each frame into press, drag and release calls on UI elements. UpdateInput
 * first drops captures whose element no longer qualifies, then walks the touches: a new finger is
 * hit-tested by ElementAt and stored in captures_, and its later phases go to the stored element
 * without another hit test. Calls go out through DeliverTo, which gathers the element's active
 * handlers in the shared scratch_ list.
 */
#include "engine/ui/PointerEvents.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace fps {
namespace {

// The enabled screen-space canvas the element is drawn by, or null.
const Canvas* DrawingCanvas(const SceneObject& o) {
    // The nearest canvas, on the object itself or above it, decides alone: if it is disabled or
    // not screen-space the result is null, even when one further up would do.
    for (const Transform* t = &o.GetTransform(); t; t = t->Parent())
        if (const Canvas* c = t->Owner().GetComponent<Canvas>())
            return c->IsActiveAndEnabled() && c->IsScreenSpace() ? c : nullptr;
    return nullptr;
}

// True when `a` is drawn after `b` under the same canvas tree: later
// siblings and children are drawn over earlier ones.
bool DrawnAfter(const Transform& a, const Transform& b) {
    std::vector<int> pa, pb;
    for (const Transform* t = &a; t; t = t->Parent())
        pa.push_back(t->SiblingIndex());
    for (const Transform* t = &b; t; t = t->Parent())
        pb.push_back(t->SiblingIndex());
    // The paths were gathered from the element up; reversed, they compare from the root down and
    // the first differing sibling index decides. Paths {0, 2} and {0, 1, 5} differ at 2 against 1,
    // so the first is drawn later although it is less deep.
    std::reverse(pa.begin(), pa.end());
    std::reverse(pb.begin(), pb.end());
    for (std::size_t i = 0; i < pa.size() && i < pb.size(); ++i)
        if (pa[i] != pb[i]) return pa[i] > pb[i];
    // Here one path begins with the other, so the longer one is the descendant, drawn over its
    // ancestor. Equal paths give false, which keeps the earlier candidate in ElementAt.
    return pa.size() > pb.size();
}

bool TakesPointers(const SceneObject& o) {
    for (const auto& c : o.Components())
        if (c->IsActiveAndEnabled() && dynamic_cast<const PointerHandler*>(c.get())) return true;
    return false;
}

}  // namespace

bool ScreenPointToLocalPoint(const RectTransform& rect, Vector2 screen, Vector2& local) {
    const Transform& t = rect.GetTransform();
    const Vector3 s = t.LossyScale();
    // A scale near zero on either axis cannot be undone; `local` is left unwritten then, so
    // callers must check the result first.
    if (std::fabs(s.x) < 1e-6f || std::fabs(s.y) < 1e-6f) return false;
    // Screen x and y serve as world x and y, and the element's own z puts the point at the depth
    // of its pivot.
    const Vector3 p = t.InverseTransformPoint({screen.x, screen.y, t.Position().z});
    local = {p.x, p.y};
    return true;
}

PointerEvents::PointerEvents(World& world) : world_(world) {
    captures_.reserve(10);
    scratch_.reserve(8);
}

PointerEvents::~PointerEvents() = default;

SceneObject* PointerEvents::ElementAt(Vector2 screen) const {
    SceneObject* best = nullptr;
    int bestOrder = 0;
    for (Component* c : world_.AllComponents()) {
        auto* rect = dynamic_cast<RectTransform*>(c);
        if (!rect || !rect->IsActiveAndEnabled()) continue;
        SceneObject& o = rect->Owner();
        if (!TakesPointers(o)) continue;
        const Canvas* canvas = DrawingCanvas(o);
        if (!canvas) continue;
        Vector2 local;
        // Contains leaves out the right and top edges, so a point on the border between two
        // abutting unrotated elements hits just one of them.
        if (!ScreenPointToLocalPoint(*rect, screen, local) || !rect->LocalRect().Contains(local))
            continue;
        const int order = canvas->SortingOrder();
        if (!best || order > bestOrder ||
            (order == bestOrder && DrawnAfter(o.GetTransform(), best->GetTransform()))) {
            best = &o;
            bestOrder = order;
        }
    }
    return best;
}

SceneObject* PointerEvents::PressedElement(int pointerId) const {
    for (const Capture& c : captures_)
        if (c.pointerId == pointerId) return c.element.Get();
    return nullptr;
}

template <class Fn>
void PointerEvents::DeliverTo(SceneObject& element, Fn&& fn) {
    // A handler may change the object's components; call the ones present now.
    scratch_.clear();
    for (const auto& c : element.Components())
        if (c->IsActiveAndEnabled())
            if (auto* h = dynamic_cast<PointerHandler*>(c.get())) scratch_.push_back(h);
    for (std::size_t i = 0; i < scratch_.size(); ++i)
        fn(*scratch_[i]);
}

void PointerEvents::UpdateInput() {
    // Elements that went away while pressed lose their fingers. Those whose
    // canvas was switched off (a pause hides the controls) are told the
    // finger let go, so nothing stays pressed; disabled ones are not called.
    for (std::size_t i = 0; i < captures_.size();) {
        SceneObject* o = captures_[i].element.Get();
        if (o && o->ActiveInHierarchy() && TakesPointers(*o) && DrawingCanvas(*o)) {
            ++i;
            continue;
        }
        // Copied because the erase shifts the next capture into this slot; for the same reason i
        // is not advanced here. The entry is gone before the release goes out, so PressedElement
        // no longer finds it from inside OnPointerUp.
        const Capture c = captures_[i];
        captures_.erase(captures_.begin() + static_cast<std::ptrdiff_t>(i));
        if (o && o->ActiveInHierarchy()) {
            // No touch stands behind this release, so it carries the last known position and a
            // zero delta.
            PointerEventData data{c.pointerId, c.lastPosition, {}, c.pressPosition};
            DeliverTo(*o, [&](PointerHandler& h) { h.OnPointerUp(data); });
        }
    }
    Input* input = world_.FindSystem<Input>();
    if (!input) return;
    for (const Touch& t : input->Touches()) {
        auto it = std::find_if(captures_.begin(), captures_.end(),
                               [&](const Capture& c) { return c.pointerId == t.fingerId; });
        if (t.phase == TouchPhase::Began) {
            // A finger that already holds an element keeps it, so a pointer id has at most one
            // capture.
            if (it != captures_.end()) continue;
            SceneObject* element = ElementAt(t.position);
            if (!element) continue;
            // Stored before the press is delivered, so PressedElement already names the element
            // from inside OnPointerDown.
            captures_.push_back({t.fingerId, Ref<SceneObject>(element), t.position, t.position});
            PointerEventData data{t.fingerId, t.position, {}, t.position};
            DeliverTo(*element, [&](PointerHandler& h) { h.OnPointerDown(data); });
            continue;
        }
        // A finger that went down where nothing takes pointers has no capture, so sliding onto an
        // element later does nothing.
        if (it == captures_.end()) continue;
        SceneObject* element = it->element.Get();
        // The delta must be taken before lastPosition is overwritten below: from x 100 to x 112 it
        // is 12.
        PointerEventData data{t.fingerId, t.position, t.position - it->lastPosition,
                              it->pressPosition};
        it->lastPosition = t.position;
        if (t.phase == TouchPhase::Moved) {
            if (element) DeliverTo(*element, [&](PointerHandler& h) { h.OnDrag(data); });
        } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            const int id = t.fingerId;
            // The element and the event data were read out beforehand, as the erase invalidates
            // `it`.
            std::erase_if(captures_, [id](const Capture& c) { return c.pointerId == id; });
            if (element) DeliverTo(*element, [&](PointerHandler& h) { h.OnPointerUp(data); });
        }
    }
}

}  // namespace fps
