/*
 * Stores each trigger entry with the step and the object's position at the moment of the callback,
 * then tells the sink.
 */
#include "tests/engine/physics/PhysicsFixture.h"

#include "engine/core/Transform.h"

namespace fps::test {

void TriggerLog::Reflect(TypeBuilder<TriggerLog>&) {}

void TriggerLog::OnTriggerEnter(Collider& other) {
    entries.push_back(
        {other.Owner().Name(), GetWorld().Clock().PhysicsStepCount(), GetTransform().Position()});
    if (sink) sink->push_back(other.Owner().Name());
}

}  // namespace fps::test
