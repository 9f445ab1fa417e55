#pragma once

#include <string>

#include "engine/core/Asset.h"
#include "engine/core/Math.h"

namespace fps {

// A picture for image widgets: a data asset ("sprites/PointerIcon" reads
// content/assets/sprites/PointerIcon.json) naming a texture file under
// content/resources and the part of it to show. Widgets refer to sprites by
// asset path, so every widget showing "sprites/PointerIcon" shares one Sprite
// and a sprite compares equal by identity.
class Sprite : public Asset {
    FPS_TYPE(Sprite, Asset)

public:
    // The last part of the asset path ("PointerIcon"); empty for sprites made by code.
    std::string Name() const;
    const std::string& Texture() const { return texture_; }
    void SetTexture(std::string path) { texture_ = std::move(path); }
    // x, y, width, height in texture pixels; all zero means the whole texture.
    Vector4 Rect() const { return rect_; }
    void SetRect(Vector4 rect) { rect_ = rect; }

private:
    std::string texture_;
    Vector4 rect_{};
};

}  // namespace fps
