/*
 * Checks the glTF loader and clip playback against the shared sample models, using expected values
 * that a small separate reader takes from the same files. The fixture finds the sample directory
 * and builds a temporary world. The tests then compare loaded counts and vertices, compare text
 * files with binary files assembled on the spot, and compare node transforms during playback with
 * hand-interpolated keys. The reader keeps the file's right-handed axes, so the mirroring along x
 * is applied in the tests where values are compared, not in the reader.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/anim/GltfLoader.h"
#include "engine/anim/ModelInstance.h"
#include "engine/anim/ModelLibrary.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

using json = nlohmann::json;

// A reader of its own for the sample files, so the expected keyframe values
// do not come from the loader under test: data URIs are decoded here, float
// accessors read by hand and the keys interpolated as the format defines.
struct RawGltf {
    json doc;
    // Decoded bytes in the order of the document's "buffers" array, so a buffer view's "buffer"
    // number indexes this directly.
    std::vector<std::vector<unsigned char>> buffers;

    // Shifts six bits per character into acc and emits a byte once eight are waiting. For "TW", 19
    // and 22 give acc = 19 * 64 + 22 = 1238 with 12 bits; shifting right by 4 yields 77, the
    // letter M, and 4 bits stay for the next character. Padding and line breaks map to -1 and are
    // skipped, and leftover bits at the end are dropped.
    static std::vector<unsigned char> Base64(const std::string& s) {
        auto val = [](char c) -> int {
            if (c >= 'A' && c <= 'Z') return c - 'A';
            if (c >= 'a' && c <= 'z') return c - 'a' + 26;
            if (c >= '0' && c <= '9') return c - '0' + 52;
            if (c == '+') return 62;
            if (c == '/') return 63;
            return -1;
        };
        std::vector<unsigned char> out;
        int bits = 0, acc = 0;
        for (char c : s) {
            int v = val(c);
            if (v < 0) continue;
            acc = (acc << 6) | v;
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                out.push_back(static_cast<unsigned char>((acc >> bits) & 0xff));
            }
        }
        return out;
    }

    explicit RawGltf(const std::string& file) {
        std::ifstream in(file);
        std::stringstream ss;
        ss << in.rdbuf();
        doc = json::parse(ss.str());
        for (const auto& b : doc["buffers"]) {
            std::string uri = b["uri"];
            // Everything after the first comma of the data URI is the payload. Without a comma,
            // find returns npos, npos + 1 wraps to 0 and the whole string is decoded, so buffers
            // must be embedded rather than name a file.
            buffers.push_back(Base64(uri.substr(uri.find(',') + 1)));
        }
    }

    // Returns the accessor flattened, count * comps floats with the components of one element side
    // by side. Sample relies on that layout to cut the values into keys.
    std::vector<float> Floats(int accessor) const {
        const json& a = doc["accessors"][accessor];
        const json& v = doc["bufferViews"][a["bufferView"].get<int>()];
        // at() throws for an element type outside this table, such as a matrix, instead of reading
        // with a wrong component count.
        int comps = std::map<std::string, int>{{"SCALAR", 1}, {"VEC3", 3}, {"VEC4", 4}}.at(
            a["type"].get<std::string>());
        EXPECT_EQ(a["componentType"].get<int>(), 5126) << "the sample keys are floats";
        std::size_t stride = v.value("byteStride", 0);
        // An absent or zero stride means tightly packed elements, for example 12 bytes for a VEC3.
        if (stride == 0) stride = 4 * comps;
        std::size_t base = v.value("byteOffset", 0) + a.value("byteOffset", 0);
        const auto& buf = buffers[v["buffer"].get<int>()];
        std::vector<float> out;
        for (int i = 0; i < a["count"].get<int>(); ++i)
            for (int c = 0; c < comps; ++c) {
                float f;
                // Copied bytewise because the offset into the buffer need not be aligned for a
                // float. The bytes are taken in host order, which suits glTF's little-endian data
                // on a little-endian machine.
                std::memcpy(&f, buf.data() + base + i * stride + c * 4, 4);
                out.push_back(f);
            }
        return out;
    }

    // The channel's value at time t, in the file's own (right-handed) axes.
    std::vector<float> Sample(const json& anim, const json& channel, float t) const {
        const json& s = anim["samplers"][channel["sampler"].get<int>()];
        std::vector<float> times = Floats(s["input"]), values = Floats(s["output"]);
        // Components per key, found by division: 3 times with 12 values give n = 4. This needs
        // exactly one output element per key time, and the keys are blended linearly whatever
        // interpolation the sampler names.
        int n = static_cast<int>(values.size() / times.size());
        auto key = [&](std::size_t k) {
            return std::vector<float>(values.begin() + k * n, values.begin() + (k + 1) * n);
        };
        // Times outside the keys hold the end values. These two returns also guarantee that the
        // search below stops before running off the array, and they cover a channel with a single
        // key.
        if (t <= times.front()) return key(0);
        if (t >= times.back()) return key(times.size() - 1);
        std::size_t k = 0;
        // Stops with times[k] < t <= times[k + 1], so the division that follows has a positive
        // divisor. Key times must be ascending. With keys at 1.0 and 2.0, t = 1.3 gives u = 0.3.
        while (times[k + 1] < t)
            ++k;
        float u = (t - times[k]) / (times[k + 1] - times[k]);
        std::vector<float> a = key(k), b = key(k + 1), r(n);
        if (channel["target"]["path"] == "rotation") {
            double d = 0;
            for (int i = 0; i < 4; ++i)
                d += a[i] * b[i];
            // q and -q are the same rotation; flipping one end makes the blend take the shorter
            // arc.
            if (d < 0) {
                for (float& x : b)
                    x = -x;
                d = -d;
            }
            // Rounding can push the dot product of two unit quaternions slightly above 1, where
            // acos would return NaN.
            double th = std::acos(std::min(1.0, d));
            double wa = 1 - u, wb = u;
            // For nearly equal keys sin(th) approaches zero, so the plain linear weights set above
            // are kept.
            if (th > 1e-6) {
                wa = std::sin((1 - u) * th) / std::sin(th);
                wb = std::sin(u * th) / std::sin(th);
            }
            for (int i = 0; i < 4; ++i)
                r[i] = static_cast<float>(a[i] * wa + b[i] * wb);
        } else {
            for (int i = 0; i < n; ++i)
                r[i] = a[i] + (b[i] - a[i]) * u;
        }
        return r;
    }
};

// The fallback for unnamed nodes has to match the name the loaded node carries, because the clip
// test finds its transforms by this string.
std::string NodeName(const json& doc, int i) {
    const json& n = doc["nodes"][i];
    return n.contains("name") ? n["name"].get<std::string>() : "node" + std::to_string(i);
}

class GltfSampleTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = SharedDataPath("models");
        // Skipping here returns before tw is created, and gtest then does not run the test body,
        // so the tests may use tw without a null check.
        if (dir.empty()) GTEST_SKIP() << "shared sample models not found beside the project";
        tw = TestWorld::WithTempContent();
    }
    std::string dir;
    std::unique_ptr<TestWorld> tw;
};

TEST_F(GltfSampleTest, EveryFileLoadsWithItsMeshesSkinsAndClips) {
    struct Case {
        const char* file;
        int nodes, meshes, skins, clips, textures;
        // Index count of the first primitive of the first mesh only, not a total for the file.
        int firstPrimitiveIndices;
    };
    const Case cases[] = {
        {"Box.gltf", 2, 1, 0, 0, 0, 36},
        {"BoxTextured.gltf", 2, 1, 0, 0, 1, 36},
        {"BoxAnimated.gltf", 4, 2, 0, 2, 0, 186},
        {"AnimatedTriangle.gltf", 1, 1, 0, 1, 0, 3},
        // No indices: the loader numbers the three vertices.
        {"TriangleWithoutIndices.gltf", 1, 1, 0, 0, 0, 3},
        {"SimpleSkin.gltf", 3, 1, 1, 1, 0, 24},
        {"RiggedSimple.gltf", 5, 1, 1, 1, 0, 564},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ModelData m;
        LoadError e;
        // A failed assertion leaves the whole test function, so the files after this one in the
        // table go unchecked in that run.
        ASSERT_TRUE(LoadGltfModel(dir + "/" + c.file, m, e)) << e.Message();
        RawGltf raw(dir + "/" + c.file);
        EXPECT_EQ(static_cast<int>(m.nodes.size()), c.nodes);
        EXPECT_EQ(static_cast<int>(m.meshes.size()), c.meshes);
        EXPECT_EQ(static_cast<int>(m.skins.size()), c.skins);
        EXPECT_EQ(static_cast<int>(m.clips.size()), c.clips);
        EXPECT_EQ(static_cast<int>(m.textures.size()), c.textures);
        ASSERT_FALSE(m.meshes.empty());
        const MeshPrimitive& p = m.meshes[0].primitives[0];
        EXPECT_EQ(static_cast<int>(p.indices.size()), c.firstPrimitiveIndices);
        int posAccessor = raw.doc["meshes"][0]["primitives"][0]["attributes"]["POSITION"];
        EXPECT_EQ(p.positions.size(),
                  raw.doc["accessors"][posAccessor]["count"].get<std::size_t>());
        for (std::uint32_t i : p.indices)
            ASSERT_LT(i, p.positions.size());
        // Mirrored into the engine's axes: x flips sign.
        std::vector<float> pos = raw.Floats(posAccessor);
        EXPECT_FLOAT_EQ(p.positions[0].x, -pos[0]);
        EXPECT_FLOAT_EQ(p.positions[0].y, pos[1]);
        EXPECT_FLOAT_EQ(p.positions[0].z, pos[2]);
        // Skinning pairs these arrays by index: one inverse bind matrix per joint of the skin, and
        // one joint set and one weight set per vertex.
        for (const SkinData& s : m.skins) {
            EXPECT_EQ(s.joints.size(), s.inverseBindMatrices.size());
            EXPECT_EQ(p.joints.size(), p.positions.size());
            EXPECT_EQ(p.weights.size(), p.positions.size());
        }
    }
    ModelData textured;
    LoadError e;
    ASSERT_TRUE(LoadGltfModel(dir + "/BoxTextured.gltf", textured, e));
    EXPECT_EQ(textured.textures[0].width, 256);
    EXPECT_EQ(textured.textures[0].height, 256);
    EXPECT_EQ(textured.textures[0].pixels.size(),
              static_cast<std::size_t>(256 * 256 * textured.textures[0].components));
    EXPECT_EQ(textured.textures[0].wrapS, 10497);
    EXPECT_EQ(textured.materials[0].baseColorTexture, 0);
}

// The same models as binary files (JSON chunk and BIN chunk, written by the
// test) read into the same data.
TEST_F(GltfSampleTest, EachFileReadsTheSameAsABinaryFile) {
    const char* files[] = {"Box.gltf", "BoxTextured.gltf", "BoxAnimated.gltf", "SimpleSkin.gltf",
                           "RiggedSimple.gltf"};
    // Builds one chunk: a 4-byte length, a 4-byte kind, then the data padded to a multiple of
    // four. Five bytes get (4 - 1) % 4 = 3 pad characters, while eight get none thanks to the
    // outer modulo. The length is taken after padding and so includes it. JSON is padded with
    // spaces, which still parse, and binary data with zeros.
    auto chunk = [](std::string data, const char* kind, char pad) {
        data.append((4 - data.size() % 4) % 4, pad);
        std::string out(8, '\0');
        const auto length = static_cast<std::uint32_t>(data.size());
        std::memcpy(out.data(), &length, 4);
        std::memcpy(out.data() + 4, kind, 4);
        return out + data;
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        RawGltf raw(dir + "/" + file);
        json doc = raw.doc;
        // The first buffer becomes the BIN chunk; any others keep their data URIs.
        doc["buffers"][0].erase("uri");
        std::string body = chunk(doc.dump(), "JSON", ' ') +
                           chunk(std::string(raw.buffers[0].begin(), raw.buffers[0].end()),
                                 std::string("BIN\0", 4).c_str(), '\0');
        // The 12-byte file header is the magic followed by version and total length. Both are left
        // as zeros here and filled in below, since the total counts the header as well as the
        // chunks.
        std::string glb = "glTF" + std::string(8, '\0') + body;
        const std::uint32_t version = 2, total = static_cast<std::uint32_t>(glb.size());
        std::memcpy(glb.data() + 4, &version, 4);
        std::memcpy(glb.data() + 8, &total, 4);
        // Swaps the last five characters, ".gltf", so Box.gltf becomes Box.glb.
        std::string name = std::string(file).replace(std::string(file).size() - 5, 5, ".glb");
        tw->WriteContent("models/" + name, glb);
        ModelData text, binary;
        LoadError e;
        ASSERT_TRUE(LoadGltfModel(dir + "/" + file, text, e)) << e.Message();
        ASSERT_TRUE(LoadGltfModel(tw->contentRoot() + "/models/" + name, binary, e)) << e.Message();
        ASSERT_EQ(binary.nodes.size(), text.nodes.size());
        for (std::size_t i = 0; i < text.nodes.size(); ++i)
            EXPECT_EQ(binary.nodes[i].name, text.nodes[i].name);
        ASSERT_EQ(binary.meshes.size(), text.meshes.size());
        const MeshPrimitive &a = text.meshes[0].primitives[0], &b = binary.meshes[0].primitives[0];
        EXPECT_EQ(b.indices, a.indices);
        ASSERT_EQ(b.positions.size(), a.positions.size());
        for (std::size_t i = 0; i < a.positions.size(); ++i)
            EXPECT_EQ(b.positions[i], a.positions[i]) << i;
        ASSERT_EQ(binary.clips.size(), text.clips.size());
        for (std::size_t c = 0; c < text.clips.size(); ++c)
            for (std::size_t k = 0; k < text.clips[c].curves.size(); ++k)
                EXPECT_EQ(binary.clips[c].curves[k].values, text.clips[c].curves[k].values);
        ASSERT_EQ(binary.textures.size(), text.textures.size());
        for (std::size_t t = 0; t < text.textures.size(); ++t)
            EXPECT_EQ(binary.textures[t].pixels, text.textures[t].pixels);
    }
}

// Plays each clip on the model's own node tree and compares the nodes with
// the keyframes read and interpolated above, at times inside, between and
// past the keys.
TEST_F(GltfSampleTest, ClipsMoveTheirNodesAndJointsToTheKeyframedTransforms) {
    const char* files[] = {"AnimatedTriangle.gltf", "BoxAnimated.gltf", "SimpleSkin.gltf",
                           "RiggedSimple.gltf"};
    const float times[] = {0.0f, 0.3f, 0.77f, 1.3f, 2.0f, 3.1f, 5.0f};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        RawGltf raw(dir + "/" + file);
        LoadError e;
        auto model = Models().Load(dir + "/" + file, e);
        ASSERT_TRUE(model) << e.Message();
        SceneObject& root = tw->world().CreateObject(file);
        // The instance hangs under a root of its own for each file, so the name search from that
        // root cannot pick up a node of a model loaded earlier in the loop.
        InstantiateModel(tw->world(), model, &root.GetTransform());
        auto* player = root.AddComponent<ClipPlayer>();
        for (const AnimationClip& c : model->clips) {
            ClipRef ref;
            ref.model = model;
            // Points into the model's clip array, so the model must stay alive and its clips
            // unchanged while the player uses them.
            ref.clip = &c;
            // Holding the last pose matches how Sample clamps past the last key; a looping clip
            // would wrap round and disagree at the later times.
            player->AddClip(ref)->wrapMode = WrapMode::ClampForever;
        }
        for (std::size_t a = 0; a < model->clips.size(); ++a) {
            // Clips are paired with the file's animations by position, which relies on the loader
            // keeping their order.
            const json& anim = raw.doc["animations"][a];
            for (float t : times) {
                SCOPED_TRACE("clip " + std::to_string(a) + " at " + std::to_string(t));
                player->Play(model->clips[a].name);
                // Advance is relative, so t is an absolute clip time only from a rewound start.
                // Without this, 0.3 followed by 0.77 would sample the clip at 1.07.
                player->Rewind(model->clips[a].name);
                player->Advance(t);
                for (const json& ch : anim["channels"]) {
                    int node = ch["target"]["node"];
                    Transform* bone =
                        PoseBinding::FindDeep(root.GetTransform(), NodeName(raw.doc, node));
                    ASSERT_NE(bone, nullptr);
                    std::vector<float> v = raw.Sample(anim, ch, t);
                    std::string path = ch["target"]["path"];
                    if (path == "translation") {
                        Vector3 p = bone->LocalPosition();
                        EXPECT_NEAR(p.x, -v[0], 1e-4f);
                        EXPECT_NEAR(p.y, v[1], 1e-4f);
                        EXPECT_NEAR(p.z, v[2], 1e-4f);
                    } else if (path == "scale") {
                        Vector3 s = bone->LocalScale();
                        EXPECT_NEAR(s.x, v[0], 1e-4f);
                        EXPECT_NEAR(s.y, v[1], 1e-4f);
                        EXPECT_NEAR(s.z, v[2], 1e-4f);
                    } else {
                        // Blended keys may be slightly off unit length, and the dot product below
                        // equals 1 for matching rotations only if both sides are normalised.
                        float len =
                            std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
                        // Mirroring along x keeps a rotation's x and w and negates y and z, the
                        // counterpart of negating x in a translation. Scale has no sign to flip.
                        Quaternion want{v[0] / len, -v[1] / len, -v[2] / len, v[3] / len};
                        // The absolute value accepts either sign of the quaternion, as both
                        // describe the same rotation.
                        EXPECT_NEAR(std::fabs(Quaternion::Dot(bone->LocalRotation(), want)), 1.0f,
                                    1e-4f);
                    }
                }
            }
        }
    }
}

// No clip is played, so the joints stand where the file's nodes put them. In this sample that is
// the bind pose, so each joint's transform and its inverse bind matrix cancel out. A mismatch in
// how the loader mirrors nodes and matrices would show up here.
TEST_F(GltfSampleTest, SkinJointMatricesAreIdentityInTheBindPose) {
    auto model = Models().Load(dir + "/SimpleSkin.gltf");
    ASSERT_TRUE(model);
    SceneObject& root = tw->world().CreateObject("Skin");
    InstantiateModel(tw->world(), model, &root.GetTransform());
    ModelMesh* mesh = root.GetComponentInChildren<ModelMesh>();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->joints.size(), 2u);
    std::vector<Matrix4x4> m;
    mesh->JointMatrices(m);
    ASSERT_EQ(m.size(), 2u);
    // Indices 0, 5, 10 and 15 are the diagonal of a 4x4 matrix in row or column order alike, so
    // the check does not depend on the storage layout.
    for (const Matrix4x4& j : m)
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(j.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-4f);
}

}  // namespace
}  // namespace fps::test
