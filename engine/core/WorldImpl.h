#pragma once

// The world's private state, shared by its source files (objects and the
// frame, destruction, scenes). Not for use outside engine/core.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/DelayedCalls.h"
#include "engine/core/Object.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/World.h"

namespace fps {

struct World::Impl {
    explicit Impl(const GameClock& clock) : routines(clock) {}

    RoutineScheduler routines;
    DelayedCalls calls;

    struct Doomed {
        Object* object;
        SceneObject* sceneObject;  // null for a component
        bool handlersDone;
    };
    std::vector<Doomed> doomed;
    struct TimedDestroy {
        Ref<Object> object;
        double due;
    };
    std::vector<TimedDestroy> timedDestroys;

    // Enabled components not started yet, in the order they were enabled.
    std::vector<Ref<Component>> pendingStart;

    struct LoadRequest {
        std::string name;
        int buildIndex;
        std::shared_ptr<SceneLoadOperation> op;  // null for plain loads
        bool parsed = false;
        nlohmann::json json;
    };
    std::vector<LoadRequest> loads;
    bool buildListLoaded = false;
    int suspendActivation = 0;
    // Depth of lifecycle handlers run outside the frame loop (scene
    // activation, objects made or switched on by code); scene switches
    // requested meanwhile wait until the outermost one returns.
    int activating = 0;
    bool processingLoads = false;
    bool deferredLoad = false;
    // The world is being torn down: no scene is loaded any more.
    bool closing = false;
};

// Marks a stretch of lifecycle calls; a scene switch requested inside waits
// until the outermost scope ends, and then happens at once when no frame is
// running (inside a frame it waits for the frame's end as always).
class World::ActivationScope {
public:
    explicit ActivationScope(World& w) : w_(w) { ++w_.impl_->activating; }
    ~ActivationScope() {
        if (--w_.impl_->activating == 0 && !w_.inFrame_ && w_.impl_->deferredLoad)
            w_.ProcessSceneLoads();
    }
    ActivationScope(const ActivationScope&) = delete;
    ActivationScope& operator=(const ActivationScope&) = delete;

private:
    World& w_;
};

}  // namespace fps
