#pragma once

#include <memory>
#include <string>

#include "engine/physics/Collider.h"

namespace fps {

struct TriangleMesh;

// A collider shaped by a triangle mesh: an OBJ file of the content (the field
// "mesh", relative to the content folder) or a mesh given by code. Concave
// meshes suit static level geometry; on a rigid body they move with it but do
// not shape its own collisions, so moving bodies should use `convex`, which
// wraps the points in their convex hull. Rays see the front of triangles
// only (the side cross(b - a, c - a) points to), as they see other shapes
// from outside only.
class MeshCollider : public Collider {
    FPS_TYPE(MeshCollider, Collider)

public:
    const std::string& MeshPath() const { return meshPath_; }
    void SetMeshPath(std::string path);
    void SetMesh(std::shared_ptr<const TriangleMesh> mesh);
    // The mesh in use (loading it on first use); null when it failed to load.
    std::shared_ptr<const TriangleMesh> Mesh() const;
    bool Convex() const { return convex_; }
    void SetConvex(bool convex);
    bool DescribeShape(ShapeDesc& out) const override;

private:
    std::string meshPath_;
    bool convex_ = false;
    mutable std::shared_ptr<const TriangleMesh> mesh_;
    mutable bool loadTried_ = false;
};

}  // namespace fps
