#include "engine/core/Scene.h"

#include "engine/core/SceneObject.h"

namespace fps {

Scene::~Scene() {
    // Unlink the whole tree first so no object reaches a freed relative.
    for (auto& o : objects_) {
        Transform& t = o->GetTransform();
        t.parent_ = nullptr;
        t.children_.clear();
    }
}

std::vector<SceneObject*> Scene::RootObjects() const {
    std::vector<SceneObject*> roots;
    for (const auto& o : objects_)
        if (o->IsLive() && !o->Parent()) roots.push_back(o.get());
    return roots;
}

}  // namespace fps
