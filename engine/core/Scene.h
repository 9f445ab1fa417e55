#pragma once

#include <memory>
#include <string>
#include <vector>

namespace fps {

class SceneObject;
class World;

enum class SceneState {
    Dormant,  // the tree of an object template: no lifecycle, never searched
    Staging,  // being built by a load; becomes Loaded when activated
    Loaded,
};

// A set of scene objects loaded together. Owns its objects, in creation order.
class Scene {
public:
    Scene(World& world, std::string name, SceneState state, int buildIndex = -1)
        : world_(&world), name_(std::move(name)), state_(state), buildIndex_(buildIndex) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    int BuildIndex() const { return buildIndex_; }
    SceneState State() const { return state_; }
    World& GetWorld() const { return *world_; }

    const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return objects_; }
    std::vector<SceneObject*> RootObjects() const;

private:
    friend class World;
    friend class TemplateLibrary;
    World* world_;
    std::string name_;
    SceneState state_;
    int buildIndex_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
};

}  // namespace fps
