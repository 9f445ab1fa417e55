#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace fps {

// How the colliders' shapes on its scene object look: the drawing backend
// draws every solid collider, and this component gives it a material instead
// of the default grey. Trigger volumes are drawn only when they carry one.
// A decal renderer draws no collider but a flat mark: the unit square of its
// object's local XY plane, seen from the side its forward axis points away
// from (the forward axis goes into the surface it lies on), drawn over that
// surface without z-fighting and casting no shadow. With drawTriggers off it
// gives its look to the solid colliders only, so an object that carries a
// walk-in volume beside its body shows the body alone.
class MeshRenderer : public Component {
    FPS_TYPE(MeshRenderer, Component)

public:
    static constexpr Color kDefaultColor{0.62f, 0.60f, 0.56f, 1};

    Color GetColor() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    // Light the surface gives off by itself, added after lighting and fog.
    Color Emission() const { return emission_; }
    void SetEmission(Color emission) { emission_ = emission; }
    // An image under content/resources, repeated once per metre; empty: colour only.
    const std::string& Texture() const { return texture_; }
    void SetTexture(std::string path) { texture_ = std::move(path); }
    bool CastShadows() const { return castShadows_; }
    void SetCastShadows(bool cast) { castShadows_ = cast; }
    bool IsDecal() const { return decal_; }
    void SetDecal(bool decal) { decal_ = decal; }
    bool DrawsTriggers() const { return drawTriggers_; }
    void SetDrawTriggers(bool draw) { drawTriggers_ = draw; }

private:
    Color color_ = kDefaultColor;
    Color emission_{0, 0, 0, 1};
    std::string texture_;
    bool castShadows_ = true;
    bool decal_ = false;
    bool drawTriggers_ = true;
};

}  // namespace fps
