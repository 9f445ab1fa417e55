/*
 * Builds rings of inactive copies at start and hands them out in turn. OnCreate passes each editor
 * entry to RegisterObject, which makes its checks before creating any copy and stores the pool
 * only when its ring is full. Instantiate finds a pool by name and InstantiateCopyOf by template;
 * both end in HandOut, which places the current copy, activates it and moves the ring on. Slots
 * are references that become null when their copy is destroyed, and HandOut refills such a slot on
 * its turn.
 */
#include "fpskit/misc/kx_ObjectPooling.h"

#include <fmt/format.h>

#include <algorithm>
#include <new>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

void kx_ObjectPooling::Reflect(fps::TypeBuilder<kx_ObjectPooling>& b) {
    b.Field("pooledTemplates", &kx_ObjectPooling::pooledTemplates);
}

void kx_ObjectPooling::PreRegister::Reflect(fps::TypeBuilder<PreRegister>& b) {
    b.Field("Name", &PreRegister::Name);
    b.Field("Template", &PreRegister::Template);
    b.Field("Lenght", &PreRegister::Lenght);
}

fps::SceneObject* kx_ObjectPooling::PoolObject::GetCurrent() const {
    return PoolList.empty() ? nullptr : PoolList[static_cast<std::size_t>(CurrentPool)].Get();
}

void kx_ObjectPooling::PoolObject::SetNext() {
    // Wraps at the end: with 3 slots, slot 2 is followed by (2 + 1) % 3 = 0. The empty test also
    // avoids a modulo by zero.
    if (!PoolList.empty()) CurrentPool = (CurrentPool + 1) % static_cast<int>(PoolList.size());
}

void kx_ObjectPooling::PoolObject::ReplaceCurrent(fps::SceneObject* g) {
    if (!PoolList.empty()) PoolList[static_cast<std::size_t>(CurrentPool)].Reset(g);
}

void kx_ObjectPooling::OnCreate() {
    // A rejected entry is logged and skipped, so the entries after it are still registered.
    for (const PreRegister& entry : pooledTemplates)
        RegisterObject(entry.Name, entry.Template.Get(), entry.Lenght);
}

namespace {
// The first template on a chain from `t` through the pools inside it that is
// already on `path` (the chain so far), or null when the chain ends.
const fps::SceneObject* FindPoolCycle(const fps::SceneObject& t,
                                      std::vector<const fps::SceneObject*>& path) {
    // Template A with a pool of B, whose template holds a pool of A, is walked as A, B, A; the
    // second A is already on the path and is returned.
    if (std::find(path.begin(), path.end(), &t) != path.end()) return &t;
    path.push_back(&t);
    std::vector<kx_ObjectPooling*> inner;
    // Looks through the whole template, not just its root, as a pool may sit on any child; the
    // flag is meant to take in inactive ones too.
    t.GetComponentsInChildren(inner, true);
    for (const kx_ObjectPooling* pool : inner)
        for (const kx_ObjectPooling::PreRegister& entry : pool->pooledTemplates)
            if (const fps::SceneObject* next = entry.Template.Get())
                if (const fps::SceneObject* found = FindPoolCycle(*next, path)) return found;
    // Taken off again, so that a template used by two sibling pools is not mistaken for a cycle.
    // When a cycle is found the path is left as it stands; the caller uses only the result.
    path.pop_back();
    return nullptr;
}
}  // namespace

void kx_ObjectPooling::RegisterObject(const std::string& poolName, fps::SceneObject* templateRoot,
                                      std::int64_t count) {
    if (!templateRoot) {
        fps::Log::Warning("Can't pooled the prefab for: " + poolName +
                          " because the prefab has not been assigned.");
        return;
    }
    // Checked before any copy is made, so a duplicate leaves nothing behind
    // and the pools registered after it still come.
    if (pools.count(poolName) > 0) {
        fps::Log::Error("Pool " + poolName +
                        " is registered twice; pool names must be unique in a scene. The later "
                        "entry is ignored.");
        return;
    }
    // Must come before the resize below, where a negative count cast to size_t would become a huge
    // length. Zero passes: the pool is registered, but handing out from it fails.
    if (count < 0 || count > kMaxLength) {
        fps::Log::Error(
            fmt::format("Pool {} asks for {} copies; a pool holds 0 to {}. The pool is "
                        "not registered.",
                        poolName, count, kMaxLength));
        return;
    }
    std::vector<const fps::SceneObject*> path;
    if (const fps::SceneObject* loop = FindPoolCycle(*templateRoot, path)) {
        fps::Log::Error("Pool " + poolName + ": template " + templateRoot->Name() +
                        " holds a pool of template " + loop->Name() +
                        " within itself, so its copies would be made without end. The pool is "
                        "not registered.");
        return;
    }
    PoolObject pool;
    pool.Name = poolName;
    pool.Template.Reset(templateRoot);
    try {
        // All slots are sized at once, before the first copy exists, so running out of memory here
        // leaves no objects behind.
        pool.PoolList.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        fps::Log::Error(fmt::format("Pool {}: no memory for {} copies. The pool is not registered.",
                                    poolName, count));
        return;
    }
    for (auto& slot : pool.PoolList) {
        // Copies are parented to the pool's transform and then switched off, to wait for HandOut.
        fps::SceneObject& copy = GetWorld().Instantiate(*templateRoot, &GetTransform());
        slot.Reset(&copy);
        copy.SetActive(false);
    }
    // The move hands over the slot references; the copies themselves stay where they are.
    pools.emplace(poolName, std::move(pool));
}

fps::SceneObject* kx_ObjectPooling::Instantiate(std::string_view objectName, fps::Vector3 position,
                                                fps::Quaternion rotation) {
    // The map's transparent comparator lets the string_view be looked up without building a
    // string.
    auto it = pools.find(objectName);
    if (it == pools.end() || it->second.PoolList.empty()) {
        fps::Log::Error(fmt::format("Object {0} has not been register for pooling.", objectName));
        return nullptr;
    }
    return HandOut(it->second, position, rotation);
}

fps::SceneObject* kx_ObjectPooling::InstantiateCopyOf(const fps::SceneObject& templateRoot,
                                                      fps::Vector3 position,
                                                      fps::Quaternion rotation) {
    // Pools without slots are passed over, so a later pool of the same template can still serve.
    for (auto& [name, pool] : pools)
        if (pool.Template.Get() == &templateRoot && !pool.PoolList.empty())
            return HandOut(pool, position, rotation);
    return nullptr;
}

fps::SceneObject* kx_ObjectPooling::HandOut(PoolObject& pool, fps::Vector3 position,
                                            fps::Quaternion rotation) {
    fps::SceneObject* obj = pool.GetCurrent();
    if (!obj) {
        // The copy in this slot was destroyed (a deactivator with Pooled off,
        // or a parent it was attached to): make a new one in its place.
        fps::SceneObject* templateRoot = pool.Template.Get();
        if (!templateRoot) return nullptr;
        obj = &GetWorld().Instantiate(*templateRoot, &GetTransform());
        pool.ReplaceCurrent(obj);
    }
    // Placed before it is activated, so whatever runs on activation already sees the new position.
    // A copy that is still active from an earlier turn is simply moved.
    obj->GetTransform().SetPositionAndRotation(position, rotation);
    obj->SetActive(true);
    pool.SetNext();
    return obj;
}
