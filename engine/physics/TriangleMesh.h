#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Bounds.h"

namespace fps {

// An indexed triangle list: the shape of mesh colliders and the input of
// navigation mesh builds. Three indices per triangle; the front face is the
// side that cross(b - a, c - a) points to (walkable floors point up).
struct TriangleMesh {
    std::vector<Vector3> vertices;
    std::vector<std::uint32_t> indices;

    std::size_t TriangleCount() const { return indices.size() / 3; }
    bool Empty() const { return indices.empty(); }
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    void AddTriangle(Vector3 a, Vector3 b, Vector3 c);
    // Appends `other`, each vertex mapped through `toWorld`.
    void Append(const TriangleMesh& other, const Matrix4x4& toWorld);
    Bounds ComputeBounds() const;
};

// Reads the vertices and faces of a Wavefront OBJ file ("v" and "f" lines;
// other lines are skipped). Faces with more than three corners are split into
// a fan. On failure returns false and sets `error` to "file:line: reason".
bool LoadObj(const std::string& path, TriangleMesh& out, std::string& error);
bool ParseObj(const std::string& text, const std::string& label, TriangleMesh& out,
              std::string& error);

}  // namespace fps
