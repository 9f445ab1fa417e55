/*
 * Passes the AI's raycasts, sphere casts, overlaps and path requests on to physics and navigation,
 * noting each in a shared list while one is set. Replay makes a noted call again, straight on the
 * engine and without noting it.
 */
#include "enemyai/controller/AiQueries.h"

#include "engine/nav/NavAgent.h"
#include "engine/physics/Physics.h"

namespace AiQueries {
namespace {
// Borrowed, not owned: the list must outlive the recording, which ends with Record(nullptr). While
// this is null, calls pass through unrecorded.
std::vector<Call>* recorder = nullptr;
}

void Record(std::vector<Call>* calls) {
    recorder = calls;
}

bool Raycast(fps::Vector3 origin, fps::Vector3 direction, fps::RaycastHit& hit, float distance,
             fps::LayerMask mask) {
    if (recorder) recorder->push_back({Kind::Raycast, origin, direction, 0, distance, mask});
    return fps::Physics::Raycast(origin, direction, hit, distance, mask);
}

bool SphereCast(fps::Vector3 origin, float radius, fps::Vector3 direction, fps::RaycastHit& hit,
                float distance, fps::LayerMask mask) {
    if (recorder)
        recorder->push_back({Kind::SphereCast, origin, direction, radius, distance, mask});
    return fps::Physics::SphereCast(origin, radius, direction, hit, distance, mask);
}

int OverlapSphere(fps::Vector3 center, float radius, std::vector<fps::Collider*>& out,
                  fps::LayerMask mask) {
    if (recorder) recorder->push_back({Kind::Overlap, center, {}, radius, 0, mask});
    return fps::Physics::OverlapSphere(center, radius, out, mask);
}

int OverlapSphereAmong(fps::Vector3 center, float radius,
                       const std::vector<fps::Collider*>& candidates,
                       std::vector<fps::Collider*>& out, fps::LayerMask mask) {
    // Only the address of candidates is kept, so the caller's vector must still exist, with the
    // same contents, when Replay reads it.
    if (recorder)
        recorder->push_back(
            {Kind::OverlapAmong, center, {}, radius, 0, mask, nullptr, &candidates});
    return fps::Physics::OverlapSphereAmong(center, radius, candidates, out, mask);
}

void SetDestination(fps::NavAgent& agent, fps::Vector3 destination) {
    // The destination travels in the origin field, where Replay reads it back.
    if (recorder) recorder->push_back({Kind::Destination, destination, {}, 0, 0, {}, &agent});
    agent.SetDestination(destination);
}

// Hits and counts are dropped, but a Destination call really steers its agent again. Because the
// wrappers are bypassed, a list can be replayed while it is still set as the recorder without
// growing under the loop that reads it.
void Replay(const Call& call, std::vector<fps::Collider*>& scratch) {
    fps::RaycastHit hit;
    switch (call.kind) {
        case Kind::Raycast:
            fps::Physics::Raycast(call.origin, call.direction, hit, call.distance, call.mask);
            break;
        case Kind::SphereCast:
            fps::Physics::SphereCast(call.origin, call.radius, call.direction, hit, call.distance,
                                     call.mask);
            break;
        case Kind::Overlap:
            scratch.clear();
            fps::Physics::OverlapSphere(call.origin, call.radius, scratch, call.mask);
            break;
        case Kind::OverlapAmong:
            fps::Physics::OverlapSphereAmong(call.origin, call.radius, *call.candidates, scratch,
                                             call.mask);
            break;
        case Kind::Destination:
            call.agent->SetDestination(call.origin);
            break;
    }
}

}  // namespace AiQueries
