/*
 * Feeds the glTF loader small files that are sound or wrong in one known way, and checks what it
 * accepts and how it refuses the rest. A case edits a Model's JSON or buffer bytes, Text() packs
 * both into one self-contained file, Write() puts that in a temporary content folder, and the
 * loader is called on the path. Edits must come before Text(), which takes the buffer length from
 * the bytes as they then are. Later tests go beyond that path: to models built in code and
 * instantiated, to files that are not regular, to the binary container, and to the library's list
 * of failures.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/anim/GltfLoader.h"
#include "engine/anim/ModelInstance.h"
#include "engine/anim/ModelLibrary.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

using json = nlohmann::json;

// Encodes three bytes at a time as four digits of six bits each, so "Man" becomes "TWFu". The 48
// bytes of the unchanged model make 64 digits with no padding.
std::string Base64(const std::string& bytes) {
    static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size and not i < size - 2, which would wrap to a huge number for a string
    // shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts matter where char is signed: a byte of 0xFF would otherwise widen to -1 and
        // set the bits above its own.
        unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                     (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     static_cast<unsigned char>(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6)
            out += kDigits[(v >> s) & 63];
    }
    // One byte left over gives two digits and "==", two bytes give three digits and "=".
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Writes a value over the bytes at an offset, growing the string with zeros when it is too short.
// The type of the argument decides how many bytes change, which is why the cases spell out
// std::uint32_t or std::int16_t.
template <class T>
void Put(std::string& bytes, std::size_t at, T v) {
    if (bytes.size() < at + sizeof v) bytes.resize(at + sizeof v);
    // Copies the machine's own byte order. glTF buffers are little-endian, so the tests expect to
    // run on a little-endian machine.
    std::memcpy(bytes.data() + at, &v, sizeof v);
}

// A small well-formed model made wrong one way per case: one triangle with
// float positions (view 0, bytes 0-35) and unsigned int indices (view 1,
// bytes 36-47), both in buffer 0, which the case may also change.
struct Model {
    json doc;
    std::string bytes;
    // Members written as text at the front of the top-level object, for
    // what the test's own JSON library would not hold.
    std::string rawMembers;

    Model() {
        // The corners (0, 0, 0), (1, 0, 0) and (0, 1, 0), three floats each, fill the first 36
        // bytes.
        const float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        for (int i = 0; i < 9; ++i)
            Put(bytes, 4 * i, p[i]);
        for (std::uint32_t i = 0; i < 3; ++i)
            Put(bytes, 36 + 4 * i, i);
        // The document has no buffers yet, because a case may still change the bytes. Component
        // type 5126 is float and 5125 is unsigned int.
        doc = json::parse(R"({
            "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
            "nodes": [{"name": "Tri", "mesh": 0}],
            "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
            "accessors": [
                {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
                {"bufferView": 1, "componentType": 5125, "count": 3, "type": "SCALAR"}],
            "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                            {"buffer": 0, "byteOffset": 36, "byteLength": 12}]})");
    }

    json& Accessor(int i) { return doc["accessors"][i]; }
    json& Primitive() { return doc["meshes"][0]["primitives"][0]; }
    // A node chain `levels` deep with the triangle at its end.
    void Chain(int levels) {
        // Node i has node i + 1 as its only child, and the scene still starts at node 0. With
        // 1,025 levels the last node is number 1024, the first one past the limit. The nodes are a
        // flat list, so even 100,000 levels need no recursion here.
        doc["nodes"] = json::array();
        for (int i = 0; i < levels; ++i) {
            json n = {{"name", "n" + std::to_string(i)}};
            // The braces make an array of one element, as the format wants for children.
            if (i + 1 < levels) n["children"] = {i + 1};
            if (i + 1 == levels) n["mesh"] = 0;
            doc["nodes"].push_back(n);
        }
    }
    std::string Text() const {
        // Works on a copy, so calling it does not change the model.
        json d = doc;
        // One buffer, held in the file as a data URI, so that a case needs no second file.
        d["buffers"] = {{{"byteLength", bytes.size()},
                         {"uri", "data:application/octet-stream;base64," + Base64(bytes)}}};
        // Position 1 is just after the opening brace, so the raw members have to end with a comma.
        // An empty string leaves the text as it was.
        return d.dump().insert(1, rawMembers);
    }
};

class GltfHostileFileTest : public ::testing::Test {
protected:
    // A new temporary content folder for each test, so the files one test writes are not there for
    // the next.
    void SetUp() override { tw = TestWorld::WithTempContent(); }
    std::string Path(const std::string& name) const {
        return tw->contentRoot() + "/models/" + name;
    }
    // Returns the full path, which is what the loader takes and what its errors are compared with.
    std::string Write(const std::string& name, const std::string& text) {
        tw->WriteContent("models/" + name, text);
        return Path(name);
    }
    std::unique_ptr<TestWorld> tw;
};

// The starting point for the table below: as the plain model loads, a refusal there comes from the
// one change its case makes.
TEST_F(GltfHostileFileTest, TheUnchangedModelLoadsWithItsIndicesReadExactly) {
    Model m;
    ModelData d;
    LoadError e;
    ASSERT_TRUE(LoadGltfModel(Write("ok.gltf", m.Text()), d, e)) << e.Message();
    // The corner swap that keeps the facing after the mirror.
    EXPECT_EQ(d.meshes[0].primitives[0].indices, (std::vector<std::uint32_t>{0, 2, 1}));
}

// Each case is one fault a hostile or broken file can carry; each is refused
// as one error naming the file, the place (a JSON pointer) and the reason.
TEST_F(GltfHostileFileTest, EachFaultIsOneErrorNamingTheFileThePlaceAndTheReason) {
    const std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        const char* what;
        std::function<void(Model&)> spoil;
        // Compared as the start of the reported place, so a case may name a parent of the exact
        // element. The reason only has to occur somewhere in the message.
        const char* where;
        const char* reason;
    };
    // Several numbers are picked to wrap in 64 bits and look harmless. 6148914691236517206
    // elements of 12 bytes come to 8 after wrapping, and an offset of 2^64 - 16 plus 36 bytes
    // comes to 20. Both would pass a bounds check that multiplies or adds first and compares
    // afterwards.
    const Case cases[] = {
        {"a count of 2^31 (it used to be allocated before the check)",
         [](Model& m) { m.Accessor(0)["count"] = 2147483648u; }, "/accessors/0", "run past"},
        {"a count whose product with the element size wraps to a small number",
         [](Model& m) { m.Accessor(0)["count"] = 6148914691236517206ull; }, "/accessors/0",
         "run past"},
        {"an accessor offset near 2^64", [&](Model& m) { m.Accessor(0)["byteOffset"] = kMax - 15; },
         "/accessors/0", "run past"},
        {"a buffer view offset near 2^64",
         [&](Model& m) { m.doc["bufferViews"][0]["byteOffset"] = kMax - 7; }, "/bufferViews/0",
         "run past"},
        {"a buffer view longer than its buffer",
         [](Model& m) { m.doc["bufferViews"][0]["byteLength"] = 1000; }, "/bufferViews/0",
         "run past"},
        {"a stride shorter than the element",
         [](Model& m) { m.doc["bufferViews"][0]["byteStride"] = 4; }, "/accessors/0", "stride"},
        {"a huge count without a buffer view",
         [](Model& m) {
             // An accessor without a buffer view stands for zeros, so there are no bytes to run
             // past. 2^40 elements of 12 bytes would be 12 TiB, which only a limit on the size
             // itself can refuse.
             m.Accessor(0).erase("bufferView");
             m.Accessor(0)["count"] = 1ull << 40;
         },
         "/accessors/0", "too large"},
        {"a component type glTF 2.0 does not allow (double)",
         [](Model& m) { m.Accessor(0)["componentType"] = 5130; }, "/accessors/0",
         "component type 5130"},
        {"an unsigned int index of 0xFFFFFFFF",
         [](Model& m) { Put(m.bytes, 40, std::uint32_t{0xFFFFFFFFu}); },
         "/meshes/0/primitives/0/indices", "index 4294967295"},
        {"an index one past the vertices", [](Model& m) { Put(m.bytes, 44, std::uint32_t{3}); },
         "/meshes/0/primitives/0/indices", "past the 3 vertices"},
        {"signed short indices",
         [](Model& m) {
             // Two bytes of -1 at the first index. Read as unsigned they would be 65535, but the
             // type alone is reason enough to refuse the accessor.
             m.Accessor(1)["componentType"] = 5122;
             Put(m.bytes, 36, std::int16_t{-1});
         },
         "/accessors/1", "unsigned"},
        {"float joints",
         [](Model& m) {
             // 48 bytes are just enough for three vertices of four floats, so the bounds are in
             // order and the component type is all that is wrong.
             m.doc["bufferViews"].push_back({{"buffer", 0}, {"byteLength", 48}});
             m.doc["accessors"].push_back(
                 {{"bufferView", 2}, {"componentType", 5126}, {"count", 3}, {"type", "VEC4"}});
             m.Primitive()["attributes"]["JOINTS_0"] = 2;
         },
         "/accessors/2", "unsigned bytes or shorts"},
        {"a joint its skin does not have",
         [](Model& m) {
             // The index bytes read as unsigned byte joints: 0, 1 and 2.
             m.doc["accessors"].push_back(
                 {{"bufferView", 1}, {"componentType", 5121}, {"count", 3}, {"type", "VEC4"}});
             m.Primitive()["attributes"]["JOINTS_0"] = 2;
             // Which skin goes with a mesh is known only at the node that names both, so the error
             // points to the node. The skin has one joint, number 0, which makes vertex 1 the
             // first to name one that is not there.
             m.doc["nodes"] = json::parse(R"([{"mesh": 0, "skin": 0}, {"name": "Bone"}])");
             m.doc["scenes"][0]["nodes"] = {0, 1};
             m.doc["skins"] = json::parse(R"([{"joints": [1]}])");
         },
         "/nodes/0", "names joint 1"},
        {"a position that is not a number",
         [](Model& m) { Put(m.bytes, 4, std::numeric_limits<float>::quiet_NaN()); }, "/accessors/0",
         "not finite"},
        {"a translation too large for a float",
         [](Model& m) {
             // 1e300 is an ordinary double, so the JSON is valid. It is the step down to float,
             // which ends near 3.4e38, that cannot hold it.
             m.doc["nodes"][0]["translation"] = {1e300, 0, 0};
         },
         "/nodes/0", "not finite"},
        {"asset version 1.0", [](Model& m) { m.doc["asset"]["version"] = "1.0"; }, "/asset",
         "not 2.x"},
        {"asset version 3.0", [](Model& m) { m.doc["asset"]["version"] = "3.0"; }, "/asset",
         "not 2.x"},
        {"a minimum version above 2.0", [](Model& m) { m.doc["asset"]["minVersion"] = "2.1"; },
         "/asset", "2.1"},
        {"a required extension",
         [](Model& m) {
             // Named in both lists, as the format asks of a required extension, so that the
             // requirement is the only thing to object to.
             m.doc["extensionsUsed"] = {"KHR_draco_mesh_compression"};
             m.doc["extensionsRequired"] = {"KHR_draco_mesh_compression"};
         },
         "/extensionsRequired", "KHR_draco_mesh_compression"},
        {"morph targets",
         [](Model& m) {
             m.Primitive()["targets"] = {{{"POSITION", 0}}};
         },
         "/meshes/0/primitives/0", "morph targets"},
        {"an animation of morph weights",
         [](Model& m) {
             m.doc["animations"] = json::parse(R"([{"samplers": [{"input": 1, "output": 1}],
                 "channels": [{"sampler": 0, "target": {"node": 0, "path": "weights"}}]}])");
         },
         "/animations/0/channels/0", "morph target weights"},
        {"an animation sampler without keys",
         [](Model& m) {
             // Becomes accessor 2, the sampler's key times. An accessor with no elements passes
             // the checks on its bytes, so the sampler has to notice.
             m.doc["accessors"].push_back(
                 {{"bufferView", 0}, {"componentType", 5126}, {"count", 0}, {"type", "SCALAR"}});
             m.doc["animations"] = json::parse(R"([{"samplers": [{"input": 2, "output": 0}],
                 "channels": [{"sampler": 0, "target": {"node": 0, "path": "translation"}}]}])");
         },
         "/animations/0/samplers/0", "no keys"},
        {"a node tree 1,025 levels deep", [](Model& m) { m.Chain(1025); }, "/nodes/1024",
         "deeper than 1024"},
        {"a node chain 100,000 levels deep", [](Model& m) { m.Chain(100000); }, "/nodes/1024",
         "deeper than 1024"},
        {"a child list that loops",
         [](Model& m) {
             // Each node is the other's child, so following children from the scene's root would
             // never end.
             m.doc["nodes"] = json::parse(R"([{"children": [1]}, {"children": [0]}])");
         },
         "/nodes", "cycle"},
        {"a scene that names its root twice",
         [](Model& m) {
             m.doc["scenes"][0]["nodes"] = {0, 0};
         },
         "/scenes/0", "bad root"},
        {"a default scene that does not exist", [](Model& m) { m.doc["scene"] = 4; }, "/scene",
         "scene 4"},
        {"a sparse index past the count",
         [](Model& m) {
             // Offset 8 in view 1 is byte 44 of the buffer, where the 3 is written below. Three
             // elements allow indices 0 to 2. The same bytes are also the triangle's last index,
             // but the sparse list is what must be reported.
             m.Accessor(0)["sparse"] = json::parse(R"({"count": 1,
                 "indices": {"bufferView": 1, "byteOffset": 8, "componentType": 5125},
                 "values": {"bufferView": 0}})");
             Put(m.bytes, 44, std::uint32_t{3});
         },
         "/accessors/0/sparse/indices", "index 3"},
        {"sparse indices that do not increase",
         [](Model& m) {
             // Reads bytes 40 and 44 as the indices 2 and 1. Both are in range, so only their
             // order is wrong.
             m.Accessor(0)["sparse"] = json::parse(R"({"count": 2,
                 "indices": {"bufferView": 1, "byteOffset": 4, "componentType": 5125},
                 "values": {"bufferView": 0}})");
             Put(m.bytes, 40, std::uint32_t{2});
             Put(m.bytes, 44, std::uint32_t{1});
         },
         "/accessors/0/sparse/indices", "index 1"},
        {"a sparse count above the accessor's",
         [](Model& m) {
             // Byte-sized indices let four of them fit in the 12-byte view, so the count is
             // refused for itself and not for running past the view.
             m.Accessor(0)["sparse"] = json::parse(R"({"count": 4,
                 "indices": {"bufferView": 1, "componentType": 5121},
                 "values": {"bufferView": 0}})");
         },
         "/accessors/0/sparse", "count 4"},
        {"sparse values past their buffer view",
         [](Model& m) {
             // Three positions from offset 12 need bytes 12 to 47 of a view that is 36 long.
             m.Accessor(0)["sparse"] = json::parse(R"({"count": 3,
                 "indices": {"bufferView": 1, "componentType": 5121},
                 "values": {"bufferView": 0, "byteOffset": 12}})");
             // Stored as the bytes 0, 1, 2, 0, which gives three valid, increasing indices and
             // leaves the values as the only fault.
             Put(m.bytes, 36, std::uint32_t{0x020100});
         },
         "/accessors/0/sparse/values", "run past"},
        {"an image in a buffer view past its buffer",
         [](Model& m) {
             // Bytes 40 to 4136 of a 48-byte buffer. The image is what uses the view, but the
             // error belongs to the view.
             m.doc["bufferViews"].push_back(
                 {{"buffer", 0}, {"byteOffset", 40}, {"byteLength", 4096}});
             m.doc["images"] = {{{"bufferView", 2}, {"mimeType", "image/png"}}};
         },
         "/bufferViews/2", "run past"},
        {"JSON nested 100,000 levels deep in extras",
         [](Model& m) {
             // Put in as text, because building and dumping a value nested this deep would strain
             // the test's own JSON library before the loader saw it.
             m.rawMembers =
                 "\"extras\": " + std::string(100000, '[') + std::string(100000, ']') + ", ";
         },
         "", "nesting deeper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model m;
        c.spoil(m);
        const std::string file = Write("bad.gltf", m.Text());
        ModelData d;
        LoadError e;
        // The time is checked because a huge count or a long chain might still be refused in the
        // end, but only after a long wait. The limit is generous so that slow machines pass.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(LoadGltfModel(file, d, e));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 5.0) << "a bad file is refused quickly";
        EXPECT_EQ(e.file, file);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. An empty place, as in the case of deeply nested JSON, matches whatever is
        // reported.
        EXPECT_EQ(e.where.rfind(c.where, 0), 0u) << e.Message();
        EXPECT_NE(e.reason.find(c.reason), std::string::npos) << e.Message();
        EXPECT_TRUE(d.nodes.empty() && d.meshes.empty()) << "nothing of a refused file is kept";
    }
}

// Models in shapes the format allows that used to be refused or misread.
TEST_F(GltfHostileFileTest, SparseAccessorsAndLaterMinorVersionsAreRead) {
    struct Case {
        const char* what;
        std::function<void(Model&)> change;
        std::vector<Vector3> positions;  // in the engine's axes (x mirrored)
    };
    const Case cases[] = {
        {"sparse values over zeros",
         [](Model& m) {
             // Vertex 0 is not in the sparse list and so stays at zero. The indices at bytes 40
             // and 44 are 1 and 2, and they get (1, 0, 0) and (0, 1, 0), the first of which is
             // mirrored to (-1, 0, 0).
             m.Accessor(0).erase("bufferView");
             // Vertices 1 and 2 from the first two positions of view 0.
             m.Accessor(0)["sparse"] = json::parse(R"({"count": 2,
                 "indices": {"bufferView": 1, "byteOffset": 4, "componentType": 5125},
                 "values": {"bufferView": 0, "byteOffset": 12}})");
         },
         {{0, 0, 0}, {-1, 0, 0}, {0, 1, 0}}},
        {"sparse values over a buffer view",
         [](Model& m) {
             // Replaces one vertex of three: the index at byte 44 is 2, and the value at offset 12
             // is (1, 0, 0). Vertex 2 therefore ends up on top of vertex 1, while 0 and 1 keep
             // what the buffer view gave them.
             m.Accessor(0)["sparse"] = json::parse(R"({"count": 1,
                 "indices": {"bufferView": 1, "byteOffset": 8, "componentType": 5125},
                 "values": {"bufferView": 0, "byteOffset": 12}})");
         },
         {{0, 0, 0}, {-1, 0, 0}, {-1, 0, 0}}},
        {"asset version 2.1",
         [](Model& m) { m.doc["asset"]["version"] = "2.1"; },
         {{0, 0, 0}, {-1, 0, 0}, {0, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model m;
        c.change(m);
        ModelData d;
        LoadError e;
        ASSERT_TRUE(LoadGltfModel(Write("good.gltf", m.Text()), d, e)) << e.Message();
        const auto& p = d.meshes[0].primitives[0].positions;
        // Fatal, since the loop indexes the expected positions by the loaded count.
        ASSERT_EQ(p.size(), c.positions.size());
        for (std::size_t i = 0; i < p.size(); ++i) {
            EXPECT_FLOAT_EQ(p[i].x, c.positions[i].x) << i;
            EXPECT_FLOAT_EQ(p[i].y, c.positions[i].y) << i;
            EXPECT_FLOAT_EQ(p[i].z, c.positions[i].z) << i;
        }
    }
}

TEST_F(GltfHostileFileTest, ATreeAtTheDepthLimitLoadsAndIsBuiltWhole) {
    Model m;
    // The limit itself is allowed, and one level more is refused in the table above. Together they
    // pin the boundary from both sides.
    m.Chain(kMaxModelDepth);
    ModelData d;
    LoadError e;
    ASSERT_TRUE(LoadGltfModel(Write("deep.gltf", m.Text()), d, e)) << e.Message();
    // The data is moved into shared ownership, the form in which InstantiateModel takes a model.
    auto model = std::make_shared<ModelData>(std::move(d));
    SceneObject& root = tw->world().CreateObject("Root");
    auto made = InstantiateModel(tw->world(), model, &root.GetTransform());
    ASSERT_EQ(made.size(), static_cast<std::size_t>(kMaxModelDepth));
    Transform* t = &root.GetTransform();
    // Follows the single child down level by level. The child count is a fatal check because
    // Child(0) needs a child, and the comparison with made[i] shows that the returned objects are
    // in node order.
    for (int i = 0; i < kMaxModelDepth; ++i) {
        ASSERT_EQ(t->ChildCount(), 1) << "level " << i;
        t = t->Child(0);
        ASSERT_EQ(&t->Owner(), made[i]);
    }
    // The mesh is on the last node, so it is present only if the build reached the very end.
    EXPECT_NE(made.back()->GetComponent<ModelMesh>(), nullptr);
}

// Such models never pass through the loader and its checks, so InstantiateModel has to find a bad
// tree itself, before it creates objects.
TEST_F(GltfHostileFileTest, AModelBuiltInCodeTooDeepOrReachingANodeTwiceIsNotInstantiated) {
    struct Case {
        const char* what;
        std::function<void(ModelData&)> build;
    };
    const Case cases[] = {
        {"a chain 100,000 levels deep",
         [](ModelData& d) {
             // The second argument is the parent's index and -1 makes a root, so node 0 is the
             // root and each later node hangs from the one before.
             for (int i = 0; i < 100000; ++i)
                 d.AddNode("n" + std::to_string(i), i - 1, {});
         }},
        {"a child under two parents",
         [](ModelData& d) {
             d.AddNode("a", -1, {});
             d.AddNode("b", 0, {});
             d.AddNode("c", 0, {});
             // Node 1 is already a child of node 0, so a walk from the root would come to it twice
             // and build it twice.
             d.nodes[2].children.push_back(1);
         }},
        {"a child out of range",
         [](ModelData& d) {
             d.AddNode("a", -1, {});
             // The model has only node 0, so 7 names nothing.
             d.nodes[0].children.push_back(7);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto model = std::make_shared<ModelData>();
        // The path is how the error names a model, and the text expected below contains it.
        model->path = "built";
        c.build(*model);
        SceneObject& root = tw->world().CreateObject("Root");
        auto made = InstantiateModel(tw->world(), model, &root.GetTransform());
        EXPECT_EQ(root.GetTransform().ChildCount(), 0);
        // Accepts an empty list as well as one of null entries. What matters is that no object
        // comes back and that the root has no children.
        for (SceneObject* o : made)
            EXPECT_EQ(o, nullptr);
        auto errors = tw->log().Texts(LogLevel::Error);
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.back().find("model built is not instantiated"), std::string::npos)
            << errors.back();
        // Otherwise the error of one case could satisfy the check of the next.
        tw->log().Clear();
    }
}

// A model path that is no regular file, or is too large, is refused at once
// and never read whole; so are the buffers a model names beside it.
TEST_F(GltfHostileFileTest, FilesThatAreNotRegularOrTooLargeAreRefusedWithoutReadingThem) {
    const std::string models = tw->contentRoot() + "/models";
    // Written only so that the models folder exists: mkdir and mkfifo do not create missing
    // parents.
    Write("placeholder", "");
    ASSERT_EQ(::mkdir((models + "/folder.gltf").c_str(), 0755), 0);
    // Opening a FIFO for reading normally blocks until something writes to it, so a loader that
    // did not look at the file type first would hang here.
    ASSERT_EQ(::mkfifo((models + "/pipe.gltf").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir((models + "/folder.bin").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo((models + "/pipe.bin").c_str(), 0644), 0);
    { std::ofstream big(models + "/big.gltf"); }
    // Stretches the empty file to 65 MiB without writing data, so the test gets a large file at
    // little cost in time or disk space.
    ASSERT_EQ(::truncate((models + "/big.gltf").c_str(), 65 << 20), 0);
    // The file really exists one folder up, so the refusal has to come from where it is and not
    // from its being missing.
    Write("../outside.bin", std::string(36, '\0'));
    // Bypasses Text(), which would embed the bytes, and names a file as the buffer instead.
    auto naming = [](const std::string& uri) {
        Model m;
        json d = m.doc;
        d["buffers"] = {{{"byteLength", 48}, {"uri", uri}}};
        return d.dump();
    };
    struct Case {
        const char* what;
        std::string file;
        const char* reason;
    };
    const Case cases[] = {
        {"a folder", models + "/folder.gltf", "folder"},
        {"a FIFO", models + "/pipe.gltf", "FIFO"},
        {"a file over the size limit", models + "/big.gltf", "larger than the limit"},
        {"a buffer that is a folder", Write("a.gltf", naming("folder.bin")), "folder"},
        {"a buffer that is a FIFO", Write("b.gltf", naming("pipe.bin")), "FIFO"},
        {"a buffer outside the model's folder", Write("c.gltf", naming("../outside.bin")),
         "outside the model's folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelData d;
        LoadError e;
        EXPECT_FALSE(LoadGltfModel(c.file, d, e));
        // The error names the model even when the buffer beside it is at fault, as the model is
        // the file that was asked for.
        EXPECT_EQ(e.file, c.file);
        EXPECT_NE(e.reason.find(c.reason), std::string::npos) << e.Message();
    }
}

TEST_F(GltfHostileFileTest, ADamagedBinaryFileIsRefusedBeforeItsJsonIsRead) {
    // A binary file of one JSON chunk; the case damages its header.
    auto glb = [](std::string json, std::uint32_t version, int totalDelta, int chunkDelta) {
        // Chunks are padded to a multiple of 4, JSON with spaces. The outer remainder keeps a
        // length that already fits from gaining four more: 29 bytes get 3 spaces, 32 get none.
        json.append((4 - json.size() % 4) % 4, ' ');
        std::string out = "glTF";
        Put(out, 4, version);
        // 20 is the 12-byte file header plus the 8-byte chunk header. The 29-byte document pads to
        // 32, so an honest total is 52, and a delta of 64 claims 116.
        Put(out, 8, static_cast<std::uint32_t>(20 + json.size() + totalDelta));
        Put(out, 12, static_cast<std::uint32_t>(json.size() + chunkDelta));
        Put(out, 16, std::uint32_t{0x4E4F534Au});
        return out + json;
    };
    const std::string ok = R"({"asset": {"version": "2.0"}})";
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // The first case gives its length of 8 explicitly, because a plain literal would end at the
    // first zero byte. The last case has a correct header, so it gets through to the JSON parser
    // and must fail there for its nesting.
    const Case cases[] = {
        {"a header cut short", std::string("glTF\2\0\0\0", 8), "not a glTF 2.0 binary"},
        {"container version 1", glb(ok, 1, 0, 0), "not a glTF 2.0 binary"},
        {"a total length that is not the file's", glb(ok, 2, 64, 0), "not a glTF 2.0 binary"},
        {"a JSON chunk past the end", glb(ok, 2, 0, 1 << 30), "not a glTF 2.0 binary"},
        {"JSON nested 100,000 levels deep",
         glb(R"({"asset": {"version": "2.0"}, "extras": )" + std::string(100000, '[') +
                 std::string(100000, ']') + "}",
             2, 0, 0),
         "nesting deeper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = Write("bad.glb", c.bytes);
        ModelData d;
        LoadError e;
        EXPECT_FALSE(LoadGltfModel(file, d, e));
        EXPECT_EQ(e.file, file);
        EXPECT_NE(e.reason.find(c.reason), std::string::npos) << e.Message();
    }
}

TEST_F(GltfHostileFileTest, TheLibraryListsTheModelsThatFailedToLoad) {
    Write("good.gltf", Model().Text());
    Write("broken.gltf", "{ not a model");
    // Valid JSON with a version that is not accepted, next to a file that is not JSON at all, so
    // that both kinds of failure are listed.
    Model old;
    old.doc["asset"]["version"] = "1.0";
    Write("old.gltf", old.Text());
    // Shows that the list starts out empty, so the two entries counted below come from this test.
    EXPECT_TRUE(Models().Failures().empty());
    ASSERT_NE(Models().Load("models/good.gltf"), nullptr);
    EXPECT_EQ(Models().Load("models/old.gltf"), nullptr);
    EXPECT_EQ(Models().Load("models/broken.gltf"), nullptr);
    // Loading the broken model a second time must fail again without adding a second entry.
    EXPECT_EQ(Models().Load("models/broken.gltf"), nullptr);
    auto failed = Models().Failures();
    ASSERT_EQ(failed.size(), 2u);
    // The older version failed first but is listed second, so the order is not that of the
    // failures; it agrees with sorting by path. Entries hold full paths, although Load was given
    // paths relative to the content folder.
    EXPECT_EQ(failed[0].file, Path("broken.gltf"));
    EXPECT_EQ(failed[1].file, Path("old.gltf"));
    EXPECT_NE(failed[1].reason.find("1.0"), std::string::npos) << failed[1].Message();
}

}  // namespace
}  // namespace fps::test
