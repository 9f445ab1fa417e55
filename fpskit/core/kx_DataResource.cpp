/*
 * Loads an asset by path and hands it back only if the caller's type test accepts it, logging a
 * mismatch.
 */
#include "fpskit/core/kx_DataResource.h"

#include <string>

#include "engine/core/Asset.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

fps::Asset* kx_LoadDataResource(const char* path, const char* typeName,
                                bool (*isType)(const fps::Asset*), fps::Ref<fps::Asset>& reported) {
    fps::World* world = fps::World::CurrentOrNull();
    if (!world) return nullptr;
    // Malformed or missing content is logged once by the resource store.
    fps::Asset* asset = world->Resources().Load(path);
    // Null leaves here too, so isType is never called with null.
    if (!asset || isType(asset)) return asset;
    // Only the latest mismatched asset is remembered; a different one replaces it and is logged in
    // turn.
    if (reported.Get() != asset) {
        reported.Reset(asset);
        fps::Log::Error(std::string("resource '") + path + "' is a " +
                        (asset->Type() ? asset->Type()->name : std::string("data asset")) +
                        ", not a " + typeName);
    }
    return nullptr;
}
