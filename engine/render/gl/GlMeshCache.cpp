/*
 * Builds vertex buffers for the unit cube and for triangle meshes, and draws them instanced. Init
 * makes the cube; MeshFor uploads a mesh the first time it is asked for and stamps it with the
 * current frame number, which BeginFrame advances. ReleaseUnused compares those stamps with the
 * frame number to drop old entries. DrawInstanced relies on the caller having bound the vertex
 * array that VertexArray returns for the same mesh.
 */
#include "engine/render/gl/GlMeshCache.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/TriangleMesh.h"
#include "engine/render/gl/GlInstanceBuffer.h"
#include "engine/render/gl/GlVertexLayout.h"

namespace fps {

namespace {

constexpr int kCubeIndexCount = 36;

// The unit cube, centred on the origin: 4 vertices (position, normal) and
// 6 indices per face. Front faces wind counter-clockwise on screen; in this
// left-handed space that is cross(b - a, c - a) pointing inwards.
void CubeMesh(std::vector<float>& vertices, std::vector<unsigned short>& indices) {
    const Vector3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (const Vector3& n : normals) {
        // The face's first edge direction must not be parallel to the normal, or the cross product
        // below would be zero. Y serves the side faces, X the top and bottom.
        const Vector3 u = std::fabs(n.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        const Vector3 w = Vector3::Cross(n, u);
        const Vector3 c = n * 0.5f;
        const Vector3 q[4] = {c - u * 0.5f - w * 0.5f, c + u * 0.5f - w * 0.5f,
                              c + u * 0.5f + w * 0.5f, c - u * 0.5f + w * 0.5f};
        const auto base = static_cast<unsigned short>(vertices.size() / 6);
        for (const Vector3& p : q)
            vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        // For n = (1, 0, 0), u is (0, 1, 0) and w is (0, 0, 1); the cross product equals n, the
        // dot product is 1, and the flipped order is used so that it points inwards.
        const bool flip = Vector3::Dot(Vector3::Cross(q[1] - q[0], q[2] - q[0]), n) > 0;
        const unsigned short order[6] = {0, 1, 2, 0, 2, 3};
        const unsigned short flipped[6] = {0, 2, 1, 0, 3, 2};
        for (unsigned short i : flip ? flipped : order)
            indices.push_back(static_cast<unsigned short>(base + i));
    }
}

// Flat normals; each triangle's front is the side its cross product points
// to, so it is wound the other way round for the screen.
std::vector<float> FlatTriangles(const TriangleMesh& mesh) {
    std::vector<float> v;
    v.reserve(mesh.indices.size() * 6);
    // An incomplete triangle at the end is ignored: 7 indices give two triangles, at t = 0 and t =
    // 3.
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vector3& a = mesh.vertices[mesh.indices[t]];
        const Vector3& b = mesh.vertices[mesh.indices[t + 1]];
        const Vector3& c = mesh.vertices[mesh.indices[t + 2]];
        const Vector3 n = Vector3::Cross(b - a, c - a).Normalized();
        // Corners are not shared between triangles, since each triangle carries its own normal.
        // Emitting a, c, b reverses the winding while n keeps its direction.
        for (const Vector3* p : {&a, &c, &b})
            v.insert(v.end(), {p->x, p->y, p->z, n.x, n.y, n.z});
    }
    return v;
}

}  // namespace

GlMeshCache::GlMeshCache(const GlInstanceBuffer& instances) : instances_(instances) {}

GlMeshCache::~GlMeshCache() {
    if (cubeVao_) glDeleteVertexArrays(1, &cubeVao_);
    if (cubeVbo_) glDeleteBuffers(1, &cubeVbo_);
    if (cubeIbo_) glDeleteBuffers(1, &cubeIbo_);
    for (auto& [key, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
    }
}

void GlMeshCache::Init() {
    std::vector<float> cube;
    std::vector<unsigned short> cubeIndices;
    CubeMesh(cube, cubeIndices);
    glGenVertexArrays(1, &cubeVao_);
    glBindVertexArray(cubeVao_);
    glGenBuffers(1, &cubeVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, cubeVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cube.size() * sizeof(float)), cube.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &cubeIbo_);
    // The element buffer binding is stored in the bound vertex array, so it is made while cubeVao_
    // is bound and must stay until that is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cubeIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(cubeIndices.size() * sizeof(unsigned short)),
                 cubeIndices.data(), GL_STATIC_DRAW);
    // The attribute pointers capture the array buffer bound at this moment. The cube's own
    // attributes therefore come first, because attaching the instances binds another buffer.
    SetInterleavedFloatAttributes({3, 3});
    instances_.AttachToVertexArray();
    glBindVertexArray(0);
}

// Entries are keyed by the mesh's address, and each holds a shared_ptr to its mesh, so that
// address cannot be reused while the entry lives. The returned pointer survives later insertions,
// as unordered_map does not move its elements, but not the entry's removal in ReleaseUnused.
const GlMeshCache::Mesh* GlMeshCache::MeshFor(const std::shared_ptr<const TriangleMesh>& mesh) {
    if (!mesh || mesh->Empty()) return nullptr;
    auto it = meshes_.find(mesh.get());
    if (it == meshes_.end()) {
        Vector3 lo = mesh->vertices.empty() ? Vector3() : mesh->vertices[0], hi = lo;
        for (const Vector3& p : mesh->vertices) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        const std::vector<float> v = FlatTriangles(*mesh);
        Mesh g;
        g.source = mesh;
        g.vertexCount = static_cast<int>(v.size() / 6);
        // The sphere encloses the bounding box, with half its diagonal as radius: a box of 2 by 4
        // by 4 has a diagonal of 6 and a radius of 3.
        g.centre = (lo + hi) * 0.5f;
        g.radius = (hi - lo).Magnitude() * 0.5f;
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                     GL_STATIC_DRAW);
        SetInterleavedFloatAttributes({3, 3});
        instances_.AttachToVertexArray();
        glBindVertexArray(0);
        it = meshes_.emplace(mesh.get(), std::move(g)).first;
    }
    it->second.lastUsed = frame_;
    return &it->second;
}

void GlMeshCache::ReleaseUnused() {
    // A mesh no collider drew for a few seconds goes; it uploads again if it returns.
    constexpr std::uint64_t kKeepFrames = 600;
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        // A mesh last used in frame 100 is kept through frame 700 and freed at 701. Adding to
        // lastUsed, rather than subtracting from frame_, avoids unsigned wrap-around in the first
        // 600 frames.
        if (it->second.lastUsed + kKeepFrames < frame_) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlMeshCache::DrawInstanced(const Mesh* mesh, std::size_t count) const {
    if (mesh)
        glDrawArraysInstanced(GL_TRIANGLES, 0, mesh->vertexCount, static_cast<GLsizei>(count));
    else
        glDrawElementsInstanced(GL_TRIANGLES, kCubeIndexCount, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(count));
}

}  // namespace fps
