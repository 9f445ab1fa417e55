#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tinygltf {
class Model;
}

namespace fps {

// Where a glTF file went wrong: a JSON pointer into it ("/accessors/3") and
// the reason. Only the first fault is kept.
struct GltfFault {
    std::string where;
    std::string reason;
    bool Fail(std::string at, std::string why);
};

// Reads the accessors of a parsed glTF model. Every count, stride and offset,
// and their products, are checked in 64 bits against the real length of the
// buffer view and the buffer before anything is allocated, so a hostile file
// is one fault naming the accessor, never an overflow or a huge allocation.
// Sparse accessors give their base (or zeros) with the sparse values applied.
class GltfAccessorReader {
public:
    GltfAccessorReader(const tinygltf::Model& model, GltfFault& fault)
        : model_(model), fault_(fault) {}

    // `components` floats per element: integer kinds give their value (scaled
    // when normalised); a float that is not finite is refused. `user` is the
    // place that names the accessor, for an accessor that does not exist.
    bool Floats(int accessor, int components, const std::string& user, std::vector<float>& out);
    // Unsigned bytes or shorts (and ints when `ints`) read as integers; any
    // other kind is refused.
    bool Uints(int accessor, int components, bool ints, const std::string& user,
               std::vector<std::uint32_t>& out);
    // The bytes of buffer view `view`, checked to lie inside its buffer;
    // `where` is the place that names the view.
    bool ViewBytes(int view, const std::string& where, const unsigned char*& data,
                   std::uint64_t& length);

private:
    struct Elements;

    bool Read(int accessor, int components, const std::string& user, std::vector<float>* floats,
              std::vector<std::uint32_t>* uints, bool ints);
    bool Layout(int accessor, int components, Elements& e);
    bool ApplySparse(int accessor, const Elements& e, std::vector<float>* floats,
                     std::vector<std::uint32_t>* uints);

    const tinygltf::Model& model_;
    GltfFault& fault_;
};

}  // namespace fps
