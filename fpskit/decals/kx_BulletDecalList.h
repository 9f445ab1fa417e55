#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Math.h"

namespace fps {
class Transform;
}

// What a mark looks like: its colour and texture.
struct kx_DecalMaterial {
    FPS_RECORD(kx_DecalMaterial)
    fps::Color color{0.1f, 0.1f, 0.1f, 1};
    std::string texture;
};

// The mark materials and sizes of each surface tag.
class kx_BulletDecalList : public fps::Asset {
    FPS_TYPE(kx_BulletDecalList, fps::Asset)
public:
    struct SurfaceDecal {
        FPS_RECORD(SurfaceDecal)
        std::string SurfaceTag;
        std::vector<kx_DecalMaterial> DecalMaterials;
        // Lowest and highest scale factor.
        fps::Vector2 SizeRange{0.9f, 1.2f};
        // One of the materials, drawn uniformly; none when the list is empty.
        const kx_DecalMaterial* GetMaterial() const;
    };

    int genericSurfaceId = 0;
    std::vector<SurfaceDecal> surfaceDecals;

    // The first entry serving the tag of `trans`, else the generic one.
    const SurfaceDecal& GetDecalForTag(const fps::Transform& trans) const;
    const SurfaceDecal& GetDecalForSurface(std::string_view surfaceTag) const;
};
