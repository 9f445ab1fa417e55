#pragma once

namespace fps {

// Registers the navigation components. Call before loading content.
void RegisterNavTypes();

}  // namespace fps
