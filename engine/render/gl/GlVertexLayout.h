#pragma once

#include <initializer_list>

namespace fps {

// Describes the bound array buffer as interleaved float attributes to the
// bound vertex array: attribute i (from location 0) has sizes[i] floats, one
// after the other, and a vertex is their sum.
void SetInterleavedFloatAttributes(std::initializer_list<int> sizes);

}  // namespace fps
