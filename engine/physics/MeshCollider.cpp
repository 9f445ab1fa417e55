/*
 * Gives the collider base a triangle mesh as its shape, loading it when first asked for. mesh_ and
 * loadTried_ act together as a cache: a new path clears both, while a mesh set by code counts as
 * already tried, so even a null one does not bring the path back.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TriangleMesh.h"

namespace fps {

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& b) {
    b.Field("mesh", &MeshCollider::meshPath_).Field("convex", &MeshCollider::convex_);
}

void MeshCollider::SetMeshPath(std::string path) {
    meshPath_ = std::move(path);
    mesh_.reset();
    loadTried_ = false;
    ShapeChanged();
}

void MeshCollider::SetMesh(std::shared_ptr<const TriangleMesh> mesh) {
    mesh_ = std::move(mesh);
    loadTried_ = true;
    ShapeChanged();
}

void MeshCollider::SetConvex(bool convex) {
    if (convex == convex_) return;
    convex_ = convex;
    ShapeChanged();
}

std::shared_ptr<const TriangleMesh> MeshCollider::Mesh() const {
    if (!mesh_ && !loadTried_) {
        // Set before loading, so that a failure is neither retried nor reported again on later
        // calls.
        loadTried_ = true;
        if (meshPath_.empty())
            Log::Warning("mesh collider on '" + Name() +
                         "' has no mesh; set \"mesh\" to an OBJ file");
        else
            mesh_ = GetWorld().System<PhysicsWorld>().LoadMesh(meshPath_);
    }
    return mesh_;
}

bool MeshCollider::DescribeShape(ShapeDesc& out) const {
    out = {};
    out.kind = convex_ ? ColliderShape::ConvexMesh : ColliderShape::Mesh;
    out.center = center_;
    out.mesh = Mesh();
    // An empty mesh counts as no shape.
    return out.mesh && !out.mesh->Empty();
}

}  // namespace fps
