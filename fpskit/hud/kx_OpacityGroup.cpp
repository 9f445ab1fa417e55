/*
 * Applies one opacity to all the images and texts collected under an object. Each graphic's own
 * colour is recorded once, and every draw colour is computed from that record and the group's
 * alpha. The public calls that need the record collect it themselves, so they also work before
 * OnCreate.
 */
#include "fpskit/hud/kx_OpacityGroup.h"

#include <algorithm>

#include "engine/core/LoadContext.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

void kx_OpacityGroup::Reflect(fps::TypeBuilder<kx_OpacityGroup>& b) {
    b.Field("alpha", &kx_OpacityGroup::alpha)
        .Operation("SetAlpha", &kx_OpacityGroup::SetAlpha)
        .Validate([](kx_OpacityGroup& g, fps::LoadContext& ctx) {
            // The negated form also refuses NaN, for which both comparisons are false.
            if (!(g.alpha >= 0 && g.alpha <= 1))
                return ctx.FailAt("alpha", "an opacity is between 0 and 1");
            return true;
        });
}

namespace {
fps::Color WithAlpha(fps::Color c, float a) {
    c.a *= a;
    return c;
}
}  // namespace

void kx_OpacityGroup::OnCreate() {
    Collect();
    Apply();
}

void kx_OpacityGroup::Collect() {
    // Collecting again would take colours already dimmed by the group for the graphics' own.
    if (collected_) return;
    collected_ = true;
    std::vector<fps::Image*> images;
    std::vector<fps::Text*> texts;
    // Hidden parts of the subtree belong to the group too: shown later, they
    // must not appear at full opacity.
    Owner().GetComponentsInChildren(images, true);
    Owner().GetComponentsInChildren(texts, true);
    for (fps::Image* img : images)
        images_.push_back({fps::Ref<fps::Image>(img), img->GetColor()});
    for (fps::Text* text : texts)
        texts_.push_back({fps::Ref<fps::Text>(text), text->GetColor()});
}

void kx_OpacityGroup::Apply() {
    // Starting from the recorded colour keeps changes from piling up: an own alpha of 0.8 draws at
    // 0.4 under 0.5 and returns to 0.8 under 1.
    for (const ImageEntry& e : images_)
        if (fps::Image* img = e.image.Get()) img->SetColor(WithAlpha(e.own, alpha));
    for (const TextEntry& e : texts_)
        if (fps::Text* text = e.text.Get()) text->SetColor(WithAlpha(e.own, alpha));
}

void kx_OpacityGroup::SetAlpha(float value) {
    Collect();
    alpha = std::clamp(value, 0.0f, 1.0f);
    Apply();
}

kx_OpacityGroup::ImageEntry* kx_OpacityGroup::Find(const fps::Image* image) {
    Collect();
    for (ImageEntry& e : images_)
        if (e.image.Get() == image) return &e;
    return nullptr;
}

fps::Color kx_OpacityGroup::ColorOf(const fps::Image* image) {
    if (!image) return {};
    // The drawn colour already includes the group's alpha, so a member's colour has to come from
    // the record.
    if (const ImageEntry* e = Find(image)) return e->own;
    return image->GetColor();
}

void kx_OpacityGroup::SetColor(fps::Image* image, fps::Color color) {
    if (!image) return;
    if (ImageEntry* e = Find(image)) {
        e->own = color;
        image->SetColor(WithAlpha(color, alpha));
        return;
    }
    image->SetColor(color);
}
