/*
 * Turns loaded model data into scene objects and computes the matrices that skin their meshes. On
 * creation a ModelInstance loads its model and has InstantiateModel build the node tree below its
 * own transform. The mesh components made there share the model data and hold references to the
 * joint transforms, which JointMatrices later reads.
 */
#include "engine/anim/ModelInstance.h"

#include "engine/anim/ModelLibrary.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace fps {

void ModelMesh::Reflect(TypeBuilder<ModelMesh>&) {}

void ModelInstance::Reflect(TypeBuilder<ModelInstance>& b) {
    b.Field("model", &ModelInstance::model);
}

const MeshData* ModelMesh::Mesh() const {
    return model && mesh >= 0 && mesh < static_cast<int>(model->meshes.size())
               ? &model->meshes[mesh]
               : nullptr;
}

const SkinData* ModelMesh::Skin() const {
    return model && skin >= 0 && skin < static_cast<int>(model->skins.size()) ? &model->skins[skin]
                                                                              : nullptr;
}

// The count is the smaller of the joint and inverse bind matrix counts, and zero without a valid
// skin. A missing joint still gets a default matrix, so later entries keep their joint index.
void ModelMesh::JointMatrices(std::vector<Matrix4x4>& out) const {
    out.clear();
    const SkinData* s = Skin();
    if (!s) return;
    Matrix4x4 toMesh = GetTransform().WorldToLocal();
    for (std::size_t i = 0; i < joints.size() && i < s->inverseBindMatrices.size(); ++i) {
        Transform* j = joints[i].Get();
        out.push_back(j ? toMesh * j->LocalToWorld() * s->inverseBindMatrices[i] : Matrix4x4{});
    }
}

// Requires a non-null model. Objects are made in a first pass and meshes attached in a second,
// because a skin may name joints that come later in the tree than the mesh node.
std::vector<SceneObject*> InstantiateModel(World& world, std::shared_ptr<const ModelData> model,
                                           Transform* parent) {
    std::vector<SceneObject*> made(model->nodes.size(), nullptr);
    // The lambda receives itself as `self` because it cannot name itself while its type is being
    // deduced.
    auto build = [&](auto&& self, int n, Transform* under) -> void {
        const NodeData& node = model->nodes[n];
        SceneObject& o = world.CreateObject(node.name, under);
        Transform& t = o.GetTransform();
        t.SetLocalPosition(node.translation);
        t.SetLocalRotation(node.rotation);
        t.SetLocalScale(node.scale);
        made[n] = &o;
        for (int c : node.children)
            self(self, c, &t);
    };
    for (int r : model->roots)
        build(build, r, parent);
    for (std::size_t n = 0; n < model->nodes.size(); ++n) {
        const NodeData& node = model->nodes[n];
        // Nodes not reachable from the model's roots were never created and stay null in the
        // result.
        if (!made[n] || node.mesh < 0) continue;
        auto* mesh = made[n]->AddComponent<ModelMesh>();
        mesh->model = model;
        mesh->mesh = node.mesh;
        mesh->skin = node.skin;
        if (const SkinData* s = mesh->Skin())
            for (int j : s->joints)
                mesh->joints.emplace_back(made[j] ? &made[j]->GetTransform() : nullptr);
    }
    return made;
}

void ModelInstance::OnCreate() {
    if (model.empty()) return;
    // Loaded before the check for an existing tree, so a copied object gets its Data() too.
    data_ = Models().Load(model);
    if (!data_ || data_->roots.empty()) return;
    if (GetTransform().Find(data_->nodes[data_->roots[0]].name)) return;
    InstantiateModel(GetWorld(), data_, &GetTransform());
}

}  // namespace fps
