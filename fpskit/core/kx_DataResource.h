#pragma once

namespace fps {
class Asset;
template <class T>
class Ref;
}  // namespace fps

// The asset at `path` in the running world's resources when it is a
// `typeName` (per `isType`), else null; one of another type is logged once
// per asset, so a lookup repeated each frame does not flood the log.
fps::Asset* kx_LoadDataResource(const char* path, const char* typeName,
                                bool (*isType)(const fps::Asset*), fps::Ref<fps::Asset>& reported);

template <class T>
T* kx_LoadDataResource(const char* path) {
    static fps::Ref<fps::Asset> reported;
    return static_cast<T*>(kx_LoadDataResource(
        path, T::kTypeName,
        [](const fps::Asset* a) { return dynamic_cast<const T*>(a) != nullptr; }, reported));
}
