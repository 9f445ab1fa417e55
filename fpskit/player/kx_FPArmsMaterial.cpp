/*
 * Recolours the first-person arms for a team by swapping each mesh's model for a tinted copy. A
 * selection is remembered and applied at once, then again at start. Applying traces the mesh's
 * present model back to its source and asks the cache in variants_ for that source's copy in the
 * team's colour, building it if needed.
 */
#include "fpskit/player/kx_FPArmsMaterial.h"

#include "engine/anim/ModelData.h"
#include "engine/anim/ModelInstance.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

void kx_ArmsTeamMaterial::Reflect(fps::TypeBuilder<kx_ArmsTeamMaterial>& b) {
    b.Field("team", &kx_ArmsTeamMaterial::team).Field("color", &kx_ArmsTeamMaterial::color);
}

void kx_FPArmsMaterial::Reflect(fps::TypeBuilder<kx_FPArmsMaterial>& b) {
    b.Field("teamMaterials", &kx_FPArmsMaterial::teamMaterials)
        .Field("armsRenderers", &kx_FPArmsMaterial::armsRenderers)
        .Field("materialName", &kx_FPArmsMaterial::materialName)
        .Validate([](kx_FPArmsMaterial& m, fps::LoadContext& ctx) {
            // Each entry is compared with the ones before it, because MaterialOf returns the first
            // match and would hide a later one. Teams 1, 2, 1 fail as entry 2 against entry 0.
            for (std::size_t i = 0; i < m.teamMaterials.size(); ++i)
                for (std::size_t j = 0; j < i; ++j)
                    if (m.teamMaterials[i].team == m.teamMaterials[j].team)
                        return ctx.FailAt("teamMaterials", "entry " + std::to_string(i) +
                                                               " names the same team as entry " +
                                                               std::to_string(j));
            return true;
        });
}

const kx_ArmsTeamMaterial* kx_FPArmsMaterial::MaterialOf(Team team) const {
    for (const kx_ArmsTeamMaterial& m : teamMaterials)
        if (m.team == team) return &m;
    return nullptr;
}

bool kx_FPArmsMaterial::SelectMaterial(Team team) {
    if (!MaterialOf(team)) {
        fps::Log::Warning("kx_FPArmsMaterial on '" + Owner().Name() + "': no material for team " +
                          std::to_string(static_cast<int>(team)));
        return false;
    }
    selected_ = team;
    Apply();
    return true;
}

void kx_FPArmsMaterial::OnStart() {
    if (selected_ != Team::None) Apply();
}

// Maps a tinted copy back to its source; a model that is no known copy is its own source. Without
// this, a second selection would tint the first copy and cache it under the wrong key.
std::shared_ptr<const fps::ModelData> kx_FPArmsMaterial::OriginalOf(
    const std::shared_ptr<const fps::ModelData>& model) const {
    for (const Variant& v : variants_)
        if (v.model == model) return v.original;
    return model;
}

// The cache is keyed by source and team, not by colour, so a copy keeps the colour it was built
// with.
std::shared_ptr<const fps::ModelData> kx_FPArmsMaterial::VariantOf(
    std::shared_ptr<const fps::ModelData> original, const kx_ArmsTeamMaterial& material) {
    for (const Variant& v : variants_)
        if (v.original == original && v.team == material.team) return v.model;
    auto copy = std::make_shared<fps::ModelData>(*original);
    for (fps::MaterialData& m : copy->materials)
        if (materialName.empty() || m.name == materialName) m.baseColor = material.color;
    variants_.push_back({std::move(original), material.team, copy});
    return copy;
}

void kx_FPArmsMaterial::Apply() {
    const kx_ArmsTeamMaterial* material = MaterialOf(selected_);
    if (!material) return;
    std::vector<fps::ModelMesh*> meshes;
    if (armsRenderers.empty()) {
        Owner().GetComponentsInChildren(meshes, true);
    } else {
        for (const auto& r : armsRenderers)
            if (fps::ModelMesh* mm = r.Get()) meshes.push_back(mm);
    }
    for (fps::ModelMesh* mm : meshes)
        if (mm->model) mm->model = VariantOf(OriginalOf(mm->model), *material);
}
