#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Layers.h"

namespace fps {
class SceneObject;
}
class StateController;

// The identity of the chosen spot's cover object (-1: none) and the spot
// (the all-+infinity vector: none).
struct CoverQuery {
    std::int32_t coverHash = -1;
    fps::Vector3 spot{INFINITY, INFINITY, INFINITY};
};

// The level's cover finder: candidate standing spots on the navigation mesh
// round every cover object, computed once; a query filters them against the
// enemy's target and picks the one nearest the enemy.
class CoverLookup : public fps::Component {
    FPS_TYPE(CoverLookup, fps::Component)
public:
    std::vector<std::vector<fps::Vector3>> allCoverSpots;
    std::vector<fps::Ref<fps::SceneObject>> covers;
    std::vector<std::int32_t> coverHashCodes;
    std::map<float, fps::Vector3> filteredSpots;

    void Setup(fps::LayerMask coverMask);
    static std::vector<fps::SceneObject*> GetObjectsInLayerMask(fps::LayerMask layerMask);
    std::vector<fps::Vector3> GetSpots(fps::SceneObject& go, fps::LayerMask obstacleMask);
    void ProcessPoint(std::vector<fps::Vector3>& ls, fps::Vector3 naivePoint, float baseHeight,
                      float range);
    CoverQuery GetBestCoverSpot(StateController& controller);
    // The identity of the nearest accepted spot's cover and its squared distance.
    std::pair<std::int32_t, float> FilterSpots(StateController& controller);
    static bool TargetInPath(fps::Vector3 origin, fps::Vector3 spot, fps::Vector3 target,
                             float angle);
    // The identity hash of a cover object.
    static std::int32_t IdentityOf(const fps::SceneObject& o);
};
