/*
 * Copies the elements of a glTF accessor out of a tinygltf model into a flat vector of floats or
 * unsigned ints, with ranges checked against the buffers before bytes are read. Floats and Uints
 * both end in Read, which has Layout turn the accessor into a checked Elements, decodes those
 * elements and lets ApplySparse overwrite some of them last. Layout and ApplySparse get their
 * bytes through ViewBytes, which ties a buffer view to its buffer. Failures go to the shared
 * fault_ and return false up the chain, and the output may then be empty or half filled.
 */
#include "engine/anim/GltfAccessorReader.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/JsonFile.h"

namespace fps {

namespace {

using U64 = std::uint64_t;

// a * b + c, false when it does not fit in 64 bits.
bool MulAdd(U64 a, U64 b, U64 c, U64& out) {
    // The product is tested before the sum, because a wrapped product could give a small total
    // that passes a bounds check. With a = 1 this is a checked addition. After false, out must not
    // be used: it is untouched or holds a wrapped sum.
    U64 product = 0;
    return !__builtin_mul_overflow(a, b, &product) && !__builtin_add_overflow(product, c, &out);
}

std::string Num(U64 v) {
    return std::to_string(v);
}

// VEC4 and MAT2 both give 4, so a caller that asks for 4 components accepts either. An unknown
// type gives 0, which Layout rejects as a mismatch for a caller that needs at least one component.
int ComponentCount(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR:
            return 1;
        case TINYGLTF_TYPE_VEC2:
            return 2;
        case TINYGLTF_TYPE_VEC3:
            return 3;
        case TINYGLTF_TYPE_VEC4:
        case TINYGLTF_TYPE_MAT2:
            return 4;
        case TINYGLTF_TYPE_MAT3:
            return 9;
        case TINYGLTF_TYPE_MAT4:
            return 16;
        default:
            return 0;
    }
}

// Sizes of the component types glTF 2.0 allows; 0 for any other.
int ComponentSize(int componentType) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            return 4;
        default:
            return 0;
    }
}

// Wider values are copied with memcpy because p may not be aligned for their type. A normalized
// integer is divided by the largest value of its type, and signed ones are clamped: the byte -128
// gives -128 / 127, about -1.008, which becomes -1. The flag has no effect on floats and 32-bit
// ints, and an int above 2^24 may be rounded.
float ReadFloat(const unsigned char* p, int componentType, bool normalized) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return normalized ? *p / 255.0f : static_cast<float>(*p);
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            auto v = static_cast<std::int8_t>(*p);
            return normalized ? std::max(v / 127.0f, -1.0f) : static_cast<float>(v);
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return normalized ? v / 65535.0f : static_cast<float>(v);
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            std::int16_t v;
            std::memcpy(&v, p, 2);
            return normalized ? std::max(v / 32767.0f, -1.0f) : static_cast<float>(v);
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return static_cast<float>(v);
        }
        default:
            return 0;
    }
}

// Unsigned integer kinds only.
std::uint32_t ReadUint(const unsigned char* p, int componentType) {
    // The default branch reads four bytes whatever the type is, so callers must have passed the
    // type through IsUnsignedInteger first.
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return *p;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        default: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
}

// 8 and 16 bits pass in either case; ints decides whether 32 bits do too.
bool IsUnsignedInteger(int componentType, bool ints) {
    return componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
           componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ||
           (ints && componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
}

}  // namespace

// Keeps the first fault and ignores later ones, so the report names the place where reading first
// went wrong. An empty reason means no fault so far, so why must not be empty. The constant false
// lets callers report and leave in one return statement.
bool GltfFault::Fail(std::string at, std::string why) {
    if (reason.empty()) {
        where = std::move(at);
        reason = std::move(why);
    }
    return false;
}

// The checked shape of one accessor's elements.
struct GltfAccessorReader::Elements {
    // Path of the accessor in the glTF JSON, such as /accessors/3, used as the position in faults.
    std::string where;
    int componentType = 0;
    bool normalized = false;
    U64 count = 0;
    U64 components = 0;
    U64 componentSize = 0;
    // Bytes from the start of one element to the start of the next; stays 0 without a buffer view.
    U64 stride = 0;
    const unsigned char* data = nullptr;  // first element; null means all zeros
};

// Takes any component type that ComponentSize knows and converts it to float. The name in user is
// blamed only when the accessor index itself does not exist; later faults name the accessor or
// what it refers to.
bool GltfAccessorReader::Floats(int accessor, int components, const std::string& user,
                                std::vector<float>& out) {
    return Read(accessor, components, user, &out, nullptr, false);
}

// Values are stored as they are, without regard to the normalized flag. Signed and float accessors
// are refused, and 32-bit ones too unless ints is set.
bool GltfAccessorReader::Uints(int accessor, int components, bool ints, const std::string& user,
                               std::vector<std::uint32_t>& out) {
    return Read(accessor, components, user, nullptr, &out, ints);
}

// A missing view is blamed on where, the place that refers to it, while a bad range or buffer is
// blamed on the view itself. The outputs are set only on success.
bool GltfAccessorReader::ViewBytes(int view, const std::string& where, const unsigned char*& data,
                                   U64& length) {
    if (view < 0 || view >= static_cast<int>(model_.bufferViews.size()))
        return fault_.Fail(where,
                           "names buffer view " + std::to_string(view) + ", which does not exist");
    const tinygltf::BufferView& v = model_.bufferViews[view];
    const std::string at = "/bufferViews/" + std::to_string(view);
    if (v.buffer < 0 || v.buffer >= static_cast<int>(model_.buffers.size()))
        return fault_.Fail(at,
                           "names buffer " + std::to_string(v.buffer) + ", which does not exist");
    const std::vector<unsigned char>& bytes = model_.buffers[v.buffer].data;
    U64 end = 0;
    // The end is computed with an overflow check, so a huge offset cannot wrap round to a small
    // end. Offset 100 and length 60 end at 160, which fails in a buffer of 150 bytes.
    if (!MulAdd(1, v.byteOffset, v.byteLength, end) || end > bytes.size())
        return fault_.Fail(at, "bytes " + Num(v.byteOffset) + " + " + Num(v.byteLength) +
                                   " run past the " + Num(bytes.size()) + " bytes of buffer " +
                                   std::to_string(v.buffer));
    // Points into the model's own buffer, so it holds only as long as that buffer is neither
    // changed nor freed.
    data = bytes.data() + v.byteOffset;
    length = v.byteLength;
    return true;
}

// Indexes the accessors without a check, so Read tests the index before it calls this. The
// component type has to be known before the sizes below can be computed.
bool GltfAccessorReader::Layout(int index, int components, Elements& e) {
    const tinygltf::Accessor& a = model_.accessors[index];
    e.where = "/accessors/" + std::to_string(index);
    const int n = ComponentCount(a.type);
    if (n != components)
        return fault_.Fail(e.where, "has " + std::to_string(n) + " components per element, " +
                                        std::to_string(components) + " are needed here");
    const int csize = ComponentSize(a.componentType);
    if (csize == 0)
        return fault_.Fail(e.where, "component type " + std::to_string(a.componentType) +
                                        " is not one glTF 2.0 allows");
    e.componentType = a.componentType;
    e.normalized = a.normalized;
    e.count = a.count;
    e.components = static_cast<U64>(n);
    e.componentSize = static_cast<U64>(csize);
    // At most 16 components of 4 bytes, 64 in all, so this product needs no overflow check.
    const U64 elementSize = e.components * e.componentSize;
    U64 bytes = 0;
    if (a.bufferView < 0) {
        // All zeros (the sparse values, if any, come on top): nothing in the
        // file bounds the count, so the file size limit does.
        if (!MulAdd(e.count, elementSize, 0, bytes) || bytes > kMaxDataFileBytes)
            return fault_.Fail(e.where, "count " + Num(e.count) +
                                            " is too large for an accessor without a buffer view");
        // data stays null here, which tells Read to skip decoding and keep its zeros.
        return true;
    }
    const unsigned char* view = nullptr;
    U64 length = 0;
    if (!ViewBytes(a.bufferView, e.where, view, length)) return false;
    const U64 declared = model_.bufferViews[a.bufferView].byteStride;
    // A declared stride of 0 means tightly packed elements. One smaller than an element would make
    // neighbours overlap.
    if (declared != 0 && (declared < elementSize || declared > 252))
        return fault_.Fail(e.where, "buffer view " + std::to_string(a.bufferView) + "'s stride " +
                                        Num(declared) + " does not fit elements of " +
                                        Num(elementSize) + " bytes (at most 252)");
    e.stride = declared != 0 ? declared : elementSize;
    // The last element needs its own bytes but no full stride after it. Three elements of 12 bytes
    // with stride 16 take 2 * 16 + 12 = 44 bytes, and from byte 4 the view must hold 48. Count 0
    // is left out because count - 1 would wrap.
    if (e.count > 0) {
        U64 need = 0;
        if (!MulAdd(e.count - 1, e.stride, elementSize, bytes) ||
            !MulAdd(1, a.byteOffset, bytes, need) || need > length)
            return fault_.Fail(
                e.where, Num(e.count) + " elements of " + Num(elementSize) + " bytes every " +
                             Num(e.stride) + " from byte " + Num(a.byteOffset) + " run past the " +
                             Num(length) + " bytes of buffer view " + std::to_string(a.bufferView));
    }
    e.data = view + a.byteOffset;
    return true;
}

bool GltfAccessorReader::Read(int index, int components, const std::string& user,
                              std::vector<float>* floats, std::vector<std::uint32_t>* uints,
                              bool ints) {
    // Cleared before the first check, so a failure there leaves no values from an earlier call.
    if (floats) floats->clear();
    if (uints) uints->clear();
    if (index < 0 || index >= static_cast<int>(model_.accessors.size()))
        return fault_.Fail(user,
                           "names accessor " + std::to_string(index) + ", which does not exist");
    Elements e;
    if (!Layout(index, components, e)) return false;
    if (uints && !IsUnsignedInteger(e.componentType, ints))
        return fault_.Fail(e.where, "holds component type " + std::to_string(e.componentType) +
                                        " where unsigned " +
                                        (ints ? "bytes, shorts or ints" : "bytes or shorts") +
                                        " are needed");
    // Bounded by the checks above: count × components fits the buffer view or
    // the file size limit.
    const std::size_t total = static_cast<std::size_t>(e.count * e.components);
    // The zeros are the final values of an accessor without a buffer view, and the base that
    // sparse values are written over.
    if (floats) floats->assign(total, 0.0f);
    if (uints) uints->assign(total, 0u);
    if (e.data) {
        for (U64 i = 0; i < e.count; ++i) {
            const unsigned char* element = e.data + i * e.stride;
            for (U64 c = 0; c < e.components; ++c) {
                const unsigned char* p = element + c * e.componentSize;
                // The source may have gaps between elements, the output has none: component 1 of
                // element 2 in a VEC3 accessor goes to 2 * 3 + 1 = 7.
                const std::size_t at = static_cast<std::size_t>(i * e.components + c);
                if (uints) {
                    (*uints)[at] = ReadUint(p, e.componentType);
                    continue;
                }
                float v = ReadFloat(p, e.componentType, e.normalized);
                // A NaN or infinity in a float accessor stops the read, with the elements before
                // it already stored.
                if (!std::isfinite(v))
                    return fault_.Fail(e.where,
                                       "element " + Num(i) + " holds a value that is not finite");
                (*floats)[at] = v;
            }
        }
    }
    // Runs last, since the loop above would otherwise overwrite the sparse values.
    if (model_.accessors[index].sparse.isSparse) return ApplySparse(index, e, floats, uints);
    return true;
}

// Replaces whole elements of an output that Read has already sized and filled. It does not need
// e.data, so it also works on an accessor that is zeros otherwise.
bool GltfAccessorReader::ApplySparse(int index, const Elements& e, std::vector<float>* floats,
                                     std::vector<std::uint32_t>* uints) {
    const auto& s = model_.accessors[index].sparse;
    const std::string where = e.where + "/sparse";
    // The test for less than 1 comes before the cast, which would turn a negative count into a
    // huge one.
    if (s.count < 1 || static_cast<U64>(s.count) > e.count)
        return fault_.Fail(where, "count " + std::to_string(s.count) + " is not between 1 and " +
                                      "the accessor's count " + Num(e.count));
    const U64 count = static_cast<U64>(s.count);
    const int isize = ComponentSize(s.indices.componentType);
    if (!IsUnsignedInteger(s.indices.componentType, true))
        return fault_.Fail(where + "/indices", "component type " +
                                                   std::to_string(s.indices.componentType) +
                                                   " is not an unsigned byte, short or int");
    // Tightly packed runs of `count` items of `size` bytes at `offset` in a view.
    auto span = [&](int view, int offset, U64 size, const std::string& at,
                    const unsigned char*& data) {
        U64 length = 0, need = 0;
        if (!ViewBytes(view, at, data, length)) return false;
        // A negative offset is refused before it is cast to unsigned. Five items of 12 bytes from
        // byte 4 need 5 * 12 + 4 = 64 bytes of the view.
        if (offset < 0 || !MulAdd(count, size, static_cast<U64>(offset), need) || need > length)
            return fault_.Fail(at, Num(count) + " items of " + Num(size) + " bytes from byte " +
                                       std::to_string(offset) + " run past the " + Num(length) +
                                       " bytes of buffer view " + std::to_string(view));
        data += offset;
        return true;
    };
    const unsigned char* indices = nullptr;
    const unsigned char* values = nullptr;
    // Sparse values lie back to back, so they advance by the element size and not by e.stride,
    // which belongs to the base data.
    const U64 elementSize = e.components * e.componentSize;
    if (!span(s.indices.bufferView, s.indices.byteOffset, static_cast<U64>(isize),
              where + "/indices", indices) ||
        !span(s.values.bufferView, s.values.byteOffset, elementSize, where + "/values", values))
        return false;
    U64 previous = 0;
    for (U64 k = 0; k < count; ++k) {
        const U64 target = ReadUint(indices + k * isize, s.indices.componentType);
        // Indices must rise strictly, so no element is replaced twice; 0, 4, 4 fails at item 2.
        // The first item has no predecessor, and k > 0 lets it be index 0. The bound on target
        // keeps the writes below inside the output.
        if (target >= e.count || (k > 0 && target <= previous))
            return fault_.Fail(where + "/indices",
                               "index " + Num(target) + " (item " + Num(k) +
                                   ") is not below the count and above the index before it");
        previous = target;
        for (U64 c = 0; c < e.components; ++c) {
            // Values have the accessor's own component type and normalized flag; only the indices
            // have a type of their own.
            const unsigned char* p = values + k * elementSize + c * e.componentSize;
            const std::size_t at = static_cast<std::size_t>(target * e.components + c);
            if (uints) {
                (*uints)[at] = ReadUint(p, e.componentType);
                continue;
            }
            float v = ReadFloat(p, e.componentType, e.normalized);
            if (!std::isfinite(v))
                return fault_.Fail(where + "/values",
                                   "item " + Num(k) + " holds a value that is not finite");
            (*floats)[at] = v;
        }
    }
    return true;
}

}  // namespace fps
