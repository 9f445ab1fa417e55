#pragma once

#include <string>
#include <string_view>

#include "engine/anim/ModelData.h"
#include "engine/core/LoadContext.h"

namespace fps {

// Reads a glTF 2.x model (.gltf with embedded or side-by-side buffers, or
// .glb) into plain model data. Clip events come from an animation's extras:
//   "extras": {"events": [{"time": 0.4, "operation": "FireAudio", "argument": 1}]}
// The model and the files it names are read as regular files under
// kMaxDataFileBytes, from the model's folder only. Returns false with the file,
// the place in it and the reason in `error` on a file that is malformed or
// that this engine would show wrong (morph targets, required extensions).
bool LoadGltfModel(const std::string& file, ModelData& out, LoadError& error);

// The same for a file already in memory; `file` names it in errors, and its
// folder is where side-by-side buffers and images are looked for.
bool ReadGltfModel(std::string_view bytes, const std::string& file, ModelData& out,
                   LoadError& error);

}  // namespace fps
