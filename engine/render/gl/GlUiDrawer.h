#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/gl/GlShader.h"
#include "engine/ui/RectTransform.h"

namespace fps {

class World;
class Camera;
class Canvas;
class Image;
class Text;
class Transform;
class GlTextureCache;
class GlyphAtlas;
struct RenderStats;

// Draws the canvases, each as a depth-first walk of its active objects: an
// object's image under its text, parents under children. World-space
// canvases (health bars over enemies) come first, as panels in the level
// seen by the camera and hidden by what stands in front of them; then the
// screen-space canvases over everything, lower sorting orders first. Screen
// canvas units are Screen pixels, stretched over the viewport; their text is
// rasterised at the viewport's own pixel size so it stays sharp.
class GlUiDrawer {
public:
    GlUiDrawer(GlTextureCache& textures, GlyphAtlas& glyphs);
    ~GlUiDrawer();
    GlUiDrawer(const GlUiDrawer&) = delete;
    GlUiDrawer& operator=(const GlUiDrawer&) = delete;

    bool Init();
    void Draw(World& world, const Camera* camera, int viewportWidth, int viewportHeight,
              RenderStats& stats);

    // Width of a line of text in canvas units at a font size.
    float MeasureLine(std::string_view line, int fontSize);

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };

    // World positions to the current canvas's own plane (its units, x right, y up).
    Vector2 ToCanvas(Vector3 world) const;
    UiRect CanvasRect(const RectTransform& rect) const;
    UiRect TextRect(const Text& text) const;
    void DrawTree(const Transform& t, RenderStats& stats);
    void DrawImage(const Image& image, const RectTransform& rect);
    void DrawText(const Text& text, UiRect rect, RenderStats& stats);
    void Quad(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3, Vector2 uv0, Vector2 uv1, Color c);
    void Triangle(Vector2 a, Vector2 b, Vector2 c, Vector2 ua, Vector2 ub, Vector2 uc, Color col);
    void Bind(unsigned texture, bool coverage, RenderStats& stats);
    void Flush(RenderStats& stats);

    GlTextureCache& textures_;
    GlyphAtlas& glyphs_;
    GlShader shader_;
    unsigned vao_ = 0, vbo_ = 0, atlasTexture_ = 0;
    std::size_t vboCapacity_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<Canvas*> canvases_;
    unsigned boundTexture_ = 0;
    bool boundCoverage_ = false;
    // Glyph pixels per canvas unit.
    float scale_ = 1;
    Matrix4x4 toCanvas_;
    Quaternion canvasRotation_;
};

}  // namespace fps
