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
//   {"template": "Enemy", "name": "Enemy1", "position": [...]}.
// References in fields name an "id" of the same file. Objects are built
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

private:
    bool ApplyPose(const nlohmann::json& j, SceneObject& o);
    bool AddId(const nlohmann::json& j, Object& o);

    World& world_;
    Scene& scene_;
    LoadContext& ctx_;
    std::map<std::string, Object*> ids_;
    std::vector<SceneObject*> created_;
};

}  // namespace fps
