#include "fpskit/input/kx_FocusPanel.h"

void kx_FocusPanel::Reflect(fps::TypeBuilder<kx_FocusPanel>&) {}

// The world disables every component before it goes, so the count falls
// back with each panel hidden, destroyed or unloaded with its scene.
void kx_FocusPanel::OnEnabled() {
    ++s_shown;
}

void kx_FocusPanel::OnDisabled() {
    if (s_shown > 0) --s_shown;
}
