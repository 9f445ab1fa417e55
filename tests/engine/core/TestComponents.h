/*
 * Supplies small components that make engine behaviour visible to tests. Probe writes its
 * lifecycle calls and operations to the shared Journal, Holder offers fields of many kinds to
 * fill, and Switcher asks for another scene while a frame is running. RegisterTestTypes makes them
 * known to the engine and comes before their first use.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace fps::test {

// Every lifecycle call of every Probe, as "label:Handler".
std::vector<std::string>& Journal();

// Frames and physics steps are only counted, which keeps the journal short enough to compare
// whole. The label is read at each call, so entries made before a test sets it carry the default
// "probe".
class Probe : public Component {
    FPS_TYPE(Probe, Component)

public:
    std::string label = "probe";
    int frames = 0;
    int physicsSteps = 0;
    void Ping() { Journal().push_back(label + ":Ping"); }
    void Count(int n) { Journal().push_back(label + ":Count " + std::to_string(n)); }

protected:
    void OnCreate() override { Note("Create"); }
    void OnEnabled() override { Note("Enabled"); }
    void OnStart() override { Note("Start"); }
    void OnFrame() override { ++frames; }
    void OnPhysicsStep() override { ++physicsSteps; }
    void OnDisabled() override { Note("Disabled"); }
    void OnDestroyed() override { Note("Destroyed"); }

private:
    void Note(const char* what) { Journal().push_back(label + ":" + what); }
};

struct Waypoint {
    FPS_RECORD(Waypoint)
    Vector3 position;
    float wait = 0;
    Ref<SceneObject> marker;
};

// The values leave a gap, so the number of Angry (2) differs from its position in the list (1).
enum class Mood { Calm = 0, Angry = 2 };
FPS_ENUM_VALUES(Mood, Calm, Angry)

// Holds one field of each kind content can set.
class Holder : public Component {
    FPS_TYPE(Holder, Component)

public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string title;
    Mood mood = Mood::Calm;
    Vector3 offset;
    Quaternion turn;
    Color tint;
    Ref<SceneObject> target;
    Ref<Probe> probe;
    Ref<Transform> anchor;
    std::vector<int> numbers;
    // May hold empty slots.
    std::vector<Ref<SceneObject>> targets;
    std::vector<Ref<Probe>> probes;
    std::vector<Waypoint> route;
    EventList onUse;
};

// Asks for a scene switch from its first frame.
class Switcher : public Component {
    FPS_TYPE(Switcher, Component)

public:
    std::string scene;
    std::string sceneAfterRequest;

protected:
    void OnFrame() override {
        // A recorded name means the request was made, so it is not repeated on later frames.
        if (!sceneAfterRequest.empty()) return;
        GetWorld().LoadScene(scene);
        // Read straight after the request, so a test can see which scene counts as active while
        // this frame is still running.
        sceneAfterRequest = GetWorld().ActiveSceneName();
    }
};

void RegisterTestTypes();

}  // namespace fps::test
