#include <algorithm>
#include <unordered_set>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/core/WorldImpl.h"

// The world's destroy queue: liveness ends at once, handlers run at the end
// of the frame (or at once for an immediate destroy), memory goes after.
// Every step is linear in what is destroyed, so tearing down a pool of
// thousands of objects costs no search per object.

namespace fps {

void World::CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out) const {
    out.push_back(&root);
    for (Transform* c : root.GetTransform().Children())
        CollectSubtree(c->Owner(), out);
}

void World::KillSubtree(SceneObject& root) {
    std::vector<SceneObject*> all;
    CollectSubtree(root, all);
    for (SceneObject* o : all) {
        for (auto& c : o->components_)
            c->Kill();
        o->Kill();
    }
}

void World::Destroy(Object& object) {
    if (!object.IsLive()) return;
    if (auto* o = dynamic_cast<SceneObject*>(&object)) {
        if (o->GetScene() && o->GetScene()->State() == SceneState::Dormant) {
            Log::Error("cannot destroy '" + o->Name() + "': it belongs to an object template");
            return;
        }
        KillSubtree(*o);
    } else if (auto* c = dynamic_cast<Component*>(&object)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::Error("a transform cannot be destroyed on its own; destroy its scene object");
            return;
        }
        c->Kill();
    } else {
        return;
    }
    impl_->doomed.push_back({&object, dynamic_cast<SceneObject*>(&object), false});
}

void World::Destroy(Object& object, float delaySeconds) {
    if (delaySeconds <= 0) return Destroy(object);
    impl_->timedDestroys.push_back({Ref<Object>(&object), clock_.time_ + delaySeconds});
}

void World::DestroyImmediate(Object& object) {
    if (!object.IsLive()) return;
    Destroy(object);
    if (impl_->doomed.empty()) return;
    auto& d = impl_->doomed.back();
    if (d.object == &object && !d.handlersDone) {
        d.handlersDone = true;
        if (auto* o = dynamic_cast<SceneObject*>(&object))
            RunDestroyHandlers(*o);
        else
            RunDestroyHandlers(static_cast<Component&>(object));
    }
}

// Routines and delayed calls of a dead component need no search here: both
// hold handles that read empty now, and the scheduler ends the routines
// before the memory goes.
void World::RunDestroyHandlers(Component& c) {
    if (c.activeAndEnabled_) {
        c.SetActiveAndEnabled(false);
        c.OnDisabled();
    }
    if (c.destroyedHandled_) return;
    c.destroyedHandled_ = true;
    if (c.Owner().Dormant()) return;
    c.OnDestroyed();
}

void World::RunDestroyHandlers(SceneObject& root) {
    std::vector<SceneObject*> subtree;
    CollectSubtree(root, subtree);
    for (SceneObject* o : subtree)
        for (std::size_t i = 0; i < o->components_.size(); ++i)
            RunDestroyHandlers(*o->components_[i]);
}

void World::ProcessTimedDestroys() {
    auto& timed = impl_->timedDestroys;
    if (timed.empty()) return;
    for (std::size_t i = 0; i < timed.size(); ++i)
        if (clock_.time_ >= timed[i].due) {
            if (Object* o = timed[i].object.Get()) Destroy(*o);
            timed[i].object.Reset();
        }
    std::erase_if(timed, [](const Impl::TimedDestroy& t) { return !t.object; });
}

void World::ProcessDestroyQueue() {
    auto& doomed = impl_->doomed;
    while (!doomed.empty()) {
        // Handlers may destroy more; run until nothing new arrives.
        for (std::size_t i = 0; i < doomed.size(); ++i) {
            if (doomed[i].handlersDone) continue;
            doomed[i].handlersDone = true;
            if (SceneObject* o = doomed[i].sceneObject)
                RunDestroyHandlers(*o);
            else
                RunDestroyHandlers(*static_cast<Component*>(doomed[i].object));
        }
        std::vector<Impl::Doomed> batch;
        batch.swap(doomed);
        impl_->routines.EndOrphans();
        DropDeadFromLists();

        for (auto& d : batch) {
            if (d.sceneObject) continue;
            auto* c = static_cast<Component*>(d.object);
            SceneObject& owner = c->Owner();
            if (!owner.IsLive()) continue;  // goes with its object
            for (auto& slot : systems_)
                slot.system->ComponentFreed(*c);
            std::erase_if(owner.components_,
                          [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        // Decide every root before freeing anything: a doomed child may sit
        // in the batch after its doomed parent.
        std::vector<SceneObject*> roots;
        std::unordered_set<SceneObject*> seen;
        for (auto& d : batch) {
            SceneObject* o = d.sceneObject;
            if (!o) continue;
            SceneObject* parent = o->Parent();
            if (parent && !parent->IsLive()) continue;  // goes with its parent
            if (seen.insert(o).second) roots.push_back(o);
        }
        FreeObjects(roots);
    }
}

void World::FreeObjects(const std::vector<SceneObject*>& roots) {
    if (roots.empty()) return;
    std::vector<SceneObject*> all;
    for (SceneObject* r : roots)
        CollectSubtree(*r, all);
    // A live object moved under a doomed one since goes with it, handlers
    // first, so nothing freed stays in the world's lists.
    bool latecomers = false;
    for (SceneObject* s : all)
        if (s->IsLive()) {
            KillSubtree(*s);
            RunDestroyHandlers(*s);
            latecomers = true;
        }
    if (latecomers) {
        all.clear();
        for (SceneObject* r : roots)
            CollectSubtree(*r, all);
        impl_->routines.EndOrphans();
        DropDeadFromLists();
    }
    std::unordered_set<const SceneObject*> gone(all.begin(), all.end());
    for (SceneObject* s : all)
        for (auto& c : s->components_)
            for (auto& slot : systems_)
                slot.system->ComponentFreed(*c);
    // Unlink from surviving parents once per parent, not once per child.
    std::unordered_set<Transform*> parents;
    for (SceneObject* r : roots) {
        Transform& t = r->GetTransform();
        if (!t.parent_) continue;
        parents.insert(t.parent_);
        if (t.watchedBelow_ > 0) t.parent_->AddWatchedBelow(-t.watchedBelow_);
    }
    for (Transform* p : parents)
        std::erase_if(p->children_, [&](Transform* c) { return gone.count(&c->Owner()) > 0; });
    for (SceneObject* s : all) {
        s->GetTransform().parent_ = nullptr;
        s->GetTransform().children_.clear();
    }
    std::unordered_set<Scene*> scenes;
    for (SceneObject* s : all)
        scenes.insert(s->GetScene());
    for (Scene* scene : scenes) {
        std::vector<std::unique_ptr<SceneObject>> dying;
        for (auto& p : scene->objects_)
            if (gone.count(p.get())) dying.push_back(std::move(p));
        std::erase_if(scene->objects_, [](const std::unique_ptr<SceneObject>& p) { return !p; });
        dying.clear();
    }
}

void World::UnloadScene(Scene& scene) {
    ActivationScope activation(*this);
    // By index and until nothing new appears: destroy handlers may make
    // objects in the scene that is going away.
    for (std::size_t from = 0; from < scene.objects_.size();) {
        std::vector<SceneObject*> roots;
        for (std::size_t i = from; i < scene.objects_.size(); ++i) {
            SceneObject* o = scene.objects_[i].get();
            if (!o->Parent() && o->IsLive()) roots.push_back(o);
        }
        from = scene.objects_.size();
        for (SceneObject* r : roots)
            KillSubtree(*r);
        for (SceneObject* r : roots)
            RunDestroyHandlers(*r);
    }
    for (auto& o : scene.objects_) {
        for (auto& c : o->components_)
            c->Kill();
        o->Kill();
    }
    ProcessDestroyQueue();
    impl_->routines.EndOrphans();
    DropDeadFromLists();
    for (auto& o : scene.objects_)
        for (auto& c : o->components_)
            for (auto& slot : systems_)
                slot.system->ComponentFreed(*c);
    for (auto& o : scene.objects_) {
        o->GetTransform().parent_ = nullptr;
        o->GetTransform().children_.clear();
    }
    scene.objects_.clear();
}

}  // namespace fps
