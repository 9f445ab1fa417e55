/*
 * Describes the test components to the reflection system by name, so tests can set fields and call
 * operations through strings. RegisterTestTypes must run before a test adds these components to an
 * object.
 */
#include "tests/engine/core/TestComponents.h"

#include "engine/core/CoreTypes.h"
#include "engine/core/Transform.h"

namespace fps::test {

std::vector<std::string>& Journal() {
    // Built on first use and kept until the process ends, so entries from one test remain for the
    // next unless it clears them.
    static std::vector<std::string> journal;
    return journal;
}

void Probe::Reflect(TypeBuilder<Probe>& b) {
    b.Field("label", &Probe::label);
    b.Operation("Ping", &Probe::Ping);
    b.Operation("Count", &Probe::Count);
}

void Waypoint::Reflect(TypeBuilder<Waypoint>& b) {
    b.Field("position", &Waypoint::position);
    b.Field("wait", &Waypoint::wait);
    b.Field("marker", &Waypoint::marker);
}

void Holder::Reflect(TypeBuilder<Holder>& b) {
    b.Field("flag", &Holder::flag)
        .Field("count", &Holder::count)
        .Field("speed", &Holder::speed)
        .Field("title", &Holder::title)
        .Field("mood", &Holder::mood)
        .Field("offset", &Holder::offset)
        .Field("turn", &Holder::turn)
        .Field("tint", &Holder::tint)
        .Field("target", &Holder::target)
        .Field("probe", &Holder::probe)
        .Field("anchor", &Holder::anchor)
        .Field("numbers", &Holder::numbers)
        .Field("targets", &Holder::targets, FieldFlags::NullEntries)
        .Field("probes", &Holder::probes)
        .Field("route", &Holder::route)
        .Field("onUse", &Holder::onUse);
}

void Switcher::Reflect(TypeBuilder<Switcher>&) {}

// Called at the start of many tests in one process, so it has to bear repetition. Waypoint is not
// registered here; it is reached through Holder's route field.
void RegisterTestTypes() {
    Register<Switcher>();
    RegisterCoreTypes();
    Register<Probe>();
    Register<Holder>();
}

}  // namespace fps::test
