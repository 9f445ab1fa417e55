/*
 * Loads one JSON file into a temporary scene and lists what is left unset in it. Both entry points
 * go through Check, which differs for them only in how it builds and in the scene-only service
 * search. CheckObject then visits each created object, adding unset required fields to the
 * problems and the types it meets to a shared set. That set is complete only after the whole loop,
 * so the service search comes last.
 */
#include "engine/core/ContentCheck.h"

#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Component.h"
#include "engine/core/JsonFile.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"

namespace fps {

namespace {
// Where field `field` of the `index`th component of `o` was written: below the
// object's own content, or inside the template copy that `o` belongs to.
std::string PlaceOf(const SceneLoader& loader, const SceneObject& o, int index,
                    const std::string& field) {
    std::string below;
    // Climbs until an ancestor has a recorded pointer, gathering the names passed: Hand under Arm
    // gives "Arm/Hand".
    for (const SceneObject* at = &o; at; at = at->Parent()) {
        std::string pointer = loader.PointerOf(*at);
        if (pointer.empty()) {
            below = below.empty() ? at->Name() : at->Name() + "/" + below;
            continue;
        }
        if (pointer.find(" (copy of template ") == std::string::npos)
            return (pointer == "/" ? "" : pointer) + "/components/" + std::to_string(index) +
                   "/fields/" + field;
        // The loader's pointer leaves its "(copy of template" bracket open, so the object path
        // goes inside it before the closing one.
        return pointer + (below.empty() ? "" : ", object " + below) + "), component " +
               std::to_string(index) + ", field " + field;
    }
    return "object " + below + ", component " + std::to_string(index) + ", field " + field;
}

void CheckObject(const SceneLoader& loader, const SceneObject& o, const std::string& file,
                 std::vector<LoadError>& problems, std::set<const TypeInfo*>& present) {
    int index = -1;
    for (const auto& c : o.Components()) {
        const TypeInfo* type = c->Type();
        // Skipped before the count, so index 0 is the first typed component other than the
        // Transform.
        if (!type || type == &TypeOf<Transform>()) continue;
        ++index;
        for (const TypeInfo* t = type; t; t = t->base) {
            // Base types are recorded too, so a derived component satisfies a requirement on its
            // base.
            present.insert(t);
            if (!t->fromObject) continue;
            const void* self = t->fromObject(c.get());
            for (const FieldInfo& f : t->fields)
                if (f.Required() && !f.isSet(self))
                    problems.push_back({file, PlaceOf(loader, o, index, f.name),
                                        type->name + "." + f.name + " is required but not set"});
        }
    }
}

ContentCheckResult Check(World& world, const std::string& path, bool scene) {
    ContentCheckResult result;
    nlohmann::json j;
    if (!ReadJsonFile(path, j, result.loadError)) return result;
    // Owns the built objects, so it must outlive the loop below; the result keeps only strings.
    Scene scratch(world, "ContentCheck", SceneState::Dormant);
    LoadContext ctx(path);
    SceneLoader loader(world, scratch, ctx);
    bool ok = scene ? loader.BuildScene(j) : loader.BuildObject(j, nullptr) != nullptr;
    // Finish runs only after a successful build.
    if (!ok || !loader.Finish()) {
        result.loadError = ctx.Error();
        return result;
    }
    result.loaded = true;
    std::set<const TypeInfo*> present;
    for (const SceneObject* o : loader.Created())
        CheckObject(loader, *o, path, result.problems, present);
    if (scene)
        for (const TypeInfo* t : TypeRegistry::All())
            if (t->mustExistInLevel && !present.count(t))
                result.missingLevelServices.push_back(t->name);
    return result;
}

}  // namespace

ContentCheckResult CheckSceneFile(World& world, const std::string& path) {
    return Check(world, path, true);
}

ContentCheckResult CheckTemplateFile(World& world, const std::string& path) {
    return Check(world, path, false);
}

}  // namespace fps
