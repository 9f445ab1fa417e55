#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace fps {

class RectTransform;

// Stacks the active children of its element from the top down, inside its
// rectangle less the padding, with `spacing` pixels between them. Each child
// (an object with a RectTransform) gets a slot as tall as the child; when
// children expand to fill the height, the height left over is shared equally
// between the slots, so the children spread over the whole rectangle. A
// child sits at the top-left of its slot and keeps its own height; with
// `controlChildWidth` it takes the inner width.
//
// The layout pass runs after each frame's work (and on Layout()), so rows
// added or removed during a frame are placed before that frame is drawn.
class VerticalLayoutGroup : public Component {
    FPS_TYPE(VerticalLayoutGroup, Component)

public:
    bool ChildForceExpandHeight() const { return childForceExpandHeight_; }
    void SetChildForceExpandHeight(bool expand) { childForceExpandHeight_ = expand; }
    bool ControlChildWidth() const { return controlChildWidth_; }
    void SetControlChildWidth(bool control) { controlChildWidth_ = control; }
    float Spacing() const { return spacing_; }
    void SetSpacing(float spacing) { spacing_ = spacing; }
    // Left, right, top, bottom, in pixels.
    void SetPadding(float left, float right, float top, float bottom);

    // Places the children now.
    void Layout();
    // The height that holds the active children without expanding: theirs,
    // the spacing between them and the top and bottom padding.
    float PreferredHeight() const;

protected:
    void OnAfterFrame() override { Layout(); }

private:
    float paddingLeft_ = 0, paddingRight_ = 0, paddingTop_ = 0, paddingBottom_ = 0;
    float spacing_ = 0;
    bool childForceExpandHeight_ = false;
    bool controlChildWidth_ = false;
    std::vector<RectTransform*> rows_;
};

}  // namespace fps
