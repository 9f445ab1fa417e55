/*
 * Counts hits on a prop, destroys it on the last one and then raises OnDestroying; it also
 * reflects the patrol route record.
 */
#include "game/bullets/BulletTarget.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

void BulletTarget::Reflect(fps::TypeBuilder<BulletTarget>& b) {
    b.Field("_health", &BulletTarget::_health)
        .Field("OnDestroying", &BulletTarget::OnDestroying)
        .Operation("OnHit", &BulletTarget::OnHit);
}

void Point::Reflect(fps::TypeBuilder<Point>& b) {
    b.Field("list", &Point::list);
}

void BulletTarget::OnHit() {
    int before = _health;
    _health -= 1;
    // Testing the old value keeps a further hit, from 0 to -1, from raising the event again.
    if (before != 1) return;
    GetWorld().Destroy(Owner());
    OnDestroying.Raise();
}
