#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavRegistration.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/PrimitiveColliders.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {

// A 30 x 30 m floor (top at y = 0) split by a wall along x = 0 from z = -15
// to z = 9, so the way from one side to the other goes round its end; and a
// 1 m high platform on the far side that no slope reaches.
class NavTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPhysicsTypes();
        RegisterNavTypes();
        tw = std::make_unique<TestWorld>();
        Box("Floor", {0, -0.5f, 0}, {30, 1, 30});
        Box("Wall", {0, 1, -3}, {0.4f, 2, 24});
        Box("Platform", {10, 0.5f, 10}, {4, 1, 4});
        settings.agentRadius = 0.4f;
        settings.agentHeight = 1.8f;
        settings.agentClimb = 0.4f;
        settings.cellSize = 0.1f;
        settings.cellHeight = 0.1f;
    }
    World& world() { return tw->world(); }
    NavSystem& nav() { return world().System<NavSystem>(); }
    BoxCollider& Box(const std::string& name, Vector3 center, Vector3 size) {
        SceneObject& o = world().CreateObject(name);
        o.GetTransform().SetPosition(center);
        auto* b = o.AddComponent<BoxCollider>();
        b->SetSize(size);
        return *b;
    }
    void Build() { ASSERT_TRUE(nav().BuildFromScene(settings)); }
    NavAgent& Agent(const std::string& name, Vector3 at) {
        SceneObject& o = world().CreateObject(name);
        o.GetTransform().SetPosition(at);
        return *o.AddComponent<NavAgent>();
    }
    // Whether `p` lies on the mesh: a mesh point right under or over it.
    bool OnMesh(Vector3 p, float tolerance = 0.15f) {
        NavMeshHit hit;
        return nav().Mesh()->SamplePosition(p, 1.0f, hit) &&
               Vector3::Distance(Vector3{hit.position.x, 0, hit.position.z},
                                 Vector3{p.x, 0, p.z}) <= tolerance &&
               std::fabs(hit.position.y - p.y) <= 0.3f;
    }

    NavMeshSettings settings;
    std::unique_ptr<TestWorld> tw;
};

}  // namespace fps::test
