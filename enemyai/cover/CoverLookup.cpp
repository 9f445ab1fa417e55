/*
 * Finds places to stand round cover objects and picks one that hides an enemy from its target.
 * Setup has to run before the first query: it fills three parallel lists, so index i means the
 * same cover in covers, allCoverSpots and coverHashCodes. A query goes from GetBestCoverSpot to
 * FilterSpots, which tests the stored spots and leaves the accepted ones in filteredSpots, keyed
 * by squared distance from the enemy. That map is a member and is cleared at the start of a query,
 * so it holds the result of the latest one, whichever enemy asked.
 */
#include "enemyai/cover/CoverLookup.h"
#include "enemyai/controller/AiQueries.h"

#include <cmath>

#include "enemyai/anim/EnemyAnimation.h"
#include "enemyai/controller/AiStats.h"
#include "enemyai/controller/StateController.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"

void CoverLookup::Reflect(fps::TypeBuilder<CoverLookup>&) {}

std::int32_t CoverLookup::IdentityOf(const fps::SceneObject& o) {
    return static_cast<std::int32_t>(o.InstanceId());
}

// Objects are reached through their transforms. Without a current world the list is empty, and
// Setup then ends with no covers at all.
std::vector<fps::SceneObject*> CoverLookup::GetObjectsInLayerMask(fps::LayerMask layerMask) {
    std::vector<fps::SceneObject*> out;
    fps::World* world = fps::World::CurrentOrNull();
    if (!world) return out;
    std::vector<fps::Transform*> transforms;
    world->FindObjectsOfType<fps::Transform>(transforms);
    for (fps::Transform* t : transforms) {
        fps::SceneObject& o = t->Owner();
        if (o.ActiveInHierarchy() && layerMask.Contains(o.Layer())) out.push_back(&o);
    }
    return out;
}

void CoverLookup::Setup(fps::LayerMask coverMask) {
    covers.clear();
    coverHashCodes.clear();
    allCoverSpots.clear();
    for (fps::SceneObject* o : GetObjectsInLayerMask(coverMask)) {
        covers.emplace_back(o);
        // A cover that yields no spots still gets its empty list here, because skipping it would
        // shift the later entries against covers and coverHashCodes.
        allCoverSpots.push_back(GetSpots(*o, coverMask));
        coverHashCodes.push_back(IdentityOf(*o));
    }
}

void CoverLookup::ProcessPoint(std::vector<fps::Vector3>& ls, fps::Vector3 naivePoint, float,
                               float range) {
    fps::NavMeshHit hit;
    // A point with no navigation mesh within range is dropped, so a collider may give fewer than
    // twelve spots.
    if (fps::Navigation::SamplePosition(naivePoint, range, hit)) ls.push_back(hit.position);
}

std::vector<fps::Vector3> CoverLookup::GetSpots(fps::SceneObject& go, fps::LayerMask obstacleMask) {
    std::vector<fps::Vector3> spots;
    std::vector<fps::Collider*> colliders;
    go.GetComponents<fps::Collider>(colliders);
    fps::Transform& t = go.GetTransform();
    const fps::Vector3 forward = t.Forward();
    const fps::Vector3 right = t.Right();
    const fps::Vector3 scale = t.LocalScale();
    for (fps::Collider* col : colliders) {
        fps::Bounds box = col->WorldBounds();
        if (box.Empty()) continue;
        fps::Vector3 c = box.Center();
        fps::Vector3 e = box.Extents();
        float h = e.y;
        fps::Vector3 f, s;
        if (auto* mesh = dynamic_cast<fps::MeshCollider*>(col)) {
            (void)mesh;
            // The sum of the two horizontal extents is at least the box's half diagonal, so a
            // level ray starts outside it: extents 3 and 4 give 7 against a diagonal of 5. The ray
            // runs back towards the centre for that same length, and the hit point gives the real
            // distance to the surface. On a miss, half the scale along the axis is used.
            float l = e.x + e.z;
            auto probe = [&](fps::Vector3 axis, float fallback) {
                fps::RaycastHit hit;
                if (fps::Physics::Raycast(c + axis * l, -axis, hit, l, obstacleMask))
                    return hit.point - c;
                return axis * fallback / 2;
            };
            f = probe(forward, scale.z);
            s = probe(right, scale.x);
        } else if (scale == fps::Vector3::One()) {
            f = forward * e.z;
            s = right * e.x;
        } else {
            f = forward * (scale.z / 2);
            s = right * (scale.x / 2);
        }
        // Three points on each of the four sides: the middle and 0.75 of the way towards either
        // corner. With f 2 long and s 1 long, the side at +s gets points at -1.5, 0 and 1.5 along
        // f.
        const fps::Vector3 naive[12] = {c + s + f * 0.75f, c + f + s * 0.75f, c + f,
                                        c + f - s * 0.75f, c - s + f * 0.75f, c + s,
                                        c + s - f * 0.75f, c - f + s * 0.75f, c - f,
                                        c - f - s * 0.75f, c - s - f * 0.75f, c - s};
        // The points lie at the height of the box's centre, while the ground is about h lower. A
        // search range of 2 * h reaches it: a box 2 high has h = 1 and is searched within 2.
        for (const fps::Vector3& p : naive)
            ProcessPoint(spots, p, h, 2 * h);
    }
    return spots;
}

// True when the target lies within the angle of the straight way to the spot and no farther off
// than the spot, so that going there would mean running at or past the target. Zero-length vectors
// are kept as zero instead of being normalized.
bool CoverLookup::TargetInPath(fps::Vector3 origin, fps::Vector3 spot, fps::Vector3 target,
                               float angle) {
    fps::Vector3 toSpot = spot - origin;
    fps::Vector3 toTarget = target - origin;
    fps::Vector3 a = toSpot.Magnitude() > 0 ? toSpot.Normalized() : fps::Vector3{};
    fps::Vector3 b = toTarget.Magnitude() > 0 ? toTarget.Normalized() : fps::Vector3{};
    return EnemyAnimation::AngleBetween(a, b) <= angle &&
           toTarget.SqrMagnitude() <= toSpot.SqrMagnitude();
}

std::pair<std::int32_t, float> CoverLookup::FilterSpots(StateController& controller) {
    filteredSpots.clear();
    float best = INFINITY;
    std::int32_t bestId = -1;
    const fps::Vector3 p = controller.GetTransform().Position();
    const fps::Vector3 target = controller.personalTarget;
    // With no target there is nothing to hide from, so the map stays empty and the result is -1
    // with an infinite distance.
    if (IsNoTarget(target)) return {bestId, best};
    const float viewSqr = controller.viewRadius * controller.viewRadius;
    fps::LayerMask mask =
        controller.generalStats ? controller.generalStats->coverMask : fps::LayerMask();
    std::vector<fps::Collider*> own;
    for (std::size_t i = 0; i < covers.size(); ++i) {
        fps::SceneObject* cover = covers[i].Get();
        // A destroyed cover is still listed; its spots are skipped.
        if (!cover || !cover->ActiveSelf() || coverHashCodes[i] == controller.coverHash) continue;
        own.clear();
        cover->GetComponents<fps::Collider>(own);
        // Only the cover's first collider counts as the shield. A ray that meets something else
        // first, even another collider of the same cover, rejects the spot.
        fps::Collider* first = own.empty() ? nullptr : own.front();
        for (const fps::Vector3& k : allCoverSpots[i]) {
            fps::Vector3 toTarget = target - k;
            float dt = toTarget.SqrMagnitude();
            if (dt > viewSqr) continue;
            // The cover must stand between the spot and the target; the cast
            // runs for the distance (the squared value reached far past it).
            fps::RaycastHit hit;
            // The root is needed here because the distance serves both to normalize the direction
            // and to limit the cast. The zero test stands first in the condition, so the division
            // is not reached for a spot right on the target.
            float length = std::sqrt(dt);
            if (length <= 0 || !AiQueries::Raycast(k, toTarget / length, hit, length, mask) ||
                hit.collider.Get() != first)
                continue;
            if (TargetInPath(p, k, target, controller.viewAngle / 4)) continue;
            float d = (k - p).SqrMagnitude();
            // Of two spots at exactly the same squared distance the first one found stays. As best
            // changes only together with an insertion, bestId belongs to the map's first entry.
            if (filteredSpots.count(d)) continue;
            filteredSpots.emplace(d, k);
            if (d < best) {
                best = d;
                bestId = coverHashCodes[i];
            }
        }
    }
    return {bestId, best};
}

CoverQuery CoverLookup::GetBestCoverSpot(StateController& controller) {
    auto [id, distance] = FilterSpots(controller);
    if (filteredSpots.empty()) return {};
    // The map is sorted by distance, so its first entry is the nearest spot and matches the id
    // returned by FilterSpots.
    return {id, filteredSpots.begin()->second};
}
