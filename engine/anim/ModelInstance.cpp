/*
 * Turns shared, read-only model data into scene objects. ModelInstance loads its model when
 * created and hands it to InstantiateModel, which checks the tree, makes the objects and then
 * attaches a ModelMesh to those with a mesh. Each ModelMesh holds a share of the model and refers
 * to meshes and skins by index, so the data outlives any single user. The renderer-side getters
 * work from those indices and the joint references.
 */
#include "engine/anim/ModelInstance.h"

#include "engine/anim/ModelLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace fps {

void ModelMesh::Reflect(TypeBuilder<ModelMesh>&) {}

void ModelInstance::Reflect(TypeBuilder<ModelInstance>& b) {
    b.Field("model", &ModelInstance::model);
}

// Null when there is no model or the index is out of range, -1 included.
const MeshData* ModelMesh::Mesh() const {
    return model && mesh >= 0 && mesh < static_cast<int>(model->meshes.size())
               ? &model->meshes[mesh]
               : nullptr;
}

const SkinData* ModelMesh::Skin() const {
    return model && skin >= 0 && skin < static_cast<int>(model->skins.size()) ? &model->skins[skin]
                                                                              : nullptr;
}

void ModelMesh::JointMatrices(std::vector<Matrix4x4>& out) const {
    out.clear();
    const SkinData* s = Skin();
    if (!s) return;
    Matrix4x4 toMesh = GetTransform().WorldToLocal();
    for (std::size_t i = 0; i < joints.size() && i < s->inverseBindMatrices.size(); ++i) {
        // A joint that is gone still gets a matrix, so later entries keep the positions that the
        // vertex joint indices refer to.
        Transform* j = joints[i].Get();
        out.push_back(j ? toMesh * j->LocalToWorld() * s->inverseBindMatrices[i] : Matrix4x4{});
    }
}

namespace {

// Whether the tree under the roots is one a scene can hold: every node in
// range and reached once, no deeper than kMaxModelDepth. Models built in code
// skip the loader's checks, so they are checked here.
bool TreeFits(const ModelData& model, std::string& why) {
    const int count = static_cast<int>(model.nodes.size());
    std::vector<bool> seen(model.nodes.size(), false);
    std::vector<std::pair<int, int>> stack;  // node, depth
    for (int r : model.roots)
        stack.push_back({r, 1});
    while (!stack.empty()) {
        auto [n, depth] = stack.back();
        stack.pop_back();
        // Marking on pop rather than on push is enough: a node pushed twice is caught at its
        // second pop. This also ends the walk on a cycle, since a node's children are pushed only
        // once.
        if (n < 0 || n >= count || seen[n]) {
            why = "node " + std::to_string(n) + " is out of range or reached twice";
            return false;
        }
        if (depth > kMaxModelDepth) {
            why = "the node tree is deeper than " + std::to_string(kMaxModelDepth) + " levels";
            return false;
        }
        seen[n] = true;
        for (int c : model.nodes[n].children)
            stack.push_back({c, depth + 1});
    }
    return true;
}

}  // namespace

std::vector<SceneObject*> InstantiateModel(World& world, std::shared_ptr<const ModelData> model,
                                           Transform* parent) {
    // Indexed by node. Entries stay null for nodes that no root reaches, and for all nodes when
    // the tree is refused.
    std::vector<SceneObject*> made(model->nodes.size(), nullptr);
    std::string why;
    if (!TreeFits(*model, why)) {
        Log::Error("model " + model->path + " is not instantiated: " + why);
        return made;
    }
    // Depth first, children in their order, as the scene lists them.
    std::vector<std::pair<int, Transform*>> stack;
    // Pushed in reverse because the stack pops the last entry first: roots 0 and 3 go in as 3, 0,
    // so 0 and its whole subtree are made before 3.
    for (auto r = model->roots.rbegin(); r != model->roots.rend(); ++r)
        stack.push_back({*r, parent});
    while (!stack.empty()) {
        auto [n, under] = stack.back();
        stack.pop_back();
        const NodeData& node = model->nodes[n];
        SceneObject& o = world.CreateObject(node.name, under);
        Transform& t = o.GetTransform();
        t.SetLocalPosition(node.translation);
        t.SetLocalRotation(node.rotation);
        t.SetLocalScale(node.scale);
        made[n] = &o;
        for (auto c = node.children.rbegin(); c != node.children.rend(); ++c)
            stack.push_back({*c, &t});
    }
    // A second pass, because a skin may name joints whose objects are made after the mesh's own
    // object.
    for (std::size_t n = 0; n < model->nodes.size(); ++n) {
        const NodeData& node = model->nodes[n];
        if (!made[n] || node.mesh < 0) continue;
        auto* mesh = made[n]->AddComponent<ModelMesh>();
        mesh->model = model;
        mesh->mesh = node.mesh;
        mesh->skin = node.skin;
        if (const SkinData* s = mesh->Skin())
            for (int j : s->joints) {
                // Unknown joints are added as null instead of skipped, which keeps the list
                // aligned with the inverse bind matrices.
                const bool known = j >= 0 && j < static_cast<int>(made.size()) && made[j];
                mesh->joints.emplace_back(known ? &made[j]->GetTransform() : nullptr);
            }
    }
    return made;
}

void ModelInstance::OnCreate() {
    if (model.empty()) return;
    data_ = Models().Load(model);
    if (!data_ || data_->roots.empty()) return;
    // The first root's name stands for the whole tree. `data_` is already set by now, so Data()
    // also answers for an object that keeps its copied tree.
    if (GetTransform().Find(data_->nodes[data_->roots[0]].name)) return;
    InstantiateModel(GetWorld(), data_, &GetTransform());
}

}  // namespace fps
