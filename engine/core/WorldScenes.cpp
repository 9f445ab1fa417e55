/*
 * Turns scene files into the active scene. LoadScene and LoadSceneInBackground only queue
 * requests, which ProcessSceneLoads works through in order; LoadSceneFile and ResetActiveScene
 * bypass the queue. Both ways build a scene in the Staging state first and hand it to
 * SwitchToScene, so a file that fails to read or build leaves the active scene untouched.
 */
#include <nlohmann/json.hpp>

#include "engine/core/BuildList.h"
#include "engine/core/JsonFile.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/core/WorldImpl.h"

// The world's scene manager: the build list, loads now, at the end of the
// frame and in the background, and the switch of the active scene.

namespace fps {

void World::LoadBuildList() {
    if (impl_->buildListLoaded) return;
    // Set before the read, so a list that cannot be read is not tried again by the next load.
    impl_->buildListLoaded = true;
    LoadError e;
    // A refused list stays empty: later loads fail without a second, misleading line.
    if (!ReadBuildList(contentRoot_ + "/build.json", buildList_, e))
        Log::Error("build list: " + e.Message());
}

// The first match wins: with the list a, b, a the name "a" gives 0. A name not in the list gives
// -1.
int World::BuildIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i] == name) return static_cast<int>(i);
    return -1;
}

const std::string& World::ActiveSceneName() const {
    return activeScene_->name_;
}

std::unique_ptr<Scene> World::BuildSceneFromFile(const std::string& path, std::string name,
                                                 int buildIndex) {
    nlohmann::json j;
    LoadError e;
    if (!ReadJsonFile(path, j, e)) {
        Log::Error("scene '" + name + "': " + e.Message());
        return nullptr;
    }
    auto staged = std::make_unique<Scene>(*this, std::move(name), SceneState::Staging, buildIndex);
    LoadContext ctx(path);
    SceneLoader loader(*this, *staged, ctx);
    if (!loader.BuildScene(j) || !loader.Finish()) {
        // `name` was moved into the scene above, so the message takes it from there.
        Log::Error("scene '" + staged->name_ + "' not loaded: " + ctx.Error().Message());
        return nullptr;
    }
    return staged;
}

bool World::SwitchToScene(std::unique_ptr<Scene> staged) {
    if (!staged) return false;
    // Held over both unload and activation, so a load requested by a handler cannot start a second
    // switch halfway through this one.
    ActivationScope activation(*this);
    // The old scene stays active while its destroy handlers run, so objects they create land in it
    // and go with it.
    UnloadScene(*activeScene_);
    activeScene_ = std::move(staged);
    activeScene_->state_ = SceneState::Loaded;
    // A snapshot, because activation handlers may add objects to the scene and so change objects_
    // during the walk.
    std::vector<SceneObject*> objects;
    for (auto& o : activeScene_->objects_)
        objects.push_back(o.get());
    ActivateSceneObjects(objects);
    return true;
}

bool World::LoadScene(std::string_view name) {
    LoadBuildList();
    int index = BuildIndexOf(name);
    if (index < 0) {
        if (!buildList_.empty())
            Log::Error("scene '" + std::string(name) + "' is not in the build list");
        return false;
    }
    impl_->loads.push_back({std::string(name), index, nullptr, false, {}});
    if (!inFrame_) ProcessSceneLoads();
    // True means the request was accepted; a file that later fails to load shows only in the log.
    return true;
}

bool World::LoadScene(int buildIndex) {
    LoadBuildList();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        if (!buildList_.empty())
            Log::Error("no scene at build index " + std::to_string(buildIndex));
        return false;
    }
    return LoadScene(buildList_[static_cast<std::size_t>(buildIndex)]);
}

std::shared_ptr<SceneLoadOperation> World::LoadSceneInBackground(std::string_view name) {
    LoadBuildList();
    auto op = std::make_shared<SceneLoadOperation>();
    op->sceneName = std::string(name);
    int index = BuildIndexOf(name);
    if (index < 0) {
        if (!buildList_.empty())
            Log::Error("scene '" + std::string(name) + "' is not in the build list");
        op->failed = true;
        op->isDone = true;
        return op;
    }
    // Nothing is processed here, even outside a frame: the request waits for the next
    // ProcessSceneLoads.
    impl_->loads.push_back({std::string(name), index, op, false, {}});
    return op;
}

void World::ProcessSceneLoads() {
    // A switch inside a scene activation would free the scene being
    // activated; the outer loop or the activation's end takes it up.
    if (impl_->closing) {
        impl_->loads.clear();
        return;
    }
    if (impl_->activating > 0 || impl_->processingLoads) {
        impl_->deferredLoad = true;
        return;
    }
    impl_->processingLoads = true;
    impl_->deferredLoad = false;
    auto& loads = impl_->loads;
    // The size is read again on each pass, so requests appended by handlers join this run. An
    // erase keeps `i`, as the next request slides into its place. With background A and plain B
    // queued, A is parsed, `i` becomes 1, B is switched in and erased, and A is built on the next
    // call at the earliest.
    for (std::size_t i = 0; i < loads.size();) {
        auto& req = loads[i];
        std::string path = contentRoot_ + "/scenes/" + req.name + ".json";
        if (!req.op) {
            auto staged = BuildSceneFromFile(path, req.name, req.buildIndex);
            // Erased before the switch, whose handlers may append to `loads` and move its
            // elements.
            loads.erase(loads.begin() + static_cast<std::ptrdiff_t>(i));
            SwitchToScene(std::move(staged));
            continue;
        }
        // Background: read and parse in one frame, build when allowed.
        if (!req.parsed) {
            LoadError e;
            if (!ReadJsonFile(path, req.json, e)) {
                Log::Error("scene '" + req.name + "': " + e.Message());
                req.op->failed = req.op->isDone = true;
                loads.erase(loads.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            req.parsed = true;
            req.op->progress = 0.9f;
            ++i;
            continue;
        }
        if (!req.op->allowActivation) {
            ++i;
            continue;
        }
        auto staged = std::make_unique<Scene>(*this, req.name, SceneState::Staging, req.buildIndex);
        LoadContext ctx(path);
        SceneLoader loader(*this, *staged, ctx);
        // `op` and the name are copied out because the erase below ends the life of `req`.
        auto op = req.op;
        bool ok = loader.BuildScene(req.json) && loader.Finish();
        std::string name = req.name;
        loads.erase(loads.begin() + static_cast<std::ptrdiff_t>(i));
        if (!ok) {
            Log::Error("scene '" + name + "' not loaded: " + ctx.Error().Message());
            op->failed = op->isDone = true;
            continue;
        }
        SwitchToScene(std::move(staged));
        // Set after the switch, so handlers that run during it still see progress 0.9 and isDone
        // false.
        op->progress = 1;
        op->isDone = true;
    }
    // Requests deferred during the loop were already visited by it; a flag left set would make the
    // next outermost activation outside a frame run the queue again.
    impl_->deferredLoad = false;
    impl_->processingLoads = false;
}

bool World::LoadSceneFile(const std::string& path, std::string_view name) {
    // The build list is not consulted, hence the index -1.
    auto staged = BuildSceneFromFile(path, std::string(name), -1);
    return SwitchToScene(std::move(staged));
}

void World::ResetActiveScene(std::string name) {
    SwitchToScene(std::make_unique<Scene>(*this, std::move(name), SceneState::Staging));
}

}  // namespace fps
