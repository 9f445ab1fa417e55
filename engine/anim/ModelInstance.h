#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/ModelData.h"
#include "engine/core/Component.h"

namespace fps {

class SceneObject;
class Transform;
class World;

// Renderer data of one node's mesh (drawn by the renderer).
class ModelMesh : public Component {
    FPS_TYPE(ModelMesh, Component)

public:
    std::shared_ptr<const ModelData> model;
    int mesh = -1;
    int skin = -1;
    // Joint transforms of the skin, in the skin's joint order.
    std::vector<Ref<Transform>> joints;

    const MeshData* Mesh() const;
    const SkinData* Skin() const;
    // Joint matrices (joint world matrix × inverse bind matrix, in the mesh
    // object's space), for skinning; `out` gets one per joint.
    void JointMatrices(std::vector<Matrix4x4>& out) const;
};

// Builds a model's node tree under its scene object when created, once (a
// copy of an object that already has the tree keeps the copied one).
class ModelInstance : public Component {
    FPS_TYPE(ModelInstance, Component)

public:
    std::string model;  // "models/soldier.gltf"

    const ModelData* Data() const { return data_.get(); }

protected:
    void OnCreate() override;

private:
    std::shared_ptr<const ModelData> data_;
};

// Makes one scene object per node of `model` under `parent` (with mesh data
// on the nodes that carry a mesh); returns the objects by node index. A tree
// deeper than kMaxModelDepth, or one that reaches a node twice, is logged and
// makes nothing.
std::vector<SceneObject*> InstantiateModel(World& world, std::shared_ptr<const ModelData> model,
                                           Transform* parent);

}  // namespace fps
