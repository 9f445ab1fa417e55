/*
 * Reads, copies and raises lists of calls that content configures: a target, an operation name and
 * an argument. Reading checks the shape of each call and hands callbacks to the LoadContext, which
 * fill in targets and object arguments once the ids can be resolved. Raise then goes through the
 * configured calls in order, followed by the listeners subscribed from code. HasOperation at load
 * and InvokeOnTarget at raise must agree on what a target accepts.
 */
#include "engine/core/EventList.h"

#include <nlohmann/json.hpp>

#include "engine/core/JsonFile.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace fps {

namespace {
// A scene object accepts SetActive, which no component needs to register, and whatever operation
// one of its components has. Any other target must have the operation on its own type.
bool HasOperation(Object& target, const std::string& operation) {
    if (auto* o = dynamic_cast<SceneObject*>(&target)) {
        if (operation == "SetActive") return true;
        for (const auto& c : o->Components())
            if (c->Type() && c->Type()->FindOperation(operation)) return true;
        return false;
    }
    return target.Type() && target.Type()->FindOperation(operation);
}

// A reference argument: {"asset": path}, {"template": name}, {"object": id}
// or {"component": id}.
bool ReadReferenceArgument(const nlohmann::json& j, ConfiguredCall& call, LoadContext& ctx) {
    // The size is tested first because begin() of an empty object has no value to read.
    if (j.size() != 1 || !j.begin().value().is_string())
        return ctx.Fail(
            "a reference argument is {\"asset\": path}, {\"template\": name}, "
            "{\"object\": id} or {\"component\": id}");
    const std::string kind = j.begin().key();
    const std::string name = j.begin().value().get<std::string>();
    // The callbacks below keep this pointer after the function returns, so the call must stay
    // where it is in memory until they have run.
    ConfiguredCall* slot = &call;
    ctx.Push(kind);
    bool ok = false;
    if (kind == "asset") {
        ok = ReadAssetRef(j.begin().value(), ctx, nullptr, [slot](Object* o) {
            slot->argument = Ref<Object>(o);
            return true;
        });
    } else if (kind == "template") {
        if (SceneObject* root = ctx.TemplateRoot(name)) {
            call.argument = Ref<Object>(root);
            ok = true;
        } else {
            // TemplateRoot may have reported a more exact error of its own, which is kept in place
            // of "not found".
            ok =
                ctx.Failed() ? false : ctx.Fail("template " + QuoteForMessage(name) + " not found");
        }
    } else if (kind == "object") {
        // Deferred because the id may belong to an object that has not been read yet. The callback
        // returns false for an id that turns out to be a component, and so refuses it; the
        // "component" case does the reverse.
        ok = ctx.DeferObjectRef(
            name,
            [slot](Object* o) {
                if (!dynamic_cast<SceneObject*>(o)) return false;
                slot->argument = Ref<Object>(o);
                return true;
            },
            "scene object");
    } else if (kind == "component") {
        ok = ctx.DeferObjectRef(
            name,
            [slot](Object* o) {
                if (!dynamic_cast<Component*>(o)) return false;
                slot->argument = Ref<Object>(o);
                return true;
            },
            "component");
    } else {
        ok = ctx.Fail("unknown kind of reference " + QuoteForMessage(kind) +
                      " (asset, template, object or component)");
    }
    ctx.Pop();
    return ok;
}

// The JSON type alone picks the type of the stored value, with no look at what the operation
// takes: 1 becomes an int, 1.0 a float and [1, 2, 3] a Vector3.
bool ReadArgument(const nlohmann::json& j, ConfiguredCall& call, LoadContext& ctx) {
    Value& out = call.argument;
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            out = std::monostate{};
            return true;
        case nlohmann::json::value_t::boolean:
            out = j.get<bool>();
            return true;
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: {
            int i = 0;
            if (!ReadInt(j, i, ctx)) return false;
            out = i;
            return true;
        }
        case nlohmann::json::value_t::number_float: {
            float f = 0;
            if (!ReadFloat(j, f, ctx)) return false;
            out = f;
            return true;
        }
        case nlohmann::json::value_t::string:
            out = j.get<std::string>();
            return true;
        case nlohmann::json::value_t::array: {
            Vector3 v;
            if (!FieldCodec<Vector3>::Read(j, v, ctx)) return false;
            out = v;
            return true;
        }
        case nlohmann::json::value_t::object:
            return ReadReferenceArgument(j, call, ctx);
        default:
            return ctx.Fail(
                "an argument is null, a boolean, a number, a string, [x, y, z] or a reference");
    }
}
}  // namespace

// Returns whether anything took the call. For a scene object the operation is sent to its
// components and one receiver is enough; SetActive is caught first because the object itself
// carries it out.
bool InvokeOnTarget(Object& target, const std::string& operation, const Value& arg) {
    if (auto* o = dynamic_cast<SceneObject*>(&target)) {
        if (operation == "SetActive") {
            bool active = false;
            // An argument that does not convert to bool fails the call and leaves the object as it
            // was.
            if (!ArgCodec<bool>::Get(arg, active)) return false;
            o->SetActive(active);
            return true;
        }
        return o->Send(operation, arg, SendMode::DontRequireReceiver) > 0;
    }
    return InvokeOperation(target, operation, arg);
}

void EventList::Raise(const Value& value) {
    // The size is read again on each pass, so a call appended by an earlier one still runs in this
    // raise, and a shortened list ends the loop in time.
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // Copy: a call may change this list.
        ConfiguredCall call = calls[i];
        Object* target = call.target.Get();
        // A target that has been destroyed, or was never set, is passed over without an error.
        if (!target) continue;
        // Either side outlives the call: value belongs to the caller, and call is the local copy.
        const Value& arg = call.dynamic ? value : call.argument;
        if (!InvokeOnTarget(*target, call.operation, arg))
            Log::Error("callback '" + call.operation + "' could not be called with " +
                       ValueKindName(KindOf(arg)));
    }
    // Listeners get no value; the raiser's value reaches just the calls marked dynamic.
    listeners.Raise();
}

bool FieldCodec<EventList>::Read(const nlohmann::json& j, EventList& v, LoadContext& c) {
    v.calls.clear();
    // Null means an empty list, the old calls being cleared already. Listeners are left alone.
    if (j.is_null()) return true;
    if (!j.is_array()) return c.Fail("a callback list is an array of calls");
    // Sized once, before any element is read, because the callbacks keep pointers to the elements
    // and growing the vector later could move them.
    v.calls.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        c.Push(i);
        const auto& cj = j[i];
        if (!cj.is_object() || !cj.contains("target") || !cj.contains("operation") ||
            !cj["operation"].is_string()) {
            c.Pop();
            return c.Fail(
                "a call is {\"target\": id, \"operation\": name, \"argument\": value (optional)}");
        }
        for (auto it = cj.begin(); it != cj.end(); ++it)
            if (it.key() != "target" && it.key() != "operation" && it.key() != "argument" &&
                it.key() != "dynamic") {
                c.Push(it.key());
                // Fail has to come before the two Pops, while the position still includes the
                // index and the unknown key.
                c.Fail("unknown key " + QuoteForMessage(it.key()) + " in a call");
                c.Pop();
                c.Pop();
                return false;
            }
        ConfiguredCall* call = &v.calls[i];
        call->operation = cj["operation"].get<std::string>();
        if (cj.contains("dynamic")) {
            c.Push("dynamic");
            // The chain ends in Fail, which yields false, when both settings clash: {"dynamic":
            // true, "argument": 1} is refused, while "dynamic": false beside an argument is
            // accepted.
            bool ok = ReadBool(cj["dynamic"], call->dynamic, c) &&
                      (!call->dynamic || !cj.contains("argument") ||
                       c.Fail("a dynamic call takes the raiser's value, not an argument"));
            c.Pop();
            if (!ok) {
                c.Pop();
                return false;
            }
        }
        if (cj.contains("argument")) {
            c.Push("argument");
            bool ok = ReadArgument(cj["argument"], *call, c);
            c.Pop();
            if (!ok) {
                c.Pop();
                return false;
            }
        }
        c.Push("target");
        // The callback takes its own copy of the name, so it does not depend on this function's
        // locals.
        std::string op = call->operation;
        bool ok = ReadObjectRef(
            cj["target"], c,
            [call, op](Object* target) {
                // A misspelt operation is refused here, during loading, instead of showing up when
                // the list is first raised.
                if (!HasOperation(*target, op)) return false;
                call->target.Reset(target);
                return true;
            },
            "target with that operation");
        // Two Pops, one for "target" and one for the index, and both come before the result is
        // tested so that the position is balanced either way.
        c.Pop();
        c.Pop();
        if (!ok) return false;
    }
    return true;
}

// Copies the configured calls but not the listeners, so code subscribed to the source is not
// called by the copy.
void FieldCodec<EventList>::Copy(EventList& d, const EventList& s, const CopyContext& c) {
    d.calls = s.calls;
    for (auto& call : d.calls) {
        // If a copied panel holds a button whose call targets that panel, the new button must act
        // on the new panel; a plain copy would still point at the source's.
        call.target.Reset(c.Remap(call.target.Get()));
        // An object or component of the copied tree means the copy's own.
        if (auto* ref = std::get_if<Ref<Object>>(&call.argument)) ref->Reset(c.Remap(ref->Get()));
    }
}

}  // namespace fps
