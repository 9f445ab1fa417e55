/*
 * Looks up the key afresh on each Apply and writes the result into the text widget beside it, so
 * calling Apply again is enough to follow a language change. An empty key fails at load.
 */
#include "game/localization/LocalizedText.h"

#include "engine/core/LoadContext.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/localization/I18n.h"
#include "game/localization/Localizator.h"

void LocalizedText::Reflect(fps::TypeBuilder<LocalizedText>& b) {
    b.Field("key", &LocalizedText::key)
        .Field("args", &LocalizedText::args)
        .Operation("Apply", &LocalizedText::Apply)
        .Validate([](LocalizedText& t, fps::LoadContext& ctx) {
            if (t.key.empty()) return ctx.FailAt("key", "a localised text needs a key");
            return true;
        });
}

// The strings in args become arguments of kind String: "5" fills {0} as text but is not a number
// for a plural choice.
void LocalizedText::Apply() {
    fps::Text* text = GetComponent<fps::Text>();
    if (!text) {
        fps::Log::Warning("LocalizedText: no Text widget on " + Owner().Name() + " for " + key);
        return;
    }
    // Scenes without a Localizator (the loading screen) keep the language the
    // last one chose, which the table still holds.
    I18nArgs values(args.begin(), args.end());
    Localizator* loc = Localizator::Instance();
    text->SetText(loc ? loc->Localize(key, values) : I18n::instance().__(key, values));
}

void LocalizedText::OnEnabled() {
    Apply();
}
