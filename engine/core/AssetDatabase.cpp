/*
 * Turns a content path into a shared asset object, built from JSON on the first request and
 * answered from memory afterwards. Load wraps TryLoad and adds the logging. TryLoad checks the
 * path and file, creates the object through the type registry and reads its fields, which can lead
 * back into TryLoad for the assets they refer to. Success lands in assets_ and failure in failed_,
 * so a broken file is not read again until Clear or Adopt drops its entry.
 */
#include "engine/core/AssetDatabase.h"

#include <nlohmann/json.hpp>

#include "engine/core/Asset.h"
#include "engine/core/BuildList.h"
#include "engine/core/JsonFile.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Log.h"

namespace fps {

namespace {
constexpr int kMaxAssetNesting = 64;
}  // namespace

AssetDatabase::AssetDatabase(World& world, std::string folder)
    : world_(world), folder_(std::move(folder)) {}

// Defined here, where Asset is a complete type, because destroying the map's unique_ptr<Asset>
// needs its destructor.
AssetDatabase::~AssetDatabase() = default;

bool AssetDatabase::IsLoaded(std::string_view path) const {
    return assets_.count(path) > 0;
}

Asset* AssetDatabase::Load(std::string_view path, const TypeInfo* expected) {
    // Must be looked up before TryLoad, which itself adds a fresh failure to failed_ and would
    // silence its first report.
    bool knownFailure = failed_.count(path) > 0;
    LoadError e;
    Asset* a = TryLoad(path, expected, e);
    if (!a && !knownFailure) Log::Error("asset '" + std::string(path) + "': " + e.Message());
    return a;
}

Asset* AssetDatabase::TryLoad(std::string_view path, const TypeInfo* expected, LoadError& error) {
    auto check = [&](Asset* a) -> Asset* {
        // An asset without a type passes here; a mismatch fails this request but leaves the asset
        // loaded for callers that expect its real type.
        if (expected && a->Type() && !a->Type()->IsA(*expected)) {
            error = {folder_ + "/" + std::string(path) + ".json", "/type",
                     "is a " + a->Type()->name + ", not a " + expected->name};
            return nullptr;
        }
        return a;
    };
    if (auto it = assets_.find(path); it != assets_.end()) return check(it->second.get());
    if (auto it = failed_.find(path); it != failed_.end()) {
        error = {std::string(path), "", it->second};
        return nullptr;
    }
    std::string file = folder_ + "/" + std::string(path) + ".json";
    auto fail = [&](LoadError e) -> Asset* {
        error = e;
        failed_[std::string(path)] = e.Message();
        return nullptr;
    };
    if (!IsSafeContentPath(path)) return fail({std::string(path), "", "not a valid asset path"});
    if (loadingDepth_ >= kMaxAssetNesting) return fail({file, "", "assets nest too deeply"});

    nlohmann::json j;
    LoadError e;
    if (!ReadJsonFile(file, j, e)) return fail(e);
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
        return fail({file, "/", "expected a data asset: {\"type\": name, \"fields\": {...}}"});
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "type" && it.key() != "fields")
            return fail({file, "/" + PointerToken(it.key()),
                         "unknown key " + QuoteForMessage(it.key()) + " in a data asset"});
    std::string typeName = j["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type || type->category != TypeCategory::Asset || !type->createObject)
        return fail({file, "/type", "unknown data asset type " + QuoteForMessage(typeName)});

    std::unique_ptr<Object> made = type->createObject();
    // The category check above is what makes this downcast valid.
    auto* asset = static_cast<Asset*>(made.release());
    asset->SetType(type);
    asset->assetPath_ = std::string(path);
    // Registered before its fields are read, so assets that refer to each
    // other in a cycle find this one.
    Asset* raw = asset;
    assets_[std::string(path)] = std::unique_ptr<Asset>(asset);

    LoadContext ctx(file);
    ctx.AllowObjectRefs(false);
    ++loadingDepth_;
    bool ok = true;
    if (j.contains("fields")) {
        ctx.Push("fields");
        ok = ReadObjectFields(*type, *raw, j["fields"], ctx);
        ctx.Pop();
    }
    --loadingDepth_;
    if (!ok) {
        // Destroys the half-read asset, so raw must not be used past this point.
        assets_.erase(std::string(path));
        return fail(ctx.Error());
    }
    // In a cycle A -> B -> A, B gets this call while A is still reading its fields, so OnLoaded
    // must not count on referenced assets being complete.
    raw->OnLoaded();
    return check(raw);
}

// The asset must not be null. It replaces and destroys one already held under the path, and
// OnLoaded is not called.
Asset* AssetDatabase::Adopt(std::string path, std::unique_ptr<Asset> asset) {
    Asset* raw = asset.get();
    raw->assetPath_ = path;
    failed_.erase(path);
    assets_[std::move(path)] = std::move(asset);
    return raw;
}

void AssetDatabase::Clear() {
    assets_.clear();
    failed_.clear();
}

}  // namespace fps
