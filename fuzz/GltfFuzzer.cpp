// libFuzzer harness for the glTF loader and model instantiation: every input
// is read as a model file; a model that loads is instantiated under a scene
// object, its joint matrices computed and its clips sampled, then removed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationRegistration.h"
#include "engine/anim/GltfLoader.h"
#include "engine/anim/ModelInstance.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace {

fps::World& FuzzWorld() {
    static fps::World* world = [] {
        fps::Log::SetQuiet(true);
        fps::RegisterCoreTypes();
        fps::RegisterAnimationTypes();
        return new fps::World();
    }();
    return *world;
}

void Exercise(fps::World& world, const std::shared_ptr<const fps::ModelData>& model) {
    fps::SceneObject& root = world.CreateObject("FuzzRoot");
    std::vector<fps::SceneObject*> made = fps::InstantiateModel(world, model, &root.GetTransform());
    std::vector<fps::Matrix4x4> joints;
    for (fps::SceneObject* o : made)
        if (o)
            if (auto* mesh = o->GetComponent<fps::ModelMesh>()) mesh->JointMatrices(joints);
    for (const fps::AnimationClip& clip : model->clips)
        for (const fps::AnimationCurve& curve : clip.curves) {
            float v[4];
            for (float t : {-1.0f, 0.0f, clip.length * 0.37f, clip.length, clip.length * 2 + 1})
                curve.Sample(t, v);
        }
    world.DestroyImmediate(root);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fps::World& world = FuzzWorld();
    auto model = std::make_shared<fps::ModelData>();
    fps::LoadError error;
    // A folder that does not exist: files a model names beside it are never found.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (fps::ReadGltfModel(bytes, "/nonexistent-fuzz-folder/model.gltf", *model, error))
        Exercise(world, model);
    return 0;
}
