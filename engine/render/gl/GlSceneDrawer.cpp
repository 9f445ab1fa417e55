/*
 * Draws the level in two passes over one shared instance buffer: depth from the light into a
 * shadow map, then lit colour from the camera. Each Draw turns colliders and decals into items
 * with bounding spheres, fits the light's matrix to the bounds they built up, then sorts, culls
 * and batches them. That order matters: the light matrix needs the collected bounds, and batches
 * point at cached meshes, which may be released only after collection has stamped those in use.
 * Init must run first, since the vertex arrays of both cube and meshes point into the instance
 * buffer it creates.
 */
#include "engine/render/gl/GlSceneDrawer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/TriangleMesh.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/GlTextureCache.h"
#include "engine/render/gl/GlVertexLayout.h"

namespace fps {

namespace {

// Locations 2 to 7 must match SetInstanceAttributes; iM0 to iM3 are the columns of the model
// matrix. Multiplying aPos by the scale measures the face in metres: on a box 4 wide, lp.x runs
// from -2 to 2, which is four repeats. The texture plane is picked from the object-space normal,
// so the texture turns with its object.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iEmission;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vEmission;
out vec4 vLight;
out vec2 vUv;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 w = m * vec4(aPos, 1.0);
    vWorld = w.xyz;
    // For rotation times scale the inverse transpose is M S^-2: no inverse per vertex.
    vec3 s = vec3(length(m[0].xyz), length(m[1].xyz), length(m[2].xyz));
    vNormal = mat3(m) * (aNormal / (s * s));
    // One texture repeat per metre on every face.
    vec3 lp = aPos * s;
    vUv = abs(aNormal.x) > 0.5 ? lp.zy : (abs(aNormal.y) > 0.5 ? lp.xz : lp.xy);
    vColor = iColor;
    vEmission = iEmission.rgb;
    vLight = uLightViewProj * w;
    gl_Position = uViewProj * w;
}
)";

const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec3 vEmission;
in vec4 vLight;
in vec2 vUv;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadow;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform float uShadowTexel;
out vec4 oColor;
float Lit(float ndl) {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
    float bias = max(0.004 * (1.0 - ndl), 0.0008);
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(uShadow, vec3(p.xy + vec2(x, y) * uShadowTexel, p.z - bias));
    return sum / 9.0;
}
void main() {
    vec3 n = normalize(vNormal);
    float ndl = max(dot(n, -uLightDir), 0.0);
    vec4 base = texture(uTexture, vUv) * vColor;
    float lit = ndl > 0.0 ? Lit(ndl) : 0.0;
    vec3 c = base.rgb * (uAmbient + uLightColor * ndl * lit);
    float f = clamp((length(vWorld - uCameraPos) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    oColor = vec4(mix(c, uFogColor, f) + vEmission, base.a);
}
)";

// Uses the same attribute locations as the lit shader, so one vertex array serves both passes; the
// normal at location 1 is simply not read.
const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0);
}
)";

// Depth is written without any shader output, and the shadow framebuffer has no colour attachment
// to write to.
const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// The unit cube, centred on the origin: 4 vertices (position, normal) and
// 6 indices per face. Front faces wind counter-clockwise on screen; in this
// left-handed space that is cross(b - a, c - a) pointing inwards.
void CubeMesh(std::vector<float>& vertices, std::vector<unsigned short>& indices) {
    const Vector3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (const Vector3& n : normals) {
        // Any axis perpendicular to the normal will do: X for the top and bottom faces, Y for the
        // other four.
        const Vector3 u = std::fabs(n.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        const Vector3 w = Vector3::Cross(n, u);
        const Vector3 c = n * 0.5f;
        const Vector3 q[4] = {c - u * 0.5f - w * 0.5f, c + u * 0.5f - w * 0.5f,
                              c + u * 0.5f + w * 0.5f, c - u * 0.5f + w * 0.5f};
        // Six floats make a vertex, so the third face starts at 48 / 6 = vertex 8. Corners are not
        // shared between faces because each face needs its own normal.
        const auto base = static_cast<unsigned short>(vertices.size() / 6);
        for (const Vector3& p : q)
            vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        // Tests which way the corners run instead of assuming it. For the +X face the edges
        // (0,1,0) and (0,1,1) cross to (1,0,0), along the normal, so the flipped order is used and
        // the front faces outwards on screen.
        const bool flip = Vector3::Dot(Vector3::Cross(q[1] - q[0], q[2] - q[0]), n) > 0;
        const unsigned short order[6] = {0, 1, 2, 0, 2, 3};
        const unsigned short flipped[6] = {0, 2, 1, 0, 3, 2};
        for (unsigned short i : flip ? flipped : order)
            indices.push_back(static_cast<unsigned short>(base + i));
    }
}

// Maps z = nearPlane to -1 and z = farPlane to 1, with z positive ahead. For planes 30 and 210, z
// = 120 lands at 0. Elements not set here keep their default-constructed values.
Matrix4x4 Ortho(float halfWidth, float halfHeight, float nearPlane, float farPlane) {
    Matrix4x4 m;
    m.At(0, 0) = 1 / halfWidth;
    m.At(1, 1) = 1 / halfHeight;
    m.At(2, 2) = 2 / (farPlane - nearPlane);
    m.At(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    return m;
}

// Squared length of one axis of the matrix, which is the square of the object's scale along it;
// callers take the root once, after comparing or adding.
float ColumnLength2(const Matrix4x4& m, int col) {
    return m.At(0, col) * m.At(0, col) + m.At(1, col) * m.At(1, col) + m.At(2, col) * m.At(2, col);
}

struct Plane {
    float a, b, c, d;
};

// The clip volume's planes from a view-projection matrix, facing inwards:
// left, right, bottom, top, far, near (so the first five skip the near plane).
void FrustumPlanes(const Matrix4x4& m, Plane out[6]) {
    // A clip coordinate is a matrix row dotted with (x, y, z, 1), so the test -w <= x becomes the
    // plane w + x >= 0, and the other five follow the same way.
    auto row = [&](int r) { return Plane{m.At(r, 0), m.At(r, 1), m.At(r, 2), m.At(r, 3)}; };
    const Plane x = row(0), y = row(1), z = row(2), w = row(3);
    auto add = [](Plane p, Plane q, float k) {
        return Plane{p.a + q.a * k, p.b + q.b * k, p.c + q.c * k, p.d + q.d * k};
    };
    out[0] = add(w, x, 1);
    out[1] = add(w, x, -1);
    out[2] = add(w, y, 1);
    out[3] = add(w, y, -1);
    out[4] = add(w, z, -1);
    out[5] = add(w, z, 1);
    for (int i = 0; i < 6; ++i) {
        Plane& p = out[i];
        const float len = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
        // Unit normals turn the plane equation into a distance in world units, which InsideAll
        // compares with a radius. For a half width of 60, (1/60, 0, 0, 1) becomes (1, 0, 0, 60).
        if (len > 0) p = {p.a / len, p.b / len, p.c / len, p.d / len};
    }
}

// Rejects a sphere only when it lies wholly behind one plane. One near a corner of the volume may
// pass though it is out of sight, which costs a draw but never loses a visible object.
bool InsideAll(const Plane* planes, int count, Vector3 c, float r) {
    for (int i = 0; i < count; ++i) {
        const Plane& p = planes[i];
        if (p.a * c.x + p.b * c.y + p.c * c.z + p.d < -r) return false;
    }
    return true;
}

void SetInstanceAttributes() {
    // 24 floats is exactly one Instance: 16 for the matrix, 4 for colour and 4 for emission. A
    // change to that struct must be made here and in the shaders too.
    const GLsizei stride = sizeof(float) * 24;
    for (int i = 0; i < 6; ++i) {
        const GLuint loc = static_cast<GLuint>(2 + i);
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(
            loc, 4, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<void*>(sizeof(float) * 4 * static_cast<std::size_t>(i)));
        // Advances the attribute once per instance instead of once per vertex.
        glVertexAttribDivisor(loc, 1);
    }
}

}  // namespace

// Keeps a reference, so the texture cache must outlive the drawer. GL objects wait until Init,
// when a context is current.
GlSceneDrawer::GlSceneDrawer(GlTextureCache& textures) : textures_(textures) {}

// Needs the GL context that made the objects to be current. Names still 0 were never created, as
// when Init was not run or stopped early.
GlSceneDrawer::~GlSceneDrawer() {
    if (cubeVao_) glDeleteVertexArrays(1, &cubeVao_);
    if (cubeVbo_) glDeleteBuffers(1, &cubeVbo_);
    if (cubeIbo_) glDeleteBuffers(1, &cubeIbo_);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
    for (auto& [key, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
    }
}

// Finds the GPU copy of a mesh, uploading it at first sight, and stamps it as used this frame.
// Returns null for a missing or empty mesh. The pointer survives later insertions, since
// unordered_map does not move its elements, and ends only when ReleaseUnusedMeshes erases the
// entry. Vertices are read once, so a changed shape needs a new TriangleMesh.
const GlSceneDrawer::GpuMesh* GlSceneDrawer::MeshFor(
    const std::shared_ptr<const TriangleMesh>& mesh) {
    if (!mesh || mesh->Empty()) return nullptr;
    auto it = meshes_.find(mesh.get());
    if (it == meshes_.end()) {
        // Flat normals; each triangle's front is the side its cross product
        // points to, so it is wound the other way round for the screen.
        std::vector<float> v;
        v.reserve(mesh->indices.size() * 6);
        Vector3 lo = mesh->vertices.empty() ? Vector3() : mesh->vertices[0], hi = lo;
        for (const Vector3& p : mesh->vertices) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        // Indices left over after the last full triple are ignored.
        for (std::size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
            const Vector3& a = mesh->vertices[mesh->indices[t]];
            const Vector3& b = mesh->vertices[mesh->indices[t + 1]];
            const Vector3& c = mesh->vertices[mesh->indices[t + 2]];
            const Vector3 n = Vector3::Cross(b - a, c - a).Normalized();
            // Swapping b and c gives the same inward-pointing winding as the cube, so one cull
            // setting serves both. Vertices are written out per triangle, as each carries its
            // triangle's normal.
            for (const Vector3* p : {&a, &c, &b})
                v.insert(v.end(), {p->x, p->y, p->z, n.x, n.y, n.z});
        }
        GpuMesh g;
        // Holding the source keeps its address from being reused while that address is the cache
        // key.
        g.source = mesh;
        g.vertexCount = static_cast<int>(v.size() / 6);
        g.centre = (lo + hi) * 0.5f;
        // Half the diagonal of the bounding box, so the sphere holds every vertex: a 2 x 2 x 1 box
        // has diagonal 3 and radius 1.5.
        g.radius = (hi - lo).Magnitude() * 0.5f;
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                     GL_STATIC_DRAW);
        SetInterleavedFloatAttributes({3, 3});
        // Attribute pointers remember the buffer bound when they are set. The vertex attributes
        // above keep the mesh's own buffer, and those below take the shared instance buffer.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        SetInstanceAttributes();
        glBindVertexArray(0);
        it = meshes_.emplace(mesh.get(), std::move(g)).first;
    }
    it->second.lastUsed = frame_;
    return &it->second;
}

// Runs after Collect, which stamps the meshes in use with the current frame, so no mesh that a
// batch points to is erased here.
void GlSceneDrawer::ReleaseUnusedMeshes() {
    // A mesh no collider drew for a few seconds goes; it uploads again if it returns.
    constexpr std::uint64_t kKeepFrames = 600;
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        // A mesh last used in frame 100 stays through frame 700 and goes in 701. Adding on the
        // left avoids an unsigned wrap in the first 600 frames.
        if (it->second.lastUsed + kKeepFrames < frame_) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

// Needs a current GL context. Returns false as soon as a shader fails, or at the end if the shadow
// framebuffer is incomplete.
bool GlSceneDrawer::Init() {
    if (!litShader_.Build("lit", kLitVertex, kLitFragment)) return false;
    if (!shadowShader_.Build("shadow", kShadowVertex, kShadowFragment)) return false;
    if (!models_.Init(kLitFragment)) return false;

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
    // The index buffer binding belongs to the vertex array, so it must be made while cubeVao_ is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cubeIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(cubeIndices.size() * sizeof(unsigned short)),
                 cubeIndices.data(), GL_STATIC_DRAW);
    // Must come before the instance buffer is bound, or position and normal would be read from
    // that buffer.
    SetInterleavedFloatAttributes({3, 3});
    // The buffer gets its storage later, when Upload first has something to put in it.
    glGenBuffers(1, &instanceVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    SetInstanceAttributes();
    glBindVertexArray(0);

    // The texture takes its size once, here, while Draw reads the setting every frame for the
    // viewport and texel size. Set shadowMapSize before Init and leave it alone afterwards.
    const int size = lighting_.shadowMapSize;
    glGenTextures(1, &shadowTexture_);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Needed by sampler2DShadow: a lookup returns the result of comparing depths, 1 where the
    // point is no farther from the light than the stored depth. Linear filtering blends
    // neighbouring results.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    // Without a colour attachment, GL 3.3 would call the framebuffer incomplete if a draw or read
    // buffer still named one.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

// Rebuilds the item list from scratch each frame, along with the scene bounds that LightMatrix
// reads.
void GlSceneDrawer::Collect(World& world) {
    // Comes first, so that MeshFor stamps meshes with the new frame number.
    ++frame_;
    colliders_.clear();
    renderers_.clear();
    items_.clear();
    world.FindObjectsOfType(colliders_);
    world.FindObjectsOfType(renderers_);
    const float inf = 1e30f;
    // Inverted bounds let the first item set them outright. If nothing is collected they stay this
    // way, and their huge diagonal sends LightMatrix to its camera-centred case.
    sceneMin_ = {inf, inf, inf};
    sceneMax_ = {-inf, -inf, -inf};
    ShapeDesc shape;
    for (Collider* c : colliders_) {
        if (!c->IsActiveAndEnabled()) continue;
        const MeshRenderer* look = c->GetComponent<MeshRenderer>();
        // Triggers are hidden unless their renderer asks for them; a solid collider with no
        // MeshRenderer is still drawn, in the default colour.
        if (c->IsTrigger() && (!look || !look->DrawsTriggers())) continue;
        // A disabled renderer hides its collider. Decals are left to the second loop, which would
        // otherwise draw them twice.
        if (look && (!look->IsActiveAndEnabled() || look->IsDecal())) continue;
        if (!c->DescribeShape(shape)) continue;
        // Doubling the half extents scales the unit cube to full size: (2, 1.5, 0.1) gives a box
        // of 4 x 3 x 0.2. Shapes that are neither boxes nor meshes add no item.
        if (shape.kind == ColliderShape::Box) {
            AddItem(
                c->GetTransform().LocalToWorld() *
                    Matrix4x4::TRS(shape.center, Quaternion::Identity(), shape.halfExtents * 2.0f),
                nullptr, look, false);
        } else if (shape.kind == ColliderShape::Mesh || shape.kind == ColliderShape::ConvexMesh) {
            const GpuMesh* mesh = MeshFor(shape.mesh);
            if (!mesh) continue;
            AddItem(c->GetTransform().LocalToWorld() *
                        Matrix4x4::TRS(shape.center, Quaternion::Identity(), Vector3::One()),
                    mesh, look, false);
        }
    }
    // Built once and kept, so its address stays the same key in the mesh cache and all decals
    // share one GPU mesh.
    if (!decalQuad_) {
        auto quad = std::make_shared<TriangleMesh>();
        // Fronts towards -Z, away from the surface the forward axis points into.
        quad->AddTriangle({-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0});
        quad->AddTriangle({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0});
        decalQuad_ = std::move(quad);
    }
    for (const MeshRenderer* look : renderers_) {
        if (!look->IsDecal() || !look->IsActiveAndEnabled()) continue;
        if (const GpuMesh* quad = MeshFor(decalQuad_))
            AddItem(look->GetTransform().LocalToWorld(), quad, look, true);
    }
}

void GlSceneDrawer::AddItem(const Matrix4x4& world2, const GpuMesh* mesh, const MeshRenderer* look,
                            bool decal) {
    Item item;
    item.mesh = mesh;
    item.decal = decal;
    // Copied in storage order, which the shaders read as four columns.
    std::copy(std::begin(world2.m), std::end(world2.m), item.instance.model);
    const Color col = look ? look->GetColor() : MeshRenderer::kDefaultColor;
    const Color em = look ? look->Emission() : Color{0, 0, 0, 1};
    item.instance.color[0] = col.r;
    item.instance.color[1] = col.g;
    item.instance.color[2] = col.b;
    item.instance.color[3] = col.a;
    item.instance.emission[0] = em.r;
    item.instance.emission[1] = em.g;
    item.instance.emission[2] = em.b;
    item.instance.emission[3] = 1;
    // Items without a texture of their own get the white one, so the shader can sample for every
    // item.
    item.texture =
        look && !look->Texture().empty() ? textures_.Get(look->Texture()).id : textures_.White().id;
    item.castShadows = !decal && (!look || look->CastShadows());
    // Bounding sphere: the unit cube's, or the mesh's own, under the object's scale.
    const float maxScale = std::sqrt(
        std::max({ColumnLength2(world2, 0), ColumnLength2(world2, 1), ColumnLength2(world2, 2)}));
    item.centre = world2.MultiplyPoint(item.mesh ? item.mesh->centre : Vector3());
    // The cube's radius is half its scaled diagonal: 2 x 3 x 6 gives 7 / 2 = 3.5. A mesh sphere
    // grows by the largest axis scale, so radius 2 under scale (1, 3, 1) becomes 6 and still
    // encloses the mesh.
    const float r = item.mesh ? item.mesh->radius * maxScale
                              : std::sqrt(ColumnLength2(world2, 0) + ColumnLength2(world2, 1) +
                                          ColumnLength2(world2, 2)) *
                                    0.5f;
    item.radius = r;
    // Grows the scene bounds before any culling, because casters outside the camera's view still
    // matter to the light.
    sceneMin_ = {std::min(sceneMin_.x, item.centre.x - r), std::min(sceneMin_.y, item.centre.y - r),
                 std::min(sceneMin_.z, item.centre.z - r)};
    sceneMax_ = {std::max(sceneMax_.x, item.centre.x + r), std::max(sceneMax_.y, item.centre.y + r),
                 std::max(sceneMax_.z, item.centre.z + r)};
    items_.push_back(item);
}

void GlSceneDrawer::Upload(const Matrix4x4& viewProj, const Matrix4x4& lightViewProj) {
    // Sorted by texture once; the passes pick from it in that order, so each
    // texture's visible boxes stay together.
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        // Mesh comes before texture, so the shadow pass, which ignores textures, needs one batch
        // per mesh. std::less gives unrelated pointers a proper order, which plain < does not
        // promise.
        if (a.mesh != b.mesh) return std::less<const GpuMesh*>()(a.mesh, b.mesh);
        return a.texture < b.texture;
    });
    Plane view[6], light[6];
    FrustumPlanes(viewProj, view);
    FrustumPlanes(lightViewProj, light);
    sorted_.clear();
    batches_.clear();
    for (const Item& it : items_) {
        if (!InsideAll(view, 6, it.centre, it.radius)) continue;
        // A batch starts where the sorted run changes mesh or texture. Five visible boxes with
        // textures 3, 3, 7, 7, 7 give batches of first 0, count 2 and first 2, count 3.
        if (batches_.empty() || batches_.back().texture != it.texture ||
            batches_.back().mesh != it.mesh)
            batches_.push_back({sorted_.size(), 0, it.texture, it.mesh, it.decal});
        ++batches_.back().count;
        sorted_.push_back(it.instance);
    }
    // Casters anywhere between the light and the covered area: no near plane.
    shadowBatches_.clear();
    // Shadow instances follow the camera's in the same array, so their batch offsets carry on from
    // there. An item seen by both views is stored twice.
    for (const Item& it : items_)
        if (it.castShadows && InsideAll(light, 5, it.centre, it.radius)) {
            if (shadowBatches_.empty() || shadowBatches_.back().mesh != it.mesh)
                shadowBatches_.push_back({sorted_.size(), 0, 0, it.mesh, false});
            ++shadowBatches_.back().count;
            sorted_.push_back(it.instance);
        }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const std::size_t bytes = sorted_.size() * sizeof(Instance);
    // Doubling leaves room to grow: 100 instances in an empty buffer reserve 200, and it is next
    // reallocated at 201. New storage has undefined contents, but the upload below rewrites
    // everything the batches use.
    if (sorted_.size() > instanceCapacity_) {
        instanceCapacity_ = sorted_.size() * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(Instance)),
                     nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), sorted_.data());
}

// Reads the bounds left by Collect, so it must be called after it.
Matrix4x4 GlSceneDrawer::LightMatrix(const Camera& camera) const {
    // The shadow map covers the whole level when it is small, else the
    // space around the camera.
    constexpr float kMaxRadius = 60;
    Vector3 centre = (sceneMin_ + sceneMax_) * 0.5f;
    float radius = (sceneMax_ - sceneMin_).Magnitude() * 0.5f;
    if (radius > kMaxRadius) {
        // Centring 30 ahead of the camera spends the map mostly on what is in view: it reaches 90
        // forwards and 30 back along the line of sight.
        centre = camera.GetTransform().Position() +
                 camera.GetTransform().Forward() * (kMaxRadius * 0.5f);
        radius = kMaxRadius;
    }
    // Keeps Ortho from dividing by zero when the scene has no extent.
    radius = std::max(radius, 1.0f);
    // A light that is nearly vertical is parallel to Up, which would leave the rotation's roll
    // undefined, so Forward replaces it. The default light has y of about -0.87 and uses Up.
    const Quaternion rot = Quaternion::LookRotation(
        lighting_.lightDirection,
        std::fabs(lighting_.lightDirection.y) > 0.99f ? Vector3::Forward() : Vector3::Up());
    // From two radii back, the covered sphere spans depths of 1 to 3 radii, inside the near and
    // far planes at 0.5 and 3.5 below.
    const Vector3 eye = centre - lighting_.lightDirection * (radius * 2);
    const Quaternion inv = rot.Inverse();
    // The inverse of the light's pose: the rotation is undone, and the eye moves to the origin.
    const Matrix4x4 view = Matrix4x4::TRS(inv * -eye, inv, Vector3::One());
    return Ortho(radius, radius, radius * 0.5f, radius * 3.5f) * view;
}

void GlSceneDrawer::Draw(World& world, const Camera* camera, int viewportWidth, int viewportHeight,
                         RenderStats& stats) {
    const Color sky = lighting_.sky;
    glClearColor(sky.r, sky.g, sky.b, 1);
    // glClear obeys the depth mask, so a mask left off by other drawing would keep last frame's
    // depths.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // With no camera or no shaders the frame is just the sky colour, and the stats are left as
    // they were.
    if (!camera || !litShader_.Valid()) return;

    const auto start = std::chrono::steady_clock::now();
    Collect(world);
    const Matrix4x4 lightViewProj = LightMatrix(*camera);
    const Matrix4x4 viewProj = camera->ProjectionMatrix() * camera->WorldToCameraMatrix();
    Upload(viewProj, lightViewProj);
    ReleaseUnusedMeshes();
    stats.prepareSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const Batch& b : batches_)
        stats.instances += static_cast<int>(b.count);
    for (const Batch& b : shadowBatches_)
        stats.shadowInstances += static_cast<int>(b.count);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    glBindVertexArray(cubeVao_);

    // Shadow pass: depth only, from the light.
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, lighting_.shadowMapSize, lighting_.shadowMapSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depths away from the light, more on steep slopes, so surfaces do not shadow
    // themselves; the shader's bias adds to this.
    glPolygonOffset(1.5f, 3.0f);
    shadowShader_.Use();
    glUniformMatrix4fv(shadowShader_.Uniform("uLightViewProj"), 1, GL_FALSE, lightViewProj.m);
    for (const Batch& b : shadowBatches_)
        DrawBatch(b, stats);
    // Drawn while the shadow framebuffer and offset are still set, so models and boxes cast into
    // one map.
    models_.DrawShadows(world, lightViewProj, stats);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Colour pass.
    glViewport(0, 0, viewportWidth, viewportHeight);
    // glUniform calls write to the program in use, so this must precede them.
    litShader_.Use();
    glUniformMatrix4fv(litShader_.Uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
    glUniformMatrix4fv(litShader_.Uniform("uLightViewProj"), 1, GL_FALSE, lightViewProj.m);
    const Vector3 l = lighting_.lightDirection;
    glUniform3f(litShader_.Uniform("uLightDir"), l.x, l.y, l.z);
    const Color lc = lighting_.lightColor, am = lighting_.ambient;
    glUniform3f(litShader_.Uniform("uLightColor"), lc.r, lc.g, lc.b);
    glUniform3f(litShader_.Uniform("uAmbient"), am.r, am.g, am.b);
    const Vector3 eye = camera->GetTransform().Position();
    glUniform3f(litShader_.Uniform("uCameraPos"), eye.x, eye.y, eye.z);
    // Fog fades to the clear colour, so distant geometry melts into the background.
    glUniform3f(litShader_.Uniform("uFogColor"), sky.r, sky.g, sky.b);
    // Keeps the shader's fog divisor above zero: a start and end both at 50 become 50 and 50.01.
    glUniform2f(litShader_.Uniform("uFog"), lighting_.fogStart,
                std::max(lighting_.fogEnd, lighting_.fogStart + 0.01f));
    glUniform1f(litShader_.Uniform("uShadowTexel"),
                1.0f / static_cast<float>(lighting_.shadowMapSize));
    glUniform1i(litShader_.Uniform("uTexture"), 0);
    glUniform1i(litShader_.Uniform("uShadow"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    // Unit 0 is made active again because the loop binds each batch's texture there; the shadow
    // map stays on unit 1.
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (const Batch& b : batches_) {
        glBindTexture(GL_TEXTURE_2D, b.texture);
        // Marks lie in their surface's plane: pulled towards the camera in
        // depth, they win over it whichever is drawn first. The software
        // rasteriser's depths of two triangles in one plane differ by up to
        // about a hundred units; twice that keeps a mark within millimetres
        // of its wall at close range.
        if (b.decal) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1.0f, -256.0f);
            stats.decals += static_cast<int>(b.count);
        }
        DrawBatch(b, stats);
        // Switched off at once, so the next batch of ordinary geometry keeps its true depth.
        if (b.decal) glDisable(GL_POLYGON_OFFSET_FILL);
    }
    glBindVertexArray(0);

    // Hands the models the same matrices, light, fog and shadow map, so they match the boxes
    // around them.
    LitPassState pass;
    pass.viewProj = viewProj;
    pass.lightViewProj = lightViewProj;
    pass.shadowTexture = shadowTexture_;
    pass.shadowTexel = 1.0f / static_cast<float>(lighting_.shadowMapSize);
    pass.lightDirection = l;
    pass.lightColor = lc;
    pass.ambient = am;
    pass.fog = sky;
    pass.fogRange = {lighting_.fogStart, std::max(lighting_.fogEnd, lighting_.fogStart + 0.01f)};
    pass.eye = eye;
    models_.Draw(world, pass, stats);
    glDisable(GL_CULL_FACE);
}

// Serves both passes; the shader, framebuffer and texture must already be set by the caller.
void GlSceneDrawer::DrawBatch(const Batch& b, RenderStats& stats) {
    if (b.count == 0) return;
    glBindVertexArray(b.mesh ? b.mesh->vao : cubeVao_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // GL 3.3 cannot start drawing at a given instance, so the pointers are moved to the batch's
    // first one instead: first 5 starts at byte 5 * 96 = 480. The instance buffer must be bound
    // for this.
    for (int i = 0; i < 6; ++i)
        glVertexAttribPointer(
            static_cast<GLuint>(2 + i), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
            reinterpret_cast<void*>(b.first * sizeof(Instance) +
                                    sizeof(float) * 4 * static_cast<std::size_t>(i)));
    if (b.mesh)
        glDrawArraysInstanced(GL_TRIANGLES, 0, b.mesh->vertexCount, static_cast<GLsizei>(b.count));
    else
        glDrawElementsInstanced(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(b.count));
    ++stats.drawCalls;
}

}  // namespace fps
