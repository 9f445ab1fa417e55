/*
 * Draws canvases as batches of textured triangles. Draw sorts them and sets, for each, the matrix,
 * the depth test and the toCanvas_, canvasRotation_ and scale_ fields that the other methods read.
 * DrawTree walks the canvas's transforms, and DrawImage and DrawText turn components into corners
 * that Triangle appends to vertices_. Bind calls Flush when the texture or shader mode changes,
 * and Flush uploads and draws what has gathered. Geometry must therefore follow its own Bind, and
 * a canvas must be flushed before the next one changes the state.
 */
#include "engine/render/gl/GlUiDrawer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/GlTextureCache.h"
#include "engine/render/gl/GlVertexLayout.h"
#include "engine/render/gl/GlyphAtlas.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace fps {

namespace {

const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMatrix * vec4(aPos, 0.0, 1.0);
}
)";

// The glyph atlas has a single channel, so in coverage mode red scales the alpha and the colour
// comes from the vertex alone. Otherwise the texture is tinted by the vertex colour.
const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform bool uCoverage;
out vec4 oColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    oColor = uCoverage ? vec4(vColor.rgb, vColor.a * t.r) : t * vColor;
}
)";

constexpr int kFanSegments = 48;

// Takes the cosine and sine ready made, since one image turns many points by the same angle. With
// c = 0 and s = 1, (1, 0) about the origin goes to (0, 1), a counter-clockwise quarter turn.
Vector2 Rotate(Vector2 p, Vector2 pivot, float c, float s) {
    Vector2 d = p - pivot;
    return {pivot.x + d.x * c - d.y * s, pivot.y + d.x * s + d.y * c};
}

}  // namespace

// Uses the matrix Draw set for the current canvas. For a screen canvas that is the identity, so
// world x and y are already canvas units.
Vector2 GlUiDrawer::ToCanvas(Vector3 world) const {
    const Vector3 p = toCanvas_.MultiplyPoint(world);
    return {p.x, p.y};
}

// Only the position goes through the canvas matrix; the size is taken as it stands and any turn is
// left out. DrawImage adds the turn afterwards.
UiRect GlUiDrawer::CanvasRect(const RectTransform& rect) const {
    const Vector2 p = ToCanvas(rect.Position());
    const UiRect r = rect.LocalRect();
    return {p.x + r.x, p.y + r.y, r.width, r.height};
}

UiRect GlUiDrawer::TextRect(const Text& text) const {
    // Its own rectangle, else its parent's (a label that is a bare child of a
    // row), else a point at its position.
    if (const auto* r = text.GetComponent<RectTransform>()) return CanvasRect(*r);
    if (const Transform* p = text.GetTransform().Parent())
        if (const auto* r = p->Owner().GetComponent<RectTransform>()) return CanvasRect(*r);
    // With no width, alignment works around the point itself: centred text extends half its width
    // to either side.
    const Vector2 pos = ToCanvas(text.GetTransform().Position());
    return {pos.x, pos.y, 0, 0};
}

GlUiDrawer::GlUiDrawer(GlTextureCache& textures, GlyphAtlas& glyphs)
    : textures_(textures), glyphs_(glyphs) {}

GlUiDrawer::~GlUiDrawer() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (atlasTexture_) glDeleteTextures(1, &atlasTexture_);
}

bool GlUiDrawer::Init() {
    if (!shader_.Build("ui", kUiVertex, kUiFragment)) return false;
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The attributes below are read as two floats of position, two of texture coordinate and four
    // of colour, so padding in Vertex would shift them.
    static_assert(sizeof(Vertex) == sizeof(float) * 8);
    SetInterleavedFloatAttributes({2, 2, 4});
    glBindVertexArray(0);

    glGenTextures(1, &atlasTexture_);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    // Reserves storage only; Flush copies the glyph pixels in once the atlas has some.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kSize, GlyphAtlas::kSize, 0, GL_RED,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void GlUiDrawer::Draw(World& world, const Camera* camera, int viewportWidth, int viewportHeight,
                      RenderStats& stats) {
    if (!shader_.Valid()) return;
    canvases_.clear();
    world.FindObjectsOfType(canvases_);
    if (canvases_.empty()) return;
    // World-space panels belong to the level: drawn first, against its depth.
    std::stable_sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) {
        // World-space canvases sort ahead whatever their sorting order, which counts only within
        // the same kind. The stable sort keeps ties in the order they were found.
        if (a->IsScreenSpace() != b->IsScreenSpace()) return !a->IsScreenSpace();
        return a->SortingOrder() < b->SortingOrder();
    });

    glyphs_.BeginFrame();
    glViewport(0, 0, viewportWidth, viewportHeight);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that blending onto an opaque target leaves it opaque: 0.5 over
    // 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Panels are tested against the level's depth but write none, so overlapping elements in one
    // plane do not reject each other.
    glDepthMask(GL_FALSE);
    shader_.Use();
    glUniform1i(shader_.Uniform("uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    vertices_.clear();
    // Zero names no texture, so the first Bind of a real one takes effect.
    boundTexture_ = 0;

    // Screen canvases sit at the origin, so their units are Screen pixels.
    Matrix4x4 screen;
    // Maps 0 to the screen's width onto -1 to 1: at width 1920, x = 960 gives 960 * 2 / 1920 - 1 =
    // 0. Height works the same way, with y running up.
    screen.At(0, 0) = 2.0f / static_cast<float>(Screen::Width());
    screen.At(1, 1) = 2.0f / static_cast<float>(Screen::Height());
    screen.At(0, 3) = -1;
    screen.At(1, 3) = -1;
    // Window pixels per canvas unit. A viewport 1440 high over a Screen height of 720 gives 2, so
    // glyphs are rasterised at twice their size and laid out at half of that.
    const float screenScale =
        static_cast<float>(viewportHeight) / static_cast<float>(Screen::Height());
    for (const Canvas* c : canvases_) {
        if (!c->IsActiveAndEnabled()) continue;
        const Transform& t = c->GetTransform();
        Matrix4x4 m;
        if (c->IsScreenSpace()) {
            glDisable(GL_DEPTH_TEST);
            toCanvas_ = Matrix4x4();
            canvasRotation_ = Quaternion::Identity();
            scale_ = screenScale;
            m = screen;
        } else {
            // A world panel cannot be projected without a camera, but screen canvases still draw.
            if (!camera) continue;
            glEnable(GL_DEPTH_TEST);
            toCanvas_ = t.WorldToLocal();
            canvasRotation_ = t.Rotation();
            // Text on a panel is rasterised at its size in canvas units.
            scale_ = 1;
            m = camera->ProjectionMatrix() * camera->WorldToCameraMatrix() * t.LocalToWorld();
        }
        glUniformMatrix4fv(shader_.Uniform("uMatrix"), 1, GL_FALSE, m.m);
        DrawTree(t, stats);
        // The matrix and depth test change at once while vertices wait in the batch, so leftovers
        // would be drawn with the next canvas's settings.
        Flush(stats);
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

// Goes depth first with parents before children, so children and later siblings paint over what
// came before, and an object's text lies over its own image. An inactive object cuts off its whole
// subtree, whereas a disabled image or text hides just itself.
void GlUiDrawer::DrawTree(const Transform& t, RenderStats& stats) {
    const SceneObject& o = t.Owner();
    if (!o.ActiveInHierarchy()) return;
    const auto* rect = o.GetComponent<RectTransform>();
    if (const auto* image = o.GetComponent<Image>(); image && rect && image->IsActiveAndEnabled()) {
        const Sprite* sprite = image->GetSprite();
        // Binding first sends vertices of another texture out before this image adds its own.
        Bind(sprite ? textures_.Get(sprite->Texture()).id : textures_.White().id, false, stats);
        DrawImage(*image, *rect);
    }
    if (const auto* text = o.GetComponent<Text>(); text && text->IsActiveAndEnabled())
        DrawText(*text, TextRect(*text), stats);
    for (const Transform* child : t.Children())
        DrawTree(*child, stats);
}

void GlUiDrawer::DrawImage(const Image& image, const RectTransform& rect) {
    const UiRect r = CanvasRect(rect);
    if (r.width <= 0 || r.height <= 0) return;
    const Vector2 pivot = ToCanvas(rect.Position());
    // The turn within the canvas's plane.
    const Vector3 right =
        canvasRotation_.Inverse() * (rect.GetTransform().Rotation() * Vector3::Right());
    // The angle is that of the image's right axis as seen in the canvas plane: (0, 1) means a
    // quarter turn. If the axis points straight out of the plane it has no angle there, and the
    // image is left unturned.
    const float angle = (right.x == 0 && right.y == 0) ? 0 : std::atan2(right.y, right.x);
    const float c = std::cos(angle), s = std::sin(angle);
    const Color col = image.GetColor();

    Vector2 uvMin{0, 0}, uvMax{1, 1};
    if (const Sprite* sprite = image.GetSprite()) {
        const Vector4 sr = sprite->Rect();
        const GlTexture& tex = textures_.Get(sprite->Texture());
        // The sprite's rectangle is in pixels: x 32, y 0 and size 32 by 32 in a 128 by 64 texture
        // give u 0.25 to 0.5 and v 0 to 0.5. An empty rectangle means the whole texture. A
        // placeholder does not have the real file's size, so it is shown whole too.
        if ((sr.z > 0 && sr.w > 0) && tex.width > 0 && !tex.placeholder) {
            uvMin = {sr.x / static_cast<float>(tex.width), sr.y / static_cast<float>(tex.height)};
            uvMax = {(sr.x + sr.z) / static_cast<float>(tex.width),
                     (sr.y + sr.w) / static_cast<float>(tex.height)};
        }
    }
    // Image rows run top-down, screen y runs up.
    auto uvAt = [&](float fx, float fy) {
        // At the bottom edge, fy = 0 picks uvMax.y, the lowest image row; fy = 1 picks uvMin.y.
        return Vector2{uvMin.x + (uvMax.x - uvMin.x) * fx, uvMax.y - (uvMax.y - uvMin.y) * fy};
    };
    // Takes fractions of the rectangle, as uvAt does, so a point and its texture coordinate stay
    // matched however the image is cut.
    auto at = [&](float fx, float fy) {
        return Rotate({r.x + r.width * fx, r.y + r.height * fy}, pivot, c, s);
    };

    // The fill amount counts only for filled images; other types are drawn whole whatever it says.
    float fill = image.Type() == ImageType::Filled ? image.FillAmount() : 1.0f;
    if (fill <= 0) return;
    if (image.Type() == ImageType::Filled && image.GetFillMethod() == FillMethod::Radial360 &&
        fill < 1) {
        // A fan from the centre, clockwise from the top.
        const int segments = std::max(1, static_cast<int>(std::ceil(kFanSegments * fill)));
        // Sends a fraction of a turn to the border of the unit square, not to a circle. At t =
        // 0.125 the angle is 45 degrees, dx and dy are both 0.707, k is 0.707, and the point is
        // the corner (1, 1).
        auto edge = [&](float t) {
            const float a = kPi * 0.5f - t * 2 * kPi;
            const float dx = std::cos(a), dy = std::sin(a);
            const float k = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
            return Vector2{0.5f + dx * k, 0.5f + dy * k};
        };
        const Vector2 centre{0.5f, 0.5f};
        for (int i = 0; i < segments; ++i) {
            const Vector2 a = edge(fill * static_cast<float>(i) / static_cast<float>(segments));
            const Vector2 b = edge(fill * static_cast<float>(i + 1) / static_cast<float>(segments));
            Triangle(at(centre.x, centre.y), at(a.x, a.y), at(b.x, b.y), uvAt(centre.x, centre.y),
                     uvAt(a.x, a.y), uvAt(b.x, b.y), col);
        }
        return;
    }
    // A straight fill cuts corners and texture coordinates alike, so the image is uncovered from
    // the left or the bottom and not squeezed. A horizontal fill of 0.25 shows the left quarter. A
    // radial fill that has reached 1 also comes this way and is drawn whole.
    float fx = 1, fy = 1;
    if (image.Type() == ImageType::Filled) {
        if (image.GetFillMethod() == FillMethod::Vertical)
            fy = fill;
        else
            fx = fill;
    }
    Triangle(at(0, 0), at(fx, 0), at(fx, fy), uvAt(0, 0), uvAt(fx, 0), uvAt(fx, fy), col);
    Triangle(at(0, 0), at(fx, fy), at(0, fy), uvAt(0, 0), uvAt(fx, fy), uvAt(0, fy), col);
}

// Rounds to the same pixel size as DrawText, so the width agrees with the advances drawn. At size
// 10 and scale 1.25 the glyphs are 13 pixels, and advances adding up to 65 pixels measure 52
// units.
float GlUiDrawer::MeasureLine(std::string_view line, int fontSize) {
    const int px =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * scale_)));
    std::size_t pos = 0;
    char32_t cp = 0;
    int width = 0;
    while (NextCodepoint(line, pos, cp))
        width += glyphs_.Get(cp, px).advance;
    return static_cast<float>(width) / scale_;
}

void GlUiDrawer::DrawText(const Text& text, UiRect rect, RenderStats& stats) {
    const std::string& s = text.GetText();
    if (s.empty()) return;
    const int px =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(text.FontSize()) * scale_)));
    const FontSet& fonts = glyphs_.Fonts();
    const float inv = 1.0f / scale_;
    const float lineHeight = static_cast<float>(fonts.LineHeight(px)) * inv;
    // The first baseline sits one ascent below the top; a point rect has its top at the point.
    float baseline = rect.YMax() - static_cast<float>(fonts.Ascent(px)) * inv;
    const Color col = text.GetColor();
    std::size_t start = 0;
    // The test includes the end of the string, so text ending in a newline gets a final empty
    // line. The last pass sets start to size + 1, which ends the loop.
    while (start <= s.size()) {
        std::size_t end = s.find('\n', start);
        if (end == std::string::npos) end = s.size();
        const std::string_view line(s.data() + start, end - start);
        float x = rect.x;
        if (text.Alignment() != TextAlignment::Left) {
            const float w = MeasureLine(line, text.FontSize());
            x = text.Alignment() == TextAlignment::Center ? rect.x + (rect.width - w) * 0.5f
                                                          : rect.XMax() - w;
        }
        // Whole pixels keep the glyphs crisp.
        float penX = std::round(x * scale_);
        // The pen and baseline are kept in raster pixels; inv turns them back into canvas units as
        // each quad is built.
        const float baseY = std::round(baseline * scale_);
        std::size_t pos = 0;
        char32_t cp = 0;
        while (NextCodepoint(line, pos, cp)) {
            const AtlasGlyph& g = glyphs_.Get(cp, px);
            // A missing space leaves no visible gap in the text, so it is not counted.
            if (g.missing && cp != U' ') ++stats.missingGlyphs;
            // Glyphs without pixels add no quad but still move the pen.
            if (g.width > 0 && g.height > 0) {
                Bind(atlasTexture_, true, stats);
                const float x0 = (penX + static_cast<float>(g.left)) * inv;
                const float y1 = (baseY + static_cast<float>(g.top)) * inv;
                const float x1 = x0 + static_cast<float>(g.width) * inv;
                const float y0 = y1 - static_cast<float>(g.height) * inv;
                // The atlas stores rows top down like an image, so the lower left corner takes v1
                // and the upper right v0.
                Quad({x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {g.u0, g.v1}, {g.u1, g.v0}, col);
                ++stats.glyphs;
            }
            penX += static_cast<float>(g.advance);
        }
        baseline -= lineHeight;
        start = end + 1;
    }
}

// Corners go round from p0, with uv0 at p0 and uv1 at the opposite corner p2; the other two mix
// their coordinates. The triangles share the p0 to p2 diagonal.
void GlUiDrawer::Quad(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3, Vector2 uv0, Vector2 uv1,
                      Color c) {
    Triangle(p0, p1, p2, uv0, {uv1.x, uv0.y}, uv1, c);
    Triangle(p0, p2, p3, uv0, uv1, {uv0.x, uv1.y}, c);
}

void GlUiDrawer::Triangle(Vector2 a, Vector2 b, Vector2 c, Vector2 ua, Vector2 ub, Vector2 uc,
                          Color col) {
    vertices_.push_back({a.x, a.y, ua.x, ua.y, col.r, col.g, col.b, col.a});
    vertices_.push_back({b.x, b.y, ub.x, ub.y, col.r, col.g, col.b, col.a});
    vertices_.push_back({c.x, c.y, uc.x, uc.y, col.r, col.g, col.b, col.a});
}

void GlUiDrawer::Bind(unsigned texture, bool coverage, RenderStats& stats) {
    if (texture == boundTexture_ && coverage == boundCoverage_) return;
    // The waiting vertices belong to the old texture and mode, so they are drawn before either
    // field changes.
    Flush(stats);
    boundTexture_ = texture;
    boundCoverage_ = coverage;
}

void GlUiDrawer::Flush(RenderStats& stats) {
    if (vertices_.empty()) return;
    // Glyphs may join the atlas while a batch is gathering, so the upload waits until just before
    // the draw that samples them. Image batches leave the atlas dirty for the next text batch.
    if (boundCoverage_ && glyphs_.Dirty()) {
        glBindTexture(GL_TEXTURE_2D, atlasTexture_);
        // Pixels are one byte each and rows follow one another without padding.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GlyphAtlas::kSize, GlyphAtlas::kSize, GL_RED,
                        GL_UNSIGNED_BYTE, glyphs_.Pixels().data());
        glyphs_.MarkUploaded();
    }
    glBindTexture(GL_TEXTURE_2D, boundTexture_);
    glUniform1i(shader_.Uniform("uCoverage"), boundCoverage_ ? 1 : 0);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t bytes = vertices_.size() * sizeof(Vertex);
    // Reserves twice the need, so a batch that grows a little next time fits without new storage:
    // 1000 bytes over a capacity of 800 makes it 2000. The capacity does not shrink.
    if (bytes > vboCapacity_) {
        vboCapacity_ = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity_), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    ++stats.drawCalls;
    vertices_.clear();
}

}  // namespace fps
