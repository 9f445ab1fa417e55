/*
 * Draws every active ModelMesh of a world, once into a shadow map and once in colour, with
 * skinning done in the vertex shader. Both passes collect the meshes anew, let SetSkin load the
 * model and joint matrices, and get each primitive's buffers from Upload, which fills its cache on
 * first use. The colour pass also takes textures from a second cache, where a white pixel stands
 * in for missing ones. Init must succeed first: a pass whose shader is not valid returns without
 * drawing. The mesh list and joint matrices are members reused from call to call.
 */
#include "engine/render/gl/GlModelDrawer.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/anim/ModelInstance.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/GlSceneShaders.h"
#include "engine/render/gl/GlVertexLayout.h"

namespace fps {

namespace {

// The blended joint matrix is divided by the sum of the weights, so weights that do not add up to
// 1 neither shrink nor stretch the mesh: 0.5 and 0.25 count as 2/3 and 1/3. With a sum near zero
// the vertex keeps the identity and follows uModel alone. The size of uJoints must match
// kMaxJoints.
const char* kModelVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform mat4 uJoints[64];
uniform bool uSkinned;
uniform vec4 uColor;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vEmission;
out vec4 vLight;
out vec2 vUv;
void main() {
    mat4 skin = mat4(1.0);
    float total = aWeights.x + aWeights.y + aWeights.z + aWeights.w;
    if (uSkinned && total > 0.0001) {
        skin = aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)] +
               aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)];
        skin /= total;
    }
    mat4 m = uModel * skin;
    vec4 w = m * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = mat3(m) * aNormal;
    vColor = uColor;
    vEmission = vec3(0.0);
    vLight = uLightViewProj * w;
    vUv = aUv;
    gl_Position = uViewProj * w;
}
)";

// Repeats the skinning of the colour shader, so a shadow has the same pose as its model; a change
// to one belongs in both. The attribute locations are the same too, which lets both passes use one
// vertex array per primitive.
const char* kModelShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
uniform mat4 uJoints[64];
uniform bool uSkinned;
void main() {
    mat4 skin = mat4(1.0);
    float total = aWeights.x + aWeights.y + aWeights.z + aWeights.w;
    if (uSkinned && total > 0.0001) {
        skin = aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)] +
               aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)];
        skin /= total;
    }
    gl_Position = uLightViewProj * uModel * skin * vec4(aPos, 1.0);
}
)";

}  // namespace

GlModelDrawer::~GlModelDrawer() {
    for (auto& [key, p] : primitives_) {
        glDeleteVertexArrays(1, &p.vao);
        glDeleteBuffers(1, &p.vbo);
        glDeleteBuffers(1, &p.ibo);
    }
    // The lists may hold white_ several times, for textures that could not be used, so it is
    // skipped here and deleted once at the end.
    for (auto& [key, list] : textures_)
        for (unsigned t : list)
            if (t != white_) glDeleteTextures(1, &t);
    if (white_) glDeleteTextures(1, &white_);
}

bool GlModelDrawer::Init(const char* litFragment) {
    if (!shader_.Build("model", kModelVertex, litFragment)) return false;
    if (!shadowShader_.Build("model shadow", kModelShadowVertex,
                             GlSceneShaders::kDepthOnlyFragment))
        return false;
    const unsigned char px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // The default minifying filter needs mipmaps, and without them this one-level texture would be
    // incomplete and not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

// Returns the GL texture for a model's texture index, uploading it on first use. An index out of
// range, such as the -1 of a primitive without a material, gives the white pixel. In a model's
// list 0 means not uploaded yet.
unsigned GlModelDrawer::Texture(const std::shared_ptr<const ModelData>& model, int index) {
    if (index < 0 || index >= static_cast<int>(model->textures.size())) return white_;
    auto& list = textures_[model.get()];
    if (list.empty()) list.assign(model->textures.size(), 0);
    unsigned& id = list[static_cast<std::size_t>(index)];
    if (id) return id;
    const TextureData& t = model->textures[static_cast<std::size_t>(index)];
    const GLenum formats[] = {GL_RED, GL_RG, GL_RGB, GL_RGBA};
    // The pixel data must cover the whole image, or glTexImage2D would read past its end: 2 by 2
    // with 3 components needs 12 bytes. Storing white_ for a bad image keeps it from being tested
    // again.
    if (t.width <= 0 || t.height <= 0 || t.components < 1 || t.components > 4 ||
        t.pixels.size() < static_cast<std::size_t>(t.width) * t.height * t.components) {
        id = white_;
        return id;
    }
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Rows are tightly packed, while GL assumes by default that each starts on a multiple of 4
    // bytes. A row of 3 RGB pixels is 9 bytes and would be read as 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum format = formats[t.components - 1];
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, format, GL_UNSIGNED_BYTE,
                 t.pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, t.wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t.wrapT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return id;
}

// Finds or builds the GPU copy of a primitive, keyed by its address. The entry's owner keeps the
// model alive for as long as the entry exists, so the address stays taken.
const GlModelDrawer::GpuPrimitive* GlModelDrawer::Upload(
    const std::shared_ptr<const ModelData>& model, const MeshPrimitive& p) {
    auto it = primitives_.find(&p);
    if (it != primitives_.end()) return &it->second;
    const std::size_t n = p.positions.size();
    // Mode 4 is glTF's triangle list. Refused primitives are not cached; callers get null and pass
    // over them.
    if (p.mode != 4 || n == 0) return nullptr;
    std::vector<float> v;
    // Each vertex takes 16 floats, 3 + 3 + 2 + 4 + 4, in the order given to
    // SetInterleavedFloatAttributes below.
    v.reserve(n * 16);
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3 pos = p.positions[i];
        const Vector3 nor = i < p.normals.size() ? p.normals[i] : Vector3::Up();
        const Vector2 uv = i < p.uvs.size() ? p.uvs[i] : Vector2();
        std::array<std::uint16_t, 4> j{};
        Vector4 w{};
        // Without both joints and weights the weights stay zero, which the shader takes as a
        // vertex that is not skinned.
        if (i < p.joints.size() && i < p.weights.size()) {
            j = p.joints[i];
            w = p.weights[i];
        }
        v.insert(v.end(), {pos.x, pos.y, pos.z, nor.x, nor.y, nor.z, uv.x, uv.y,
                           static_cast<float>(j[0]), static_cast<float>(j[1]),
                           static_cast<float>(j[2]), static_cast<float>(j[3]), w.x, w.y, w.z, w.w});
    }
    std::vector<std::uint32_t> indices;
    // An index at or past n would make the GPU read outside the vertex buffer. If none remain,
    // indexCount is 0 and the callers skip the draw.
    for (std::uint32_t index : p.indices)
        if (index < n) indices.push_back(index);
    GpuPrimitive g;
    g.owner = model;
    g.indexCount = static_cast<int>(indices.size());
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STATIC_DRAW);
    SetInterleavedFloatAttributes({3, 3, 2, 4, 4});
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    return &primitives_.emplace(&p, std::move(g)).first->second;
}

// Loads the matrices of one mesh into `shader`, which must be the program in use, since glUniform
// calls act on the current one.
void GlModelDrawer::SetSkin(const GlShader& shader, const ModelMesh& mm) {
    const Matrix4x4 model = mm.GetTransform().LocalToWorld();
    glUniformMatrix4fv(shader.Uniform("uModel"), 1, GL_FALSE, model.m);
    mm.JointMatrices(joints_);
    // A joint taken away (a dead soldier's gun) takes its part of the skin with it: its
    // vertices fold into one point instead of standing at the bind pose.
    for (std::size_t i = 0; i < joints_.size() && i < mm.joints.size(); ++i)
        if (!mm.joints[i]) joints_[i] = Matrix4x4::TRS({}, Quaternion::Identity(), Vector3::Zero());
    // Set for each mesh, even when false, because the uniform keeps its value from the mesh
    // before. With 65 joints the array would not fit and the mesh is drawn by its model matrix
    // alone.
    const bool skinned = !joints_.empty() && static_cast<int>(joints_.size()) <= kMaxJoints;
    glUniform1i(shader.Uniform("uSkinned"), skinned ? 1 : 0);
    if (skinned)
        glUniformMatrix4fv(shader.Uniform("uJoints"), static_cast<GLsizei>(joints_.size()),
                           GL_FALSE, joints_[0].m);
}

// Every active mesh casts a shadow, the first-person ones included. The list is tested before any
// GL state changes, so a world without models leaves the state as it was.
void GlModelDrawer::DrawShadows(World& world, const Matrix4x4& lightViewProj, RenderStats& stats) {
    if (!shadowShader_.Valid()) return;
    meshes_.clear();
    world.FindObjectsOfType(meshes_);
    if (meshes_.empty()) return;
    shadowShader_.Use();
    glUniformMatrix4fv(shadowShader_.Uniform("uLightViewProj"), 1, GL_FALSE, lightViewProj.m);
    // Both sides are drawn, as in the colour pass; culling is turned on again after the loop.
    glDisable(GL_CULL_FACE);
    for (const ModelMesh* mm : meshes_) {
        const MeshData* mesh = mm->Mesh();
        if (!mesh || !mm->IsActiveAndEnabled()) continue;
        SetSkin(shadowShader_, *mm);
        for (const MeshPrimitive& p : mesh->primitives) {
            const GpuPrimitive* g = Upload(mm->model, p);
            if (!g || g->indexCount == 0) continue;
            glBindVertexArray(g->vao);
            glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
            ++stats.drawCalls;
        }
    }
    glBindVertexArray(0);
    glEnable(GL_CULL_FACE);
}

// Sets the uniforms shared by all models, then draws in two rounds that differ only in projection
// and depth range: first the world's models, then those under viewRoot.
void GlModelDrawer::Draw(World& world, const LitPassState& pass, RenderStats& stats) {
    if (!shader_.Valid()) return;
    meshes_.clear();
    world.FindObjectsOfType(meshes_);
    if (meshes_.empty()) return;
    shader_.Use();
    glUniformMatrix4fv(shader_.Uniform("uViewProj"), 1, GL_FALSE, pass.viewProj.m);
    glUniformMatrix4fv(shader_.Uniform("uLightViewProj"), 1, GL_FALSE, pass.lightViewProj.m);
    glUniform3f(shader_.Uniform("uLightDir"), pass.lightDirection.x, pass.lightDirection.y,
                pass.lightDirection.z);
    glUniform3f(shader_.Uniform("uLightColor"), pass.lightColor.r, pass.lightColor.g,
                pass.lightColor.b);
    glUniform3f(shader_.Uniform("uAmbient"), pass.ambient.r, pass.ambient.g, pass.ambient.b);
    glUniform3f(shader_.Uniform("uCameraPos"), pass.eye.x, pass.eye.y, pass.eye.z);
    glUniform3f(shader_.Uniform("uFogColor"), pass.fog.r, pass.fog.g, pass.fog.b);
    glUniform2f(shader_.Uniform("uFog"), pass.fogRange.x, pass.fogRange.y);
    glUniform1f(shader_.Uniform("uShadowTexel"), pass.shadowTexel);
    glUniform1i(shader_.Uniform("uTexture"), 0);
    glUniform1i(shader_.Uniform("uShadow"), 1);
    // Unit 0 is made active last because DrawMesh and Texture bind to whichever unit is active; on
    // unit 1 they would replace the shadow map.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, pass.shadowTexture);
    glActiveTexture(GL_TEXTURE0);
    // glTF winding does not survive the mirrored X axis; both sides are drawn.
    glDisable(GL_CULL_FACE);
    auto inView = [&](const ModelMesh& mm) {
        // With no viewRoot, every model belongs to the first round.
        return pass.viewRoot && mm.GetTransform().IsChildOf(*pass.viewRoot);
    };
    for (const ModelMesh* mm : meshes_)
        if (!inView(*mm)) DrawMesh(*mm, stats);
    // The first-person view goes into the nearest sliver of the depth range, which the level
    // reaches only within a millimetre of its near plane (closer than the player's body lets
    // a wall come), so the level never covers the view while what is drawn later, effects
    // behind the gun, still tests against it.
    glUniformMatrix4fv(shader_.Uniform("uViewProj"), 1, GL_FALSE, pass.viewModelViewProj.m);
    // Depths from -1 to 1 land between 0 and 0.02, so the middle of the view's range is stored as
    // 0.01.
    glDepthRange(0, kViewModelDepth);
    for (const ModelMesh* mm : meshes_)
        if (inView(*mm)) DrawMesh(*mm, stats);
    // The depth range is context state, so it is put back for whatever is drawn next.
    glDepthRange(0, 1);
    glBindVertexArray(0);
}

void GlModelDrawer::DrawMesh(const ModelMesh& mm, RenderStats& stats) {
    const MeshData* mesh = mm.Mesh();
    if (!mesh || !mm.IsActiveAndEnabled()) return;
    SetSkin(shader_, mm);
    for (const MeshPrimitive& p : mesh->primitives) {
        const GpuPrimitive* g = Upload(mm.model, p);
        if (!g || g->indexCount == 0) continue;
        Color c{1, 1, 1, 1};
        int texture = -1;
        // A primitive without a valid material keeps the plain white colour and texture index -1.
        if (p.material >= 0 && p.material < static_cast<int>(mm.model->materials.size())) {
            const MaterialData& m = mm.model->materials[static_cast<std::size_t>(p.material)];
            c = m.baseColor;
            texture = m.baseColorTexture;
        }
        glUniform4f(shader_.Uniform("uColor"), c.r, c.g, c.b, c.a);
        glBindTexture(GL_TEXTURE_2D, Texture(mm.model, texture));
        // Bound after Upload and not before, since Upload leaves no vertex array bound when it has
        // just built one.
        glBindVertexArray(g->vao);
        glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
    }
    // Counts the mesh once, however many primitives it drew.
    ++stats.models;
}

}  // namespace fps
