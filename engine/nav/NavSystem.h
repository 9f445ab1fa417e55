#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Layers.h"

class dtCrowd;

namespace fps {

class NavAgent;

// The navigation of one world: its navigation mesh and the agents on it.
// Agents move once per frame, in the animation phase (so root motion that
// sets an agent's velocity is used in the next frame's update). Created on
// first use through `world.System<NavSystem>()`.
class NavSystem : public WorldSystem {
public:
    static constexpr SystemOrder kOrder = SystemOrder::Navigation;
    // Agents at once on one mesh; more are refused with a log line.
    static constexpr int kMaxAgents = 256;
    // The largest agent radius the crowd plans for.
    static constexpr float kMaxAgentRadius = 2.0f;

    explicit NavSystem(World& world);
    ~NavSystem() override;
    NavSystem(const NavSystem&) = delete;
    NavSystem& operator=(const NavSystem&) = delete;

    void Animate(float deltaTime) override;
    void ComponentFreed(Component& c) override;

    // Replaces the mesh (null removes it); agents are placed on the new one.
    void SetMesh(std::unique_ptr<NavMesh> mesh);
    NavMesh* Mesh() const { return mesh_.get(); }
    // The mesh for a query by name; without one, says so in the log once.
    NavMesh* MeshFor(const char* query);
    // Builds the mesh from the static colliders of the loaded scenes.
    // Failures are logged and leave the old mesh.
    bool BuildFromScene(const NavMeshSettings& settings, LayerMask layers = kAllLayers);
    // Loads a mesh baked by NavMesh::Save (path relative to the content
    // folder unless absolute).
    bool LoadBaked(const std::string& path);

    // Moves every agent by `dt` seconds (Animate calls this each frame).
    void Update(float dt);
    int AgentCount() const { return static_cast<int>(agents_.size()); }
    // The crowd, for benchmarks that compare against it.
    dtCrowd* Crowd() const { return crowd_; }

    // For agents.
    void AddAgent(NavAgent& a);
    void RemoveAgent(NavAgent& a);
    bool RequestDestination(NavAgent& a, Vector3 target);
    void ResetPath(NavAgent& a);
    bool Warp(NavAgent& a, Vector3 p);
    void MoveAgentTo(NavAgent& a, Vector3 p);
    float ExactRemaining(const NavAgent& a) const;
    int TargetState(const NavAgent& a) const;
    bool PartialPath(const NavAgent& a) const;

private:
    void MakeCrowd();
    bool Place(NavAgent& a);
    void PushParams(NavAgent& a);
    void AfterUpdate(NavAgent& a, float dt);

    World& world_;
    std::unique_ptr<NavMesh> mesh_;
    dtCrowd* crowd_ = nullptr;
    std::vector<NavAgent*> agents_;
    std::vector<float> before_;  // agent positions before the crowd update
    mutable std::vector<float> corners_;
    bool warnedNoMesh_ = false;
};

}  // namespace fps
