/*
 * Loads a glTF file, text or binary, into a ModelData in the engine's left-handed space. tinygltf
 * parses the file, Reader turns accessors into checked arrays of floats or integers, and one
 * function per part copies them over, mirrored where direction matters. Nodes must be read first,
 * because skins and animations check their indices against out.nodes and curves are aimed by the
 * node names made there. The first failure is kept in the Reader's reason and ends the load;
 * materials come last and cannot fail.
 */
#include "engine/anim/GltfLoader.h"

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_INCLUDE_STB_IMAGE
#include <stb/stb_image.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

namespace fps {

namespace {

// The engine is left-handed with X to the right; glTF is right-handed. A
// mirror of X maps one onto the other: positions and normals negate x,
// rotations negate their y and z parts, matrices are conjugated by the mirror.
Vector3 MirrorPoint(Vector3 p) {
    return {-p.x, p.y, p.z};
}
// Seen in a mirror of X, a turn about X stays the same while turns about Y and Z reverse, so x and
// w are kept.
Quaternion MirrorRotation(Quaternion q) {
    return {q.x, -q.y, -q.z, q.w};
}
// Negates the entries where exactly one of row and column is 0, which equals multiplying by the
// mirror on both sides. At (0, 0) the two signs cancel; the x translation at (0, 3) changes sign.
Matrix4x4 MirrorMatrix(const Matrix4x4& m) {
    Matrix4x4 r = m;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            if ((row == 0) != (col == 0)) r.At(row, col) = -m.At(row, col);
    return r;
}

// Gives checked access to the accessors of one parsed model. It holds a reference, so the model
// must outlive it.
struct Reader {
    const tinygltf::Model& model;
    std::string reason;

    // Returns false in every case, so that callers can write `return Fail(...)`. A later message
    // does not replace the first, which is the closest to the cause.
    bool Fail(std::string why) {
        if (reason.empty()) reason = std::move(why);
        return false;
    }

    // An unknown type gives 0, which matches none of the counts the callers ask for, so Read then
    // refuses the accessor.
    static int ComponentCount(int type) {
        switch (type) {
            case TINYGLTF_TYPE_SCALAR:
                return 1;
            case TINYGLTF_TYPE_VEC2:
                return 2;
            case TINYGLTF_TYPE_VEC3:
                return 3;
            case TINYGLTF_TYPE_VEC4:
                return 4;
            case TINYGLTF_TYPE_MAT2:
                return 4;
            case TINYGLTF_TYPE_MAT3:
                return 9;
            case TINYGLTF_TYPE_MAT4:
                return 16;
            default:
                return 0;
        }
    }

    // Turns one stored component into a float. Normalized integers map to 0..1 when unsigned and
    // to -1..1 when signed.
    static float ReadComponent(const unsigned char* p, int componentType, bool normalized) {
        switch (componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                // memcpy, because the bytes need not be aligned for the type and reading through a
                // cast pointer would be undefined.
                std::memcpy(&f, p, 4);
                return f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return normalized ? *p / 255.0f : static_cast<float>(*p);
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                auto v = static_cast<std::int8_t>(*p);
                // Signed types have one more step below zero than above: -128 / 127 is about
                // -1.008, so the result is clamped to -1. The 16-bit case below does the same.
                return normalized ? std::max(v / 127.0f, -1.0f) : static_cast<float>(v);
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p, 2);
                return normalized ? v / 65535.0f : static_cast<float>(v);
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                std::int16_t v;
                std::memcpy(&v, p, 2);
                return normalized ? std::max(v / 32767.0f, -1.0f) : static_cast<float>(v);
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                std::uint32_t v;
                std::memcpy(&v, p, 4);
                return static_cast<float>(v);
            }
            default:
                return 0;
        }
    }

    // Every element of accessor `index` as floats, `components` per element.
    bool Floats(int index, int components, std::vector<float>& out) {
        return Read(index, components, &out, nullptr);
    }
    bool Uints(int index, std::vector<std::uint32_t>& out) { return Read(index, 1, nullptr, &out); }

    // Common body of Floats and Uints, which each pass one output and leave the other null. The
    // result is flat: component c of element i lands at i * n + c. All checks on indices, type and
    // range come before the first byte is read.
    bool Read(int index, int components, std::vector<float>* floats,
              std::vector<std::uint32_t>* uints) {
        if (index < 0 || index >= static_cast<int>(model.accessors.size()))
            return Fail("accessor " + std::to_string(index) + " does not exist");
        const tinygltf::Accessor& a = model.accessors[index];
        const std::string name = "accessor " + std::to_string(index);
        int n = ComponentCount(a.type);
        if (n != components)
            return Fail(name + " has " + std::to_string(n) + " components, expected " +
                        std::to_string(components));
        if (a.sparse.isSparse) return Fail(name + " is sparse, which this loader does not read");
        int csize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
        if (csize <= 0) return Fail(name + " has an unknown component type");
        std::size_t count = a.count;
        // The zero fill must come before the buffer view test, since an accessor without a view
        // returns there with these zeros as its content.
        if (floats) floats->assign(count * n, 0.0f);
        if (uints) uints->assign(count * n, 0u);
        if (a.bufferView < 0) return true;  // all zeros, as the format says
        if (a.bufferView >= static_cast<int>(model.bufferViews.size()))
            return Fail(name + " names a missing buffer view");
        const tinygltf::BufferView& view = model.bufferViews[a.bufferView];
        if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size()))
            return Fail(name + " names a missing buffer");
        const tinygltf::Buffer& buffer = model.buffers[view.buffer];
        std::size_t elementSize = static_cast<std::size_t>(csize) * n;
        // A stride of 0 means tightly packed elements. Interleaved vertices have a larger one, for
        // example 32 bytes from one 12-byte position to the next.
        std::size_t stride = view.byteStride ? view.byteStride : elementSize;
        std::size_t begin = view.byteOffset + a.byteOffset;
        if (count > 0) {
            // The last element needs only its own size, not a whole stride: 3 elements of 12 bytes
            // at stride 32 take 2 * 32 + 12 = 76 bytes. The count > 0 test keeps count - 1 from
            // wrapping round. The range must fit both the view and the buffer behind it.
            std::size_t end = begin + (count - 1) * stride + elementSize;
            if (a.byteOffset + (count - 1) * stride + elementSize > view.byteLength ||
                end > buffer.data.size())
                return Fail(name + " reads past the end of its buffer");
        }
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char* e = buffer.data.data() + begin + i * stride;
            for (int c = 0; c < n; ++c) {
                const unsigned char* p = e + static_cast<std::size_t>(c) * csize;
                if (floats) (*floats)[i * n + c] = ReadComponent(p, a.componentType, a.normalized);
                if (uints) {
                    if (a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT)
                        return Fail(name + " holds floats where integers are needed");
                    (*uints)[i * n + c] =
                        static_cast<std::uint32_t>(ReadComponent(p, a.componentType, false));
                }
            }
        }
        return true;
    }
};

// Converts an event argument. IsNumber also accepts integers, so IsInt has to be asked first to
// keep them whole. Null, lists and objects come out as a default Value.
Value ToValue(const tinygltf::Value& v) {
    if (v.IsBool()) return v.Get<bool>();
    if (v.IsInt()) return v.Get<int>();
    if (v.IsNumber()) return static_cast<float>(v.GetNumberAsDouble());
    if (v.IsString()) return v.Get<std::string>();
    return {};
}

// One loop copies names, poses and child links, then come the cycle test and the choice of roots.
// out.nodes keeps the order of the file, so the file's node indices stay usable for skins and
// animations.
bool ReadNodes(Reader& r, ModelData& out) {
    const auto& nodes = r.model.nodes;
    // Sized up front, because a node may set the parent of a child whose own turn comes later.
    out.nodes.resize(nodes.size());
    std::set<std::string> used;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const tinygltf::Node& n = nodes[i];
        NodeData& d = out.nodes[i];
        // An unnamed node 3 becomes "node3", and a second "arm" at index 5 becomes "arm_5".
        std::string name = n.name.empty() ? "node" + std::to_string(i) : n.name;
        // Names bind clips to bones, so they must be unique within a model.
        if (used.count(name)) name += "_" + std::to_string(i);
        used.insert(name);
        d.name = name;
        // A node has either a matrix or separate parts. NodeData holds parts, so a matrix is split
        // into translation, scale and rotation.
        if (n.matrix.size() == 16) {
            Matrix4x4 m;
            // glTF lists a matrix column by column; the plain copy relies on m.m having the same
            // order.
            for (int k = 0; k < 16; ++k)
                m.m[k] = static_cast<float>(n.matrix[k]);
            m = MirrorMatrix(m);
            d.translation = {m.At(0, 3), m.At(1, 3), m.At(2, 3)};
            Vector3 cx{m.At(0, 0), m.At(1, 0), m.At(2, 0)}, cy{m.At(0, 1), m.At(1, 1), m.At(2, 1)},
                cz{m.At(0, 2), m.At(1, 2), m.At(2, 2)};
            // The length of each column is the scale along that axis.
            d.scale = {cx.Magnitude(), cy.Magnitude(), cz.Magnitude()};
            // Lengths lose the sign of a reflection. A negative triple product reveals it, and the
            // sign goes to x so that the basis left over is a pure rotation: a matrix that only
            // flips X gives scale (-1, 1, 1).
            if (Vector3::Dot(Vector3::Cross(cx, cy), cz) < 0) d.scale.x = -d.scale.x;
            // The columns are divided by the scale next, so a scale of 0 must end here.
            if (d.scale.x == 0 || d.scale.y == 0 || d.scale.z == 0)
                return r.Fail("node " + std::to_string(i) + " has a degenerate matrix");
            cx = cx / d.scale.x;
            cy = cy / d.scale.y;
            cz = cz / d.scale.z;
            // Rotation from an orthonormal basis (columns are the rotated axes).
            float tr = cx.x + cy.y + cz.z;
            Quaternion q;
            // Each branch solves for one component of q first, and s is four times that component.
            // Choosing by the trace or the largest diagonal entry keeps s well away from 0. A half
            // turn about Y has trace -1 and takes the cy.y branch: s = 4 and q = (0, 1, 0, 0).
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
            d.rotation = q.Normalized();
        } else {
            // Parts the file does not give keep the defaults of NodeData.
            if (n.translation.size() == 3)
                d.translation = MirrorPoint({static_cast<float>(n.translation[0]),
                                             static_cast<float>(n.translation[1]),
                                             static_cast<float>(n.translation[2])});
            if (n.rotation.size() == 4)
                d.rotation =
                    MirrorRotation(
                        {static_cast<float>(n.rotation[0]), static_cast<float>(n.rotation[1]),
                         static_cast<float>(n.rotation[2]), static_cast<float>(n.rotation[3])})
                        .Normalized();
            // Scale is copied without a mirror, because negating X on both sides leaves a diagonal
            // matrix unchanged.
            if (n.scale.size() == 3)
                d.scale = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]),
                           static_cast<float>(n.scale[2])};
        }
        // A negative index means the node has no mesh or skin, so only the upper end is tested.
        if (n.mesh >= static_cast<int>(r.model.meshes.size()))
            return r.Fail("node " + std::to_string(i) + " names a missing mesh");
        if (n.skin >= static_cast<int>(r.model.skins.size()))
            return r.Fail("node " + std::to_string(i) + " names a missing skin");
        d.mesh = n.mesh;
        d.skin = n.skin;
        for (int c : n.children) {
            // A child must exist, must not be the node itself and must not have a parent yet, so
            // that each node has one parent at most.
            if (c < 0 || c >= static_cast<int>(nodes.size()) || out.nodes[c].parent >= 0 ||
                c == static_cast<int>(i))
                return r.Fail("node " + std::to_string(i) + " has a bad child " +
                              std::to_string(c));
            out.nodes[c].parent = static_cast<int>(i);
            d.children.push_back(c);
        }
    }
    // A child list that loops back on itself leaves a cycle without a root.
    for (std::size_t i = 0; i < out.nodes.size(); ++i) {
        // Without a loop, the way up has fewer steps than there are nodes: 3 at most for 4 nodes.
        // Going past the node count therefore proves a loop.
        std::size_t steps = 0;
        for (int p = out.nodes[i].parent; p >= 0; p = out.nodes[p].parent)
            if (++steps > out.nodes.size()) return r.Fail("the node hierarchy has a cycle");
    }
    // The default scene gives the roots, or scene 0 when none is named. If that scene does not
    // exist, every node without a parent becomes a root. Nodes outside the chosen scene stay in
    // out.nodes but are not reached from the roots.
    int scene = r.model.defaultScene >= 0 ? r.model.defaultScene : 0;
    if (scene < static_cast<int>(r.model.scenes.size())) {
        for (int n : r.model.scenes[scene].nodes) {
            if (n < 0 || n >= static_cast<int>(out.nodes.size()) || out.nodes[n].parent >= 0)
                return r.Fail("the scene names a bad root node " + std::to_string(n));
            out.roots.push_back(n);
        }
    } else {
        for (std::size_t i = 0; i < out.nodes.size(); ++i)
            if (out.nodes[i].parent < 0) out.roots.push_back(static_cast<int>(i));
    }
    return true;
}

// Builds flat vertex arrays for each primitive. POSITION is required and sets the vertex count;
// the other attributes stay empty when absent and must match that count when present.
bool ReadMeshes(Reader& r, ModelData& out) {
    for (std::size_t m = 0; m < r.model.meshes.size(); ++m) {
        const tinygltf::Mesh& mesh = r.model.meshes[m];
        MeshData d;
        d.name = mesh.name;
        for (const tinygltf::Primitive& p : mesh.primitives) {
            MeshPrimitive prim;
            // An unset mode is negative here and means triangles, the default of the format.
            prim.mode = p.mode < 0 ? TINYGLTF_MODE_TRIANGLES : p.mode;
            prim.material = p.material;
            if (p.material >= static_cast<int>(r.model.materials.size()))
                return r.Fail("mesh " + std::to_string(m) + " names a missing material");
            auto pos = p.attributes.find("POSITION");
            if (pos == p.attributes.end())
                return r.Fail("mesh " + std::to_string(m) + " has a primitive without POSITION");
            std::vector<float> f;
            if (!r.Floats(pos->second, 3, f)) return false;
            // Written as i + 2 < size because size - 2 would wrap round for an empty array.
            for (std::size_t i = 0; i + 2 < f.size(); i += 3)
                prim.positions.push_back(MirrorPoint({f[i], f[i + 1], f[i + 2]}));
            std::size_t vertices = prim.positions.size();
            // A missing attribute is no error: it returns true and leaves `v` empty. A wrong
            // length has to fail, since entry i of each array belongs to vertex i.
            auto attribute = [&](const char* key, int comps, std::vector<float>& v) {
                auto it = p.attributes.find(key);
                if (it == p.attributes.end()) return true;
                if (!r.Floats(it->second, comps, v)) return false;
                if (v.size() != vertices * comps)
                    return r.Fail(std::string("mesh ") + std::to_string(m) + ": " + key +
                                  " does not match the vertex count");
                return true;
            };
            std::vector<float> nrm, uv, wt;
            if (!attribute("NORMAL", 3, nrm) || !attribute("TEXCOORD_0", 2, uv) ||
                !attribute("WEIGHTS_0", 4, wt))
                return false;
            for (std::size_t i = 0; i + 2 < nrm.size(); i += 3)
                prim.normals.push_back(MirrorPoint({nrm[i], nrm[i + 1], nrm[i + 2]}));
            for (std::size_t i = 0; i + 1 < uv.size(); i += 2)
                prim.uvs.push_back({uv[i], uv[i + 1]});
            for (std::size_t i = 0; i + 3 < wt.size(); i += 4)
                prim.weights.push_back({wt[i], wt[i + 1], wt[i + 2], wt[i + 3]});
            auto jt = p.attributes.find("JOINTS_0");
            if (jt != p.attributes.end()) {
                // Joint numbers of 8 or 16 bits pass through a float without loss, so Floats
                // serves here as well. They count along the skin's joint list, not along the
                // nodes.
                std::vector<float> j;
                if (!r.Floats(jt->second, 4, j)) return false;
                if (j.size() != vertices * 4)
                    return r.Fail("mesh " + std::to_string(m) +
                                  ": JOINTS_0 does not match the vertex count");
                for (std::size_t i = 0; i + 3 < j.size(); i += 4)
                    prim.joints.push_back({static_cast<std::uint16_t>(j[i]),
                                           static_cast<std::uint16_t>(j[i + 1]),
                                           static_cast<std::uint16_t>(j[i + 2]),
                                           static_cast<std::uint16_t>(j[i + 3])});
            }
            if (p.indices >= 0) {
                if (!r.Uints(p.indices, prim.indices)) return false;
                // Each index is checked against the vertex count, so the lists built here do not
                // point past the positions.
                for (std::uint32_t i : prim.indices)
                    if (i >= vertices)
                        return r.Fail("mesh " + std::to_string(m) +
                                      " has an index past its vertices");
            } else {
                // A primitive without indices uses its vertices in order, so it gets 0, 1, 2 and
                // so on. The corner swap below then works the same for both kinds.
                prim.indices.resize(vertices);
                for (std::size_t i = 0; i < vertices; ++i)
                    prim.indices[i] = static_cast<std::uint32_t>(i);
            }
            // Mirroring flips the facing; swapping two corners restores it.
            if (prim.mode == TINYGLTF_MODE_TRIANGLES)
                for (std::size_t i = 0; i + 2 < prim.indices.size(); i += 3)
                    std::swap(prim.indices[i + 1], prim.indices[i + 2]);
            d.primitives.push_back(std::move(prim));
        }
        out.meshes.push_back(std::move(d));
    }
    return true;
}

// The joint order is kept because the joint numbers of the vertices count along it, and matrix i
// belongs to joint i.
bool ReadSkins(Reader& r, ModelData& out) {
    for (std::size_t s = 0; s < r.model.skins.size(); ++s) {
        const tinygltf::Skin& skin = r.model.skins[s];
        SkinData d;
        d.name = skin.name;
        d.skeleton = skin.skeleton;
        for (int j : skin.joints) {
            if (j < 0 || j >= static_cast<int>(out.nodes.size()))
                return r.Fail("skin " + std::to_string(s) + " names a missing joint node");
            d.joints.push_back(j);
        }
        if (skin.inverseBindMatrices >= 0) {
            std::vector<float> f;
            if (!r.Floats(skin.inverseBindMatrices, 16, f)) return false;
            if (f.size() != d.joints.size() * 16)
                return r.Fail("skin " + std::to_string(s) +
                              " has a different number of matrices and joints");
            for (std::size_t i = 0; i < d.joints.size(); ++i) {
                Matrix4x4 m;
                std::copy_n(f.data() + i * 16, 16, m.m);
                // The nodes were mirrored, so the bind matrices need the same change to fit them.
                d.inverseBindMatrices.push_back(MirrorMatrix(m));
            }
        } else {
            // Without an accessor each joint gets a default Matrix4x4, which keeps both lists
            // equally long.
            d.inverseBindMatrices.resize(d.joints.size());
        }
        out.skins.push_back(std::move(d));
    }
    return true;
}

// Returns nothing, because a bad texture, image or sampler index is skipped and leaves the
// defaults in place.
void ReadMaterials(const tinygltf::Model& model, ModelData& out) {
    for (const tinygltf::Material& m : model.materials) {
        MaterialData d;
        d.name = m.name;
        const auto& pbr = m.pbrMetallicRoughness;
        if (pbr.baseColorFactor.size() == 4)
            d.baseColor = {static_cast<float>(pbr.baseColorFactor[0]),
                           static_cast<float>(pbr.baseColorFactor[1]),
                           static_cast<float>(pbr.baseColorFactor[2]),
                           static_cast<float>(pbr.baseColorFactor[3])};
        d.metallic = static_cast<float>(pbr.metallicFactor);
        d.roughness = static_cast<float>(pbr.roughnessFactor);
        if (pbr.baseColorTexture.index >= 0 &&
            pbr.baseColorTexture.index < static_cast<int>(model.textures.size()))
            d.baseColorTexture = pbr.baseColorTexture.index;
        out.materials.push_back(std::move(d));
    }
    // Joins image and sampler into one entry, so two textures of the same image each hold a copy
    // of its pixels. An entry is added even without an image, since baseColorTexture counts along
    // this list.
    for (const tinygltf::Texture& t : model.textures) {
        TextureData d;
        d.name = t.name;
        if (t.source >= 0 && t.source < static_cast<int>(model.images.size())) {
            const tinygltf::Image& img = model.images[t.source];
            d.width = img.width;
            d.height = img.height;
            d.components = img.component;
            d.pixels.assign(img.image.begin(), img.image.end());
        }
        if (t.sampler >= 0 && t.sampler < static_cast<int>(model.samplers.size())) {
            const tinygltf::Sampler& s = model.samplers[t.sampler];
            d.wrapS = s.wrapS;
            d.wrapT = s.wrapT;
            d.magFilter = s.magFilter;
            d.minFilter = s.minFilter;
        }
        out.textures.push_back(std::move(d));
    }
}

// Makes one clip per animation and one curve per channel. The order inside matters: ComputeLength
// needs all curves, and the events are checked against the length it finds.
bool ReadAnimations(Reader& r, ModelData& out) {
    for (std::size_t a = 0; a < r.model.animations.size(); ++a) {
        const tinygltf::Animation& anim = r.model.animations[a];
        const std::string where = "animation " + std::to_string(a);
        AnimationClip clip;
        clip.name = anim.name.empty() ? "animation" + std::to_string(a) : anim.name;
        for (const tinygltf::AnimationChannel& ch : anim.channels) {
            if (ch.sampler < 0 || ch.sampler >= static_cast<int>(anim.samplers.size()))
                return r.Fail(where + " has a channel with a missing sampler");
            // Morph-target weights have nothing to drive in this engine.
            if (ch.target_path == "weights") continue;
            if (ch.target_node < 0 || ch.target_node >= static_cast<int>(out.nodes.size()))
                return r.Fail(where + " animates a missing node");
            AnimationCurve curve;
            if (ch.target_path == "translation")
                curve.path = CurvePath::Translation;
            else if (ch.target_path == "rotation")
                curve.path = CurvePath::Rotation;
            else if (ch.target_path == "scale")
                curve.path = CurvePath::Scale;
            else
                return r.Fail(where + " has an unknown target path '" + ch.target_path + "'");
            const tinygltf::AnimationSampler& s = anim.samplers[ch.sampler];
            if (s.interpolation == "STEP")
                curve.interpolation = CurveInterpolation::Step;
            else if (s.interpolation == "CUBICSPLINE")
                curve.interpolation = CurveInterpolation::CubicSpline;
            else if (s.interpolation.empty() || s.interpolation == "LINEAR")
                curve.interpolation = CurveInterpolation::Linear;
            else
                return r.Fail(where + " has an unknown interpolation '" + s.interpolation + "'");
            if (!r.Floats(s.input, 1, curve.times)) return false;
            // Written as !(a > b) rather than a <= b, so that a key time that is not a number
            // fails too.
            for (std::size_t i = 1; i < curve.times.size(); ++i)
                if (!(curve.times[i] > curve.times[i - 1]))
                    return r.Fail(where + " has key times that do not increase");
            int n = curve.Components();
            if (!r.Floats(s.output, n, curve.values)) return false;
            // A cubic spline stores three entries per key: in tangent, value and out tangent. Ten
            // rotation keys with n = 4 thus need 10 * 4 * 3 = 120 floats.
            std::size_t perKey = curve.interpolation == CurveInterpolation::CubicSpline ? 3 : 1;
            if (curve.values.size() != curve.times.size() * n * perKey)
                return r.Fail(where + " has a different number of keys and values");
            // Applies the mirror to each group of n floats, with the same signs as for node poses.
            // Spline tangents are groups of their own and need the same signs, so they are not
            // treated apart. Scale stays as it is.
            for (std::size_t i = 0; i < curve.values.size(); i += n) {
                if (curve.path == CurvePath::Translation) curve.values[i] = -curve.values[i];
                if (curve.path == CurvePath::Rotation) {
                    curve.values[i + 1] = -curve.values[i + 1];
                    curve.values[i + 2] = -curve.values[i + 2];
                }
            }
            // Curves name their node by the name ReadNodes made, so a renamed duplicate such as
            // "arm_5" is the name to bind.
            curve.target = clip.AddTarget(out.nodes[ch.target_node].name);
            clip.curves.push_back(std::move(curve));
        }
        clip.ComputeLength();
        // Events come from the animation's extras, as a list like [{"time": 0.5, "operation":
        // "Fire", "argument": 1}]. The argument is optional; an entry without a numeric time and a
        // text operation fails the whole load.
        if (anim.extras.IsObject() && anim.extras.Has("events")) {
            const tinygltf::Value& events = anim.extras.Get("events");
            if (!events.IsArray()) return r.Fail(where + ": extras.events is not a list");
            for (std::size_t i = 0; i < events.ArrayLen(); ++i) {
                const tinygltf::Value& e = events.Get(static_cast<int>(i));
                if (!e.IsObject() || !e.Has("time") || !e.Get("time").IsNumber() ||
                    !e.Has("operation") || !e.Get("operation").IsString())
                    return r.Fail(where + ": event " + std::to_string(i) +
                                  " needs a time and an operation");
                ClipEvent ev;
                ev.time = static_cast<float>(e.Get("time").GetNumberAsDouble());
                ev.operation = e.Get("operation").Get<std::string>();
                if (e.Has("argument")) ev.argument = ToValue(e.Get("argument"));
                // The slack of 0.0001 seconds lets an event at the very end pass despite rounding:
                // with length 1.2, a time of 1.20005 is accepted and 1.21 is not.
                if (ev.time < 0 || ev.time > clip.length + 1e-4f)
                    return r.Fail(where + ": event " + std::to_string(i) +
                                  " lies outside the clip");
                clip.AddEvent(std::move(ev));
            }
        }
        out.clips.push_back(std::move(clip));
    }
    return true;
}

}  // namespace

// Gives the first match, or -1 when there is none.
int ModelData::FindNode(const std::string& name) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

// Appends a node, so existing indices stay valid while references into `nodes` may not. A negative
// parent makes it a root; otherwise the parent must be the index of an existing node, which is not
// checked. The translation is taken as it is, already in engine space.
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

// The pointer leads into `clips`, so it holds only while the model lives and that list is
// unchanged. With duplicate names the first clip wins.
const AnimationClip* ModelData::FindClip(const std::string& name) const {
    for (const auto& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

// `out` is reset first and filled step by step, so after a failure it may hold part of the model;
// use it only when the result is true.
bool LoadGltfModel(const std::string& file, ModelData& out, LoadError& error) {
    out = ModelData{};
    out.path = file;
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string err, warn;
    // The size test must come first, as size - 4 would wrap round for a name shorter than four
    // characters.
    bool binary = file.size() >= 4 && file.compare(file.size() - 4, 4, ".glb") == 0;
    bool ok = binary ? loader.LoadBinaryFromFile(&model, &err, &warn, file)
                     : loader.LoadASCIIFromFile(&model, &err, &warn, file);
    if (!ok) {
        // Trailing line breaks are cut from the parser's message so that it fits into one line of
        // an error report.
        while (!err.empty() && (err.back() == '\n' || err.back() == '\r'))
            err.pop_back();
        error = {file, "", err.empty() ? "not a readable glTF file" : err};
        return false;
    }
    Reader r{model, {}};
    // The || chain stops at the first part that fails, and r.reason then says why.
    if (!ReadNodes(r, out) || !ReadMeshes(r, out) || !ReadSkins(r, out) ||
        !ReadAnimations(r, out)) {
        error = {file, "", r.reason};
        return false;
    }
    ReadMaterials(model, out);
    return true;
}

}  // namespace fps
