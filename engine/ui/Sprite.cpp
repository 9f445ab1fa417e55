/*
 * Binds a sprite's fields for loading and derives its name from the asset path.
 */
#include "engine/ui/Sprite.h"

namespace fps {

void Sprite::Reflect(TypeBuilder<Sprite>& b) {
    b.Field("texture", &Sprite::texture_).Field("rect", &Sprite::rect_);
}

std::string Sprite::Name() const {
    const std::string& path = AssetPath();
    auto slash = path.rfind('/');
    // A path without a slash is the name itself.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace fps
