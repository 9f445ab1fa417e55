/*
 * Stacks the child rectangles in a column by writing their local positions, and measures the
 * height such a column needs. Layout and PreferredHeight both pick their children through Row, so
 * they agree on which ones count. Layout works relative to the element's pivot and moves a top
 * edge downwards in the order of the transform's children.
 */
#include "engine/ui/VerticalLayoutGroup.h"

#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace fps {

void VerticalLayoutGroup::Reflect(TypeBuilder<VerticalLayoutGroup>& b) {
    b.Field("paddingLeft", &VerticalLayoutGroup::paddingLeft_)
        .Field("paddingRight", &VerticalLayoutGroup::paddingRight_)
        .Field("paddingTop", &VerticalLayoutGroup::paddingTop_)
        .Field("paddingBottom", &VerticalLayoutGroup::paddingBottom_)
        .Field("spacing", &VerticalLayoutGroup::spacing_)
        .Field("childForceExpandHeight", &VerticalLayoutGroup::childForceExpandHeight_)
        .Field("controlChildWidth", &VerticalLayoutGroup::controlChildWidth_)
        .Operation("Layout", &VerticalLayoutGroup::Layout)
        .Validate([](VerticalLayoutGroup& g, LoadContext& ctx) {
            const std::pair<const char*, float> paddings[] = {{"paddingLeft", g.paddingLeft_},
                                                              {"paddingRight", g.paddingRight_},
                                                              {"paddingTop", g.paddingTop_},
                                                              {"paddingBottom", g.paddingBottom_}};
            for (const auto& [name, value] : paddings)
                if (value < 0) return ctx.FailAt(name, "a padding cannot be negative");
            return true;
        });
}

void VerticalLayoutGroup::SetPadding(float left, float right, float top, float bottom) {
    paddingLeft_ = left;
    paddingRight_ = right;
    paddingTop_ = top;
    paddingBottom_ = bottom;
}

namespace {
// The children a layout places: the live, active ones with a rectangle.
RectTransform* Row(const Transform& child) {
    SceneObject& o = child.Owner();
    if (!o.IsLive() || !o.ActiveSelf()) return nullptr;
    return o.GetComponent<RectTransform>();
}
}  // namespace

float VerticalLayoutGroup::PreferredHeight() const {
    float height = paddingTop_ + paddingBottom_;
    int rows = 0;
    for (const Transform* child : GetTransform().Children())
        if (const RectTransform* r = Row(*child)) {
            height += r->Height();
            ++rows;
        }
    // Gaps lie only between rows: three rows add two spacings, one row or none adds nothing.
    if (rows > 1) height += spacing_ * static_cast<float>(rows - 1);
    return height;
}

void VerticalLayoutGroup::Layout() {
    RectTransform* own = GetComponent<RectTransform>();
    if (!own) return;
    // Runs after every frame: the list keeps its storage from one to the next.
    std::vector<RectTransform*>& rows = rows_;
    rows.clear();
    for (const Transform* child : GetTransform().Children())
        if (RectTransform* r = Row(*child)) rows.push_back(r);
    if (rows.empty()) return;

    UiRect area = own->LocalRect();
    float innerWidth = area.width - paddingLeft_ - paddingRight_;
    float innerHeight = area.height - paddingTop_ - paddingBottom_;
    // The list is not empty here, so the unsigned size() - 1 cannot wrap.
    float used = spacing_ * static_cast<float>(rows.size() - 1);
    for (RectTransform* r : rows)
        used += r->Height();
    float extra = 0;
    // With an inner height of 200 and two rows of 40 spaced by 20, used is 100 and each slot gains
    // 50. Rows that overflow get no extra and run on past the bottom padding.
    if (childForceExpandHeight_ && used < innerHeight)
        extra = (innerHeight - used) / static_cast<float>(rows.size());

    float top = area.YMax() - paddingTop_;
    float left = area.x + paddingLeft_;
    for (RectTransform* r : rows) {
        // The width has to be set before the size is read, because the pivot offset below depends
        // on it.
        if (controlChildWidth_) r->SetWidth(innerWidth);
        Vector2 size = r->Size(), pivot = r->Pivot();
        float z = r->LocalPosition().z;
        // The position names the child's pivot, so a height of 40 with pivot.y 0.5 puts it 20
        // below top.
        r->SetLocalPosition({left + pivot.x * size.x, top - (1 - pivot.y) * size.y, z});
        top -= size.y + extra + spacing_;
    }
    // No child pointer is kept beyond this call.
    rows.clear();
}

}  // namespace fps
