#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Math.h"

namespace fps {

// Renderer-side data of a model, as plain data: meshes, skins, materials and
// decoded textures, plus the node tree and the clips. Coordinates are the
// engine's (left-handed: glTF's X axis is mirrored on load).
struct MeshPrimitive {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<std::array<std::uint16_t, 4>> joints;
    std::vector<Vector4> weights;
    // Triangle lists; primitives without indices get 0..n-1.
    std::vector<std::uint32_t> indices;
    int material = -1;
    int mode = 4;  // glTF primitive mode; 4 is triangles
};

struct MeshData {
    std::string name;
    std::vector<MeshPrimitive> primitives;
};

struct SkinData {
    std::string name;
    std::vector<int> joints;  // node indices
    std::vector<Matrix4x4> inverseBindMatrices;
    int skeleton = -1;
};

struct TextureData {
    std::string name;
    int width = 0, height = 0, components = 0;
    std::vector<std::uint8_t> pixels;
    int wrapS = 10497, wrapT = 10497;  // repeat
    int magFilter = -1, minFilter = -1;
};

struct MaterialData {
    std::string name;
    Color baseColor;
    int baseColorTexture = -1;
    float metallic = 1, roughness = 1;
};

struct NodeData {
    std::string name;  // unique within the model ("node<i>" when unnamed)
    int parent = -1;
    std::vector<int> children;
    Vector3 translation;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
    int mesh = -1;
    int skin = -1;
};

// Deepest node tree a model may have (a root alone is one level); a file
// with a deeper one is refused, and no deeper tree is instantiated.
constexpr int kMaxModelDepth = 1024;

struct ModelData {
    std::string path;
    std::vector<NodeData> nodes;
    std::vector<int> roots;  // nodes of the default scene, in order
    std::vector<MeshData> meshes;
    std::vector<SkinData> skins;
    std::vector<MaterialData> materials;
    std::vector<TextureData> textures;
    std::vector<AnimationClip> clips;

    int FindNode(const std::string& name) const;
    // For models built in code: appends a node under `parent` (a root when
    // negative) and returns its index.
    int AddNode(std::string name, int parent, Vector3 translation);
    const AnimationClip* FindClip(const std::string& name) const;
};

}  // namespace fps
