#pragma once

#include <string>

#include "engine/anim/ModelData.h"
#include "engine/core/LoadContext.h"

namespace fps {

// Reads a glTF 2.0 model (.gltf with embedded or side-by-side buffers, or
// .glb) into plain model data. Clip events come from an animation's extras:
//   "extras": {"events": [{"time": 0.4, "operation": "FireAudio", "argument": 1}]}
// Returns false with the file and the reason in `error` on a malformed file.
bool LoadGltfModel(const std::string& file, ModelData& out, LoadError& error);

}  // namespace fps
