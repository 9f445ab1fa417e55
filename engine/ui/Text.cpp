#include "engine/ui/Text.h"

namespace fps {

void Text::Reflect(TypeBuilder<Text>& b) {
    b.Field("text", &Text::text_)
        .Field("color", &Text::color_)
        .Field("fontSize", &Text::fontSize_)
        .Field("alignment", &Text::alignment_)
        .Operation("SetText", &Text::SetText);
}

}  // namespace fps
