/*
 * Turns the node list of a parsed glTF model into the engine's node tree. A first pass gives each
 * node a unique name and a mirrored transform and checks its mesh and skin indices. Linking, the
 * tree check and the choice of roots then run in that order, because the later steps read the
 * parents and children that linking fills in. The first fault ends the read and leaves `out`
 * partly filled.
 */
#include "engine/anim/GltfNodeReader.h"

#include <tiny_gltf.h>

#include <cfloat>
#include <cmath>
#include <unordered_set>

#include "engine/anim/GltfAccessorReader.h"
#include "engine/anim/GltfMirror.h"
#include "engine/anim/ModelData.h"

namespace fps {

namespace {

std::string NodePtr(std::size_t i) {
    return "/nodes/" + std::to_string(i);
}

// Values of a node's transform as floats (`out` holds `in.size()`); false
// when one is not a finite number a float can hold.
bool Floats(const std::vector<double>& in, float* out) {
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (!std::isfinite(in[i]) || std::fabs(in[i]) > FLT_MAX) return false;
        out[i] = static_cast<float>(in[i]);
    }
    return true;
}

// Rotation from an orthonormal basis (columns are the rotated axes).
Quaternion BasisRotation(Vector3 cx, Vector3 cy, Vector3 cz) {
    // In each branch s is four times the quaternion component set from 0.25f * s, and the branch
    // is chosen so that this component is not close to zero when the others are divided by s. The
    // identity basis has trace 3, so s is 4 and w is 1. A half turn about X has trace -1 and cx.x
    // largest, so s is 4 and x is 1.
    float tr = cx.x + cy.y + cz.z;
    Quaternion q;
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(cy.z - cz.y) / s, (cz.x - cx.z) / s, (cx.y - cy.x) / s, 0.25f * s};
    } else if (cx.x > cy.y && cx.x > cz.z) {
        float s = std::sqrt(1.0f + cx.x - cy.y - cz.z) * 2;
        q = {0.25f * s, (cy.x + cx.y) / s, (cz.x + cx.z) / s, (cy.z - cz.y) / s};
    } else if (cy.y > cz.z) {
        float s = std::sqrt(1.0f + cy.y - cx.x - cz.z) * 2;
        q = {(cy.x + cx.y) / s, 0.25f * s, (cz.y + cy.z) / s, (cz.x - cx.z) / s};
    } else {
        float s = std::sqrt(1.0f + cz.z - cx.x - cy.y) * 2;
        q = {(cz.x + cx.z) / s, (cz.y + cy.z) / s, 0.25f * s, (cx.y - cy.x) / s};
    }
    return q.Normalized();
}

bool ReadTransform(const tinygltf::Node& n, std::size_t i, GltfFault& fault, NodeData& d) {
    // A full matrix takes precedence: the separate translation, rotation and scale lists are then
    // not read.
    if (n.matrix.size() == 16) {
        Matrix4x4 m;
        if (!Floats(n.matrix, m.m)) return fault.Fail(NodePtr(i), "the matrix is not finite");
        m = gltf::MirrorMatrix(m);
        d.translation = {m.At(0, 3), m.At(1, 3), m.At(2, 3)};
        Vector3 cx{m.At(0, 0), m.At(1, 0), m.At(2, 0)}, cy{m.At(0, 1), m.At(1, 1), m.At(2, 1)},
            cz{m.At(0, 2), m.At(1, 2), m.At(2, 2)};
        d.scale = {cx.Magnitude(), cy.Magnitude(), cz.Magnitude()};
        // A negative determinant means the basis is mirrored, which no rotation can express, so
        // the flip goes into the X scale. Columns (-2,0,0), (0,3,0), (0,0,1) give -6, hence scale
        // (-2,3,1) and an identity rotation.
        if (Vector3::Dot(Vector3::Cross(cx, cy), cz) < 0) d.scale.x = -d.scale.x;
        // Must come before the divisions below. Finite entries can still have a length that
        // overflows to infinity.
        if (d.scale.x == 0 || d.scale.y == 0 || d.scale.z == 0 || !std::isfinite(d.scale.x) ||
            !std::isfinite(d.scale.y) || !std::isfinite(d.scale.z))
            return fault.Fail(NodePtr(i), "has a degenerate matrix");
        d.rotation = BasisRotation(cx / d.scale.x, cy / d.scale.y, cz / d.scale.z);
        return true;
    }
    // Lists of another length are left out, as if absent.
    float t[3], r[4], s[3];
    // These size tests also bound the copies, since Floats writes as many values as the list
    // holds. A part that is absent keeps its NodeData default.
    const bool hasT = n.translation.size() == 3, hasR = n.rotation.size() == 4,
               hasS = n.scale.size() == 3;
    if ((hasT && !Floats(n.translation, t)) || (hasR && !Floats(n.rotation, r)) ||
        (hasS && !Floats(n.scale, s)))
        return fault.Fail(NodePtr(i), "has a transform that is not finite");
    if (hasT) d.translation = gltf::MirrorPoint({t[0], t[1], t[2]});
    if (hasR) d.rotation = gltf::MirrorRotation({r[0], r[1], r[2], r[3]}).Normalized();
    // Mirroring an axis does not change the scale along the axes, so it is copied as it stands.
    if (hasS) d.scale = {s[0], s[1], s[2]};
    return true;
}

// Links children to parents; a child named by two parents, by itself or
// out of range is a fault.
bool LinkChildren(const tinygltf::Model& model, GltfFault& fault, ModelData& out) {
    const int count = static_cast<int>(model.nodes.size());
    for (int i = 0; i < count; ++i)
        for (int c : model.nodes[i].children) {
            // The parent field doubles as the "already claimed" mark, so a child listed twice by
            // the same node is refused too. Longer cycles pass: with 0 and 1 naming each other,
            // both get a parent here and CheckTree finds them.
            if (c < 0 || c >= count || out.nodes[c].parent >= 0 || c == i)
                return fault.Fail(NodePtr(i), "has a bad child " + std::to_string(c));
            out.nodes[c].parent = i;
            out.nodes[i].children.push_back(c);
        }
    return true;
}

// Every node hangs under a node without a parent, within kMaxModelDepth
// levels. Children lists are visited breadth first from the parentless
// nodes, each node once; a node never reached sits on a cycle.
bool CheckTree(GltfFault& fault, const ModelData& out) {
    const std::size_t count = out.nodes.size();
    std::vector<int> depth(count, 0), queue;
    queue.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        if (out.nodes[i].parent < 0) {
            depth[i] = 1;
            queue.push_back(static_cast<int>(i));
        }
    // The queue grows while it is read, hence the index. LinkChildren left each node at most one
    // parent, so no node is queued twice.
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const int n = queue[head];
        if (depth[n] > kMaxModelDepth)
            return fault.Fail(
                NodePtr(static_cast<std::size_t>(n)),
                "the node tree is deeper than " + std::to_string(kMaxModelDepth) + " levels");
        for (int c : out.nodes[n].children) {
            depth[c] = depth[n] + 1;
            queue.push_back(c);
        }
    }
    if (queue.size() < count) return fault.Fail("/nodes", "the node hierarchy has a cycle");
    return true;
}

bool ReadRoots(const tinygltf::Model& model, GltfFault& fault, ModelData& out) {
    const int scenes = static_cast<int>(model.scenes.size());
    if (model.defaultScene >= scenes && model.defaultScene >= 0)
        return fault.Fail("/scene", "names scene " + std::to_string(model.defaultScene) +
                                        ", which does not exist");
    // Without a default scene the first one is used. If there are no scenes at all, the parentless
    // nodes become the roots in index order.
    const int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
    if (scene >= scenes) {
        for (std::size_t i = 0; i < out.nodes.size(); ++i)
            if (out.nodes[i].parent < 0) out.roots.push_back(static_cast<int>(i));
        return true;
    }
    std::vector<bool> listed(out.nodes.size(), false);
    for (int n : model.scenes[scene].nodes) {
        // A root with a parent would be reached twice, once from the scene and once from that
        // parent. Nodes outside the chosen scene stay in `out.nodes` but hang under no listed
        // root.
        if (n < 0 || n >= static_cast<int>(out.nodes.size()) || out.nodes[n].parent >= 0 ||
            listed[n])
            return fault.Fail("/scenes/" + std::to_string(scene),
                              "names a bad root node " + std::to_string(n));
        listed[n] = true;
        out.roots.push_back(n);
    }
    return true;
}

}  // namespace

bool ReadGltfNodes(const tinygltf::Model& model, GltfFault& fault, ModelData& out) {
    const auto& nodes = model.nodes;
    // Expects `out` without nodes or roots: resize keeps existing entries, and the later steps
    // append to the lists.
    out.nodes.resize(nodes.size());
    std::unordered_set<std::string> used;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const tinygltf::Node& n = nodes[i];
        NodeData& d = out.nodes[i];
        // The index is appended until the name is free: for "a", "a_2", "a" the third node becomes
        // "a_2" and then "a_2_2".
        std::string name = n.name.empty() ? "node" + std::to_string(i) : n.name;
        // Names bind clips to bones, so they must be unique within a model.
        while (used.count(name))
            name += "_" + std::to_string(i);
        used.insert(name);
        d.name = name;
        if (!ReadTransform(n, i, fault, d)) return false;
        // An index of -1 means none and is kept as such.
        if (n.mesh < -1 || n.mesh >= static_cast<int>(model.meshes.size()))
            return fault.Fail(NodePtr(i),
                              "names mesh " + std::to_string(n.mesh) + ", which does not exist");
        if (n.skin < -1 || n.skin >= static_cast<int>(model.skins.size()))
            return fault.Fail(NodePtr(i),
                              "names skin " + std::to_string(n.skin) + ", which does not exist");
        d.mesh = n.mesh;
        d.skin = n.skin;
    }
    return LinkChildren(model, fault, out) && CheckTree(fault, out) && ReadRoots(model, fault, out);
}

}  // namespace fps
