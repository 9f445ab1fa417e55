#pragma once

#include "engine/core/Component.h"
#include "engine/core/EnumValues.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace fps {

class Sprite;

enum class ImageType {
    // The whole sprite, stretched over the rectangle.
    Simple = 0,
    // Only the part given by the fill amount (bars, timers).
    Filled = 1,
};

enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };
FPS_ENUM_RANGE(ImageType, Simple, Filled)
FPS_ENUM_RANGE(FillMethod, Horizontal, Radial360)

// A sprite (or a plain colour when it has none) drawn over its element's
// rectangle, tinted by its colour.
class Image : public Component {
    FPS_TYPE(Image, Component)

public:
    Sprite* GetSprite() const { return sprite_.Get(); }
    void SetSprite(Sprite* sprite);
    Color GetColor() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    ImageType Type() const { return type_; }
    void SetType(ImageType type) { type_ = type; }
    FillMethod GetFillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod method) { fillMethod_ = method; }
    // The shown part of a filled image, 0 to 1; values outside are clamped
    // (also when content sets them).
    float FillAmount() const;
    void SetFillAmount(float amount);

private:
    Ref<Sprite> sprite_;
    Color color_{1, 1, 1, 1};
    ImageType type_ = ImageType::Simple;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    float fillAmount_ = 1.0f;
};

}  // namespace fps
