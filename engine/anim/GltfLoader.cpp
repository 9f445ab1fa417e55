/*
 * Turns the bytes of a glTF 2.x file, text or binary, into ModelData in the engine's mirrored
 * space. ParseFile finds the JSON part, checks it and lets tinygltf build its own model; a chain
 * of readers then converts that model piece by piece. The readers share one Context, whose fault
 * keeps the first failure, and each returns false to stop the chain. Their order matters: images
 * are decoded before textures copy them, and nodes come before the skins and clips that refer to
 * them. A failure gives a LoadError and leaves a model that holds nothing but its path.
 */
#include "engine/anim/GltfLoader.h"

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_INCLUDE_STB_IMAGE
#include <stb/stb_image.h>
#include <sys/stat.h>
#include <tiny_gltf.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include "engine/anim/GltfAccessorReader.h"
#include "engine/anim/GltfMirror.h"
#include "engine/anim/GltfNodeReader.h"
#include "engine/core/JsonFile.h"

namespace fps {

namespace {

using gltf::MirrorMatrix;
using gltf::MirrorPoint;

// Largest decoded texture: 4096 × 4096 texels.
constexpr long long kMaxTexels = 4096LL * 4096;

// Builds the JSON pointer used as the place of a fault: Ptr("meshes", 2) gives "/meshes/2".
std::string Ptr(const char* list, std::size_t index) {
    return std::string("/") + list + "/" + std::to_string(index);
}

// What the readers below share: the parsed file, the first fault and the
// accessor reader.
struct Context {
    const tinygltf::Model& model;
    GltfFault& fault;
    // Built from the two references above, so it must stay declared after them.
    GltfAccessorReader accessors{model, fault};
    bool Fail(std::string where, std::string why) {
        return fault.Fail(std::move(where), std::move(why));
    }
};

// A number from the file as a float; false when it does not fit one.
bool ToFloat(double d, float& f) {
    // The range is tested in double before the cast, because casting a double outside float's
    // range is undefined. So 1e39 is refused although it is finite.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
    f = static_cast<float>(d);
    return true;
}

bool ToValue(const tinygltf::Value& v, Value& out) {
    if (v.IsBool()) {
        out = v.Get<bool>();
    } else if (v.IsInt()) {
        out = v.Get<int>();
    } else if (v.IsNumber()) {
        float f = 0;
        if (!ToFloat(v.GetNumberAsDouble(), f)) return false;
        out = f;
    } else if (v.IsString()) {
        out = v.Get<std::string>();
    } else {
        out = {};
    }
    return true;
}

bool VersionIsSupported(const tinygltf::Asset& asset, std::string& why) {
    // "2.<minor>": every 2.x file is readable by a 2.0 reader.
    auto isTwo = [](const std::string& v) {
        // At least one digit must follow the dot: "2.0" and "2.10" pass, "2." and "2.x" do not.
        if (v.size() < 3 || v.compare(0, 2, "2.") != 0) return false;
        return std::all_of(v.begin() + 2, v.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!isTwo(asset.version)) {
        why = "asset version '" + asset.version + "' is not 2.x";
        return false;
    }
    // minVersion is stricter than version: a 2.1 file without one is read, while a 2.1 file with
    // minVersion "2.1" is refused.
    if (!asset.minVersion.empty() && asset.minVersion != "2.0") {
        why = "the file needs a glTF " + asset.minVersion + " reader; this one reads 2.0";
        return false;
    }
    return true;
}

// Reads POSITION first, because its count sets the vertex count that the other attributes and the
// indices are checked against. On failure prim may be half filled, and the caller drops it.
bool ReadPrimitive(Context& r, const tinygltf::Primitive& p, const std::string& where,
                   MeshPrimitive& prim) {
    if (!p.targets.empty())
        return r.Fail(where,
                      "has morph targets, which this engine does not show; the model is "
                      "refused rather than shown in its base shape");
    if (p.mode > TINYGLTF_MODE_TRIANGLE_FAN)
        return r.Fail(where, "mode " + std::to_string(p.mode) + " is not a glTF primitive mode");
    // A negative mode counts as not given, for which glTF's default is triangles.
    prim.mode = p.mode < 0 ? TINYGLTF_MODE_TRIANGLES : p.mode;
    // -1 means no material and is passed on as it is.
    if (p.material < -1 || p.material >= static_cast<int>(r.model.materials.size()))
        return r.Fail(where,
                      "names material " + std::to_string(p.material) + ", which does not exist");
    prim.material = p.material;
    auto pos = p.attributes.find("POSITION");
    if (pos == p.attributes.end()) return r.Fail(where, "a primitive needs a POSITION attribute");
    const std::string at = where + "/attributes/";
    std::vector<float> f;
    if (!r.accessors.Floats(pos->second, 3, at + "POSITION", f)) return false;
    prim.positions.reserve(f.size() / 3);
    for (std::size_t i = 0; i + 2 < f.size(); i += 3)
        prim.positions.push_back(MirrorPoint({f[i], f[i + 1], f[i + 2]}));
    const std::size_t vertices = prim.positions.size();
    // Compares floats read with floats needed: 24 vertices with 2 components each need 48. This
    // keeps each attribute list that is present as long as positions.
    auto counted = [&](const char* key, std::size_t got, int comps) {
        if (got == vertices * comps) return true;
        return r.Fail(at + key, std::string(key) + " does not match the vertex count " +
                                    std::to_string(vertices));
    };
    // A missing attribute is a success that leaves v empty, so the matching list in prim stays
    // empty instead of being filled with defaults.
    auto attribute = [&](const char* key, int comps, std::vector<float>& v) {
        auto it = p.attributes.find(key);
        if (it == p.attributes.end()) return true;
        return r.accessors.Floats(it->second, comps, at + key, v) && counted(key, v.size(), comps);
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
    if (auto jt = p.attributes.find("JOINTS_0"); jt != p.attributes.end()) {
        std::vector<std::uint32_t> j;
        // With ints off, the accessor gives bytes or shorts only, so the casts to 16 bits below
        // lose nothing. Whether a joint exists cannot be told here, as that depends on the skin;
        // CheckSkinnedMeshes does it later.
        if (!r.accessors.Uints(jt->second, 4, false, at + "JOINTS_0", j) ||
            !counted("JOINTS_0", j.size(), 4))
            return false;
        for (std::size_t i = 0; i + 3 < j.size(); i += 4)
            prim.joints.push_back(
                {static_cast<std::uint16_t>(j[i]), static_cast<std::uint16_t>(j[i + 1]),
                 static_cast<std::uint16_t>(j[i + 2]), static_cast<std::uint16_t>(j[i + 3])});
    }
    if (p.indices >= 0) {
        if (!r.accessors.Uints(p.indices, 1, true, where + "/indices", prim.indices)) return false;
        // Each index must be below the vertex count: with 24 vertices, 23 is the last one allowed.
        // After this loop no index in prim points past positions.
        for (std::size_t k = 0; k < prim.indices.size(); ++k)
            if (prim.indices[k] >= vertices)
                return r.Fail(where + "/indices", "index " + std::to_string(prim.indices[k]) +
                                                      " (item " + std::to_string(k) +
                                                      ") is past the " + std::to_string(vertices) +
                                                      " vertices");
    } else {
        // Without an index accessor the vertices are used in order, so 0, 1, 2 and so on are
        // written out and a finished primitive has indices either way.
        prim.indices.resize(vertices);
        for (std::size_t i = 0; i < vertices; ++i)
            prim.indices[i] = static_cast<std::uint32_t>(i);
    }
    // Mirroring flips the facing; swapping two corners restores it.
    if (prim.mode == TINYGLTF_MODE_TRIANGLES)
        for (std::size_t i = 0; i + 2 < prim.indices.size(); i += 3)
            std::swap(prim.indices[i + 1], prim.indices[i + 2]);
    return true;
}

bool ReadMeshes(Context& r, ModelData& out) {
    for (std::size_t m = 0; m < r.model.meshes.size(); ++m) {
        const tinygltf::Mesh& mesh = r.model.meshes[m];
        MeshData d;
        d.name = mesh.name;
        for (std::size_t k = 0; k < mesh.primitives.size(); ++k) {
            MeshPrimitive prim;
            if (!ReadPrimitive(r, mesh.primitives[k],
                               Ptr("meshes", m) + "/primitives/" + std::to_string(k), prim))
                return false;
            d.primitives.push_back(std::move(prim));
        }
        out.meshes.push_back(std::move(d));
    }
    return true;
}

// Joints and skeletons are node numbers checked against out.nodes, so the nodes must have been
// read already. Skins keep file order, as nodes name them by number.
bool ReadSkins(Context& r, ModelData& out) {
    const int nodes = static_cast<int>(out.nodes.size());
    for (std::size_t s = 0; s < r.model.skins.size(); ++s) {
        const tinygltf::Skin& skin = r.model.skins[s];
        const std::string where = Ptr("skins", s);
        SkinData d;
        d.name = skin.name;
        if (skin.skeleton < -1 || skin.skeleton >= nodes)
            return r.Fail(where, "names skeleton node " + std::to_string(skin.skeleton) +
                                     ", which does not exist");
        d.skeleton = skin.skeleton;
        for (int j : skin.joints) {
            if (j < 0 || j >= nodes)
                return r.Fail(where,
                              "names joint node " + std::to_string(j) + ", which does not exist");
            d.joints.push_back(j);
        }
        if (skin.inverseBindMatrices >= 0) {
            std::vector<float> f;
            if (!r.accessors.Floats(skin.inverseBindMatrices, 16, where + "/inverseBindMatrices",
                                    f))
                return false;
            // Each joint needs one matrix of 16 floats, so 3 joints need exactly 48. The copy loop
            // below relies on this to stay inside f.
            if (f.size() != d.joints.size() * 16)
                return r.Fail(where, "has a different number of matrices and joints");
            for (std::size_t i = 0; i < d.joints.size(); ++i) {
                Matrix4x4 m;
                std::copy_n(f.data() + i * 16, 16, m.m);
                // MirrorMatrix negates the six elements where exactly one of row and column is 0,
                // which brings the matrix into the same mirrored space as the positions. A
                // translation of (2, 0, 5) becomes (-2, 0, 5).
                d.inverseBindMatrices.push_back(MirrorMatrix(m));
            }
        } else {
            // One default matrix per joint, so both lists have the same length whether or not the
            // file gives matrices.
            d.inverseBindMatrices.resize(d.joints.size());
        }
        out.skins.push_back(std::move(d));
    }
    return true;
}

// A skinned mesh may only name joints its skin has.
bool CheckSkinnedMeshes(Context& r, const ModelData& out) {
    for (std::size_t n = 0; n < out.nodes.size(); ++n) {
        const NodeData& node = out.nodes[n];
        // Joint numbers only have a meaning through a skin, so a node without a mesh or without a
        // skin has nothing to check.
        if (node.mesh < 0 || node.skin < 0) continue;
        // The check runs per node and not per mesh, since two nodes may show one mesh with
        // different skins. In a skin of 20 joints the highest number allowed is 19, and a joint is
        // checked even where its weight is zero.
        const std::size_t joints = out.skins[node.skin].joints.size();
        for (const MeshPrimitive& p : out.meshes[node.mesh].primitives)
            for (const auto& j : p.joints)
                for (std::uint16_t k : j)
                    if (k >= joints)
                        return r.Fail(Ptr("nodes", n), "mesh " + std::to_string(node.mesh) +
                                                           " names joint " + std::to_string(k) +
                                                           ", but skin " +
                                                           std::to_string(node.skin) + " has " +
                                                           std::to_string(joints) + " joints");
    }
    return true;
}

// Materials keep texture numbers, and textures take a copy of their image and sampler settings.
// Both lists keep file order, so baseColorTexture indexes out.textures.
bool ReadMaterials(Context& r, ModelData& out) {
    const auto& model = r.model;
    for (std::size_t i = 0; i < model.materials.size(); ++i) {
        const tinygltf::Material& m = model.materials[i];
        const std::string where = Ptr("materials", i);
        MaterialData d;
        d.name = m.name;
        const auto& pbr = m.pbrMetallicRoughness;
        bool numbers =
            ToFloat(pbr.metallicFactor, d.metallic) && ToFloat(pbr.roughnessFactor, d.roughness);
        // Any other number of factors leaves the default base colour of MaterialData in place.
        if (pbr.baseColorFactor.size() == 4)
            numbers = numbers && ToFloat(pbr.baseColorFactor[0], d.baseColor.r) &&
                      ToFloat(pbr.baseColorFactor[1], d.baseColor.g) &&
                      ToFloat(pbr.baseColorFactor[2], d.baseColor.b) &&
                      ToFloat(pbr.baseColorFactor[3], d.baseColor.a);
        if (!numbers) return r.Fail(where, "holds a factor that is not a finite number");
        const int t = pbr.baseColorTexture.index;
        // Checked against the model's own list, because out.textures is filled only in the loop
        // further down.
        if (t < -1 || t >= static_cast<int>(model.textures.size()))
            return r.Fail(where, "names texture " + std::to_string(t) + ", which does not exist");
        d.baseColorTexture = t;
        out.materials.push_back(std::move(d));
    }
    for (std::size_t i = 0; i < model.textures.size(); ++i) {
        const tinygltf::Texture& t = model.textures[i];
        const std::string where = Ptr("textures", i);
        TextureData d;
        d.name = t.name;
        if (t.source < -1 || t.source >= static_cast<int>(model.images.size()))
            return r.Fail(where,
                          "names image " + std::to_string(t.source) + ", which does not exist");
        // A texture without an image is still added, with no pixels, so that the numbers of the
        // textures after it do not shift.
        if (t.source >= 0) {
            const tinygltf::Image& img = model.images[t.source];
            d.width = img.width;
            d.height = img.height;
            d.components = img.component;
            // Copied and not moved, because several textures may name the same image. The pixels
            // are the RGBA bytes that DecodeImages left there.
            d.pixels.assign(img.image.begin(), img.image.end());
        }
        if (t.sampler < -1 || t.sampler >= static_cast<int>(model.samplers.size()))
            return r.Fail(where,
                          "names sampler " + std::to_string(t.sampler) + ", which does not exist");
        // Without a sampler the wrap and filter defaults of TextureData stay.
        if (t.sampler >= 0) {
            const tinygltf::Sampler& s = model.samplers[t.sampler];
            d.wrapS = s.wrapS;
            d.wrapT = s.wrapT;
            d.magFilter = s.magFilter;
            d.minFilter = s.minFilter;
        }
        out.textures.push_back(std::move(d));
    }
    return true;
}

// Turns one channel and its sampler into a curve of the clip. Channels that share a sampler each
// read it again, as the mirroring at the end depends on what the channel animates.
bool ReadChannel(Context& r, const tinygltf::Animation& anim, std::size_t index,
                 const std::string& where, ModelData& out, AnimationClip& clip) {
    const tinygltf::AnimationChannel& ch = anim.channels[index];
    const std::string at = where + "/channels/" + std::to_string(index);
    if (ch.sampler < 0 || ch.sampler >= static_cast<int>(anim.samplers.size()))
        return r.Fail(at, "names sampler " + std::to_string(ch.sampler) + ", which does not exist");
    // Tested before the target path is matched, so that morph animation gets this reason and not
    // "unknown target path".
    if (ch.target_path == "weights")
        return r.Fail(at, "animates morph target weights, which this engine does not show");
    if (ch.target_node < 0 || ch.target_node >= static_cast<int>(out.nodes.size()))
        return r.Fail(at,
                      "animates node " + std::to_string(ch.target_node) + ", which does not exist");
    AnimationCurve curve;
    if (ch.target_path == "translation")
        curve.path = CurvePath::Translation;
    else if (ch.target_path == "rotation")
        curve.path = CurvePath::Rotation;
    else if (ch.target_path == "scale")
        curve.path = CurvePath::Scale;
    else
        return r.Fail(at, "has an unknown target path '" + ch.target_path + "'");
    const tinygltf::AnimationSampler& s = anim.samplers[ch.sampler];
    const std::string sampler = where + "/samplers/" + std::to_string(ch.sampler);
    if (s.interpolation == "STEP")
        curve.interpolation = CurveInterpolation::Step;
    else if (s.interpolation == "CUBICSPLINE")
        curve.interpolation = CurveInterpolation::CubicSpline;
    else if (s.interpolation.empty() || s.interpolation == "LINEAR")
        curve.interpolation = CurveInterpolation::Linear;
    else
        return r.Fail(sampler, "has an unknown interpolation '" + s.interpolation + "'");
    if (!r.accessors.Floats(s.input, 1, sampler + "/input", curve.times)) return false;
    if (curve.times.empty()) return r.Fail(sampler, "has no keys");
    // Equal times are refused too, so 0, 0.5, 0.5 fails. Neighbouring keys therefore have a time
    // difference above zero.
    for (std::size_t i = 1; i < curve.times.size(); ++i)
        if (!(curve.times[i] > curve.times[i - 1]))
            return r.Fail(sampler, "has key times that do not increase");
    const int n = curve.Components();
    if (!r.accessors.Floats(s.output, n, sampler + "/output", curve.values)) return false;
    // A cubic spline key holds an in-tangent, a value and an out-tangent, other keys one value.
    // With n = 4, 10 cubic keys need 120 floats and 10 linear ones need 40.
    const std::size_t perKey = curve.interpolation == CurveInterpolation::CubicSpline ? 3 : 1;
    if (curve.values.size() != curve.times.size() * n * perKey)
        return r.Fail(sampler, "has a different number of keys and values");
    // The same sign changes as MirrorPoint and MirrorRotation, made in place. Stepping by n also
    // covers the tangents of a cubic spline, which mirror like the values; scale is left as it is.
    for (std::size_t i = 0; i < curve.values.size(); i += n) {
        if (curve.path == CurvePath::Translation) curve.values[i] = -curve.values[i];
        if (curve.path == CurvePath::Rotation) {
            curve.values[i + 1] = -curve.values[i + 1];
            curve.values[i + 2] = -curve.values[i + 2];
        }
    }
    // The target is registered by the node's name, not its number, which is taken from the nodes
    // already read.
    curve.target = clip.AddTarget(out.nodes[ch.target_node].name);
    clip.curves.push_back(std::move(curve));
    return true;
}

// Clip events come from the animation's extras.
bool ReadEvents(Context& r, const tinygltf::Animation& anim, const std::string& where,
                AnimationClip& clip) {
    // Events are optional, so an animation without them succeeds. The clip's length must already
    // be computed, since each event's time is tested against it.
    if (!anim.extras.IsObject() || !anim.extras.Has("events")) return true;
    const tinygltf::Value& events = anim.extras.Get("events");
    if (!events.IsArray()) return r.Fail(where + "/extras/events", "is not a list");
    for (std::size_t i = 0; i < events.ArrayLen(); ++i) {
        const std::string at = where + "/extras/events/" + std::to_string(i);
        const tinygltf::Value& e = events.Get(static_cast<int>(i));
        // The types are tested before anything is read, so the Get calls below meet the kind they
        // expect. The argument may be missing, and ev.argument then keeps its default.
        if (!e.IsObject() || !e.Has("time") || !e.Get("time").IsNumber() || !e.Has("operation") ||
            !e.Get("operation").IsString())
            return r.Fail(at, "an event needs a time and an operation");
        ClipEvent ev;
        if (!ToFloat(e.Get("time").GetNumberAsDouble(), ev.time) ||
            (e.Has("argument") && !ToValue(e.Get("argument"), ev.argument)))
            return r.Fail(at, "holds a number that is not a finite float");
        ev.operation = e.Get("operation").Get<std::string>();
        // The small slack lets an event at the very end pass despite rounding: in a clip of length
        // 2, 2.00005 is accepted and 2.001 is refused.
        if (ev.time < 0 || ev.time > clip.length + 1e-4f)
            return r.Fail(at, "the event lies outside the clip");
        clip.AddEvent(std::move(ev));
    }
    return true;
}

bool ReadAnimations(Context& r, ModelData& out) {
    for (std::size_t a = 0; a < r.model.animations.size(); ++a) {
        const tinygltf::Animation& anim = r.model.animations[a];
        const std::string where = Ptr("animations", a);
        AnimationClip clip;
        // An unnamed animation is called after its number, such as "animation0".
        clip.name = anim.name.empty() ? "animation" + std::to_string(a) : anim.name;
        for (std::size_t c = 0; c < anim.channels.size(); ++c)
            if (!ReadChannel(r, anim, c, where, out, clip)) return false;
        // Must come after the last channel, so that all curves count, and before ReadEvents, which
        // compares against the length.
        clip.ComputeLength();
        if (!ReadEvents(r, anim, where, clip)) return false;
        out.clips.push_back(std::move(clip));
    }
    return true;
}

// Files named by a model (buffers, images) are read like the model: regular
// files under the size limit, and only inside the model's folder.
struct FileAccess {
    // Has no slash at its end: "." for a bare file name, and empty for a file directly under the
    // root.
    std::string folder;
};

bool InsideFolder(const std::string& path, const FileAccess& access) {
    const std::string& f = access.folder;
    // The slash after the prefix must be there, or folder "models/crab" would also admit
    // "models/crab2/a.png". The size test comes first, so path[f.size()] exists and at least one
    // character follows the slash.
    if (path.size() <= f.size() + 1 || path.compare(0, f.size(), f) != 0 || path[f.size()] != '/')
        return false;
    // Slashes are put at both ends so that a ".." at the start or end of the rest is found like
    // one in the middle. A name such as "a..b" still passes.
    const std::string rest = "/" + path.substr(f.size() + 1) + "/";
    return rest.find("/../") == std::string::npos;
}

// A path outside the folder "exists" so that reading it says why it is refused.
bool FileExists(const std::string& path, void* user) {
    struct stat st {};
    return !InsideFolder(path, *static_cast<FileAccess*>(user)) || ::stat(path.c_str(), &st) == 0;
}

// Expands nothing, so the path that FileExists tested is the same text that ReadWholeFile checks
// and opens.
std::string ExpandFilePath(const std::string& path, void*) {
    return path;
}

bool ReadWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path,
                   void* user) {
    std::string bytes, reason;
    if (!InsideFolder(path, *static_cast<FileAccess*>(user))) {
        reason = "lies outside the model's folder";
    } else if (ReadRegularFile(path, kMaxDataFileBytes, bytes, reason) == FileReadStatus::Ok) {
        out->assign(bytes.begin(), bytes.end());
        return true;
    }
    // reason comes from whichever step failed. The text is appended, as err may already hold
    // messages; ParseFile strips the last line break.
    if (err) *err += "'" + path + "' " + reason + "\n";
    return false;
}

// Fills the write slot of tinygltf's file callbacks; a call to it is reported as a failure.
bool WriteWholeFile(std::string* err, const std::string&, const std::vector<unsigned char>&,
                    void*) {
    if (err) *err += "the model loader writes no files\n";
    return false;
}

// Images named by a URI arrive here; those in buffer views are decoded once
// the buffer views are checked.
bool KeepImageBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                    const unsigned char* bytes, int size, void*) {
    // The image holds encoded bytes at this point; DecodeImages later replaces them with pixels.
    if (image->bufferView < 0) image->image.assign(bytes, bytes + size);
    return true;
}

// Looks at the leading signature only, testing the length first so that a short image is not read
// past its end. stb_image knows more formats than these two, and this test keeps them out.
bool IsPngOrJpeg(const unsigned char* b, std::size_t n) {
    static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return (n >= 8 && std::memcmp(b, kPng, 8) == 0) ||
           (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF);
}

// Decodes every image to 8-bit RGBA, checking its size before decoding.
bool DecodeImages(Context& r, tinygltf::Model& model) {
    for (std::size_t i = 0; i < model.images.size(); ++i) {
        tinygltf::Image& img = model.images[i];
        const std::string where = Ptr("images", i);
        // Moved out because img.image is to receive the pixels. bytes may point into this vector,
        // so it has to live until decoding is done.
        std::vector<unsigned char> encoded = std::move(img.image);
        img.image.clear();
        const unsigned char* bytes = encoded.data();
        std::uint64_t size = encoded.size();
        if (img.bufferView >= 0 &&
            !r.accessors.ViewBytes(img.bufferView, where + "/bufferView", bytes, size))
            return false;
        // stb_image takes the length as an int, so a larger size must be refused before the cast
        // below.
        if (size == 0 || size > static_cast<std::uint64_t>(INT32_MAX) || !IsPngOrJpeg(bytes, size))
            return r.Fail(where, "is not a PNG or JPEG image that could be read");
        const int len = static_cast<int>(size);
        int w = 0, h = 0, comp = 0;
        // The header gives the size without decoding, so an oversized image is refused before its
        // pixels are allocated. The product is taken in 64 bits and is what counts: 8192 × 2048 is
        // exactly the limit and passes.
        if (!stbi_info_from_memory(bytes, len, &w, &h, &comp) || w < 1 || h < 1 ||
            static_cast<long long>(w) * h > kMaxTexels)
            return r.Fail(where, "is not an image of at most 4096 × 4096 texels");
        // The final 4 asks for RGBA whatever the file holds. comp still reports the file's own
        // channel count, which is why component is set to 4 and not to comp.
        unsigned char* pixels = stbi_load_from_memory(bytes, len, &w, &h, &comp, 4);
        if (!pixels) return r.Fail(where, "could not be decoded");
        img.width = w;
        img.height = h;
        img.component = 4;
        img.bits = 8;
        img.pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
        img.image.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
        stbi_image_free(pixels);
    }
    return true;
}

// The JSON part of the file, so the engine's checks (nesting, duplicate keys)
// run before tinygltf reads it.
bool JsonPart(std::string_view bytes, bool binary, std::string_view& json, std::string& why) {
    if (!binary) {
        json = bytes;
        return true;
    }
    // Copied with memcpy because the bytes need not be aligned for a 32-bit read.
    auto u32 = [&](std::size_t at) {
        std::uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    // The file header takes 12 bytes and the header of the first chunk 8, so the JSON begins at
    // byte 20. The size test must come first: it guards the reads and keeps size - 20 from
    // wrapping. In a file of 1000 bytes the JSON chunk may hold at most 980.
    if (bytes.size() < 20 || u32(4) != 2 || u32(8) != bytes.size() || u32(16) != 0x4E4F534Au ||
        u32(12) > bytes.size() - 20) {
        why = "not a glTF 2.0 binary file (damaged header or JSON chunk)";
        return false;
    }
    json = bytes.substr(20, u32(12));
    return true;
}

bool ParseFile(std::string_view bytes, const std::string& file, tinygltf::Model& model,
               LoadError& error) {
    // The format is told by the first four bytes, not by the file's extension.
    const bool binary = bytes.size() >= 4 && bytes.compare(0, 4, "glTF") == 0;
    std::string_view json;
    std::string why;
    if (!JsonPart(bytes, binary, json, why)) {
        error = {file, "", why};
        return false;
    }
    nlohmann::json checked;
    // The parsed result is used for nothing else; tinygltf parses the text again for itself.
    if (!ParseJson(json, file, checked, error)) return false;
    FileAccess access;
    auto slash = file.find_last_of('/');
    // "models/crab.glb" gives "models", "/crab.glb" gives an empty folder and "crab.glb" gives
    // ".".
    access.folder = slash == std::string::npos ? "." : slash == 0 ? "" : file.substr(0, slash);
    tinygltf::TinyGLTF loader;
    // The callbacks keep a pointer to access, so it must outlive the load calls below.
    loader.SetFsCallbacks({&FileExists, &ExpandFilePath, &ReadWholeFile, &WriteWholeFile, &access});
    loader.SetImageLoader(&KeepImageBytes, nullptr);
    std::string err, warn;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto length = static_cast<unsigned int>(bytes.size());
    bool ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, data, length, access.folder)
                     : loader.LoadASCIIFromString(&model, &err, &warn, bytes.data(), length,
                                                  access.folder);
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == '\r'))
            err.pop_back();
        error = {file, "", err.empty() ? "not a readable glTF file" : err};
        return false;
    }
    return true;
}

// Runs first in the chain, so an unsupported file is refused before any image is decoded.
// Extensions listed only as used are let through, since glTF lets a reader ignore those.
bool RefuseUnread(Context& r) {
    std::string why;
    if (!VersionIsSupported(r.model.asset, why)) return r.Fail("/asset", why);
    if (!r.model.extensionsRequired.empty())
        return r.Fail("/extensionsRequired", "the file requires extension " +
                                                 r.model.extensionsRequired[0] +
                                                 ", which this loader does not read");
    return true;
}

}  // namespace

bool ReadGltfModel(std::string_view bytes, const std::string& file, ModelData& out,
                   LoadError& error) {
    out = ModelData{};
    out.path = file;
    tinygltf::Model model;
    if (!ParseFile(bytes, file, model, error)) return false;
    GltfFault fault;
    Context r{model, fault};
    // The chain stops at the first false, so fault describes the step that failed. DecodeImages
    // takes model itself because Context holds it as const; both are the same object, so
    // ReadMaterials sees the decoded pixels.
    bool ok = RefuseUnread(r) && DecodeImages(r, model) && ReadGltfNodes(model, fault, out) &&
              ReadMeshes(r, out) && ReadSkins(r, out) && CheckSkinnedMeshes(r, out) &&
              ReadAnimations(r, out) && ReadMaterials(r, out);
    if (!ok) {
        error = {file, fault.where, fault.reason};
        out = ModelData{};
        out.path = file;
    }
    return ok;
}

bool LoadGltfModel(const std::string& file, ModelData& out, LoadError& error) {
    // Reset here as well, because a failed read returns before ReadGltfModel would do it.
    out = ModelData{};
    out.path = file;
    std::string bytes, reason;
    if (ReadRegularFile(file, kMaxDataFileBytes, bytes, reason) != FileReadStatus::Ok) {
        error = {file, "", reason};
        return false;
    }
    return ReadGltfModel(bytes, file, out, error);
}

}  // namespace fps
