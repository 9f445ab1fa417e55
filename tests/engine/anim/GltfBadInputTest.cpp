/*
 * Feeds the glTF loader one good triangle and a set of files each broken in one way, and checks
 * that a refusal comes back as false with a LoadError that names the file and gives a reason. The
 * JSON is put together in memory by Triangle, written under the temporary content folder by the
 * fixture and then loaded by its full path. The last test goes through ModelInstance and the
 * shared model library instead, where the point is how often a failure is logged.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/anim/GltfLoader.h"
#include "engine/anim/ModelInstance.h"
#include "engine/anim/ModelLibrary.h"
#include "engine/core/SceneObject.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

// One triangle with a buffer of 3 positions (36 bytes, base64 below), made
// wrong one way per case.
std::string Triangle(const std::string& patchNodes, const std::string& patchAccessor,
                     const std::string& extra = "") {
    // 0,0,0  1,0,0  0,1,0 as little-endian floats.
    const char* data =
        "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA";
    // The buffer is 3 vertices of 3 floats of 4 bytes, 36 in all, so an accessor asking for 4 VEC3
    // needs 48 and runs past it. extra is pasted just before the last brace and must bring its own
    // leading comma.
    return std::string(R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
        "nodes": )") +
           patchNodes + R"(,
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
        "accessors": [)" +
           patchAccessor + R"(],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}],
        "buffers": [{"byteLength": 36, "uri": ")" +
           data + R"("}])" + extra + "}";
}

const char* kNode = R"([{"name": "Tri", "mesh": 0}])";
const char* kPositions = R"({"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
    "min": [0, 0, 0], "max": [1, 1, 0]})";

class GltfBadInputTest : public ::testing::Test {
protected:
    void SetUp() override { tw = TestWorld::WithTempContent(); }
    std::string Write(const std::string& name, const std::string& text) {
        tw->WriteContent("models/" + name, text);
        return tw->contentRoot() + "/models/" + name;
    }
    std::unique_ptr<TestWorld> tw;
};

TEST_F(GltfBadInputTest, TheWellFormedTriangleLoads) {
    ModelData m;
    LoadError e;
    ASSERT_TRUE(LoadGltfModel(Write("ok.gltf", Triangle(kNode, kPositions)), m, e)) << e.Message();
    EXPECT_EQ(m.meshes[0].primitives[0].positions.size(), 3u);
    EXPECT_FLOAT_EQ(m.meshes[0].primitives[0].positions[1].x, -1) << "mirrored";
}

TEST_F(GltfBadInputTest, MalformedFilesAreOneErrorWithTheFileAndTheReason) {
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // Accessor 1 exists only in the last case. It rereads the start of the position buffer as
    // three scalar times, 0, 0, 0, so the keys stand still instead of increasing.
    const std::string anim =
        R"(, "animations": [{"samplers": [{"input": 1, "output": 0}],
             "channels": [{"sampler": 0, "target": {"node": 0, "path": "translation"}}]}])";
    const Case cases[] = {
        {"not JSON", "{\"asset\": ", ""},
        {"reads past its buffer",
         Triangle(kNode, R"({"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3"})"),
         ""},
        {"a node names a missing mesh", Triangle(R"([{"mesh": 3}])", kPositions), "mesh"},
        {"a child list loops",
         Triangle(R"([{"mesh": 0, "children": [1]}, {"children": [0]}])", kPositions), ""},
        {"key times that do not increase",
         Triangle(kNode,
                  std::string(kPositions) +
                      R"(, {"bufferView": 0, "componentType": 5126, "count": 3, "type": "SCALAR"})",
                  anim),
         "increase"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // c refers into the array, so &c - cases is its index and the files are bad_0.gltf to
        // bad_4.gltf.
        std::string file =
            Write(std::string("bad_") + std::to_string(&c - cases) + ".gltf", c.text);
        ModelData m;
        LoadError e;
        EXPECT_FALSE(LoadGltfModel(file, m, e));
        EXPECT_EQ(e.file, file);
        EXPECT_FALSE(e.reason.empty());
        EXPECT_NE(e.reason.find(c.reason), std::string::npos) << e.reason;
    }
    ModelData m;
    LoadError e;
    EXPECT_FALSE(LoadGltfModel(tw->contentRoot() + "/models/none.gltf", m, e));
    EXPECT_FALSE(e.reason.empty());
}

TEST_F(GltfBadInputTest, ABadModelIsLoggedOnceHoweverManyObjectsUseIt) {
    Write("broken.gltf", "{ not a model");
    for (int i = 0; i < 3; ++i) {
        SceneObject& o = tw->world().CreateObject("User");
        // Inactive while the path is set, so that activation meets a component that already names
        // its model.
        o.SetActive(false);
        o.AddComponent<ModelInstance>()->model = "models/broken.gltf";
        o.SetActive(true);
        EXPECT_EQ(o.GetTransform().ChildCount(), 0);
    }
    auto errors = tw->log().Texts(LogLevel::Error);
    // Three objects asked for the same path, so the failure has to be remembered per path and not
    // reported per user.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("models/broken.gltf"), std::string::npos) << errors[0];
    LoadError e;
    // Refused for the form of the path: the reason speaks of the path itself, not of a file that
    // could not be found.
    EXPECT_EQ(Models().Load("models/../secret.gltf", e), nullptr);
    EXPECT_NE(e.reason.find("not a valid model path"), std::string::npos);
}

}  // namespace
}  // namespace fps::test
