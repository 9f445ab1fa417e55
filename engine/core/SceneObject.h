#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentCast.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/Value.h"
#include "engine/core/World.h"

namespace fps {

class Scene;
class World;

enum class SendMode { DontRequireReceiver, RequireReceiver };

// A named object of a scene: tag, layer, active flag, a transform and its
// components. Owned by its scene (or by an object template while dormant).
class SceneObject : public Object {
public:
    using ReflectBase = void;
    static constexpr const char* kTypeName = "SceneObject";
    static void Reflect(TypeBuilder<SceneObject>&) {}

    ~SceneObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    // A layer change counts as a transform change, so cached query data notices it.
    void SetLayer(int layer) {
        layer_ = layer;
        transform_->MarkSelfChanged();
    }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    Transform& GetTransform() const { return *transform_; }
    Scene* GetScene() const { return scene_; }
    World& GetWorld() const { return *world_; }
    // Part of a template's tree: never ticks, never found by searches.
    bool Dormant() const;

    SceneObject* Parent() const;
    // A child by name, or a descendant by slash-separated path.
    SceneObject* Find(std::string_view path) const;

    // Null (and an error in the log) when this object is being destroyed.
    template <class T>
    T* AddComponent() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        return AttachComponent(std::move(c), &Register<T>()) ? raw : nullptr;
    }
    // By registered type; null for types that are not components.
    Component* AddComponent(const TypeInfo& type);
    // Takes ownership of a component made by the type registry.
    Component* AdoptComponent(std::unique_ptr<Component> c, const TypeInfo* type);

    // Live components only, in the order they were added.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (c->IsLive())
                if (auto t = ComponentCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (c->IsLive())
                if (auto t = ComponentCast<T>(c.get())) out.push_back(t);
    }
    // This object first, then its descendants depth-first in child order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    // This object first, then each parent up to the root.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Calls the named operation on every live component of this object that
    // has it. Returns the number of receivers; with RequireReceiver, none is
    // an error in the log.
    int Send(std::string_view operation, const Value& arg = {},
             SendMode mode = SendMode::RequireReceiver);
    // The same on this object and then on each parent up to the root.
    int SendUpwards(std::string_view operation, const Value& arg = {},
                    SendMode mode = SendMode::RequireReceiver);

private:
    friend class World;
    friend class Scene;
    friend class SceneLoader;
    friend class TemplateLibrary;
    SceneObject(World& world, Scene* scene, std::string name);
    // False (the component freed) when this object is being destroyed.
    bool AttachComponent(std::unique_ptr<Component> c, const TypeInfo* type);
    int SendHere(std::string_view operation, const Value& arg);
    // Below an object already known to be active in the hierarchy (or when
    // inactive ones count), a child's own flag is all there is to check.
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;
    template <class T>
    T* FindInChildren(bool includeInactive) const;

    World* world_;
    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    return FindInChildren<T>(includeInactive);
}

template <class T>
T* SceneObject::FindInChildren(bool includeInactive) const {
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->Children()) {
        const SceneObject& o = child->Owner();
        if (includeInactive || o.activeSelf_)
            if (T* t = o.FindInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    CollectInChildren<T>(out, includeInactive);
}

template <class T>
void SceneObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!IsLive()) return;
    GetComponents<T>(out);
    for (Transform* child : transform_->Children()) {
        const SceneObject& o = child->Owner();
        if (includeInactive || o.activeSelf_) o.CollectInChildren<T>(out, includeInactive);
    }
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
    // Objects up to the topmost inactive one are inactive in the hierarchy;
    // every object above it is active.
    const SceneObject* from = this;
    if (!includeInactive)
        for (const SceneObject* o = this; o; o = o->Parent())
            if (!o->activeSelf_) from = o->Parent();
    for (const SceneObject* o = from; o; o = o->Parent())
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    for (Component* c : components_)
        if (IsSearchable(*c, includeInactive))
            if (T* t = ComponentCast<T>(c)) return t;
    return nullptr;
}

template <class T>
void World::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
    for (Component* c : components_)
        if (IsSearchable(*c, includeInactive))
            if (T* t = ComponentCast<T>(c)) out.push_back(t);
}

}  // namespace fps
