/*
 * Holds a UI picture's sprite, colour and fill settings, exposes them to content, and keeps the
 * fill amount within 0 to 1.
 */
#include "engine/ui/Image.h"

#include "engine/ui/Sprite.h"

namespace fps {

void Image::Reflect(TypeBuilder<Image>& b) {
    b.Field("sprite", &Image::sprite_)
        .Field("color", &Image::color_)
        .Field("type", &Image::type_)
        .Field("fillMethod", &Image::fillMethod_)
        .Field("fillAmount", &Image::fillAmount_)
        .Operation("SetFillAmount", &Image::SetFillAmount)
        .Validate([](Image& i, LoadContext& ctx) {
            // The reflected field bypasses the setter, so loaded values are checked here: 1.5 is
            // reported and stored as 1.
            if (i.fillAmount_ < 0 || i.fillAmount_ > 1) {
                ctx.WarnAt("fillAmount", "a fill amount lies from 0 to 1; clamped");
                i.SetFillAmount(i.fillAmount_);
            }
            return true;
        });
}

void Image::SetSprite(Sprite* sprite) {
    sprite_.Reset(sprite);
}

float Image::FillAmount() const {
    // Clamped on reading too, so drawing code can rely on the range.
    return mathf::Clamp01(fillAmount_);
}

void Image::SetFillAmount(float amount) {
    fillAmount_ = mathf::Clamp01(amount);
}

}  // namespace fps
