#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "fpskit/misc/kx_ObjectPoolingBase.h"

// Per pool name, a fixed ring of pre-made copies of an object template,
// handed out round-robin: the object at the ring's position is reused whether
// or not it is still active, so a pool that is too small recycles its oldest
// object. Copies are children of the pool while idle. Handing out allocates
// nothing; the copies are made when the pool starts.
class kx_ObjectPooling : public kx_ObjectPoolingBase {
    FPS_TYPE(kx_ObjectPooling, kx_ObjectPoolingBase)

public:
    // A pool to create at start (editor data).
    struct PreRegister {
        FPS_RECORD(PreRegister)
        std::string Name;
        fps::Ref<fps::SceneObject> Template;
        int Lenght = 0;
    };

    struct PoolObject {
        std::string Name;
        fps::Ref<fps::SceneObject> Template;
        // Fixed length: the registered count.
        std::vector<fps::Ref<fps::SceneObject>> PoolList;
        // The next slot to hand out.
        int CurrentPool = 0;

        // The object in the current slot; null when it was destroyed (or the
        // pool has no slots).
        fps::SceneObject* GetCurrent() const;
        void SetNext();
        void ReplaceCurrent(fps::SceneObject* g);
    };

    std::vector<PreRegister> pooledTemplates;
    // By exact, case-sensitive pool name.
    std::map<std::string, PoolObject, std::less<>> pools;

    // The most copies one pool may hold.
    static constexpr std::int64_t kMaxLength = 1 << 16;

    // Makes `count` inactive copies of `templateRoot` under this pool. A
    // missing template is a warning and registers nothing. These are errors
    // that register nothing either: a name that is already taken (the first
    // pool stays), a count below 0 or above kMaxLength, and a template that
    // holds, itself or through the templates of pools inside it, a pool of
    // its own template (each copy would make copies without end).
    void RegisterObject(const std::string& poolName, fps::SceneObject* templateRoot,
                        std::int64_t count);

    // A pool with no copies answers like an unknown one: an error and null.
    fps::SceneObject* Instantiate(std::string_view objectName, fps::Vector3 position,
                                  fps::Quaternion rotation) override;
    // The same, from the first pool (in name order) registered with this
    // template; null, with nothing logged, when no pool holds it, so callers
    // that carry a template rather than a pool name can make a copy instead.
    fps::SceneObject* InstantiateCopyOf(const fps::SceneObject& templateRoot, fps::Vector3 position,
                                        fps::Quaternion rotation);

protected:
    void OnCreate() override;

private:
    fps::SceneObject* HandOut(PoolObject& pool, fps::Vector3 position, fps::Quaternion rotation);
};
