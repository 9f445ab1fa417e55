#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "fpskit/core/kx_Enums.h"

namespace fps {
class ModelMesh;
struct ModelData;
}  // namespace fps

// One team's look of the first-person arms.
struct kx_ArmsTeamMaterial {
    FPS_RECORD(kx_ArmsTeamMaterial)
    Team team = Team::Team1;
    fps::Color color{1, 1, 1, 1};
};

// The first-person arms' team materials. SelectMaterial(team) gives the
// arms' model materials the colour of that team's entry; each arms renderer
// then draws a recoloured copy of its model, made once per model and team and
// shared, so the loaded model itself (and every other user of it) keeps its
// colours.
class kx_FPArmsMaterial : public fps::Component {
    FPS_TYPE(kx_FPArmsMaterial, fps::Component)

public:
    // At most one entry per team; content naming a team twice is refused.
    std::vector<kx_ArmsTeamMaterial> teamMaterials;
    // The arms' meshes; empty: every model mesh under this object, found at
    // each selection (so arms built after the selection are coloured at start).
    std::vector<fps::Ref<fps::ModelMesh>> armsRenderers;
    // The model material that takes the team colour; empty: all of them.
    std::string materialName = "Arms";

    // False, with a warning, when no entry is for `team`: the arms keep their look.
    bool SelectMaterial(Team team);
    // The team of the last successful selection; None before any.
    Team SelectedTeam() const { return selected_; }
    const kx_ArmsTeamMaterial* MaterialOf(Team team) const;

protected:
    void OnStart() override;

private:
    struct Variant {
        std::shared_ptr<const fps::ModelData> original;
        Team team;
        std::shared_ptr<const fps::ModelData> model;
    };
    void Apply();
    std::shared_ptr<const fps::ModelData> VariantOf(std::shared_ptr<const fps::ModelData> original,
                                                    const kx_ArmsTeamMaterial& material);
    std::shared_ptr<const fps::ModelData> OriginalOf(
        const std::shared_ptr<const fps::ModelData>& model) const;

    Team selected_ = Team::None;
    std::vector<Variant> variants_;
};
