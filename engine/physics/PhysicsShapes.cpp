/*
 * Builds the Bullet shapes and collision objects behind colliders and takes them apart again.
 * BuildShape stores a volume on the proxy and returns a shape with the scale worked in, while
 * triangle meshes share one cached shape per mesh, counted by its users. MakeOwnObject wraps a
 * shape that has already been built, for colliders that do not live inside a body's shape, and
 * PlaceOwnObject moves it. Tear down in the reverse order, object first and then shape, because
 * the object points at the shape. GroupOf and MaskOf turn layers into broadphase filter bits, and
 * SetFilter applies new ones to an object already in the world.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include "engine/physics/Collider.h"
#include "engine/physics/TriangleMesh.h"

namespace fps {

namespace {

float ShapeVolume(const ShapeDesc& d, Vector3 s) {
    switch (d.kind) {
        case ColliderShape::Box:
            // The factor 8 is 2 * 2 * 2, since the extents are half sizes: (0.5, 1, 2) at scale 1
            // gives 8.
            return 8 * d.halfExtents.x * s.x * d.halfExtents.y * s.y * d.halfExtents.z * s.z;
        case ColliderShape::Sphere: {
            // A sphere cannot stretch, so the largest scale axis wins: radius 0.5 at scale (1, 3,
            // 2) becomes 1.5. BuildShape uses the same rule, which keeps volume and shape in step.
            float r = d.radius * std::max({s.x, s.y, s.z});
            return 4.0f / 3.0f * kPi * r * r * r;
        }
        case ColliderShape::Capsule: {
            float axisScale = d.axis == 0 ? s.x : d.axis == 2 ? s.z : s.y;
            float rScale = d.axis == 0   ? std::max(s.y, s.z)
                           : d.axis == 2 ? std::max(s.x, s.y)
                                         : std::max(s.x, s.z);
            float r = d.radius * rScale;
            // Height covers both caps, so the cylinder is what remains between them: height 2 with
            // radius 0.5 leaves 1. Height 0.8 would leave -0.2, which is clamped to 0 and gives a
            // plain sphere.
            float cyl = std::max(0.0f, d.height * axisScale - 2 * r);
            return kPi * r * r * cyl + 4.0f / 3.0f * kPi * r * r * r;
        }
        case ColliderShape::Mesh:
        case ColliderShape::ConvexMesh: {
            Vector3 size = d.mesh ? d.mesh->ComputeBounds().Size() : Vector3{};
            // Meshes count as their scaled bounding box, which is a rough upper estimate. The
            // floor keeps a flat or absent mesh from having zero volume.
            return std::max(size.x * s.x * size.y * s.y * size.z * s.z, 1e-6f);
        }
    }
    return 1e-6f;
}

}  // namespace

btBvhTriangleMeshShape* PhysicsWorld::Impl::AcquireMeshShape(
    const std::shared_ptr<const TriangleMesh>& mesh) {
    // The key is a bare address. Because the entry also holds the shared pointer, that address
    // cannot pass to another mesh while the entry exists.
    MeshShape& e = meshShapes[mesh.get()];
    if (!e.shape) {
        e.mesh = mesh;
        // Bullet reads the mesh in place; the entry keeps it alive.
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(mesh->TriangleCount());
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->indices.data());
        part.m_triangleIndexStride = 3 * sizeof(std::uint32_t);
        part.m_numVertices = static_cast<int>(mesh->vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->vertices.data());
        part.m_vertexStride = sizeof(Vector3);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        e.array = std::make_unique<btTriangleIndexVertexArray>();
        e.array->addIndexedMesh(part, PHY_INTEGER);
        e.shape = std::make_unique<btBvhTriangleMeshShape>(e.array.get(), true);
        // Sweeps against level geometry should stop at the surface itself.
        e.shape->setMargin(0);
    }
    // Counted on every call, the building one included, so each acquire needs exactly one
    // ReleaseMeshShape.
    ++e.users;
    return e.shape.get();
}

void PhysicsWorld::Impl::ReleaseMeshShape(const TriangleMesh* mesh) {
    auto it = meshShapes.find(mesh);
    if (it == meshShapes.end()) return;
    if (--it->second.users <= 0) meshShapes.erase(it);
}

// The caller owns the returned shape. Null means the mesh is absent or empty, and p.mesh is then
// left unset.
btCollisionShape* PhysicsWorld::Impl::BuildShape(ColliderProxy& p, const ShapeDesc& d, Vector3 s) {
    p.volume = ShapeVolume(d, s);
    switch (d.kind) {
        case ColliderShape::Box: {
            btVector3 half = Bt(Vector3::Scale(d.halfExtents, s));
            half.setMax(btVector3(1e-4f, 1e-4f, 1e-4f));
            auto* box = new btBoxShape(half);
            // The margin lies inside a box; thin boxes need a thinner one.
            box->setMargin(std::min(box->getMargin(), 0.5f * half[half.minAxis()]));
            return box;
        }
        case ColliderShape::Sphere:
            return new btSphereShape(std::max(1e-4f, d.radius * std::max({s.x, s.y, s.z})));
        case ColliderShape::Capsule: {
            float axisScale = d.axis == 0 ? s.x : d.axis == 2 ? s.z : s.y;
            float rScale = d.axis == 0   ? std::max(s.y, s.z)
                           : d.axis == 2 ? std::max(s.x, s.y)
                                         : std::max(s.x, s.z);
            float r = std::max(1e-4f, d.radius * rScale);
            float cyl = std::max(0.0f, d.height * axisScale - 2 * r);
            // Bullet's capsules take the distance between the cap centres, not the full height,
            // hence cyl. The class without a suffix stands along Y.
            if (d.axis == 0) return new btCapsuleShapeX(r, cyl);
            if (d.axis == 2) return new btCapsuleShapeZ(r, cyl);
            return new btCapsuleShape(r, cyl);
        }
        case ColliderShape::ConvexMesh: {
            if (!d.mesh || d.mesh->vertices.empty()) return nullptr;
            auto* hull = new btConvexHullShape(
                &d.mesh->vertices[0].x, static_cast<int>(d.mesh->vertices.size()), sizeof(Vector3));
            // The hull has copied the points, so p.mesh stays unset and ReleaseShape has no cached
            // shape to hand back.
            hull->setLocalScaling(Bt(s));
            hull->setMargin(kTinyMargin);
            return hull;
        }
        case ColliderShape::Mesh: {
            if (!d.mesh || d.mesh->Empty()) return nullptr;
            // Setting p.mesh tells ReleaseShape that a cache use is held. The scale sits in a thin
            // wrapper, so one triangle tree serves colliders of different scales.
            p.mesh = d.mesh;
            return new btScaledBvhTriangleMeshShape(AcquireMeshShape(d.mesh), Bt(s));
        }
    }
    return nullptr;
}

void PhysicsWorld::Impl::ReleaseShape(ColliderProxy& p) {
    // The wrapper goes before the cached shape it refers to, as the release below may free that
    // shape.
    delete p.shape;
    p.shape = nullptr;
    if (p.mesh) {
        ReleaseMeshShape(p.mesh.get());
        p.mesh.reset();
    }
}

int PhysicsWorld::Impl::GroupOf(const ColliderProxy& p) const {
    return LayerBit(p.layer);
}

int PhysicsWorld::Impl::MaskOf(const ColliderProxy& p) const {
    // Trigger volumes take no part in the simulation's pairs; their contacts
    // are tested by hand after each step.
    if (p.trigger) return 0;
    return static_cast<int>(layerCollision[p.layer & 31]);
}

void PhysicsWorld::Impl::MakeOwnObject(ColliderProxy& p, const Pose& pose) {
    auto* o = new btCollisionObject();
    o->setCollisionShape(p.shape);
    o->setUserPointer(&p);
    o->setUserIndex(detail::kColliderObject);
    int flags = p.role == ProxyRole::Static ? btCollisionObject::CF_STATIC_OBJECT
                                            : btCollisionObject::CF_KINEMATIC_OBJECT;
    if (p.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    // Bullet skips pairs in which both sides sleep. Keeping movable objects awake means a sleeping
    // body they run into is still tested.
    if (p.role != ProxyRole::Static) o->setActivationState(DISABLE_DEACTIVATION);
    o->setFriction(p.collider->Friction());
    o->setRestitution(p.collider->Bounciness());
    p.object = o;
    // Placed before it is added, so the broadphase box is computed at the right spot from the
    // start.
    PlaceOwnObject(p, pose);
    dynamics.addCollisionObject(o, GroupOf(p), MaskOf(p));
}

void PhysicsWorld::Impl::PlaceOwnObject(ColliderProxy& p, const Pose& pose) {
    p.position = pose.position;
    p.rotation = pose.rotation;
    p.scale = pose.scale;
    if (!p.object) return;
    Vector3 center = p.collider->Center();
    // The center is local, so it is scaled and then rotated: (0, 1, 0) at scale (1, 2, 1) without
    // rotation gives (0, 2, 0). A mover ignores both and keeps (0, 1, 0).
    Vector3 offset = p.role == ProxyRole::Mover || center == Vector3{}
                         ? center
                         : pose.rotation * Vector3::Scale(center, pose.scale);
    Quaternion rot = p.role == ProxyRole::Mover ? Quaternion::Identity() : pose.rotation;
    p.object->setWorldTransform(Bt(pose.position + offset, rot));
    p.object->setInterpolationWorldTransform(p.object->getWorldTransform());
    // The world does not refresh every box on each step, so a moved static object would otherwise
    // still be found at its old place.
    if (p.object->getBroadphaseHandle()) dynamics.updateSingleAabb(p.object);
}

// Must run before an object is deleted, since appliedIgnores holds bare pointers. Each object
// keeps its own list of ignored partners, so both sides are cleared; the id pairs in ignored stay.
void PhysicsWorld::Impl::ForgetObject(btCollisionObject* o) {
    if (appliedIgnores.empty()) return;
    std::erase_if(appliedIgnores, [o](const auto& pr) {
        if (pr.first != o && pr.second != o) return false;
        pr.first->setIgnoreCollisionCheck(pr.second, false);
        pr.second->setIgnoreCollisionCheck(pr.first, false);
        return true;
    });
}

void PhysicsWorld::Impl::DestroyOwnObject(ColliderProxy& p) {
    if (!p.object) return;
    ForgetObject(p.object);
    dynamics.removeCollisionObject(p.object);
    delete p.object;
    p.object = nullptr;
}

void PhysicsWorld::Impl::SetFilter(btCollisionObject* o, int group, int mask) {
    btBroadphaseProxy* h = o ? o->getBroadphaseHandle() : nullptr;
    // An object outside the world has no broadphase handle and is skipped. Equal filters return
    // early to save the refresh.
    if (!h || (h->m_collisionFilterGroup == group && h->m_collisionFilterMask == mask)) return;
    h->m_collisionFilterGroup = group;
    h->m_collisionFilterMask = mask;
    // A fresh broadphase proxy drops the pairs the old filter let in.
    dynamics.refreshBroadphaseProxy(o);
}

}  // namespace fps
