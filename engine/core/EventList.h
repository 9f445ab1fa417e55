#pragma once

#include <string>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Value.h"

namespace fps {

// One call configured in content: an operation by name on a target object or
// component, with a constant argument, or (dynamic) with the value the raiser
// passes (a toggle's new state).
struct ConfiguredCall {
    Ref<Object> target;
    std::string operation;
    Value argument;
    bool dynamic = false;
};

// An editor-configured callback list: the calls set in content, then the
// subscribers added by code, raised together in that order.
class EventList {
public:
    std::vector<ConfiguredCall> calls;
    CallbackList<> listeners;

    // `value` reaches the dynamic calls; the others get their constants.
    void Raise(const Value& value = {});
    CallbackToken AddListener(std::function<void()> fn) {
        return listeners.Subscribe(std::move(fn));
    }
    void RemoveListener(CallbackToken token) { listeners.Unsubscribe(token); }
};

// Content form: [{"target": "id", "operation": "Name", "argument": 3}, ...].
// An argument is null, a boolean, a number, a string, [x, y, z], or a
// reference: {"asset": "path"}, {"template": "Name"}, {"object": "id"} or
// {"component": "id"}. "dynamic": true instead of an argument passes the
// raiser's value. The target must have the operation (on the component, or on
// a component of the object); a call whose target was destroyed is skipped
// when raised.
template <>
struct FieldCodec<EventList> {
    static constexpr const char* kName = "callback list";
    static bool Read(const nlohmann::json& j, EventList& v, LoadContext& c);
    static void Copy(EventList& d, const EventList& s, const CopyContext& c);
};

// Calls `operation` on a configured target: a component directly, or each
// component of a scene object that has it. Returns false when nothing took it.
bool InvokeOnTarget(Object& target, const std::string& operation, const Value& arg);

}  // namespace fps
