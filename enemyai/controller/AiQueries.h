#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsTypes.h"

namespace fps {
class Collider;
class NavAgent;
}  // namespace fps

// The world queries the AI makes, in one place, so a benchmark can record a
// frame's calls and replay them bare to see what the AI adds on top.
namespace AiQueries {

enum class Kind { Raycast, SphereCast, Overlap, OverlapAmong, Destination };

struct Call {
    Kind kind;
    fps::Vector3 origin;
    fps::Vector3 direction;
    float radius = 0;
    float distance = 0;
    fps::LayerMask mask;
    fps::NavAgent* agent = nullptr;
    // OverlapAmong: the colliders asked about (alive for the frame).
    const std::vector<fps::Collider*>* candidates = nullptr;
};

// While set, every call below is appended to it (benchmarks only).
void Record(std::vector<Call>* calls);

bool Raycast(fps::Vector3 origin, fps::Vector3 direction, fps::RaycastHit& hit, float distance,
             fps::LayerMask mask);
bool SphereCast(fps::Vector3 origin, float radius, fps::Vector3 direction, fps::RaycastHit& hit,
                float distance, fps::LayerMask mask);
int OverlapSphere(fps::Vector3 center, float radius, std::vector<fps::Collider*>& out,
                  fps::LayerMask mask);
// The sphere overlap asked about `candidates` only (a target's own colliders).
int OverlapSphereAmong(fps::Vector3 center, float radius,
                       const std::vector<fps::Collider*>& candidates,
                       std::vector<fps::Collider*>& out, fps::LayerMask mask);
void SetDestination(fps::NavAgent& agent, fps::Vector3 destination);

// Runs one recorded call the way the AI made it.
void Replay(const Call& call, std::vector<fps::Collider*>& scratch);

}  // namespace AiQueries
