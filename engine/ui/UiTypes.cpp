/*
 * Registers the reflected UI types, one call for each, so a new widget class that content should
 * be able to name needs its header included here and a line of its own in RegisterUiTypes.
 */
#include "engine/ui/UiTypes.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventTrigger.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace fps {
void RegisterUiTypes() {
    Register<Sprite>();
    Register<Canvas>();
    Register<RectTransform>();
    Register<Text>();
    Register<Image>();
    Register<VerticalLayoutGroup>();
    Register<Button>();
    Register<Toggle>();
    Register<Slider>();
    Register<PointerEventTrigger>();
}
}  // namespace fps
