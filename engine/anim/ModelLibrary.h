#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/ModelData.h"
#include "engine/core/LoadContext.h"

namespace fps {

// Models of one content folder, read once by path ("models/soldier.gltf"
// reads "<content>/models/soldier.gltf") and shared. Absolute paths are read
// as they are (tests, tools).
class ModelLibrary {
public:
    explicit ModelLibrary(std::string contentRoot) : root_(std::move(contentRoot)) {}

    // The model, or null with the reason in `error`; a failed path keeps its
    // error and is not read again.
    std::shared_ptr<const ModelData> Load(std::string_view path, LoadError& error);
    // Logs the error once per path.
    std::shared_ptr<const ModelData> Load(std::string_view path);
    void Adopt(std::string path, std::shared_ptr<const ModelData> model);
    // The models asked for that could not be loaded, with their errors, in
    // path order; a run that shows such a model shows it missing.
    std::vector<LoadError> Failures() const;

private:
    std::string root_;
    std::map<std::string, std::shared_ptr<const ModelData>, std::less<>> models_;
    std::map<std::string, LoadError, std::less<>> failed_;
};

// The model library of the current world.
ModelLibrary& Models();

}  // namespace fps
