#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Reflection.h"

namespace fps {

class Asset;
class World;

// Data assets of one content folder, loaded once by path ("missions/Level1"
// reads "<folder>/missions/Level1.json") and kept for the run. A file is
//   {"type": "RegisteredTypeName", "fields": {...}}
// Load errors are logged once per path, with file, position and reason.
class AssetDatabase {
public:
    AssetDatabase(World& world, std::string folder);
    ~AssetDatabase();

    // The asset at `path`, or null (with the error logged once) when it is
    // missing, malformed or not of type `expected` (if given).
    Asset* Load(std::string_view path, const TypeInfo* expected = nullptr);
    template <class T>
    T* Load(std::string_view path) {
        return dynamic_cast<T*>(Load(path, &TypeOf<T>()));
    }
    // Loads without logging; the error is returned instead.
    Asset* TryLoad(std::string_view path, const TypeInfo* expected, LoadError& error);
    bool IsLoaded(std::string_view path) const;
    // Adds an asset made by code under a path (tests, generated content).
    Asset* Adopt(std::string path, std::unique_ptr<Asset> asset);
    // Forgets every asset (they are destroyed).
    void Clear();
    const std::string& Folder() const { return folder_; }

private:
    World& world_;
    std::string folder_;
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> assets_;
    std::map<std::string, std::string, std::less<>> failed_;
    int loadingDepth_ = 0;
};

}  // namespace fps
