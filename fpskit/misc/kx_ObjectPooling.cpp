#include "fpskit/misc/kx_ObjectPooling.h"

#include <fmt/format.h>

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
    if (!PoolList.empty()) CurrentPool = (CurrentPool + 1) % static_cast<int>(PoolList.size());
}

void kx_ObjectPooling::PoolObject::ReplaceCurrent(fps::SceneObject* g) {
    if (!PoolList.empty()) PoolList[static_cast<std::size_t>(CurrentPool)].Reset(g);
}

void kx_ObjectPooling::OnCreate() {
    for (const PreRegister& entry : pooledTemplates)
        RegisterObject(entry.Name, entry.Template.Get(), entry.Lenght);
}

void kx_ObjectPooling::RegisterObject(const std::string& poolName, fps::SceneObject* templateRoot,
                                      int count) {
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
    PoolObject pool;
    pool.Name = poolName;
    pool.Template.Reset(templateRoot);
    pool.PoolList.resize(static_cast<std::size_t>(count > 0 ? count : 0));
    for (auto& slot : pool.PoolList) {
        fps::SceneObject& copy = GetWorld().Instantiate(*templateRoot, &GetTransform());
        slot.Reset(&copy);
        copy.SetActive(false);
    }
    pools.emplace(poolName, std::move(pool));
}

fps::SceneObject* kx_ObjectPooling::Instantiate(std::string_view objectName, fps::Vector3 position,
                                                fps::Quaternion rotation) {
    auto it = pools.find(objectName);
    if (it == pools.end() || it->second.PoolList.empty()) {
        fps::Log::Error(fmt::format("Object {0} has not been register for pooling.", objectName));
        return nullptr;
    }
    PoolObject& pool = it->second;
    fps::SceneObject* obj = pool.GetCurrent();
    if (!obj) {
        // The copy in this slot was destroyed (a deactivator with Pooled off,
        // or a parent it was attached to): make a new one in its place.
        fps::SceneObject* templateRoot = pool.Template.Get();
        if (!templateRoot) return nullptr;
        obj = &GetWorld().Instantiate(*templateRoot, &GetTransform());
        pool.ReplaceCurrent(obj);
    }
    obj->GetTransform().SetPositionAndRotation(position, rotation);
    obj->SetActive(true);
    pool.SetNext();
    return obj;
}
