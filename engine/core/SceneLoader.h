#pragma once

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace fps {

class LoadContext;
class Object;
class Scene;
class SceneObject;
class Transform;
class World;

// Builds scene objects from content. An object is
//   {"name": "Crate", "id": "crate1", "tag": "Untagged", "layer": 0,
//    "active": true, "position": [0, 0, 0], "rotation": [0, 90, 0],
//    "scale": [1, 1, 1],
//    "components": [{"type": "TypeName", "id": "c1", "enabled": true,
//                    "fields": {...}}],
//    "children": [...]}
// or a copy of a template with the same pose keys:
//   {"template": "Enemy", "name": "Enemy1", "position": [...],
//    "overrides": [{"object": "CameraRoot/Eyes", "type": "TypeName",
//                   "fields": {...}}]}.
// An override sets fields of the first component of that type (or a derived
// one) on the copy's root, or on the object at "object" below it; it is how a
// scene wires a copy to the scene's own objects. References in fields name
// an "id" of the same file. Objects are built
// without lifecycle calls; the caller activates them.
class SceneLoader {
public:
    SceneLoader(World& world, Scene& scene, LoadContext& ctx);

    SceneObject* BuildObject(const nlohmann::json& j, Transform* parent);
    // A scene file: {"objects": [...]} (an optional "name" too).
    bool BuildScene(const nlohmann::json& j);
    // Resolves the references that wait for ids.
    bool Finish();
    const std::vector<SceneObject*>& Created() const { return created_; }
    // The JSON pointer of the content that built `o`, for a template copy's
    // root followed by " (copy of template NAME" (left open for the place
    // inside the copy); empty for objects this loader did not build.
    std::string PointerOf(const SceneObject& o) const;

private:
    bool ApplyPose(const nlohmann::json& j, SceneObject& o);
    bool AddId(const nlohmann::json& j, Object& o);
    bool ApplyOverrides(const nlohmann::json& list, SceneObject& copy);

    World& world_;
    Scene& scene_;
    LoadContext& ctx_;
    std::map<std::string, Object*> ids_;
    std::vector<SceneObject*> created_;
    std::map<const SceneObject*, std::string> pointers_;
};

}  // namespace fps
