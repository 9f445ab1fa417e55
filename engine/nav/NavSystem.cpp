/*
 * Moves one world's agents by mirroring each into a Detour crowd created on the current mesh. An
 * agent whose crowdIndex_ is -1 is not in the crowd: Update tries to place it every frame, and a
 * destination asked meanwhile waits in wantsDestination_. Each update first takes over moves made
 * by code on the objects and pushes changed parameters, then runs the crowd, then writes
 * positions, velocities and headings back. The crowd points into the mesh, so the two are replaced
 * together, crowd first. A null crowd_ stands for having no mesh, and most methods test it before
 * anything else.
 */
#include "engine/nav/NavSystem.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/UprightTurn.h"
#include "engine/physics/TriangleMesh.h"

namespace fps {

namespace {

// Closer than this to the end of its path an agent has arrived, whatever
// its stopping distance.
constexpr float kArriveDistance = 0.05f;
// Sizes the corner buffers of ExactRemaining. A path with more corners has its tail counted as a
// straight line.
constexpr int kMaxRemainingCorners = 128;

// Relies on x, y and z lying one after another in memory. The pointer is into the argument, so it
// must not be kept beyond the call it is passed to.
const float* F(const Vector3& v) {
    return &v.x;
}
Vector3 V(const float* f) {
    return {f[0], f[1], f[2]};
}

// Length from the agent through the corners the crowd currently sees: a corner 3 m off and another
// 4 m beyond it give 7. It is 0 without corners, and it ends at the last visible corner, which
// need not be the goal.
float CornerDistance(const dtCrowdAgent& ag) {
    float d = 0;
    const float* from = ag.npos;
    for (int i = 0; i < ag.ncorners; ++i) {
        d += dtVdist(from, &ag.cornerVerts[i * 3]);
        from = &ag.cornerVerts[i * 3];
    }
    return d;
}

bool EndInSight(const dtCrowdAgent& ag) {
    return ag.ncorners > 0 && (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END);
}

}  // namespace

NavSystem::NavSystem(World& world) : world_(world) {}

// Agents can outlive the system, so their links to it are cut here. The crowd is freed in the body
// because mesh_, which it uses, is destroyed after the body ends.
NavSystem::~NavSystem() {
    for (NavAgent* a : agents_) {
        a->system_ = nullptr;
        a->crowdIndex_ = -1;
    }
    dtFreeCrowd(crowd_);
}

void NavSystem::Animate(float deltaTime) {
    Update(deltaTime);
}

void NavSystem::ComponentFreed(Component& c) {
    if (auto* a = dynamic_cast<NavAgent*>(&c)) RemoveAgent(*a);
}

// ---- the mesh ------------------------------------------------------------------

void NavSystem::SetMesh(std::unique_ptr<NavMesh> mesh) {
    // Crowd indices mean nothing in another crowd, so all per-crowd state is dropped. An agent
    // that has already arrived still has requested_ set, so it too is sent to its destination
    // again.
    for (NavAgent* a : agents_) {
        // Paths of the old mesh are asked again on the new one.
        if (a->requested_) a->wantsDestination_ = true;
        a->requested_ = false;
        a->crowdIndex_ = -1;
        a->arrived_ = false;
        a->paramsDirty_ = true;
    }
    dtFreeCrowd(crowd_);
    crowd_ = nullptr;
    mesh_ = std::move(mesh);
    if (!mesh_) return;
    MakeCrowd();
    for (NavAgent* a : agents_)
        Place(*a);
}

// The name serves the log line alone. The warning flag is not reset here, so removing a mesh later
// does not warn a second time.
NavMesh* NavSystem::MeshFor(const char* query) {
    if (!mesh_ && !warnedNoMesh_) {
        Log::Warning(std::string("Navigation::") + query +
                     ": the world has no navigation mesh (build or load one when the level loads)");
        warnedNoMesh_ = true;
    }
    return mesh_.get();
}

// Needs mesh_ set and crowd_ already freed.
void NavSystem::MakeCrowd() {
    crowd_ = dtAllocCrowd();
    crowd_->init(kMaxAgents, kMaxAgentRadius, mesh_->DetourMesh());
    // Avoidance: a medium-quality adaptive sampling, the usual choice for
    // soldiers that walk among each other.
    dtObstacleAvoidanceParams p = *crowd_->getObstacleAvoidanceParams(0);
    // The changed copy goes back into slot 0, the one PushParams selects with
    // obstacleAvoidanceType.
    p.velBias = 0.5f;
    p.adaptiveDivs = 5;
    p.adaptiveRings = 2;
    p.adaptiveDepth = 1;
    crowd_->setObstacleAvoidanceParams(0, &p);
}

bool NavSystem::BuildFromScene(const NavMeshSettings& settings, LayerMask layers) {
    TriangleMesh geometry;
    CollectStaticGeometry(world_, geometry, layers);
    std::string error;
    auto mesh = BuildNavMesh(geometry, settings, error);
    if (!mesh) {
        Log::Error(error);
        return false;
    }
    SetMesh(std::move(mesh));
    return true;
}

bool NavSystem::LoadBaked(const std::string& path) {
    std::string file = !path.empty() && path[0] == '/' ? path : world_.ContentRoot() + "/" + path;
    std::string error;
    auto mesh = NavMesh::Load(file, error);
    if (!mesh) {
        Log::Error("navigation mesh: " + error);
        return false;
    }
    SetMesh(std::move(mesh));
    return true;
}

// ---- agents ------------------------------------------------------------------------

void NavSystem::AddAgent(NavAgent& a) {
    if (a.system_ == this) return;
    agents_.push_back(&a);
    a.system_ = this;
    a.crowdIndex_ = -1;
    a.paramsDirty_ = true;
    // Starts equal to the object's position, so the first update does not mistake it for a move
    // made by code.
    a.written_ = a.GetTransform().Position();
    a.nextPosition_ = a.written_;
    if (crowd_) Place(a);
}

void NavSystem::RemoveAgent(NavAgent& a) {
    if (a.system_ != this) return;
    if (crowd_ && a.crowdIndex_ >= 0) crowd_->removeAgent(a.crowdIndex_);
    a.crowdIndex_ = -1;
    a.requested_ = false;
    a.arrived_ = false;
    a.desiredVelocity_ = a.velocity_ = {};
    a.system_ = nullptr;
    std::erase(agents_, &a);
}

// The flag is cleared even for an agent outside the crowd. Nothing is lost, since Place pushes the
// parameters itself once the agent gets in.
void NavSystem::PushParams(NavAgent& a) {
    a.paramsDirty_ = false;
    if (!crowd_ || a.crowdIndex_ < 0) return;
    dtCrowdAgentParams p{};
    p.radius = std::min(a.radius_, kMaxAgentRadius);
    p.height = a.height_;
    p.maxAcceleration = a.acceleration_;
    // Standing still: stopped by its owner, or arrived.
    p.maxSpeed = a.stopped_ || a.arrived_ ? 0 : a.speed_;
    // For a radius of 0.5 m these ranges are 6 m and 15 m.
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.userData = &a;
    crowd_->updateAgentParameters(a.crowdIndex_, &p);
}

// Expects an agent that is not in the crowd; a second slot would otherwise be taken for it. On
// failure crowdIndex_ stays -1.
bool NavSystem::Place(NavAgent& a) {
    if (!crowd_) return false;
    if (a.radius_ > kMaxAgentRadius && !a.warnedOffMesh_) {
        Log::Warning("navigation agent '" + a.Name() + "': radius " + std::to_string(a.radius_) +
                     " is above the largest the crowd plans for; using " +
                     std::to_string(kMaxAgentRadius));
    }
    Vector3 pos = a.GetTransform().Position();
    dtCrowdAgentParams p{};
    p.radius = std::min(a.radius_, kMaxAgentRadius);
    p.height = a.height_;
    int idx = crowd_->addAgent(F(pos), &p);
    if (idx < 0) {
        if (!a.warnedOffMesh_)
            Log::Error("navigation agent '" + a.Name() + "': the crowd is full (" +
                       std::to_string(kMaxAgents) + " agents)");
        a.warnedOffMesh_ = true;
        return false;
    }
    // The crowd hands out a slot even when no polygon is near. It is given back so that waiting
    // agents do not use up the limit, and warnedOffMesh_ keeps the retries of each frame from
    // filling the log.
    if (crowd_->getAgent(idx)->state == DT_CROWDAGENT_STATE_INVALID) {
        crowd_->removeAgent(idx);
        if (!a.warnedOffMesh_)
            Log::Warning("navigation agent '" + a.Name() +
                         "' is not near the navigation mesh; it waits until it is");
        a.warnedOffMesh_ = true;
        return false;
    }
    a.warnedOffMesh_ = false;
    // Must be set before PushParams and RequestDestination: the first does nothing without an
    // index, the second would call Place again.
    a.crowdIndex_ = idx;
    PushParams(a);
    const dtCrowdAgent* ag = crowd_->getAgent(idx);
    a.nextPosition_ = V(ag->npos);
    if (a.updatePosition_) {
        a.GetTransform().SetPosition(a.nextPosition_);
        // Read back rather than copied, so that rounding in the transform does not look like a
        // move made by code.
        a.written_ = a.GetTransform().Position();
    }
    if (a.wantsDestination_) RequestDestination(a, a.destination_);
    return true;
}

// True when the crowd took the request or when there is no mesh yet. False when the agent is off
// the mesh, though the request still waits, or when no polygon lies near the target, and then it
// is not retried.
bool NavSystem::RequestDestination(NavAgent& a, Vector3 target) {
    a.destination_ = target;
    a.arrived_ = false;
    // Arrival set the agent's top speed to 0 in the crowd; the next push restores it.
    a.paramsDirty_ = true;
    if (!crowd_ || (a.crowdIndex_ < 0 && !Place(a))) {
        // Waits for a mesh, or for the agent to get onto it.
        a.wantsDestination_ = true;
        return !crowd_;
    }
    const dtQueryFilter* filter = crowd_->getFilter(0);
    dtPolyRef ref = 0;
    Vector3 nearest;
    mesh_->DetourQuery()->findNearestPoly(F(target), crowd_->getQueryHalfExtents(), filter, &ref,
                                          &nearest.x);
    a.wantsDestination_ = false;
    if (!ref || !crowd_->requestMoveTarget(a.crowdIndex_, ref, F(nearest))) return false;
    a.destination_ = nearest;
    a.requested_ = true;
    return true;
}

void NavSystem::ResetPath(NavAgent& a) {
    a.requested_ = false;
    a.arrived_ = false;
    a.paramsDirty_ = true;
    if (crowd_ && a.crowdIndex_ >= 0) crowd_->resetMoveTarget(a.crowdIndex_);
}

// The landing point is found before anything changes, so a warp to nowhere leaves the agent as it
// was. Leaving and re-entering the crowd discards the old path, and wantsDestination_ is cleared
// because Place would otherwise ask for the old destination. Place reads the transform, so that is
// set first.
bool NavSystem::Warp(NavAgent& a, Vector3 p) {
    if (!crowd_) return false;
    dtPolyRef ref = 0;
    Vector3 nearest;
    mesh_->DetourQuery()->findNearestPoly(F(p), crowd_->getQueryHalfExtents(), crowd_->getFilter(0),
                                          &ref, &nearest.x);
    if (!ref) return false;
    if (a.crowdIndex_ >= 0) crowd_->removeAgent(a.crowdIndex_);
    a.crowdIndex_ = -1;
    a.requested_ = a.wantsDestination_ = a.arrived_ = false;
    a.GetTransform().SetPosition(nearest);
    a.written_ = a.GetTransform().Position();
    a.paramsDirty_ = true;
    return Place(a);
}

void NavSystem::MoveAgentTo(NavAgent& a, Vector3 p) {
    if (!crowd_ || a.crowdIndex_ < 0) return;
    dtCrowdAgent* ag = crowd_->getEditableAgent(a.crowdIndex_);
    // Far jumps are warps; short ones slide along the surface.
    if (dtVdist(ag->npos, F(p)) > 4 * a.radius_ + 1) {
        Warp(a, p);
        return;
    }
    // The corridor stops at the mesh border, so the agent may end up short of the point asked for.
    ag->corridor.movePosition(F(p), mesh_->DetourQuery(), crowd_->getFilter(0));
    dtVcopy(ag->npos, ag->corridor.getPos());
    a.nextPosition_ = V(ag->npos);
}

int NavSystem::TargetState(const NavAgent& a) const {
    if (!crowd_ || a.crowdIndex_ < 0) return -1;
    return crowd_->getAgent(a.crowdIndex_)->targetState;
}

bool NavSystem::PartialPath(const NavAgent& a) const {
    return crowd_ && a.crowdIndex_ >= 0 && crowd_->getAgent(a.crowdIndex_)->partial;
}

// Uses the stored distance when the end is in sight or there are no corners, so AfterUpdate must
// set remaining_ first.
float NavSystem::ExactRemaining(const NavAgent& a) const {
    if (!crowd_ || a.crowdIndex_ < 0) return 0;
    dtCrowdAgent* ag = crowd_->getEditableAgent(a.crowdIndex_);
    if (EndInSight(*ag) || ag->ncorners == 0) return a.remaining_;
    // The crowd looks four corners ahead; the rest of the path is walked here.
    corners_.resize(kMaxRemainingCorners * 3);
    unsigned char flags[kMaxRemainingCorners];
    dtPolyRef refs[kMaxRemainingCorners];
    int n = ag->corridor.findCorners(corners_.data(), flags, refs, kMaxRemainingCorners,
                                     mesh_->DetourQuery(), crowd_->getFilter(0));
    float d = 0;
    const float* from = ag->npos;
    for (int i = 0; i < n; ++i) {
        d += dtVdist(from, &corners_[i * 3]);
        from = &corners_[i * 3];
    }
    if (n == 0 || !(flags[n - 1] & DT_STRAIGHTPATH_END))
        d += dtVdist(from, ag->corridor.getTarget());
    return d;
}

// ---- the update ----------------------------------------------------------------------

void NavSystem::Update(float dt) {
    // Written this way round, the test also turns away a NaN.
    if (!crowd_ || !(dt > 0)) return;
    before_.resize(agents_.size() * 3);
    for (std::size_t i = 0; i < agents_.size(); ++i) {
        NavAgent& a = *agents_[i];
        if (a.crowdIndex_ < 0 && !Place(a)) continue;
        // Moved by code since the last update: the agent follows its object.
        if (a.updatePosition_) {
            Vector3 p = a.GetTransform().Position();
            // The threshold is squared: moves under 0.1 mm are ignored.
            if ((p - a.written_).SqrMagnitude() > 1e-8f) {
                MoveAgentTo(a, p);
                // Holds where the object is, not where the agent went. If the two differ,
                // AfterUpdate sees it and brings the object onto the mesh.
                a.written_ = p;
            }
        }
        if (a.paramsDirty_) PushParams(a);
        dtVcopy(&before_[i * 3], crowd_->getAgent(a.crowdIndex_)->npos);
    }
    crowd_->update(dt, nullptr);
    for (std::size_t i = 0; i < agents_.size(); ++i) {
        NavAgent& a = *agents_[i];
        if (a.crowdIndex_ < 0) continue;
        dtCrowdAgent& ag = *crowd_->getEditableAgent(a.crowdIndex_);
        if (a.driven_) {
            // Root motion: this frame's motion is the owner's, along the surface.
            a.driven_ = false;
            // Starts from the position before the crowd update, so the owner's motion replaces the
            // crowd's step instead of adding to it: 2 m/s over 0.02 s is 0.04 m from there. The
            // velocity counts for one update and must be set again for the next.
            Vector3 target = V(&before_[i * 3]) + a.drivenVelocity_ * dt;
            ag.corridor.movePosition(F(target), mesh_->DetourQuery(), crowd_->getFilter(0));
            dtVcopy(ag.npos, ag.corridor.getPos());
            dtVcopy(ag.vel, F(a.drivenVelocity_));
        }
        AfterUpdate(a, dt);
    }
}

void NavSystem::AfterUpdate(NavAgent& a, float dt) {
    dtCrowdAgent& ag = *crowd_->getEditableAgent(a.crowdIndex_);
    if (ag.targetState == DT_CROWDAGENT_TARGET_VALID) {
        float remaining = ag.ncorners > 0 ? CornerDistance(ag) : dtVdist(ag.npos, ag.targetPos);
        a.remaining_ = remaining;
        float arriveAt = std::max(a.stoppingDistance_, kArriveDistance);
        // Without the end in sight the corners give only a lower bound.
        if (!EndInSight(ag) && ag.ncorners > 0 && remaining <= arriveAt)
            remaining = ExactRemaining(a);
        // Stopping and restarting use different distances, so an agent nudged by others does not
        // flicker between the two. With a stopping distance of 1 m and a radius of 0.5 m it stops
        // at 1 m and walks again beyond 1.5 m.
        if (!a.arrived_ && remaining <= arriveAt) {
            a.arrived_ = true;
            PushParams(a);
            if (a.stoppingDistance_ < kArriveDistance) {
                // Asked to reach the point itself: the last few centimetres.
                ag.corridor.movePosition(ag.corridor.getTarget(), mesh_->DetourQuery(),
                                         crowd_->getFilter(0));
                dtVcopy(ag.npos, ag.corridor.getPos());
                dtVset(ag.vel, 0, 0, 0);
                a.remaining_ = dtVdist(ag.npos, ag.corridor.getTarget());
            }
        } else if (a.arrived_ && remaining > arriveAt + a.radius_) {
            // Pushed away from its goal: walk back.
            a.arrived_ = false;
            PushParams(a);
        }
        a.steeringTarget_ = ag.ncorners > 0 ? V(ag.cornerVerts) : V(ag.npos);
    } else {
        // Also the case while a path is still being searched, so 0 here does not mean arrival.
        a.remaining_ = 0;
        a.steeringTarget_ = V(ag.npos);
    }
    a.nextPosition_ = V(ag.npos);
    a.velocity_ = V(ag.vel);
    // nvel is what the crowd wants after avoidance; vel is what acceleration has let the agent
    // reach.
    a.desiredVelocity_ = V(ag.nvel);
    Transform& t = a.GetTransform();
    if (a.updatePosition_ && a.nextPosition_ != a.written_) {
        t.SetPosition(a.nextPosition_);
        a.written_ = t.Position();
    }
    if (a.updateRotation_ &&
        a.velocity_.x * a.velocity_.x + a.velocity_.z * a.velocity_.z > 0.01f) {
        // Agents stand upright and turn about the vertical only.
        Vector3 f = t.Forward();
        // Heading 0 faces +Z and 90 faces +X.
        float yaw = std::atan2(f.x, f.z) * kRad2Deg;
        float turn = UprightDeltaAngle(yaw, std::atan2(a.velocity_.x, a.velocity_.z) * kRad2Deg);
        if (std::fabs(turn) > 0.01f) {
            // At 120 degrees per second and 0.02 s the step is 2.4 degrees; a smaller remaining
            // turn is taken whole, so the heading does not overshoot. From -170 to 170 the turn is
            // -20, the short way round.
            float step = a.angularSpeed_ * dt;
            t.SetRotation(UprightRotation(yaw + std::clamp(turn, -step, step)));
        }
    }
}

}  // namespace fps
