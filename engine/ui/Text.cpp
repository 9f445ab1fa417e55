/*
 * Binds the text fields for loading and offers SetText as an operation.
 */
#include "engine/ui/Text.h"

namespace fps {

void Text::Reflect(TypeBuilder<Text>& b) {
    b.Field("text", &Text::text_)
        .Field("color", &Text::color_)
        .Field("fontSize", &Text::fontSize_)
        .Field("alignment", &Text::alignment_)
        .Operation("SetText", &Text::SetText)
        .Validate([](Text& t, LoadContext& ctx) {
            // Content below 1 is refused, where SetFontSize would raise it to 1.
            if (t.fontSize_ < 1) return ctx.FailAt("fontSize", "a font size is at least 1");
            return true;
        });
}

}  // namespace fps
