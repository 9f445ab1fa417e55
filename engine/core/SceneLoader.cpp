/*
 * Turns parsed scene JSON into live objects in one Scene. BuildScene walks the "objects" array and
 * BuildObject makes each entry, either new or as a copy of a template, then calls itself for
 * nested children. Ids gathered on the way go into a table shared by objects and components, and
 * Finish uses it to resolve the references that the LoadContext put off, so it must run after
 * building. The first error ends the walk: it is reported through the context, and false or null
 * passes up through the callers.
 */
#include "engine/core/SceneLoader.h"

#include <nlohmann/json.hpp>

#include "engine/core/JsonFile.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace fps {

namespace {
// Keeps the context's position in the JSON in step with the C++ scope, so an early return also
// pops what was pushed. It must be a named local: an unnamed temporary would pop again at the end
// of its own statement. For the first component of the third object the nested scopes push
// "objects", 2, "components", 0.
struct Scope {
    LoadContext& ctx;
    template <class K>
    Scope(LoadContext& c, K key) : ctx(c) {
        ctx.Push(key);
    }
    ~Scope() { ctx.Pop(); }
};

bool IsOneOf(const std::string& key, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (key == k) return true;
    return false;
}
}  // namespace

SceneLoader::SceneLoader(World& world, Scene& scene, LoadContext& ctx)
    : world_(world), scene_(scene), ctx_(ctx) {}

// Registers the optional "id" of an object or component. A missing id is fine, but then nothing
// can look the object up by id.
bool SceneLoader::AddId(const nlohmann::json& j, Object& o) {
    if (!j.contains("id")) return true;
    Scope s(ctx_, "id");
    const auto& id = j["id"];
    if (!id.is_string() || id.get<std::string>().empty())
        return ctx_.Fail("an id must be a non-empty string");
    // emplace leaves an existing entry alone and returns false in second, so a duplicate is caught
    // without replacing the first holder. Objects and components share the table, so an object and
    // a component cannot use the same id either.
    if (!ids_.emplace(id.get<std::string>(), &o).second)
        return ctx_.Fail("the id " + QuoteForMessage(id.get<std::string>()) + " is used twice");
    return true;
}

// Applies only the keys that are present. An absent key leaves the object's current value, so a
// template copy changes just where its entry says so. Values set before a failing key stay set.
bool SceneLoader::ApplyPose(const nlohmann::json& j, SceneObject& o) {
    Transform& t = o.GetTransform();
    if (j.contains("name")) {
        Scope s(ctx_, "name");
        std::string name;
        if (!ReadString(j["name"], name, ctx_)) return false;
        o.SetName(name);
    }
    if (j.contains("tag")) {
        Scope s(ctx_, "tag");
        std::string tag;
        if (!ReadString(j["tag"], tag, ctx_)) return false;
        o.SetTag(tag);
    }
    if (j.contains("layer")) {
        Scope s(ctx_, "layer");
        int layer = 0;
        if (!ReadInt(j["layer"], layer, ctx_)) return false;
        // Both ends are allowed: 0 and 31 pass, -1 and 32 fail.
        if (layer < 0 || layer > 31) return ctx_.Fail("a layer is a number from 0 to 31");
        o.SetLayer(layer);
    }
    if (j.contains("position")) {
        Scope s(ctx_, "position");
        Vector3 p;
        if (!FieldCodec<Vector3>::Read(j["position"], p, ctx_)) return false;
        t.SetLocalPosition(p);
    }
    if (j.contains("rotation")) {
        Scope s(ctx_, "rotation");
        Quaternion r;
        if (!FieldCodec<Quaternion>::Read(j["rotation"], r, ctx_)) return false;
        t.SetLocalRotation(r);
    }
    if (j.contains("scale")) {
        Scope s(ctx_, "scale");
        Vector3 sc;
        if (!FieldCodec<Vector3>::Read(j["scale"], sc, ctx_)) return false;
        t.SetLocalScale(sc);
    }
    if (j.contains("active")) {
        Scope s(ctx_, "active");
        bool active = true;
        if (!ReadBool(j["active"], active, ctx_)) return false;
        o.activeSelf_ = active;
    }
    return true;
}

// Builds one entry and, depth first, its children. Null means failure; objects made before the
// error are not removed here and stay listed in created_.
SceneObject* SceneLoader::BuildObject(const nlohmann::json& j, Transform* parent) {
    if (!j.is_object()) {
        ctx_.Fail("expected a scene object (a JSON object)");
        return nullptr;
    }
    // Keys are checked before anything is created, so a misspelled key is an error instead of a
    // silently ignored setting.
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!IsOneOf(it.key(), {"name", "id", "tag", "layer", "active", "position", "rotation",
                                "scale", "components", "children", "template", "overrides"})) {
            Scope s(ctx_, it.key());
            ctx_.Fail("unknown key " + QuoteForMessage(it.key()) + " in a scene object");
            return nullptr;
        }
    }
    SceneObject* o = nullptr;
    if (j.contains("template")) {
        Scope s(ctx_, "template");
        std::string name;
        if (!ReadString(j["template"], name, ctx_)) return nullptr;
        if (j.contains("components")) {
            ctx_.Fail("a template copy cannot list components; change the template instead");
            return nullptr;
        }
        SceneObject* root = ctx_.TemplateRoot(name);
        if (!root) {
            // TemplateRoot may have reported its own error already; the generic message is added
            // only when it has not.
            if (!ctx_.Failed()) ctx_.Fail("template " + QuoteForMessage(name) + " not found");
            return nullptr;
        }
        // CopyTree is handed created_ itself, whereas the new-object branch below has to append
        // its object by hand.
        o = &world_.CopyTree(scene_, *root, parent, created_);
    } else {
        if (j.contains("overrides")) {
            Scope so(ctx_, "overrides");
            ctx_.Fail("overrides belong to a template copy");
            return nullptr;
        }
        o = &world_.NewObject(scene_, "Object", parent);
        created_.push_back(o);
    }
    // Only the object this entry stands for gets a pointer; objects further down in a template
    // copy get none from this line.
    pointers_[o] = j.contains("template")
                       ? ctx_.Pointer() + " (copy of template " + j["template"].get<std::string>()
                       : ctx_.Pointer();
    if (!ApplyPose(j, *o) || !AddId(j, *o)) return nullptr;
    // Overrides run before this entry's "children" are built, so their paths are looked up without
    // those added children.
    if (j.contains("overrides")) {
        Scope so(ctx_, "overrides");
        if (!ApplyOverrides(j["overrides"], *o)) return nullptr;
    }

    if (j.contains("components")) {
        Scope s(ctx_, "components");
        const auto& list = j["components"];
        if (!list.is_array()) {
            ctx_.Fail("components must be an array");
            return nullptr;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            Scope si(ctx_, i);
            const auto& cj = list[i];
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                ctx_.Fail("a component is an object with a \"type\" string");
                return nullptr;
            }
            for (auto it = cj.begin(); it != cj.end(); ++it)
                if (!IsOneOf(it.key(), {"type", "id", "enabled", "fields"})) {
                    Scope sk(ctx_, it.key());
                    ctx_.Fail("unknown key " + QuoteForMessage(it.key()) + " in a component");
                    return nullptr;
                }
            std::string typeName = cj["type"].get<std::string>();
            const TypeInfo* type = TypeRegistry::Find(typeName);
            if (!type) {
                Scope st(ctx_, "type");
                ctx_.Fail("unknown component type " + QuoteForMessage(typeName));
                return nullptr;
            }
            // Transform is refused by name here because the pose keys of the object set it
            // instead.
            if (type->category != TypeCategory::Component || !type->addComponent ||
                type == &TypeOf<Transform>()) {
                Scope st(ctx_, "type");
                ctx_.Fail(QuoteForMessage(typeName) +
                          " is not a component type that content can add");
                return nullptr;
            }
            Component* c = o->AddComponent(*type);
            if (cj.contains("enabled")) {
                Scope se(ctx_, "enabled");
                bool enabled = true;
                if (!ReadBool(cj["enabled"], enabled, ctx_)) return nullptr;
                c->SetEnabledFlag(enabled);
            }
            if (!AddId(cj, *c)) return nullptr;
            if (cj.contains("fields")) {
                Scope sf(ctx_, "fields");
                if (!ReadObjectFields(*type, *c, cj["fields"], ctx_)) return nullptr;
            }
        }
    }
    if (j.contains("children")) {
        Scope s(ctx_, "children");
        const auto& list = j["children"];
        if (!list.is_array()) {
            ctx_.Fail("children must be an array");
            return nullptr;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            Scope si(ctx_, i);
            if (!BuildObject(list[i], &o->GetTransform())) return nullptr;
        }
    }
    return o;
}

// Changes fields on components that a template copy already has; it never adds a component.
// Entries apply in array order, so a later one can overwrite an earlier one.
bool SceneLoader::ApplyOverrides(const nlohmann::json& list, SceneObject& copy) {
    if (!list.is_array()) return ctx_.Fail("overrides must be an array");
    for (std::size_t i = 0; i < list.size(); ++i) {
        Scope si(ctx_, i);
        const auto& oj = list[i];
        if (!oj.is_object() || !oj.contains("type") || !oj["type"].is_string() ||
            !oj.contains("fields"))
            return ctx_.Fail("an override is an object with a \"type\" string and \"fields\"");
        for (auto it = oj.begin(); it != oj.end(); ++it)
            if (!IsOneOf(it.key(), {"object", "type", "fields"})) {
                Scope sk(ctx_, it.key());
                return ctx_.Fail("unknown key " + QuoteForMessage(it.key()) + " in an override");
            }
        SceneObject* target = &copy;
        if (oj.contains("object")) {
            Scope sp(ctx_, "object");
            std::string path;
            if (!ReadString(oj["object"], path, ctx_)) return false;
            // An empty path, like a missing "object" key, means the root of the copy.
            target = path.empty() ? &copy : copy.Find(path);
            if (!target) return ctx_.Fail("the copy has no object " + QuoteForMessage(path));
        }
        const std::string typeName = oj["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Find(typeName);
        Component* c = nullptr;
        // Takes the first component that is of the named type or derives from it, so with two
        // matches the second cannot be reached by that name. An unknown type name leaves c null
        // and ends in the same error as a missing component.
        if (type)
            for (const auto& candidate : target->Components())
                if (candidate->Type() && candidate->Type()->IsA(*type)) {
                    c = candidate.get();
                    break;
                }
        if (!c) {
            Scope st(ctx_, "type");
            return ctx_.Fail("the object " + QuoteForMessage(target->Name()) + " has no " +
                             QuoteForMessage(typeName) + " component");
        }
        Scope sf(ctx_, "fields");
        // Uses the component's actual type, not the one named, so naming a base type still allows
        // fields of the derived type.
        if (!ReadObjectFields(*c->Type(), *c, oj["fields"], ctx_)) return false;
    }
    return true;
}

// Returns an empty string for an object that has no recorded pointer.
std::string SceneLoader::PointerOf(const SceneObject& o) const {
    auto it = pointers_.find(&o);
    return it == pointers_.end() ? std::string() : it->second;
}

// An empty "objects" array is valid and builds nothing. The "name" key is accepted but not read
// here.
bool SceneLoader::BuildScene(const nlohmann::json& j) {
    if (!j.is_object() || !j.contains("objects"))
        return ctx_.Fail("expected a scene: a JSON object with an \"objects\" array");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!IsOneOf(it.key(), {"name", "objects"})) {
            Scope s(ctx_, it.key());
            return ctx_.Fail("unknown key " + QuoteForMessage(it.key()) + " in a scene");
        }
    Scope s(ctx_, "objects");
    const auto& list = j["objects"];
    if (!list.is_array()) return ctx_.Fail("\"objects\" must be an array");
    for (std::size_t i = 0; i < list.size(); ++i) {
        Scope si(ctx_, i);
        if (!BuildObject(list[i], nullptr)) return false;
    }
    return true;
}

// Runs after the whole tree is built so that a reference can name an id that appears later in the
// JSON. An unknown id is handed back as null.
bool SceneLoader::Finish() {
    return ctx_.ResolveDeferred([this](const std::string& id) -> Object* {
        auto it = ids_.find(id);
        return it == ids_.end() ? nullptr : it->second;
    });
}

}  // namespace fps
