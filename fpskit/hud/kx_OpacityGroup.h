#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace fps {
class Image;
class Text;
}  // namespace fps

// The opacity of a UI subtree: every image and text found under the group's
// object (the object included) is drawn with its own colour's opacity times
// the group's. The own colours are taken when the group is first used; code
// that recolours one of those graphics afterwards goes through SetColor, or
// the group's next change would put the old colour back.
class kx_OpacityGroup : public fps::Component {
    FPS_TYPE(kx_OpacityGroup, fps::Component)

public:
    // 0 to 1; content outside that range is refused.
    float alpha = 1;

    float GetAlpha() const { return alpha; }
    // Clamped to 0..1.
    void SetAlpha(float value);

    // The graphic's own colour; a graphic outside the group reads its drawn colour.
    fps::Color ColorOf(const fps::Image* image);
    // Sets the graphic's own colour and draws it under the group's opacity;
    // a graphic outside the group takes the colour as it is.
    void SetColor(fps::Image* image, fps::Color color);

protected:
    void OnCreate() override;

private:
    struct ImageEntry {
        fps::Ref<fps::Image> image;
        fps::Color own;
    };
    struct TextEntry {
        fps::Ref<fps::Text> text;
        fps::Color own;
    };
    void Collect();
    void Apply();
    ImageEntry* Find(const fps::Image* image);

    std::vector<ImageEntry> images_;
    std::vector<TextEntry> texts_;
    bool collected_ = false;
};
