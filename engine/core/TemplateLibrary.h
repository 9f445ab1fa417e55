#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace fps {

class Scene;
class SceneObject;
class World;
struct LoadError;

// Object templates: dormant object trees read from "templates/NAME.json"
// (one object in the scene object format), loaded once per run. Spawn copies
// with World::Instantiate(*root). Code may change a template's fields; later
// copies carry the change.
class TemplateLibrary {
public:
    explicit TemplateLibrary(World& world);
    ~TemplateLibrary();

    // The dormant root of the template, or null with the error logged once.
    SceneObject* Get(std::string_view name);
    SceneObject* TryGet(std::string_view name, LoadError& error);
    // A dormant empty root for templates built by code.
    SceneObject& Create(std::string name);

private:
    World& world_;
    std::unique_ptr<Scene> dormant_;
    std::map<std::string, SceneObject*, std::less<>> roots_;
    std::map<std::string, std::string, std::less<>> failed_;
    int loadingDepth_ = 0;
};

}  // namespace fps
