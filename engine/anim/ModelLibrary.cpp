/*
 * Caches models by the path they were asked for. A lookup tries the loaded models, then the
 * remembered failures, and only then reads the file, so each outcome is stored under its path for
 * later calls. The logging overload wraps the other one.
 */
#include "engine/anim/ModelLibrary.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/GltfLoader.h"
#include "engine/core/Log.h"

namespace fps {

std::shared_ptr<const ModelData> ModelLibrary::Load(std::string_view path, LoadError& error) {
    if (auto it = models_.find(path); it != models_.end()) return it->second;
    if (auto it = failed_.find(path); it != failed_.end()) {
        error = it->second;
        return nullptr;
    }
    std::string p(path);
    // Content paths stay inside the content folder; absolute ones are the caller's.
    bool unsafe = p.empty() || (p.front() != '/' && p.find("..") != std::string::npos);
    if (unsafe) {
        error = {p, "", "not a valid model path"};
        failed_[p] = error;
        return nullptr;
    }
    std::string file = p.front() == '/' ? p : root_ + "/" + p;
    auto model = std::make_shared<ModelData>();
    if (!LoadGltfModel(file, *model, error)) {
        failed_[p] = error;
        return nullptr;
    }
    model->path = p;
    models_[p] = model;
    return model;
}

std::shared_ptr<const ModelData> ModelLibrary::Load(std::string_view path) {
    // Read before the call, because a failing Load records the path itself and the first failure
    // would then look already logged.
    bool known = failed_.count(path) > 0;
    LoadError e;
    auto m = Load(path, e);
    if (!m && !known) Log::Error(e.Message());
    return m;
}

void ModelLibrary::Adopt(std::string path, std::shared_ptr<const ModelData> model) {
    // Drops a remembered failure so Failures() no longer lists the path. It must come before
    // `path` is moved from. Holders of a replaced model keep their share.
    failed_.erase(path);
    models_[std::move(path)] = std::move(model);
}

std::vector<LoadError> ModelLibrary::Failures() const {
    std::vector<LoadError> out;
    out.reserve(failed_.size());
    for (const auto& [path, error] : failed_)
        out.push_back(error);
    return out;
}

ModelLibrary& Models() {
    return World::Current().System<AnimationSystem>().Models();
}

}  // namespace fps
