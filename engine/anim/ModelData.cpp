/*
 * Looks up nodes and clips by name with a linear scan, and appends nodes for models built in code.
 */
#include "engine/anim/ModelData.h"

namespace fps {

int ModelData::FindNode(const std::string& name) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

// A non-negative `parent` must index an existing node. Nothing checks name uniqueness here, and
// FindNode returns the first match.
int ModelData::AddNode(std::string name, int parent, Vector3 translation) {
    NodeData n;
    n.name = std::move(name);
    n.parent = parent;
    n.translation = translation;
    nodes.push_back(std::move(n));
    int i = static_cast<int>(nodes.size()) - 1;
    if (parent >= 0)
        nodes[parent].children.push_back(i);
    else
        roots.push_back(i);
    return i;
}

const AnimationClip* ModelData::FindClip(const std::string& name) const {
    for (const auto& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

}  // namespace fps
