/*
 * Turns a ladder's child objects into one pending player placement: SetToTop, ToMiddle and
 * ToBottom each overwrite current_ and raise HasPending, so the latest call wins.
 */
#include "fpskit/player/kx_Ladder.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

void kx_Ladder::Reflect(fps::TypeBuilder<kx_Ladder>& b) {
    b.Field("CanUse", &kx_Ladder::CanUse);
    b.Field("topMountDrop", &kx_Ladder::topMountDrop);
}

fps::Vector3 kx_Ladder::PointOf(const char* point, const char* trigger) const {
    const fps::Transform& t = GetTransform();
    // Two passes, so the point child wins over the trigger child whatever their order; with
    // neither, the ladder's own position serves.
    for (fps::Transform* c : t.Children())
        if (c->Owner().Name() == point) return c->Position();
    for (fps::Transform* c : t.Children())
        if (c->Owner().Name() == trigger) return c->Position();
    return t.Position();
}

fps::Vector3 kx_Ladder::ClimbDirection() const {
    return GetTransform().Forward();
}

void kx_Ladder::SetToTop() {
    current_ = PointOf("TopPoint", "TopTrigger");
    HasPending = true;
}

void kx_Ladder::ToMiddle() {
    // On an upright ladder with its top trigger at height 5, the default drop of 1 gives height 4.
    current_ = PointOf("TopTrigger", "TopTrigger") - ClimbDirection() * topMountDrop;
    HasPending = true;
}

void kx_Ladder::ToBottom() {
    current_ = PointOf("BottomPoint", "BottomTrigger");
    HasPending = true;
}
