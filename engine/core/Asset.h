#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace fps {

// A data asset: loaded once per run from content by path and shared by
// everything that refers to it, so its working fields are shared too.
class Asset : public Object {
public:
    using ReflectBase = void;
    static constexpr const char* kTypeName = "Asset";
    static void Reflect(TypeBuilder<Asset>&) {}

    const std::string& AssetPath() const { return assetPath_; }
    // Called once after every field was read.
    virtual void OnLoaded() {}

private:
    friend class AssetDatabase;
    std::string assetPath_;
};

}  // namespace fps
