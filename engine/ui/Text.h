#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/EnumValues.h"
#include "engine/core/Math.h"

namespace fps {

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };
FPS_ENUM_RANGE(TextAlignment, Left, Right)

// A line or block of text inside its element's rectangle (RectTransform on
// the same object). Holds only what is shown; drawing is the renderer's job.
class Text : public Component {
    FPS_TYPE(Text, Component)

public:
    const std::string& GetText() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    Color GetColor() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    // In pixels; at least 1.
    int FontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size < 1 ? 1 : size; }
    TextAlignment Alignment() const { return alignment_; }
    void SetAlignment(TextAlignment alignment) { alignment_ = alignment; }

private:
    std::string text_;
    Color color_{1, 1, 1, 1};
    int fontSize_ = 24;
    TextAlignment alignment_ = TextAlignment::Left;
};

}  // namespace fps
