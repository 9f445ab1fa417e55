#pragma once

// The content check: what loading lets through because the game copes with it
// at run time, but shipped content must not leave out: required fields left
// unset (FieldFlags::Required) and services a level must hold
// (TypeBuilder::MustExistInLevel).

#include <string>
#include <vector>

#include "engine/core/LoadContext.h"

namespace fps {

class World;

struct ContentCheckResult {
    // The file did not load; `problems` is then empty.
    bool loaded = false;
    LoadError loadError;
    // One entry per unset required field: the file, where the object that
    // holds it was built (with the object's path inside a template copy) and
    // the field.
    std::vector<LoadError> problems;
    // Names of the types marked MustExistInLevel that no object of the file
    // carries (scenes only).
    std::vector<std::string> missingLevelServices;
};

// Builds a scene file ({"objects": [...]}) or an object template file into a
// scratch scene of `world` without any lifecycle call, checks it and removes
// it again. Template copies are checked as copied, with the file's overrides.
ContentCheckResult CheckSceneFile(World& world, const std::string& path);
ContentCheckResult CheckTemplateFile(World& world, const std::string& path);

}  // namespace fps
