#pragma once

namespace tinygltf {
class Model;
}

namespace fps {

struct GltfFault;
struct ModelData;

// Reads the node tree of a parsed glTF model into `out.nodes` and
// `out.roots`: names made unique, transforms mirrored into the engine's
// axes, every child named by one parent only. The tree is checked in linear
// time without recursion: a cycle, or a tree deeper than kMaxModelDepth, is a
// fault.
bool ReadGltfNodes(const tinygltf::Model& model, GltfFault& fault, ModelData& out);

}  // namespace fps
