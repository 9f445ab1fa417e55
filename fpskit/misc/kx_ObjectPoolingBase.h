#pragma once

#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace fps {
class SceneObject;
}

// The level's object pool, reached through Instance. There is one per level
// scene; it takes the engine's lifecycle calls directly.
class kx_ObjectPoolingBase : public fps::Component {
    FPS_TYPE(kx_ObjectPoolingBase, fps::Component)

public:
    // The next object of the named pool, placed and active; null when there
    // is no such pool. The pool keeps owning it.
    virtual fps::SceneObject* Instantiate(std::string_view templateName, fps::Vector3 position,
                                          fps::Quaternion rotation) = 0;

    // The cached pool, or the first one found in the loaded scenes (then
    // cached); null when the scene has none. Never creates one.
    static kx_ObjectPoolingBase* Instance();
};
