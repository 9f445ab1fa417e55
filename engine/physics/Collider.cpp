/*
 * Keeps a collider registered with the physics world, passes changes of its settings on, and turns
 * its shape into world-space triangles. Enabling joins the world; disabling or destruction leaves
 * it. In between, proxy_ tells the other methods whether the world knows the collider. Setters
 * store the value first and then call ShapeChanged, as the rebuild reads the settings back from
 * the collider. AppendWorldTriangles goes by DescribeShape and the object's transform alone and
 * does not look at the proxy.
 */
#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsProxies.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/TriangleMesh.h"

namespace fps {

void Collider::Reflect(TypeBuilder<Collider>& b) {
    b.Field("center", &Collider::center_)
        .Field("isTrigger", &Collider::isTrigger_)
        .Field("friction", &Collider::friction_)
        .Field("bounciness", &Collider::bounciness_);
}

Collider::~Collider() {
    world_.Leave(*this, &PhysicsWorld::RemoveCollider);
}

void Collider::OnEnabled() {
    world_.Join(*this, &PhysicsWorld::AddCollider);
}

void Collider::OnDisabled() {
    world_.Leave(*this, &PhysicsWorld::RemoveCollider);
}

// Outside the world nothing is rebuilt and the change is not lost: Attach reads the shape, trigger
// flag and layer afresh.
void Collider::ShapeChanged() {
    if (proxy_ && world_) world_->RebuildCollider(*this);
}

void Collider::SetCenter(Vector3 c) {
    if (c == center_) return;
    center_ = c;
    ShapeChanged();
}

void Collider::SetTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

// Negative values become 0, and so does NaN, because std::max keeps its first argument when the
// comparison fails. There is no upper limit.
void Collider::SetFriction(float f) {
    friction_ = std::max(0.0f, f);
    ShapeChanged();
}

void Collider::SetBounciness(float b) {
    bounciness_ = std::clamp(b, 0.0f, 1.0f);
    ShapeChanged();
}

RigidBody* Collider::AttachedRigidBody() const {
    // The proxy holds the body chosen when the collider was attached. Without a proxy, the nearest
    // RigidBody component counts, whether or not that body is in the world.
    if (proxy_) return proxy_->body ? proxy_->body->rigidBody : nullptr;
    for (const SceneObject* o = &Owner(); o; o = o->Parent())
        if (RigidBody* rb = o->GetComponent<RigidBody>()) return rb;
    return nullptr;
}

Bounds Collider::WorldBounds() const {
    return proxy_ && world_ ? world_->ColliderBounds(*this) : Bounds{};
}

namespace {

// Adds triangle (a, b, c) facing away from `inside`.
void AddOutward(TriangleMesh& out, Vector3 a, Vector3 b, Vector3 c, Vector3 inside) {
    // A normal pointing back towards `inside` means the winding is reversed, so two corners swap.
    // Callers may pass corners in either order, and a mirroring transform does not turn faces
    // inward.
    Vector3 n = Vector3::Cross(b - a, c - a);
    if (Vector3::Dot(n, (a + b + c) / 3.0f - inside) < 0) std::swap(b, c);
    out.AddTriangle(a, b, c);
}

Vector3 AxisVector(int axis, float v) {
    return axis == 0 ? Vector3{v, 0, 0} : axis == 2 ? Vector3{0, 0, v} : Vector3{0, v, 0};
}

// A coarse capsule (a sphere when `half` is 0) in local space, around the
// segment from -half to +half along `axis`.
void AddCapsule(TriangleMesh& out, const Matrix4x4& m, Vector3 center, int axis, float radius,
                float half) {
    constexpr int kSegments = 12, kQuarter = 3;
    Vector3 u = AxisVector(axis, 1), v = AxisVector((axis + 1) % 3, 1),
            w = AxisVector((axis + 2) % 3, 1);
    // Rings from the bottom pole to the top one; the two equators are apart
    // by the cylinder.
    auto point = [&](int ring, int seg) {
        // Rings 3 and 4 are both equators: the -1 for top rings gives each of them phi 0. Ring 0
        // is at -90 degrees and ring 7 at 90.
        bool top = ring > kQuarter;
        float phi = kPi / 2 * ((top ? ring - 1 : ring) - kQuarter) / kQuarter;
        float theta = 2 * kPi * seg / kSegments;
        float across = std::cos(phi) * radius;
        Vector3 p = center + u * (std::sin(phi) * radius + (top ? half : -half)) +
                    v * (across * std::cos(theta)) + w * (across * std::sin(theta));
        return m.MultiplyPoint(p);
    };
    Vector3 a0 = m.MultiplyPoint(center - u * half), ab = m.MultiplyPoint(center + u * half) - a0;
    // Nearest point to p on the transformed core segment. A sphere's segment has no length, so the
    // len2 test avoids a division by zero and yields the centre.
    auto inside = [&](Vector3 p) {
        float len2 = ab.SqrMagnitude();
        return a0 + ab * (len2 > 0 ? mathf::Clamp01(Vector3::Dot(p - a0, ab) / len2) : 0.0f);
    };
    // Bands 0 to 2 are the bottom cap, band 3 the cylinder and bands 4 to 6 the top cap.
    for (int r = 0; r <= 2 * kQuarter; ++r)
        for (int s = 0; s < kSegments; ++s) {
            Vector3 a = point(r, s), b = point(r, s + 1), c = point(r + 1, s + 1),
                    d = point(r + 1, s);
            Vector3 mid = (a + b + c + d) / 4.0f;
            // Quads at the poles fold into triangles.
            if ((a - b).SqrMagnitude() > 1e-12f) AddOutward(out, a, b, c, inside(mid));
            if ((c - d).SqrMagnitude() > 1e-12f) AddOutward(out, a, c, d, inside(mid));
        }
}

}  // namespace

void Collider::AppendWorldTriangles(TriangleMesh& out) const {
    ShapeDesc d;
    if (!DescribeShape(d)) return;
    const Matrix4x4 m = GetTransform().LocalToWorld();
    switch (d.kind) {
        case ColliderShape::Box: {
            Vector3 h = d.halfExtents;
            // Bits 0, 1 and 2 of i choose the side on X, Y and Z: corner 5 is at +X, -Y, +Z.
            auto corner = [&](int i) {
                return m.MultiplyPoint(
                    d.center + Vector3{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
            };
            Vector3 inside = m.MultiplyPoint(d.center);
            // Each face as two triangles, by the corners' bit patterns.
            static const int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                             {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
            for (const auto& f : kFaces) {
                AddOutward(out, corner(f[0]), corner(f[1]), corner(f[2]), inside);
                AddOutward(out, corner(f[0]), corner(f[2]), corner(f[3]), inside);
            }
            break;
        }
        case ColliderShape::Sphere:
            AddCapsule(out, m, d.center, 1, d.radius, 0);
            break;
        case ColliderShape::Capsule:
            // The height includes both caps: height 2 with radius 0.5 leaves a half segment of
            // 0.5. A height below the diameter gives 0, a sphere.
            AddCapsule(out, m, d.center, d.axis, d.radius,
                       std::max(0.0f, d.height * 0.5f - d.radius));
            break;
        case ColliderShape::Mesh:
        case ColliderShape::ConvexMesh:
            if (d.mesh) {
                Matrix4x4 shifted =
                    m * Matrix4x4::TRS(d.center, Quaternion::Identity(), Vector3::One());
                out.Append(*d.mesh, shifted);
            }
            break;
    }
}

}  // namespace fps
