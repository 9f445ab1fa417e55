#pragma once

// A small world with a floor and a first-person player built in code, moved
// only through scripted input.

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PrimitiveColliders.h"
#include "fpskit/player/kx_FirstPersonController.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {

// Takes the controller's fall damage like the game's player health does.
class FallDamageProbe : public Component {
    FPS_TYPE(FallDamageProbe, Component)

public:
    std::vector<int> hits;
    void DoFallDamage(int points) { hits.push_back(points); }
};

class PlayerRig {
public:
    // A 60 x 60 m floor with its top at `floorY`; the player stands at (x, floorY, z).
    explicit PlayerRig(float floorY = 0, Vector3 start = {0, 0, 0});

    World& world() { return tw.world(); }
    ScriptedInput& keys() { return world().System<Input>().Scripted(); }
    void Hold(KeyCode k) { keys().PressKey(k); }
    void Let(KeyCode k) { keys().ReleaseKey(k); }
    void Seconds(double s) { world().StepSeconds(s); }
    // Steps until `done` holds or `seconds` pass; true when it held.
    template <class F>
    bool Until(F done, double seconds) {
        const double end = world().Clock().Time() + seconds;
        while (world().Clock().Time() < end) {
            world().Step();
            if (done()) return true;
        }
        return false;
    }
    BoxCollider& Box(const char* name, Vector3 center, Vector3 size, bool trigger = false,
                     Transform* parent = nullptr);
    Vector3 Position() const { return player->GetTransform().Position(); }
    // Horizontal speed of the last move.
    float Speed() const;

    TestWorld tw;
    SceneObject* player = nullptr;
    CharacterMover* mover = nullptr;
    kx_FirstPersonController* fpc = nullptr;
    FallDamageProbe* damage = nullptr;
    Transform* cameraRoot = nullptr;
    Transform* head = nullptr;
    std::vector<float> landings;

private:
    CallbackToken landToken_ = 0;

public:
    ~PlayerRig();
};

}  // namespace fps::test
