/*
 * Gives the physics tests a fresh world for each test and short helpers that fill it with boxes,
 * spheres, bodies and movers. The helpers build on one another: Object places and layers an empty
 * object, Box and Sphere add a collider to it, and BoxBody adds a body to a Box. They return
 * references into the world held by tw, so these must not be used after tw is gone. TriggerLog is
 * a component that tests attach to an object to see which contacts it was told of.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/RigidBody.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {

// Records every trigger contact handed to its object, by the other
// collider's object name, with the physics step it came in.
class TriggerLog : public Component {
    FPS_TYPE(TriggerLog, Component)

public:
    // A copy of what held during the callback, so it stays valid after the other object is
    // destroyed or this one moves on.
    struct Entry {
        std::string other;
        std::uint64_t step;
        Vector3 selfPosition;
    };
    std::vector<Entry> entries;
    std::vector<std::string> exits;
    // Also told of each entry, for tests that outlive the object.
    std::vector<std::string>* sink = nullptr;
    // The names in the order the contacts came, with repeats kept.
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (const auto& e : entries)
            n.push_back(e.other);
        return n;
    }

protected:
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override { exits.push_back(other.Owner().Name()); }
};

// A world with physics and helpers to build small scenes.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before each test in the same program, so registering has to work when it is
        // repeated.
        RegisterPhysicsTypes();
        tw = std::make_unique<TestWorld>();
    }
    World& world() { return tw->world(); }
    PhysicsWorld& physics() { return world().System<PhysicsWorld>(); }

    SceneObject& Object(const std::string& name, Vector3 position, int layer = 0) {
        SceneObject& o = world().CreateObject(name);
        // The object is placed and given its layer before a caller adds a collider, so the
        // collider starts out in the right place.
        o.GetTransform().SetPosition(position);
        o.SetLayer(layer);
        return o;
    }
    BoxCollider& Box(const std::string& name, Vector3 position, Vector3 size, int layer = 0,
                     bool trigger = false) {
        SceneObject& o = Object(name, position, layer);
        auto* b = o.AddComponent<BoxCollider>();
        b->SetSize(size);
        b->SetTrigger(trigger);
        return *b;
    }
    SphereCollider& Sphere(const std::string& name, Vector3 position, float radius, int layer = 0) {
        SceneObject& o = Object(name, position, layer);
        auto* s = o.AddComponent<SphereCollider>();
        s->SetRadius(radius);
        return *s;
    }
    // A dynamic (or kinematic) box body.
    RigidBody& BoxBody(const std::string& name, Vector3 position, Vector3 size, float mass = 1,
                       bool kinematic = false) {
        // The collider exists before the body is added, so the body has to take over one that is
        // already there.
        BoxCollider& b = Box(name, position, size);
        auto* rb = b.Owner().AddComponent<RigidBody>();
        rb->SetMass(mass);
        rb->SetKinematic(kinematic);
        return *rb;
    }
    // A large floor whose top is at y = 0.
    BoxCollider& Floor(float top = 0) { return Box("Floor", {0, top - 0.5f, 0}, {100, 1, 100}); }
    CharacterMover& Mover(Vector3 feet, float height = 2, float radius = 0.5f) {
        // The object's origin is the capsule's centre: feet at y = 0 with a height of 2 put it at
        // y = 1.
        SceneObject& o = Object("Player", feet + Vector3{0, height / 2, 0});
        auto* m = o.AddComponent<CharacterMover>();
        m->SetHeight(height);
        m->SetRadius(radius);
        return *m;
    }
    Vector3 Feet(const CharacterMover& m) {
        // Starts from the capsule's centre and not the object's position, so it also holds after
        // SetCenter. An object at y = 1 with height 1.2 and centre -0.4 has its feet at 1 - 0.4 -
        // 0.6 = 0.
        return m.WorldCenter() - Vector3{0, m.Height() / 2, 0};
    }

    std::unique_ptr<TestWorld> tw;
};

}  // namespace fps::test
