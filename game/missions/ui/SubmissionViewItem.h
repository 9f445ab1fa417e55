#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace fps {
class Image;
class Text;
}  // namespace fps

// One stage row of a mission row: its title and a done / not-done marker.
class SubmissionViewItem : public fps::Component {
    FPS_TYPE(SubmissionViewItem, fps::Component)

public:
    // Shows the done marker in place of the not-done one; a row missing
    // either marker stays as it is.
    void Complite();
    void SetTitle(std::string title);

    fps::Text* TitleText() const { return _title.Get(); }
    fps::Image* NotCompliteMarker() const { return _notCompliteMarker.Get(); }
    fps::Image* CompliteMarker() const { return _compliteMarker.Get(); }

private:
    fps::Ref<fps::Text> _title;
    fps::Ref<fps::Image> _notCompliteMarker;
    fps::Ref<fps::Image> _compliteMarker;
};
